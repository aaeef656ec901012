/*
 * Holds which perks are switched on, charges for them, turns the tier table into perk values and
 * keeps earned coins until they reach the wallet. perksActive and perksLevel are indexed by the
 * numeric value of PERK. Earned coins wait in currentPerkTokensEarned, with a copy on the device,
 * until AwardTokens pays them; a copy left by an earlier session is paid in awake. The purchase
 * methods at the end pass through Pay to Money::Spend.
 */
#include "progression/perks/script_perkManager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "core/profile/PlayerProfile.h"
#include "core/util/Number.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/perks/PerksUpgradeData.h"
#include "run/script_trackables.h"
#include "store/CoinStoreData.h"
#include "store/PurchaseManager.h"
#include "ui/UIHelpers.h"

namespace {
using A = AnalyticExtensions::Attribute;
using P = script_perkManager::PERK;
using Id = PlayerProfile::CloudId;
using Reason = Money::SpendingReason;
// Indexed by the numeric value of a perk, so the entries must stay in the order of PERK. The list
// below sets only the order of output and may differ.
constexpr std::array<A, script_perkManager::kPerkCount> kPerkAttributes{
    A::Perk_Starting_Weapon, A::Perk_Skip_Ahead,    A::Perk_Ammo_Boost, A::Perk_More_Drops,
    A::Perk_Barrels,         A::Perk_Dog,           A::Perk_Battery,    A::Perk_Distance750,
    A::Perk_Brighter_Light,  A::Perk_More_Lightning};
// The order in which the run-end event lists them.
constexpr std::array<P, script_perkManager::kPerkCount> kAttributeOrder{
    P::SKIP_AHEAD, P::STARTING_WEAPON, P::AMMO_BOOST,   P::MORE_DROPS,    P::BARRELS,
    P::DOG,        P::BATTERYBOOST,    P::HEADSTART750, P::BRIGHTERLIGHT, P::MORELIGHTNING};

// The cast matters: std::tolower is undefined for negative values, which a plain char can hold for
// bytes outside ASCII.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void logError(const std::string& what) {
    engine::Log::error("[script_perkManager] " + what);
}

// The pending amount and its origin, kept on the device until they are paid.
constexpr std::string_view kPendingKey = "PENDING_TOKENS";
constexpr std::string_view kPendingOriginKey = "PENDING_TOKENS_ORIGIN";
}  // namespace

// The first manager to wake stays the instance. The profile is loaded before pending coins are
// paid because AwardTokens needs to know whether the doubler is owned. Only the instance pays
// them.
void script_perkManager::awake() {
    if (!s_instance) s_instance = this;
    LoadCoinDataFromXML();
    engine::Log::info("PerkManager about to load Profile data");
    LoadProfileData();
    if (s_instance.get() == this) PayTokensLeftPending();
    // The callback captures this, so onDestroy has to remove it. It repeats only LoadProfileData;
    // pending coins and perk switches are left alone.
    reloader_ = int(PlayerProfile::AddReloader([this] { LoadProfileData(); }));
    engine::Log::info(std::string("Perk doubler owned: ") + (doubler ? "True" : "False"));
    perksActive.fill(false);
}

void script_perkManager::start() {
    data = &PerksUpgradeData::Instance();
}

void script_perkManager::onDestroy() {
    // Zero stands for no registered reloader. The instance is cleared only if it is this object,
    // so destroying a second manager leaves the first in place.
    if (reloader_) PlayerProfile::RemoveReloader(PlayerProfile::ReloaderToken(reloader_));
    reloader_ = 0;
    if (s_instance.get() == this) s_instance.reset();
}

