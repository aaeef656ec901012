#pragma once
// The donation campaigns ("donations_data"): a themed offer about one item with its own artwork
// and end, and the live campaign (DonationData) switched on from the inbox. Rows load only when
// their "Enabled" reads true.
#include <string>
#include <string_view>

#include "core/data/DataLoader.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "store/LiveOffer.h"

class DonationsRow : public DataSet {
  public:
    void Init() override;

    std::string ID;
    int orderIndex = 0;
    engine::Color colour;
    std::string item;  // id of the item on sale; a dog item belongs to the live campaign by its dog id
    std::string iconPrefabname;
    std::string iconPrefabArmoryname;
    std::string loadingScreenImage;
};

class DonationsData : public DataLoader<DonationsRow, DonationsData> {
  public:
    using Data = DonationsRow;
    using TimeSpan = LiveOfferData::TimeSpan;

    std::string GetFilePath() override { return "donations_data"; }

    DonationData* ActiveDonation() const { return m_activeDonation.get(); }
    // Stores the campaign (null: none) and, for a live one, raises both change events.
    void ActiveDonation(DonationData* donation);
    engine::Event<DonationData*> OnActiveDonationChanged;
    engine::Event<> OnDonationDataChanged;

    // The live campaign's row, else the stored record's, else the first row.
    const Data* GetDonationData() const;
    const Data* GetByID(std::string_view id) const;
    bool ContainsSet(std::string_view id) const { return GetByID(id) != nullptr; }
    const Data* GetByIndexOrdered(int index) const;
    // The live campaign's time left in at most two units, else "TXT_CAMPAIGN_ENDS" translated.
    std::string GetTimeRemaining() const;
    TimeSpan GetTimeRemainingTimeSpan() const;

  protected:
    void SetUpData() override;

  private:
    engine::Ref<DonationData> m_activeDonation;
};

namespace donation {
inline constexpr const char* kRecordId = "donation_id";
inline constexpr const char* kRecordExpiry = "expiry_date_time";
}  // namespace donation
