#pragma once
// This first form of the rare weapon set table holds only what the splash screen and the daily
// challenge ask: rows set in code, the active set by id and its end, and the splash override. The
// table file and sales come with the rare-set screens.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/util/DateTime.h"

class RareSetData {
  public:
    std::string ID;
    std::string iconPrefabArmoryname;
    std::string loadingScreenImage;  // the splash template's asset name
};

class SpecialsData {
  public:
    // The one table; a new engine starts with an empty one.
    static SpecialsData& Instance();

    // The row of the active set, else the first row; null when the table is empty.
    const RareSetData* GetRareSetData() const;
    const RareSetData* GetByID(const std::string& id) const;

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
