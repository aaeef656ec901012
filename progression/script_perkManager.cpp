#include "progression/script_perkManager.h"

#include "engine/Log.h"
#include "run/script_trackables.h"

namespace {
using A = AnalyticExtensions::Attribute;
using P = script_perkManager::PERK;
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

void script_perkManager::PayForPerks(script_trackables& trackables) {
    for (int i = 0; i < kPerkCount; ++i) {
        if (!activePerks[std::size_t(i)]) continue;
        IncrementTrackable(trackables, PERK(i));
        if (!perksFree) Money::_amount -= perkPrice;
    }
    perksWereFree = perksFree;
    perksFree = false;
}

void script_perkManager::LogPerksToAnalyticEventAttributes(
    AnalyticExtensions::AttributeMap& attributes) const {
    for (int i = 0; i < kPerkCount; ++i)
        if (activePerks[std::size_t(i)]) attributes.emplace_back(kPerkAttributes[std::size_t(i)], "1");
}

void script_perkManager::AddTokensEarned(int amount, Money::Origin origin) {
    if (pendingOrigin != Money::Origin::Unknown)
        engine::Log::error("[script_perkManager] coins were already pending from " +
                           engine::name(pendingOrigin));
    pendingTokens += amount;
    pendingOrigin = origin;
}

void script_perkManager::AwardTokens() {
    if (pendingOrigin == Money::Origin::Unknown) return;
    Money::_amount += pendingTokens;
    pendingTokens = 0;
    pendingOrigin = Money::Origin::Unknown;
    ++tokensAwarded;
}
