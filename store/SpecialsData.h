#pragma once
// The rare weapon sets ("specials_data"): themed groups of weapons, dogs and bundles whose rows
// name the set in their menu tab, and the live set (RareSetData) switched on from the inbox.
// Rows load only when their "Enabled" reads true.
#include <string>
#include <string_view>

#include "core/data/DataLoader.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "store/LiveOffer.h"

class SpecialsRow : public DataSet {
  public:
    void Init() override;

    std::string ID;  // the set id; also the menu tab of the set's weapons, dogs and bundles
    int orderIndex = 0;
    engine::Color colour;
    std::string iconPrefabname;        // icon template on store items
    std::string iconPrefabArmoryname;  // icon template on the armoury button
    std::string loadingScreenImage;    // the loading splash's asset name
};

class SpecialsData : public DataLoader<SpecialsRow, SpecialsData> {
  public:
    using Data = SpecialsRow;
    using TimeSpan = LiveOfferData::TimeSpan;

    std::string GetFilePath() override { return "specials_data"; }

    RareSetData* ActiveRareSet() const { return m_activeSet.get(); }
    // Stores the set (null: none) and, for a live one, raises OnActiveSetChanged.
    void ActiveRareSet(RareSetData* set);
    engine::Event<RareSetData*> OnActiveSetChanged;

    // The current set's row: the debug override (debug builds), else the live set's, else the
    // stored record's, else the first row. An id that is not in the table gives null.
    const Data* GetRareSetData() const;
    const Data* GetByID(std::string_view id) const;
    bool ContainsSet(std::string_view id) const { return GetByID(id) != nullptr; }
    const Data* GetByIndexOrdered(int index) const;
    // A live set whose id is the category and whose items sell at their promotional price.
    bool IsItemOnSale(std::string_view category) const;
    // The live set's time left in at most two units, else "TXT_LIMITEDOFFER" translated.
    std::string GetTimeRemaining() const;
    TimeSpan GetTimeRemainingTimeSpan() const;

    // A splash asset the live set's message carries; when not empty it replaces the row's.
    std::string SplashScreenOverride;

  protected:
    void SetUpData() override;

  private:
    engine::Ref<RareSetData> m_activeSet;
};

// The profile record of the live set, and its keys.
namespace rareset {
inline constexpr const char* kRecordId = "rare_set_id";
inline constexpr const char* kRecordExpiry = "expiry_date_time";
inline constexpr const char* kRecordPromo = "is_promo";
inline constexpr const char* kRecordSplash = "splash_screen_override";
}  // namespace rareset
