/*
 * Keeps an ownership entry for each weapon-table row, with entry index equal to row index, and
 * mirrors the ownership flags in the player profile. LoadUnlockData builds the entries from the
 * table, then LoadWeaponUnlocks fills in what the profile says is owned, so they must run in that
 * order. Mission progress, purchases and product ids then set flags in memory and write them back
 * through SaveWeaponUnlocks. The queries read the entries, mostly through a bounds-checked lookup
 * that turns a bad index into a neutral answer. The mission ladder counts its steps separately
 * from the flags, so weapons obtained by other means do not use up a step.
 */
#include "progression/unlocks/script_unlockManager.h"

#include <algorithm>

#include "core/Hollowfield.h"
#include "core/localisation/StringExtensions.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engagement/analytics/Analytics.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/missions/script_microgoalManager.h"
#include "store/Money.h"
#include "store/PurchaseManager.h"
#include "store/SpecialsData.h"
#include "weapons/WeaponDLCManager.h"
#include "weapons/tables/WeaponData.h"

namespace {
using Id = PlayerProfile::CloudId;

// Loading and saving both build the profile key here, so they agree; a weapon with ID abc is
// stored under abcunlocked. Changing the suffix or a weapon's ID would leave existing saves under
// a key that is no longer read.
std::string unlockKey(const std::string& id) {
    return id + "unlocked";
}

// A rare-set row belongs to the store only while its set is the current one.
bool inCurrentRareSet(const WeaponRow& row) {
    if (!row.MenuData.IsRareSet()) return true;
    const SpecialsData::Data* current = SpecialsData::Instance().GetRareSetData();
    // With no current set, a rare-set row is left out.
    return current && row.MenuData.TabCategory == current->ID;
}
}  // namespace

void script_unlockManager::awake() {
    if (!s_instance) s_instance = this;  // a duplicate must not take over
    // The entries must exist before LoadWeaponUnlocks, which only walks the entries already there.
    LoadUnlockData();
    unlockedWeapon = -1;
    LoadWeaponUnlocks();
    // A profile reload replaces the stored values, so the flags are read again. The callback
    // captures this, which is why the handle is kept for onDestroy to remove.
    reloader_ = PlayerProfile::AddReloader([this] { LoadWeaponUnlocks(); });
}

void script_unlockManager::start() {
    // The choice sorts weapons by ownership, so it has to come after awake has loaded the flags.
    GenerateUpsellWeapon();
}

void script_unlockManager::onDestroy() {
    // A handle of 0 means that nothing is registered. Removing the callback keeps the profile from
    // calling into a destroyed object.
    if (reloader_) PlayerProfile::RemoveReloader(reloader_);
    reloader_ = 0;
    // Only the registered instance clears the pointer, so destroying a duplicate leaves the real
    // one in place.
    if (s_instance.get() == this) s_instance.reset();
}

void script_unlockManager::Reset() {
    // Rebuilding the entries drops every ownership flag, so the profile has to be read again
    // straight afterwards. The upsell weapon and the hardcore selection are left as they were.
    LoadUnlockData();
    unlockedWeapon = -1;
    LoadWeaponUnlocks();
}

