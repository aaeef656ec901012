/*
 * Loads the switched-on rare-set rows and works out which one is current. The live set is read
 * afresh at each query, so a change through ActiveRareSet shows at once. Lookups return pointers
 * to rows the table owns, or null when nothing matches.
 */
#include "store/SpecialsData.h"

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engine/AppInfo.h"
#include "store/StoreTables.h"

void SpecialsRow::Init() {
    GetValue("id", ID);
    GetValue("order_index", orderIndex);
    GetValue("colour", colour);
    GetValue("icon_prefab_name", iconPrefabname);
    GetValue("Icon_prefab_armory", iconPrefabArmoryname);
    GetValue("loading_screen_image", loadingScreenImage);
}

void SpecialsData::SetUpData() {
    if (!_xmlDoc) return;
    storetables::AddSwitchedOnRows(*_xmlDoc, "Enabled", _dataSet, [](const Data&) { return true; });
}

void SpecialsData::ActiveRareSet(RareSetData* set) {
    // Stored before the event, so a listener that asks for the current set gets the new one.
    // Clearing the set raises nothing.
    m_activeSet = set;
    if (set) OnActiveSetChanged.invoke(set);
}

const SpecialsData::Data* SpecialsData::GetRareSetData() const {
    const Hollowfield* root = Hollowfield::Instance();
    // An override that matches no row returns null here; it does not fall through to the live set.
    if (root && !root->weaponSpecialOverride.empty() && engine::AppInfo::current().isDebugBuild())
        return GetByID(root->weaponSpecialOverride);
    if (const RareSetData* live = m_activeSet.get()) return GetByID(live->SetId);
    if (const std::string stored =
            liveoffers::RecordText(PlayerProfile::LocalId::RareWeaponSetActive, rareset::kRecordId);
        !stored.empty())
        return GetByID(stored);
    return _dataSet.empty() ? nullptr : _dataSet.front().get();
}

const SpecialsData::Data* SpecialsData::GetByID(std::string_view id) const {
    // With duplicate ids the first row in table order wins.
    for (const auto& row : _dataSet)
        if (row->ID == id) return row.get();
    return nullptr;
}

const SpecialsData::Data* SpecialsData::GetByIndexOrdered(int index) const {
    for (const auto& row : _dataSet)
        if (row->orderIndex == index) return row.get();
    return nullptr;
}

bool SpecialsData::IsItemOnSale(std::string_view category) const {
    const RareSetData* live = m_activeSet.get();
    return live && live->SetId == category && live->isPromo;
}

std::string SpecialsData::GetTimeRemaining() const {
    return liveoffers::FormatTimeLeft(m_activeSet.get(), "TXT_LIMITEDOFFER");
}

SpecialsData::TimeSpan SpecialsData::GetTimeRemainingTimeSpan() const {
    const RareSetData* live = m_activeSet.get();
    // Zero stands both for no live set and for no time left.
    return live ? live->TimeLeft() : TimeSpan::zero();
}