void script_perkManager::LoadProfileData() {
    doubler = PlayerProfile::GetInt(Id::TOKEN_DOUBLER) == 1;
    // Zeroed before reading, so a perk without an entry has level 0 and no level survives from an
    // earlier load.
    perksLevel.fill(0);
    PlayerProfile::Dictionary levels = PlayerProfile::GetDictionary(Id::PERKS_LEVELS);
    // With no stored levels, a full dictionary is written with keys "0" upwards, each holding the
    // text "0". The levels in memory are already zero, so nothing needs reading back.
    if (!levels || !PlayerProfile::HasKey(Id::PERKS_LEVELS)) {
        auto fresh = std::make_shared<ProfileDictionary>();
        for (int i = 0; i < kPerkCount; ++i) (*fresh)[std::to_string(i)] = "0";
        PlayerProfile::SetDictionary(Id::PERKS_LEVELS, fresh);
        return;
    }
    for (const auto& entry : *levels) {
        const std::optional<int> perk = hf::parseInt32(entry.key);
        if (!perk || *perk < 0 || *perk >= kPerkCount) {
            logError("PERKS_LEVELS entry " + entry.key + " names no perk; ignored");
            continue;
        }
        std::optional<int> level;
        // A level may be stored as text or as a number: "3" and 3 both give 3. Text that does not
        // parse, or a number outside the int range, gives level 0.
        if (const std::string* text = entry.value.getString())
            level = hf::parseInt32(*text);
        else if (const auto n = entry.value.getInt(); n && *n >= INT_MIN && *n <= INT_MAX)
            level = int(*n);
        perksLevel[std::size_t(*perk)] = level.value_or(0);
    }
}

void script_perkManager::LoadCoinDataFromXML() {
    PurchaseManager* purchases = hf::store::Purchases();
    // Without a purchase manager the default platform key is used, so the pack list can still be
    // filled.
    const std::string key =
        purchases ? purchases->weaponPurchaseDataXMLID : std::string(PurchaseManager::kDefaultPlatformKey);
    engine::Log::info("Load Coin Data [LOCAL TEST]");
    const CoinStoreData& table = CoinStoreData::Instance();
    const int valid = table.GetNumValidPurchasesForPlatform(key);
    engine::Log::info("Load Coin Data [LOCAL TEST 2]");
    perkPacks.clear();
    perkPacks.reserve(std::size_t(valid));
    for (const auto& row : table.Info()) {
        // Rows not sold on this platform are skipped. A row without a promotion id for the key is
        // kept, with an empty string in that place.
        if (!row->storeData.IsPurchaseValidForPlatform(key)) continue;
        const auto promo = row->storeData.PromoID.find(key);
        perkPacks.push_back({row->ID, row->storeData.PurchaseID.find(key)->second,
                             promo == row->storeData.PromoID.end() ? std::string() : promo->second,
                             row->CoinReward});
    }
}

// The perksFree flag covers every perk; without it only DOG can be free, while the daily challenge
// provides it.
bool script_perkManager::IsPerkFree(PERK p) const {
    if (perksFree) return true;
    const DailyChallengeManager* challenge = DailyChallengeManager::instance();
    return p == P::DOG && challenge && challenge->IsDailyChallengeDogActive();
}

// Counts switched-on perks that are not free, times the price. With three on, one of them a free
// DOG, and a price of 100, the result is 200. The product is formed in long long and clamped, so
// it cannot overflow or go negative.
int script_perkManager::PerkTokensCommitted() const {
    long long n = 0;
    for (int i = 0; i < kPerkCount; ++i)
        if (perksActive[std::size_t(i)] && !IsPerkFree(PERK(i))) ++n;
    return int(std::clamp<long long>(n * perksCost, 0, INT_MAX));
}

// With includeFreePerks, a free perk counts even when switched off, so while perksFree is set the
// result is the number of all perks.
int script_perkManager::NumPerksActive(bool includeFreePerks) const {
    int n = 0;
    for (int i = 0; i < kPerkCount; ++i)
        if (perksActive[std::size_t(i)] || (includeFreePerks && IsPerkFree(PERK(i)))) ++n;
    return n;
}