void script_unlockManager::LoadUnlockData() {
    const WeaponData& table = WeaponData::Instance();
    std::string platformKey(PurchaseManager::kDefaultPlatformKey);
    // The default platform key stays in use when the root object or its purchase manager does not
    // exist.
    if (const Hollowfield* root = Hollowfield::Instance())
        if (const PurchaseManager* purchases = root->purchases.get())
            platformKey = purchases->weaponPurchaseDataXMLID;
    totalWeapons = table.WeaponCount();
    // Starts from default entries, which clears all flags. Entry 0 is not filled by the loop below
    // and keeps its defaults: the name "none", no ID, no cost and mission level 0.
    weaponUnlockData.assign(std::size_t(totalWeapons), WeaponUnlockData{});
    bool orderReported = false;
    for (int i = 1; i < totalWeapons; ++i) {
        const WeaponData::Data& row = *table.Get(i);
        WeaponUnlockData& e = weaponUnlockData[std::size_t(i)];
        e.ID = row.ID;
        e.weaponName = row.PrefabData.PrefabName;
        e.weaponCost = row.UnlockData.FastUnlockCost;
        e.discountCost = row.UnlockData.FastUnlockDiscountCost;
        e.weaponMissionLevels = row.UnlockData.MissionUnlockLevel;
        e.isPremium = row.UnlockData.IsPremium;
        // The table names the older weapon by ID, while the entry holds its index. An unknown ID
        // becomes -1, so the weapon is then treated as no upgrade at all.
        if (!row.UnlockData.WeaponOverride.empty()) {
            const WeaponData::Data* older = table.GetByWeaponID(row.UnlockData.WeaponOverride);
            e.weaponOverrides = older ? older->Index : -1;
            if (!older)
                engine::Log::error("[script_unlockManager] " + row.ID + " upgrades the unknown weapon " +
                                   row.UnlockData.WeaponOverride);
        }
        e.weaponStats = {row.StoreStats.StatsRange, row.StoreStats.StatsRateOfFire,
                         row.StoreStats.StatsCapacity};
        // The regular and the promotional product id go into one list, so UnlockPremiumWeapon
        // accepts either of them for the same weapon.
        if (auto it = row.StoreData.PurchaseID.find(platformKey); it != row.StoreData.PurchaseID.end())
            e.tokenIDs.push_back(it->second);
        if (auto it = row.StoreData.PromoID.find(platformKey); it != row.StoreData.PromoID.end())
            e.tokenIDs.push_back(it->second);
        const WeaponUnlockData& before = weaponUnlockData[std::size_t(i - 1)];
        // Ladder rows must come first, with levels that never fall, because step n+1 takes its
        // level from entry n+1. Levels 2, 5, 5, -1 pass; 2, 5, 4 fails because 4 is below 5, and
        // 2, -1, 7 fails because 7 follows a row off the ladder. Row 1 has no predecessor to
        // satisfy.
        const bool beforeOnLadder = i == 1 || before.weaponMissionLevels != -1;
        if (e.weaponMissionLevels != -1 &&
            (!beforeOnLadder || (i > 1 && e.weaponMissionLevels < before.weaponMissionLevels)) &&
            !orderReported) {
            engine::Log::error(
                "Invalid Weapon unlock order - order weapons by first unlocked to last, then premium");
            // One break usually upsets later rows too, so only the first is logged on each load.
            orderReported = true;
        }
    }
    LoadModeUnlocks();
}

void script_unlockManager::LoadModeUnlocks() {
    // The order is that of the mode unlock index: classic, which is not read from the profile,
    // then massacre, hardcore and pitch black.
    modeUnlockStates = {1, PlayerProfile::GetInt(Id::MODE_UNLOCKED_MASSACRE),
                        PlayerProfile::GetInt(Id::MODE_UNLOCKED_HARDCORE),
                        PlayerProfile::GetInt(Id::MODE_UNLOCKED_FLASHLIGHT)};
}

