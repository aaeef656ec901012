/*
 * Fills the weapon table's rows from their data nodes and finds them by position or id.
 */
#include "weapons/WeaponData.h"

void WeaponPickUpData::Init() {
    GetValue("GraveAssetID", GraveAssetID);
    GetValue("BonusWeighting", BonusWeighting);
    GetValue("Ammo", Ammo);
    GetValue("AmmoRandomLow", AmmoRandomLow);
    GetValue("AmmoRandomHigh", AmmoRandomHigh);
}

void WeaponMenuData::Init() {
    GetValue("TitleName", TitleName);
    GetValue("DescriptionName", DescriptionName);
    GetValue("ImageType", ImageType);
    GetValue("ImageStateName", ImageStateName);
}

void WeaponRow::Init() {
    GetValue("ID", ID);
    GetValue("trackableID", trackableID);
    // A missing sub-row reads as an empty one: every field keeps its default, with a warning.
    PickUpData.DataSet::Init(node.child("PickUpData"));
    MenuData.DataSet::Init(node.child("MenuData"));
}

void WeaponData::SetUpData() {
    DataLoader::SetUpData();
    // The base set-up creates the rows, so numbering has to follow it; Index then equals the
    // argument that Get takes.
    for (std::size_t i = 0; i < _dataSet.size(); ++i) _dataSet[i]->Index = int(i);
}

const WeaponData::Data* WeaponData::Get(int index) const {
    if (index < 0 || std::size_t(index) >= _dataSet.size()) return nullptr;
    return _dataSet[std::size_t(index)].get();
}

const WeaponData::Data* WeaponData::GetByWeaponID(std::string_view id) const {
    // A linear scan, so a miss costs the whole table. The returned row stays owned by _dataSet.
    for (const auto& row : _dataSet)
        if (row->ID == id) return row.get();
    return nullptr;
}