void script_perkManager::UpdatePerkValues() {
    // The table pointer is set in start; a call before that takes the shared table directly.
    const PerksUpgradeData& table = data ? *data : PerksUpgradeData::Instance();
    for (const auto& row : table.Info()) {
        // Starts with a value of 0, which is what the perk gets if no tier matches its level.
        PerksUpgradeData::tier chosen{};
        const int level = GetPerksLevel(row->perkID);
        for (const auto& t : row->tiers)
            if (t.tierID == level) {
                chosen = t;
                break;
            }
        const float v = chosen.tierValue;
        // Drops the fraction, so 749.9 becomes 749. The upper bound is the largest float below
        // 2^31: INT_MAX itself would round up to 2^31 as a float, and converting that to int is
        // undefined.
        const auto whole = [v] { return int(std::clamp(std::trunc(v), float(INT_MIN), 2147483520.0f)); };
        switch (row->perkID) {
            case P::SKIP_AHEAD:
                startingDistanceBonus = whole();
                break;
            case P::AMMO_BOOST:
                ammoBonus = v;
                break;
            case P::MORE_DROPS:
                weaponDropModifier = v;
                break;
            case P::BARRELS:
                barrelsModifier = whole();
                break;
            case P::DOG:
                numOfBitesPerDog = whole();
                break;
            case P::BATTERYBOOST:
                batteryBoost = v;
                break;
            case P::HEADSTART750:
                torchStartingDistanceBonus = whole();
                break;
            case P::BRIGHTERLIGHT:
                brighterLight = v;
                break;
            case P::MORELIGHTNING:
                moreLighting = v;
                break;
            // This perk takes no number from the table. A row whose id names no perk keeps
            // STARTING_WEAPON as its default and so changes nothing here.
            case P::STARTING_WEAPON:
                break;
        }
    }
}

// Counts one use. PayForPerks calls it for paid and free perks alike, but not for one it has just
// switched off.
void script_perkManager::IncrementTrackable(script_trackables& t, PERK p) {
    switch (p) {
        case P::SKIP_AHEAD:
            ++t.SkipAheadsUsed;
            break;
        case P::STARTING_WEAPON:
            ++t.StartingWeaponsUsed;
            break;
        case P::AMMO_BOOST:
            ++t.AmmoBoostsUsed;
            break;
        case P::MORE_DROPS:
            ++t.DropBoostsUsed;
            break;
        case P::BARRELS:
            ++t.BarrelsPerkUsed;
            break;
        case P::DOG:
            ++t.DogPerkUsed;
            break;
        case P::BATTERYBOOST:
            ++t.batteryBoostPerksUsed;
            break;
        case P::HEADSTART750:
            ++t.headStartPerksUsed;
            break;
        case P::BRIGHTERLIGHT:
            ++t.brighterLightPerksUsed;
            break;
        case P::MORELIGHTNING:
            ++t.moreLightningPerksUsed;
            break;
    }
}

bool script_perkManager::PayForPerk(PERK perk) {
    if (perksCost == 0) return true;  // a free price moves nothing and reports nothing
    // The last argument turns off saving for each perk; PayForPerks saves once after its loop.
    return Money::Spend(perksCost, Reason::Purchase_Perk, {{A::Perk_Name, engine::name(perk)}}, false);
}

// Perks are charged one by one in PERK order. With 250 coins, a price of 100 and three paid perks
// on, the first two are paid and the third is switched off and not counted. The loop goes on after
// a refusal, so a free perk further down still stays on.
void script_perkManager::PayForPerks(script_trackables& trackables) {
    perksCharged.clear();
    for (int i = 0; i < kPerkCount; ++i) {
        const PERK perk = PERK(i);
        if (!perksActive[std::size_t(i)]) continue;
        if (!IsPerkFree(perk)) {
            if (!PayForPerk(perk)) {
                logError(engine::name(perk) + " switched off: the wallet cannot pay for it");
                perksActive[std::size_t(i)] = false;
                continue;
            }
            // Records only perks that really cost coins; free ones and those at a zero price stay
            // out, and the sound and the flag below depend on this list.
            if (perksCost != 0) perksCharged.push_back(perk);
        }
        IncrementTrackable(trackables, perk);
    }
    PlayerProfile::SaveToDeviceAndiCloud(false);
    if (!perksCharged.empty()) {
        PlayPurchaseSound();
        Money::ClearBoughtIAPFlag();
    }
    // Must follow the loop, since IsPerkFree reads perksFree. The free offer covers one call of
    // this method, and perksWereFree remembers it afterwards.
    perksWereFree = perksFree;
    perksFree = false;
}

// Adds an entry only for active perks; an inactive one is left out rather than sent as "0".
void script_perkManager::LogPerksToAnalyticEventAttributes(
    AnalyticExtensions::AttributeMap& attributes) const {
    for (P p : kAttributeOrder)
        if (IsPerkActive(p)) attributes.emplace_back(kPerkAttributes[std::size_t(p)], "1");
}