void script_unlockManager::LoadWeaponUnlocks() {
    // Entry 0 has no profile key. If it were left locked, GetNextLockedWeapon would return it
    // ahead of every real weapon.
    if (!weaponUnlockData.empty()) weaponUnlockData[0].weaponUnlocked = true;  // the built-in "None"
    bool anyKey = false;
    for (std::size_t i = 1; i < weaponUnlockData.size(); ++i) {
        const std::string key = unlockKey(weaponUnlockData[i].ID);
        // Tells a profile without any weapon keys from one whose keys all hold 0; only the first
        // may fall back on the step count below.
        anyKey = anyKey || PlayerProfile::HasKey(key);
        // Overwrites the flag in both directions, so an unlock that was not saved is lost at the
        // next reload.
        weaponUnlockData[i].weaponUnlocked = PlayerProfile::GetIntUnsafe(key) > 0;
    }
    // The clamp also protects the cast to size_t below, where -1 would become a huge count and
    // unlock the whole ladder.
    numWeaponsUnlocked = std::max(PlayerProfile::GetInt(Id::NUM_WEAPONS_UNLOCKED), 0);
    // A profile saved before the per-weapon keys holds only the step count: its first ladder
    // weapons are the ones unlocked. The next save writes their keys.
    if (!anyKey)
        for (std::size_t i = 1, n = 0; i < weaponUnlockData.size() && n < std::size_t(numWeaponsUnlocked);
             ++i)
            if (weaponUnlockData[i].weaponMissionLevels != -1) {
                weaponUnlockData[i].weaponUnlocked = true;
                // Only ladder weapons are counted. With a count of 3 and row 2 off the ladder,
                // rows 1, 3 and 4 are unlocked.
                ++n;
            }
    LoadModeUnlocks();
}

void script_unlockManager::SaveWeaponUnlocks() {
    // Writes every entry, locked ones as 0, together with the step count, so flags and count must
    // both be up to date before this is called.
    for (std::size_t i = 1; i < weaponUnlockData.size(); ++i)
        PlayerProfile::SetIntUnsafe(unlockKey(weaponUnlockData[i].ID),
                                    weaponUnlockData[i].weaponUnlocked ? 1 : 0);
    PlayerProfile::SetInt(Id::NUM_WEAPONS_UNLOCKED, numWeaponsUnlocked);
    PlayerProfile::SaveToDeviceAndiCloud(false);
}

int script_unlockManager::CurrentMissionLevel() const {
    const Hollowfield* root = Hollowfield::Instance();
    // The root's manager is preferred and the static instance is the fallback; with neither, the
    // level counts as 0.
    const script_microgoalManager* missions =
        root && root->microgoalManager ? root->microgoalManager.get() : script_microgoalManager::instance();
    return missions ? missions->microgoalLevel : 0;
}

void script_unlockManager::MarkRecentlyUnlocked(int weapon) {
    PlayerProfile::IntDict recent = PlayerProfile::GetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST);
    // Works on a copy, or on a new dictionary when the profile has none, so the one the profile
    // handed out is not changed in place.
    recent = recent ? std::make_shared<ProfileIntDict>(*recent) : std::make_shared<ProfileIntDict>();
    const Hollowfield* root = Hollowfield::Instance();
    // The value is the number of turns the recently-unlocked effect lasts, 3 when there is no root
    // object to ask.
    recent->emplace(weapon, root ? root->RecentlyUnlockedEffectTurns : 3);
    PlayerProfile::SetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST, recent);
}

void script_unlockManager::SendUnlockWeaponApsalarEvent(int weaponID, WeaponUnlockSource source) {
    using A = AnalyticExtensions::Attribute;
    auto e = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::Unlock_Weapon);
    AnalyticExtensions::SetInt(e, A::Weapon_Index, weaponID);
    AnalyticExtensions::SetString(e, A::Weapon_Name, GetInternalWeaponName(weaponID), false);
    std::string sourceName = engine::name(source);
    // The enumerator's underscores become spaces, so Fast_Purchase_Unlock is reported as "Fast
    // Purchase Unlock".
    std::replace(sourceName.begin(), sourceName.end(), '_', ' ');
    AnalyticExtensions::SetString(e, A::Source, sourceName, true);
    e.Send();
}

