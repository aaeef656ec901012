/*
 * Charges the selected perks when a run starts and holds the coins a run earns until they are paid
 * out. PayForPerks walks the selection in enum order, taking the price before counting the perk in
 * the statistics. On the earning side AddTokensEarned collects one pending sum with one origin,
 * and AwardTokens empties it into the wallet. The results flow and an application pause can both
 * trigger that payout, so the pending fields are the shared state that decides whether anything is
 * still owed.
 */
#include "progression/script_perkManager.h"

#include <algorithm>
#include <climits>

#include "core/profile/PlayerProfile.h"
#include "engine/Log.h"
#include "run/script_trackables.h"

namespace {
using A = AnalyticExtensions::Attribute;
using P = script_perkManager::PERK;
// Indexed by the PERK value, so the order must follow the enum: HEADSTART750 is 7 and finds
// Perk_Distance750 at index 7. A new perk needs an entry here, a case in IncrementTrackable and a
// higher kPerkCount.
constexpr std::array<A, script_perkManager::kPerkCount> kPerkAttributes{
    A::Perk_Starting_Weapon, A::Perk_Skip_Ahead,    A::Perk_Ammo_Boost, A::Perk_More_Drops,
    A::Perk_Barrels,         A::Perk_Dog,           A::Perk_Battery,    A::Perk_Distance750,
    A::Perk_Brighter_Light,  A::Perk_More_Lightning};
}  // namespace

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
    return Money::Spend(perksCost, Money::SpendingReason::Purchase_Perk,
                        {{AnalyticExtensions::Attribute::Perk_Name, engine::name(perk)}}, false);
}

// With a price of 100, three perks selected and 250 coins, the first two in enum order are paid
// and leave 50; the third is refused and switched off.
void script_perkManager::PayForPerks(script_trackables& trackables) {
    perksCharged.clear();
    for (int i = 0; i < kPerkCount; ++i) {
        if (!activePerks[std::size_t(i)]) continue;
        if (!perksFree) {
            if (!PayForPerk(PERK(i))) {
                engine::Log::error("[script_perkManager] " + engine::name(PERK(i)) +
                                   " switched off: the wallet cannot pay for it");
                activePerks[std::size_t(i)] = false;
                continue;
            }
            // Perks that were free, or had a price of 0, are counted as used but not listed as
            // charged.
            if (perksCost != 0) perksCharged.push_back(PERK(i));
        }
        IncrementTrackable(trackables, PERK(i));
    }
    PlayerProfile::SaveToDeviceAndiCloud(false);
    // The free offer lasts for one run: it is remembered for the current run, then cleared so that
    // the next one costs coins again.
    perksWereFree = perksFree;
    perksFree = false;
}

// Three selected perks at 100 give 300.
int script_perkManager::PerkTokensCommitted() const {
    if (perksFree) return 0;
    int n = 0;
    for (bool on : activePerks) n += on ? 1 : 0;
    return n * perksCost;
}

bool script_perkManager::HasDoubler() const {
    return PlayerProfile::GetInt(PlayerProfile::CloudId::TOKEN_DOUBLER) == 1;
}

void script_perkManager::LogPerksToAnalyticEventAttributes(
    AnalyticExtensions::AttributeMap& attributes) const {
    for (int i = 0; i < kPerkCount; ++i)
        if (activePerks[std::size_t(i)]) attributes.emplace_back(kPerkAttributes[std::size_t(i)], "1");
}

void script_perkManager::AddTokensEarned(int amount, Money::Origin origin) {
    // Only logged: the new coins are still added, and the later origin then stands for the whole
    // sum.
    if (pendingOrigin != Money::Origin::Unknown)
        engine::Log::error("[script_perkManager] coins were already pending from " +
                           engine::name(pendingOrigin));
    if (amount < 0) {
        engine::Log::error("[script_perkManager] a negative gain of " + std::to_string(amount) + " refused");
        return;
    }
    // Compares by subtraction because the plain sum could overflow. With 2147483600 pending, 47
    // more fit, so a gain of 100 is capped at INT_MAX. This relies on the pending amount never
    // being negative, hence the refusal above.
    pendingTokens = amount > INT_MAX - pendingTokens ? INT_MAX : pendingTokens + amount;
    pendingOrigin = origin;
}

int script_perkManager::GetPerkTokensEarned(bool includeDoubler) const {
    // Doubled in 64 bits and then capped: 1500000000 pending becomes 3000000000 and is cut to
    // 2147483647.
    const long long m = includeDoubler && HasDoubler() ? 2 : 1;
    return int(std::min<long long>(m * pendingTokens, INT_MAX));
}

// Amount and origin have to be read before the fields are cleared. A call with nothing pending
// still adds 0 and raises tokensAwarded.
int script_perkManager::AwardTokens() {
    const int paid = GetPerkTokensEarned(true);
    const Money::Origin origin = pendingOrigin;
    // Cleared first: whatever the wallet does, these coins are never paid a second time.
    pendingTokens = 0;
    pendingOrigin = Money::Origin::Unknown;
    Money::Add(paid, origin, {}, "");
    previousPerkTokensEarned = paid;
    ++tokensAwarded;
    return Money::GetAmount();
}

void script_perkManager::onApplicationPause(bool paused) {
    // The check keeps an ordinary pause from counting as a payout.
    if (paused && pendingTokens != 0) AwardTokens();
}
