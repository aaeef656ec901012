#pragma once
// This first form of the rare weapon set table holds only what the splash screen, the daily
// challenge and the mission screen ask: rows set in code, the active set by id and its end, the
// splash override, the sale flag of a set and the change of the active set. The table file comes
// with the rare-set screens.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/util/DateTime.h"
#include "engine/Event.h"

class RareSetData {
  public:
    std::string ID;
    std::string iconPrefabArmoryname;
    std::string loadingScreenImage;  // the splash template's asset name
    bool onPromotion = false;        // the set's weapons are sold at their discount price
};

class SpecialsData {
  public:
    // The one table; a new engine starts with an empty one.
    static SpecialsData& Instance();

    // The row of the active set, else the first row; null when the table is empty.
    const RareSetData* GetRareSetData() const;
    const RareSetData* GetByID(const std::string& id) const;
    // A set is active, its ID is the category and it is on promotion.
    bool IsItemOnSale(const std::string& category) const;
    // Makes the set active (empty: none) and raises OnActiveSetChanged with the new row.
    void SetActiveSet(const std::string& id);
    engine::Event<const RareSetData*> OnActiveSetChanged;

    std::vector<RareSetData> rows;
    std::string activeSetId;           // empty: no set is active
    // The active set and when it ends; none while no set is active.
    struct ActiveSet {
        std::string SetId;
        hf::DateTime ExpiryDateTime;  // UTC
    };
    std::optional<ActiveSet> ActiveRareSet;
    std::string SplashScreenOverride;  // may be empty
};