void script_unlockManager::CheckWeaponUnlocks() {
    // Cleared first, so GetRecentUnlockedWeapon reports only what the latest check unlocked.
    unlockedWeapon = -1;
    if (AllMissionWeaponsUnlocked()) return;
    const int n = numWeaponsUnlocked;
    const int level = CurrentMissionLevel();
    engine::Log::info("Checking weapon unlocks. numWeaponsUnlocked = " + std::to_string(n) +
                      ", microgoal level = " + std::to_string(level));
    if (n + 1 >= GetNumWeapons()) return;
    // The level comes from the step number, but the weapon given is the first one still locked.
    // With 2 steps taken and weapon 3 already bought, reaching entry 3's level unlocks weapon 4
    // and makes the count 3.
    const int target = weaponUnlockData[std::size_t(n + 1)].weaponMissionLevels;
    // The -1 needs its own test: no mission level is below it, so the comparison alone would let a
    // step run past the end of the ladder.
    if (target == -1 || level < target) return;
    // At least one ladder weapon is still locked here, and ladder rows precede the others in a
    // correctly ordered table, so the first locked entry is a ladder weapon.
    const int w = GetNextLockedWeapon();
    if (w < 0) return;
    // Count and flag change together before the save, which stores both.
    numWeaponsUnlocked = n + 1;
    unlockedWeapon = w;
    weaponUnlockData[std::size_t(w)].weaponUnlocked = true;
    SaveWeaponUnlocks();
    MarkRecentlyUnlocked(w);
    SendUnlockWeaponApsalarEvent(w, WeaponUnlockSource::Gameplay_Unlock);
}

bool script_unlockManager::CheckFirstWeaponUnlock() {
    if (numWeaponsUnlocked != 0) return false;
    CheckWeaponUnlocks();
    if (unlockedWeapon == 1) engine::Log::info("[script_unlockManager] the first weapon is unlocked");
    // True even when the call above has just taken the first step; unlockedWeapon tells whether it
    // did.
    return true;
}

void script_unlockManager::WeaponBought(int weaponID, WeaponUnlockSource source) {
    // Index 0 is refused along with those out of range, since the built-in entry is not for sale.
    if (weaponID <= 0 || weaponID >= GetNumWeapons()) {
        engine::Log::error("[script_unlockManager] no weapon " + std::to_string(weaponID) + " to buy");
        return;
    }
    WeaponUnlockData& e = weaponUnlockData[std::size_t(weaponID)];
    // Only the flag changes. The step count stays as it is, so a purchase does not use up a ladder
    // step, and no coins are deducted here.
    e.weaponUnlocked = true;
    // An upgrade also grants the weapon it directly replaces. The test for above 0 skips both -1
    // and the built-in entry.
    if (e.weaponOverrides > 0 && e.weaponOverrides < GetNumWeapons())
        weaponUnlockData[std::size_t(e.weaponOverrides)].weaponUnlocked = true;
    SaveWeaponUnlocks();
    MarkRecentlyUnlocked(weaponID);
    engine::Log::info("Unlocked weapon " + e.weaponName + "(" + std::to_string(weaponID) +
                      ") by purchasing it");
    SendUnlockWeaponApsalarEvent(weaponID, source);
    // The recent list was changed after SaveWeaponUnlocks, so the profile is saved once more.
    PlayerProfile::Save();
}

bool script_unlockManager::UnlockPremiumWeapon(const std::string& purchaseID) {
    for (int i = 0; i < GetNumWeapons(); ++i) {
        const WeaponUnlockData& e = weaponUnlockData[std::size_t(i)];
        // The argument may be a store product id or the weapon's own ID. The first matching entry
        // wins, and without a match nothing is changed or saved.
        const bool byProduct =
            std::find(e.tokenIDs.begin(), e.tokenIDs.end(), purchaseID) != e.tokenIDs.end();
        // An empty product id names no product.
        if ((byProduct && !purchaseID.empty()) || (!e.ID.empty() && e.ID == purchaseID)) {
            UnlockPremiumWeapon(i);
            return true;
        }
    }
    return false;
}

