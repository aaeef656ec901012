/*
 * Loads the donation campaign rows and answers which campaign counts now and how long it still
 * runs. A campaign set through ActiveDonation goes first, and the id kept in the player's profile
 * stands in for it while none is set.
 */
#include "store/DonationsData.h"

#include "core/profile/PlayerProfile.h"
#include "store/StoreTables.h"

void DonationsRow::Init() {
    GetValue("id", ID);
    GetValue("order_index", orderIndex);
    GetValue("colour", colour);
    GetValue("item_on_sale", item);
    GetValue("icon_prefab_name", iconPrefabname);
    GetValue("Icon_prefab_armory", iconPrefabArmoryname);
    GetValue("loading_screen_image", loadingScreenImage);
}

void DonationsData::SetUpData() {
    if (!_xmlDoc) return;
    storetables::AddSwitchedOnRows(*_xmlDoc, "Enabled", _dataSet, [](const Data&) { return true; });
}

void DonationsData::ActiveDonation(DonationData* donation) {
    m_activeDonation = donation;
    // The reference is replaced before this test and before the events, so listeners that call
    // GetDonationData already get the new row.
    if (!donation) return;
    OnActiveDonationChanged.invoke(donation);
    OnDonationDataChanged.invoke();
}

// A live or stored id without a loaded row gives null; the first row serves only when there is
// neither id.
const DonationsData::Data* DonationsData::GetDonationData() const {
    if (const DonationData* live = m_activeDonation.get()) return GetByID(live->SetId);
    if (const std::string stored =
            liveoffers::RecordText(PlayerProfile::LocalId::DonationActive, donation::kRecordId);
        !stored.empty())
        return GetByID(stored);
    return _dataSet.empty() ? nullptr : _dataSet.front().get();
}

const DonationsData::Data* DonationsData::GetByID(std::string_view id) const {
    for (const auto& row : _dataSet)
        if (row->ID == id) return row.get();
    return nullptr;
}

const DonationsData::Data* DonationsData::GetByIndexOrdered(int index) const {
    for (const auto& row : _dataSet)
        if (row->orderIndex == index) return row.get();
    return nullptr;
}

std::string DonationsData::GetTimeRemaining() const {
    return liveoffers::FormatTimeLeft(m_activeDonation.get(), "TXT_CAMPAIGN_ENDS");
}

DonationsData::TimeSpan DonationsData::GetTimeRemainingTimeSpan() const {
    const DonationData* live = m_activeDonation.get();
    // Zero means either no live campaign or one with no time left.
    return live ? live->TimeLeft() : TimeSpan::zero();
}
