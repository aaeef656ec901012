#pragma once
// The weapon table: one row per weapon in table order, row 0 being the built-in empty weapon
// "None". Loaded once, from "weapon_data" (or "weapon_non_premium_data" when the app root turns
// the freemium features off).
#include <memory>
#include <string>
#include <string_view>

#include "core/data/DataLoader.h"
#include "core/data/DataSet.h"

// What a crate or a grave of this weapon holds.
class WeaponPickUpData : public DataSet {
  public:
    void Init() override;

    std::string GraveAssetID;  // grave decoration template name
    int BonusWeighting = 0;
    int Ammo = 0;                                       // ammunition a crate gives outside hardcore
    float AmmoRandomLow = 0.0f, AmmoRandomHigh = 0.0f;  // hardcore range
};

// The menu fields of a weapon row.
class WeaponMenuData : public DataSet {
  public:
    void Init() override;

    std::string TitleName, DescriptionName, ImageType, ImageStateName;
};

class WeaponRow : public DataSet {
  public:
    using PikUpData = WeaponPickUpData;

    void Init() override;

    int Index = 0;            // position in the table
    std::string ID;           // unique weapon id
    std::string trackableID;  // key of the per-weapon run counters; rows may share one; may be empty
    WeaponPickUpData PickUpData;
    WeaponMenuData MenuData;
};

class WeaponData : public DataLoader<WeaponRow, WeaponData> {
  public:
    using Data = WeaponRow;
    using PikUpData = WeaponPickUpData;

    std::string GetFilePath() override { return ChooseResource("weapon_data", "weapon_non_premium_data"); }

    // Rows, the built-in row 0 included.
    int WeaponCount() const { return int(_dataSet.size()); }
    // The row at that index, or null past the table.
    const Data* Get(int index) const;
    // The first row whose ID equals id, or null.
    const Data* GetByWeaponID(std::string_view id) const;

  protected:
    void SetUpData() override;
};