// Adds to the pending amount, not to the wallet. Coins already pending are reported as an error
// but still kept and added to, while the origin is replaced by the new one.
void script_perkManager::AddTokensEarned(int newTokens, Money::Origin origin) {
    if (newTokens < 0) {
        logError("a negative gain of " + std::to_string(newTokens) + " refused");
        return;
    }
    if (currentPerkTokensEarned != 0)
        engine::Log::error("ERROR in script_perkManager.AddTokensEarned(): currentPerkTokensEarned != 0");
    // The comparison subtracts instead of adding, so the test itself cannot overflow; a sum above
    // INT_MAX stays at INT_MAX.
    currentPerkTokensEarned =
        newTokens > INT_MAX - currentPerkTokensEarned ? INT_MAX : currentPerkTokensEarned + newTokens;
    currentPerkTokensEarnedOrigin = origin;
    // Written to the device at once, so the coins can still be paid at the next launch if the game
    // stops before AwardTokens runs.
    StorePendingTokens();
    PlayerProfile::SaveToDevice();
}

void script_perkManager::AddToPendingTokens(int moreTokens, Money::Origin origin) {
    if (moreTokens <= 0) return;
    const int pending = currentPerkTokensEarned;
    currentPerkTokensEarned = 0;  // the pending amount is kept; only the warning is not wanted
    // With 30 pending and 20 more, AddTokensEarned receives 50 and starts from zero, so the sum is
    // right and no error is logged. The whole 50 then carries the newer origin.
    AddTokensEarned(moreTokens > INT_MAX - pending ? INT_MAX : pending + moreTokens, origin);
}

// Amount and origin are written together so they stay a pair. AwardTokens calls this with zero
// too, which cancels the stored amount.
void script_perkManager::StorePendingTokens() const {
    PlayerProfile::SetLocalIntUnsafe(kPendingKey, currentPerkTokensEarned);
    PlayerProfile::SetLocalIntUnsafe(kPendingOriginKey, int(currentPerkTokensEarnedOrigin));
}

void script_perkManager::PayTokensLeftPending() {
    const int left = PlayerProfile::GetLocalIntUnsafe(kPendingKey);
    // Nothing is paid when the stored amount is zero or negative, or when coins are already
    // pending in memory, which would otherwise be overwritten.
    if (left <= 0 || currentPerkTokensEarned != 0) return;
    const int origin = PlayerProfile::GetLocalIntUnsafe(kPendingOriginKey);
    currentPerkTokensEarned = left;
    currentPerkTokensEarnedOrigin = Money::Origin::Unknown;
    // The stored number is accepted only if it matches a current member; otherwise the origin
    // remains Unknown and the coins are still paid.
    for (Money::Origin o : engine::members<Money::Origin>())
        if (int(o) == origin) currentPerkTokensEarnedOrigin = o;
    engine::Log::info("[script_perkManager] paying " + std::to_string(left) +
                      " coins left pending when the game last stopped");
    AwardTokens();
    // Taken from what AwardTokens paid, so it includes the doubler, while the amount in the log
    // line does not.
    tokensLeftPendingPaid = previousPerkTokensEarned;
}

// The doubling is done in long long and capped: 1,500,000,000 doubled gives INT_MAX, not a
// negative number.
int script_perkManager::GetPerkTokensEarned(bool includeDoubler) const {
    const long long m = includeDoubler && doubler ? 2 : 1;
    return int(std::min<long long>(m * currentPerkTokensEarned, INT_MAX));
}

// Amount and origin are copied before the fields are cleared, because the payment below needs
// both. The return value is the new wallet balance; the amount paid is left in
// previousPerkTokensEarned.
int script_perkManager::AwardTokens() {
    const int paid = GetPerkTokensEarned(true);
    const Money::Origin origin = currentPerkTokensEarnedOrigin;
    // Cleared first: whatever the wallet does, these coins are never paid a second time.
    currentPerkTokensEarned = 0;
    currentPerkTokensEarnedOrigin = Money::Origin::Unknown;
    StorePendingTokens();  // saved with the wallet
    Money::Add(paid, origin, {}, "");
    previousPerkTokensEarned = paid;
    ++tokensAwarded;
    return Money::GetAmount();
}

void script_perkManager::onApplicationPause(bool paused) {
    // Pays on the way into a pause, not on the way out. The zero test avoids an empty payment,
    // which would also raise tokensAwarded.
    if (paused && currentPerkTokensEarned != 0) AwardTokens();
}