void script_unlockManager::UnlockPremiumWeapon(int index) {
    if (index <= 0 || index >= GetNumWeapons()) {
        engine::Log::error("[script_unlockManager] no weapon " + std::to_string(index) + " to unlock");
        return;
    }
    // Marked before SaveWeaponUnlocks, so the recent list is already in the profile when it is
    // saved. Unlike WeaponBought, this path sends no analytics event.
    MarkRecentlyUnlocked(index);
    WeaponUnlockData& e = weaponUnlockData[std::size_t(index)];
    e.weaponUnlocked = true;
    if (e.weaponOverrides > 0 && e.weaponOverrides < GetNumWeapons())
        weaponUnlockData[std::size_t(e.weaponOverrides)].weaponUnlocked = true;
    SaveWeaponUnlocks();
}

void script_unlockManager::GenerateUpsellWeapon() {
    const WeaponData& table = WeaponData::Instance();
    std::array<std::vector<int>, 4> lists;  // locked premium, locked, owned premium, owned
    for (int i = 0; i < GetNumWeapons(); ++i) {
        const WeaponData::Data* row = table.Get(i);
        if (!row || !IsWeaponDownloaded(*row) || !inCurrentRareSet(*row)) continue;
        const WeaponUnlockData& e = weaponUnlockData[std::size_t(i)];
        // Ownership weighs 2 and being non-premium 1, which gives the order above: a locked coin
        // weapon lands in list 1, an owned premium one in list 2.
        lists[std::size_t((e.weaponUnlocked ? 2 : 0) + (e.isPremium ? 0 : 1))].push_back(i);
    }
    for (const auto& list : lists)
        if (!list.empty()) {
            // Only the first non-empty list is drawn from. If no weapon passes the filters, the
            // previous upsell weapon stays.
            upsellWeapon = list[std::size_t(engine::Random::range(0, int(list.size())))];
            return;
        }
}

const script_unlockManager::WeaponUnlockData* script_unlockManager::Entry(int weapon) const {
    // The negative test must come first, because the cast would turn a negative index into a large
    // one.
    if (weapon < 0 || std::size_t(weapon) >= weaponUnlockData.size()) return nullptr;
    return &weaponUnlockData[std::size_t(weapon)];
}

int script_unlockManager::GetNextLockedWeapon() const {
    for (int i = 0; i < GetNumWeapons(); ++i)
        if (!weaponUnlockData[std::size_t(i)].weaponUnlocked) return i;
    return -1;
}

bool script_unlockManager::AllMissionWeaponsUnlocked() const {
    // Entry 0 has mission level 0, not -1, and passes only because loading marks it as owned.
    return std::all_of(weaponUnlockData.begin(), weaponUnlockData.end(), [](const WeaponUnlockData& e) {
        return e.weaponMissionLevels == -1 || e.weaponUnlocked;
    });
}

bool script_unlockManager::AllCoinWeaponsUnlocked() const {
    return std::all_of(weaponUnlockData.begin(), weaponUnlockData.end(),
                       [](const WeaponUnlockData& e) { return e.isPremium || e.weaponUnlocked; });
}

bool script_unlockManager::AnyPremiumWeaponBought() const {
    return std::any_of(weaponUnlockData.begin(), weaponUnlockData.end(),
                       [](const WeaponUnlockData& e) { return e.isPremium && e.weaponUnlocked; });
}

bool script_unlockManager::IsWeaponUnlocked(int weaponID) const {
    const WeaponUnlockData* e = Entry(weaponID);
    return e && e->weaponUnlocked;
}

bool script_unlockManager::IsWeaponUnlocked(const std::string& weaponID) const {
    for (const WeaponUnlockData& e : weaponUnlockData)
        if (e.ID == weaponID) return e.weaponUnlocked;
    engine::Log::warning("Failed to find weapon " + weaponID + " in weaponUnlockData");
    return false;
}

