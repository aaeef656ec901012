#pragma once
// The weapon table: row 0 is the built-in empty hand "None", then one row per enabled element of
// the table file, in file order. Loaded once, from "weapon_data" (or "weapon_non_premium_data"
// when the app root turns the freemium features off).
//
// One numbering: a row's Index (its place among the file's row elements, counted from 1 before
// disabled rows are skipped) equals its row position as long as no disabled row precedes it.
// The shipped tables keep it so; the loader logs an error for every enabled row where they differ.
#include <memory>
#include <string>
#include <string_view>

#include "core/data/DataLoader.h"
#include "core/data/DataSet.h"
#include "store/StoreData.h"
#include "weapons/tables/MenuData.h"

// Firing tuning and template name.
class WeaponPrefabData : public DataSet {
  public:
    void Init() override;

    std::string PrefabName;     // template "weaponsHigh/mesh_" + name, or "weaponsLow/mesh_" + name + "_low"
    std::string Type;           // kept for reference; nothing reads it
    int AttackRange = 0;        // far edge of the target box, units ahead of the shooter
    int MinRange = 0;           // near edge of the target box, units
    float AttackSpread = 0.0f;  // full width of the target box, units
    float ReloadTime = 0.0f;    // seconds between shots (or after a shot while reloading)
    float Damage = 0.0f;        // damage of one hit
    int MaxTargets = 0;         // most targets of one area-of-effect shot, the first included
    int ShotsInBurst = 0;       // targets of one shot, and the ammunition it costs
    float AreaWidth = 0.0f;     // half width of the area behind the first target, units
    int AreaDepth = 0;          // depth of the area behind the first target, units
    float AmmoWarning = 0.0f;   // ammunition at or below which the HUD warns
    float WindUpTime = 0.0f;    // seconds
    float WindDownInterupt = 0.0f;  // seconds during which a wind-down may be interrupted
    float AttackPause = 0.0f;
    int AmmoModifier = 0;              // bullets per unit of ammunition
    int FireRate = 0;                  // shots per second
    float AttackTime = 0.0f;           // seconds of one attack cycle
    int ShotsBeforeReload = 0;         // shots per magazine; -1 never reloads
    std::string ProjectilePrefabName;  // projectile template under "Weapons/"
    bool InBundle = false;             // the template is local (true) or from the content source
    std::string AmmoIconName;          // weapon type shown by the HUD
};

// What a crate or a grave of this weapon holds.
class WeaponPickUpData : public DataSet {
  public:
    void Init() override;

    std::string GraveAssetID;                           // grave decoration template name
    int BonusWeighting = 0;                             // weight in the crate bag
    int Ammo = 0;                                       // base ammunition of a crate
    float AmmoRandomLow = 0.0f, AmmoRandomHigh = 0.0f;  // random ammunition range
};

// The store tile's three bars.
class WeaponStoreStats : public DataSet {
  public:
    void Init() override;

    int StatsRange = 0;
    int StatsRateOfFire = 0;
    int StatsCapacity = 0;
};

// Unlock terms.
class WeaponUnlockData : public DataSet {
  public:
    void Init() override;

    bool IsPremium = false;          // bought with real money
    int MissionUnlockLevel = 0;      // mission level of the ladder step; -1 off the ladder
    int FastUnlockCost = 0;          // coins
    int FastUnlockDiscountCost = 0;  // coins
    std::string WeaponOverride;      // id of the weapon this one upgrades and replaces
};

class WeaponRow : public DataSet {
  public:
    // Reads "id" and "trackable_type", then binds every sub-record to the same element.
    void Init() override;

    // Fire rate, reload time and attack time are all above 0. A row that fails this is left
    // out of the run's crate bag.
    bool HasPositiveTiming() const;

    int Index = 0;            // 0 for row 0; else the row element's number in the file, from 1
    std::string ID;           // unique weapon id
    std::string trackableID;  // key of the per-weapon run counters; rows may share one; may be empty
    WeaponPrefabData PrefabData;
    WeaponPickUpData PickUpData;
    WeaponStoreStats StoreStats;
    WeaponUnlockData UnlockData;
    ::StoreData StoreData;
    ::MenuData MenuData;
};

class WeaponData : public DataLoader<WeaponRow, WeaponData> {
  public:
    using Data = WeaponRow;
    using PrefabData = WeaponPrefabData;
    using PikUpData = WeaponPickUpData;
    using StoreStats = WeaponStoreStats;
    using UnlockData = WeaponUnlockData;

    std::string GetFilePath() override { return ChooseResource("weapon_data", "weapon_non_premium_data"); }

    // Rows, the built-in row 0 included.
    int WeaponCount() const { return int(_dataSet.size()); }
    // Rows sold for real money.
    int PremiumWeaponCount() const { return premiumWeaponCount_; }
    // The rest, row 0 included.
    int NonPremiumWeaponCount() const { return WeaponCount() - premiumWeaponCount_; }

    // The row at that row position, or null past the table.
    const Data* Get(int position) const;
    // The first row whose ID equals id exactly; an empty id finds row 0.
    const Data* GetByWeaponID(std::string_view id) const;
    // The first row whose promotional (isPromo) or regular product ids hold productId under the
    // platform key; null for an empty product id, which names no product.
    const Data* GetByProductID(std::string_view xmlPurchaseID, std::string_view productId,
                               bool isPromo) const;

  protected:
    void SetUpData() override;

  private:
    int premiumWeaponCount_ = 0;
};