// The doubler is applied when coins are paid, not when they are earned, so coins already pending
// are doubled as well.
void script_perkManager::DoublerPurchased() {
    doubler = true;
    PlayerProfile::SetInt(Id::TOKEN_DOUBLER, 1);
    PlayerProfile::Save();
}

// A pack matches if either of its ids contains packID in lower case, and the first match in table
// order is credited. The ids from the table are compared as they stand. False means no coins were
// added.
bool script_perkManager::PerksBought(const std::string& packID) {
    const std::string t = lower(packID);
    for (const PerkPurchase& pack : perkPacks) {
        // An empty id is contained in every text: it finds no pack.
        if (t.empty()) break;
        if (pack.original_purchase_id.find(t) == std::string::npos &&
            pack.promotion_purchase_id.find(t) == std::string::npos)
            continue;
        Money::Add(pack.quantity, Money::Origin::Real_Purchase, {{A::Token_Pack_ID, packID}}, packID);
        engine::Log::info("Purchased " + packID + " perk token pack with " + std::to_string(pack.quantity) +
                          " tokens");
        return true;
    }
    engine::Log::error("Failed to find perk pack " + packID);
    return false;
}

// Unlike PerksBought, this needs an exact match, letter case included. It returns -1 when there is
// none, so a caller has to test for that before using the value as an amount.
int script_perkManager::GetPerkPackValue(const std::string& packID) const {
    for (const PerkPurchase& pack : perkPacks)
        if (pack.original_purchase_id == packID || pack.promotion_purchase_id == packID) return pack.quantity;
    return -1;
}

void script_perkManager::FreePerksAwarded(int amount) {
    Money::Add(amount, Money::Origin::Combo_Offer, {}, "");
}

void script_perkManager::FacebookInvited() {
    PlayPurchaseSound();
}

void script_perkManager::TwitterFollowed() {
    PlayPurchaseSound();
}

// The common path of the purchases below. A refused spend returns false before the counter or the
// sound is touched, so neither suggests a purchase that did not happen.
bool script_perkManager::Pay(int cost, Reason reason, const AnalyticExtensions::AttributeMap& attributes,
                             bool save, bool refreshCounters, bool sound) {
    if (!Money::Spend(cost, reason, attributes, save)) return false;
    if (refreshCounters) UIHelpers::UpdateTokenCounter();
    if (sound) PlayPurchaseSound();
    return true;
}

bool script_perkManager::PayForAllWeapons(int cost) {
    return Pay(cost, Reason::Purchase_All_Weapons, {}, true, true, true);
}

bool script_perkManager::PayForWeaponPack(int cost) {
    return Pay(cost, Reason::Purchase_Weapon_Pack, {}, true, true, true);
}

// The one purchase here that does not refresh the coin counter.
bool script_perkManager::PayForSkipGoal(int cost, const std::string& goalName, int missionIdx) {
    return Pay(cost, Reason::Skip_Goal, {{A::Goal_Name, goalName}, {A::Progress, std::to_string(missionIdx)}},
               true, false, true);
}

bool script_perkManager::PayForWeapon(int cost, const std::string& weaponName, int weaponIdx, bool fast) {
    return Pay(cost, fast ? Reason::Purchase_Weapon_Fast : Reason::Purchase_Weapon,
               {{A::Weapon_Name, weaponName}, {A::Weapon_Index, std::to_string(weaponIdx)}}, true, true,
               true);
}

// This and PayForDogPack pass false for save, so they do not ask Money::Spend to save, unlike the
// weapon purchases.
bool script_perkManager::PayForZombiePack(int cost, const std::string& packName) {
    return Pay(cost, Reason::Purchase_ZombiePack, {{A::Zombie_Pack_Name, packName}}, false, true, true);
}

bool script_perkManager::PayForDogPack(int cost, const std::string& packName) {
    return Pay(cost, Reason::Purchase_Dog, {{A::Dog_pack_Name, packName}}, false, true, true);
}

// Looks up the sound object by path at each call and stays silent if the object or its audio
// source is absent.
void script_perkManager::PlayPurchaseSound() {
    if (engine::GameObject* sound = engine::GameObject::find("UIAudio/UIAudioPurchase"))
        if (auto* source = sound->getComponent<engine::AudioSource>()) source->play();
}