bool script_unlockManager::IsWeaponPremium(int weapon) const {
    const WeaponUnlockData* e = Entry(weapon);
    return e && e->isPremium;
}

bool script_unlockManager::IsWeaponUnlockedByMissions(int weapon) const {
    const WeaponUnlockData* e = Entry(weapon);
    return e && e->weaponMissionLevels != -1;
}

bool script_unlockManager::IsWeaponAnUpgrade(int weapon) const {
    const WeaponUnlockData* e = Entry(weapon);
    return e && e->weaponOverrides != -1;
}

int script_unlockManager::GetWeaponOverride(int weaponID, bool includeLocked) const {
    // Entries that upgrade nothing hold -1, so a negative argument would match the first of them.
    if (weaponID < 0) return -1;
    for (int k = 0; k < GetNumWeapons(); ++k) {
        const WeaponUnlockData& e = weaponUnlockData[std::size_t(k)];
        if (e.weaponOverrides == weaponID && (includeLocked || e.weaponUnlocked)) return k;
    }
    return -1;
}

bool script_unlockManager::IsWeaponDownloaded(const WeaponRow& row) const {
    if (row.PrefabData.InBundle) return true;
    // The content source holds every row's template while the downloadable pack is off.
    const Hollowfield* root = Hollowfield::Instance();
    const WeaponDLCManager* source = root ? root->weaponDLCManager.get() : nullptr;
    // The pack is downloaded or missing as a whole, so every weapon outside the bundle shares this
    // answer. Without a manager such weapons count as present.
    return !source || source->IsDownloaded();
}

bool script_unlockManager::IsWeaponDownloaded(int weapon) const {
    const WeaponData::Data* row = WeaponData::Instance().Get(weapon);
    return row && Entry(weapon) && IsWeaponDownloaded(*row);
}

bool script_unlockManager::IsWeaponAvailable(int weapon) const {
    // Owning an upgrade hides the older weapon here, although its own flag stays set.
    return IsWeaponUnlocked(weapon) && GetWeaponOverride(weapon, false) == -1 && IsWeaponDownloaded(weapon);
}

bool script_unlockManager::IsWeaponInStore(int weapon) const {
    // An owned weapon stays listed even after its rare set is no longer the current one.
    if (IsWeaponUnlocked(weapon)) return true;
    const WeaponData::Data* row = WeaponData::Instance().Get(weapon);
    return !row || inCurrentRareSet(*row);
}

std::string script_unlockManager::GetWeaponID(int weapon) const {
    const WeaponUnlockData* e = Entry(weapon);
    return e ? e->ID : std::string();
}

std::string script_unlockManager::GetInternalWeaponName(int weapon) const {
    const WeaponUnlockData* e = Entry(weapon);
    return e ? e->weaponName : std::string();
}

std::string script_unlockManager::GetInternalWeaponName(const std::string& weaponID) const {
    for (const WeaponUnlockData& e : weaponUnlockData)
        if (e.ID == weaponID) return e.weaponName;
    return {};
}

std::string script_unlockManager::GetWeaponName(int weapon) const {
    // An index out of range yields an empty name, so the bare prefix is looked up.
    const std::string key = "WEAPON_NAME_" + GetInternalWeaponName(weapon);
    engine::Log::info("Getting string for weapon name: " + key);
    return StringExtensions::Localize(key);
}

std::string script_unlockManager::GetWeaponDescription(int weapon) const {
    const std::string key = "DESC_" + GetInternalWeaponName(weapon);
    engine::Log::info("Getting string for weapon description: " + key);
    return StringExtensions::Localize(key);
}

int script_unlockManager::GetWeaponCost(int weaponIndex, bool discounted) const {
    const WeaponUnlockData* e = Entry(weaponIndex);
    return e ? (discounted ? e->discountCost : e->weaponCost) : 0;
}

bool script_unlockManager::CanAffordWeapon(int weaponIndex, bool discounted) const {
    const WeaponUnlockData* e = Entry(weaponIndex);
    // Needed because GetWeaponCost returns 0 for a bad index, which any balance of 0 or more would
    // cover.
    if (!e) return false;
    // Premium weapons are sold for real money, so the coin balance does not matter for them.
    return e->isPremium || Money::GetAmount() >= GetWeaponCost(weaponIndex, discounted);
}

bool script_unlockManager::CanAffordWeapon(const std::string& weaponName, bool discounted) const {
    for (int i = 0; i < GetNumWeapons(); ++i)
        if (weaponUnlockData[std::size_t(i)].ID == weaponName) return CanAffordWeapon(i, discounted);
    return false;
}

int script_unlockManager::GetWeaponCapacity(int weapon) const {
    const WeaponUnlockData* e = Entry(weapon);
    return e ? e->weaponStats.capacity : 0;
}

int script_unlockManager::GetWeaponRange(int weapon) const {
    const WeaponUnlockData* e = Entry(weapon);
    return e ? e->weaponStats.range : 0;
}

int script_unlockManager::GetWeaponRateOfFire(int weapon) const {
    const WeaponUnlockData* e = Entry(weapon);
    return e ? e->weaponStats.rateOfFire : 0;
}

bool script_unlockManager::IsWeaponSelected(int position) const {
    return position >= 0 && std::size_t(position) < hardcoreWeaponSelection.size() &&
           hardcoreWeaponSelection[std::size_t(position)];
}

int script_unlockManager::GetNumWeaponsSelected() const {
    return int(std::count(hardcoreWeaponSelection.begin(), hardcoreWeaponSelection.end(), true));
}

bool script_unlockManager::GetIsGrenadeLauncherUnlocked() {
    // The public field is only a copy refreshed by this call, so read the flag through here to get
    // the current state.
    isGrenadeLauncherUnlocked = IsWeaponUnlocked(kGrenadeLauncher);
    return isGrenadeLauncherUnlocked;
}

int script_unlockManager::GetNextWeaponUnlockLevel() const {
    if (GetNextLockedWeapon() == -1 || numWeaponsUnlocked + 1 >= GetNumWeapons()) return -1;
    // Uses the same entry as CheckWeaponUnlocks, so the level shown is the one the next step will
    // test. It is -1 when that entry is off the ladder.
    return weaponUnlockData[std::size_t(numWeaponsUnlocked + 1)].weaponMissionLevels;
}

int script_unlockManager::MissionsToNextUnlock() const {
    const int level = GetNextWeaponUnlockLevel();
    return level == -1 ? -1 : level - CurrentMissionLevel();
}

int script_unlockManager::GetPreviousWeaponsBought(int weaponIndex) const {
    int owned = 0;
    for (int i = 0; i < std::min(weaponIndex, GetNumWeapons()); ++i)
        if (weaponUnlockData[std::size_t(i)].weaponUnlocked) ++owned;
    // Subtracting the ladder steps leaves the weapons obtained otherwise, plus one for the
    // built-in entry 0. This holds for a weapon still locked, because the ladder always fills the
    // first gap and so all its steps lie below that weapon.
    return owned - numWeaponsUnlocked;
}

int script_unlockManager::MissionToUnlock(int weaponIndex) const {
    // Weapons bought earlier move this one to an earlier step. With 2 steps taken and weapon 3
    // bought, weapon 4 has 4 owned entries below it; 4 - 2 = 2, and 4 - 2 + 1 = 3, so it unlocks
    // at entry 3's level. Had weapon 3 not been bought, the result would be entry 4 itself.
    const WeaponUnlockData* e = Entry(weaponIndex - GetPreviousWeaponsBought(weaponIndex) + 1);
    return e ? e->weaponMissionLevels : -1;
}

int script_unlockManager::MissionsToUnlock(int weaponIndex) const {
    return MissionToUnlock(weaponIndex) - CurrentMissionLevel();
}
