/*
 * Caches the coin balance on first use and puts spends and gains through the same steps: refuse a
 * bad amount, change the cache, write it to the profile, save, then send an analytics event.
 * GetAmount, Spend and Add begin with EnsureLoaded, which also subscribes to profile reloads.
 * FirstGameCheck pays the starting bonus through Add, so it is saved and reported like other
 * gains.
 */
#include "store/Money.h"

#include <algorithm>
#include <climits>

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Log.h"
#include "engine/StaticRegistry.h"

namespace {
using Id = PlayerProfile::CloudId;
bool s_loaded = false;
PlayerProfile::ReloaderToken s_reloader = 0;

// Makes an enumerator name readable in the events: Purchase_Weapon_Fast becomes "Purchase Weapon
// Fast".
std::string Blanked(std::string name) {
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}
}  // namespace

// s_loaded must be cleared before LoadMoney, which then sets the balance to 0 without asking the
// profile. The next EnsureLoaded reads it and subscribes again.
HF_STATIC_RESET(moneyAmount) {
    // The profile drops its reload callbacks itself.
    s_loaded = false;
    s_reloader = 0;
    Money::ClearBoughtIAPFlag();
    Money::LoadMoney();
}

void Money::EnsureLoaded() {
    if (s_loaded) return;
    // Set before the load, because LoadMoney gives 0 while the flag is false.
    s_loaded = true;
    LoadMoney();
    // Without the reloader a reloaded profile would leave the old balance cached, and the next
    // Spend or Add would write it back over the new one.
    s_reloader = PlayerProfile::AddReloader([] { LoadMoney(); });
    if (_amount < 0) engine::Log::error("ERROR in Money(): negative amount of money in the profile!");
    engine::Log::info("Money(): money in the profile: " + std::to_string(_amount));
}

void Money::LoadMoney() {
    // During the reset the profile may itself be gone; the next use reads it again.
    _amount = s_loaded ? PlayerProfile::GetInt(Id::PERK_TOKENS) : 0;
}

int Money::GetAmount() {
    EnsureLoaded();
    return _amount;
}

bool Money::Spend(int amountSpent, SpendingReason reason, const AnalyticExtensions::AttributeMap& attributes,
                  bool saveProfile) {
    (void)attributes;  // the item's attributes are the caller's; the event carries the fixed set
    EnsureLoaded();
    if (amountSpent < 0) {
        engine::Log::error("ERROR in Money.Spend(): spending negative amount of money! (" +
                           std::to_string(amountSpent) + " refused)");
        return false;
    }
    if (amountSpent > _amount) {
        engine::Log::error("ERROR in Money.Spend(): spending more money than we have! (" +
                           std::to_string(amountSpent) + " of " + std::to_string(_amount) + " refused)");
        return false;
    }
    _amount -= amountSpent;
    if (reason != SpendingReason::Purchase_Perk) ClearBoughtIAPFlag();
    PlayerProfile::SetInt(Id::PERK_TOKENS, _amount);
    // With saveProfile false the new balance is set in the profile but waits for a later save.
    if (saveProfile) PlayerProfile::SaveToDeviceAndiCloud(false);
    auto e = AnalyticExtensions::CreateEvent("Currency Spent");
    e.AddString("CurrencyType", "Coins");
    e.AddInt("Amount", amountSpent);
    e.AddString("ExchangedFor", GetSpendingReasonName(reason));
    e.AddInt("Balance", _amount);
    e.Send();
    return true;
}

bool Money::Add(int amountAdded, Origin origin, const AnalyticExtensions::AttributeMap& attributes,
                const std::string& packId) {
    (void)attributes;
    EnsureLoaded();
    if (amountAdded < 0) {
        engine::Log::error("ERROR in Money.Add(): adding negative amount of money!");
        return false;
    }
    // Compares with the room left, as adding first could overflow int. With a balance of INT_MAX -
    // 10, a gain of 50 is cut to 10. The max with 0 keeps the subtraction itself from overflowing
    // on a negative balance.
    if (amountAdded > INT_MAX - std::max(_amount, 0)) {
        engine::Log::error("ERROR in Money.Add(): the balance is full; " + std::to_string(amountAdded) +
                           " coins would pass it");
        amountAdded = INT_MAX - std::max(_amount, 0);
    }
    _amount += amountAdded;
    if (origin == Origin::Real_Purchase) _boughtIAP = true;
    PlayerProfile::SetInt(Id::PERK_TOKENS, _amount);
    PlayerProfile::SaveToDeviceAndiCloud(false);
    auto e = AnalyticExtensions::CreateEvent("Currency Gained");
    e.AddString("CurrencyType", "Coins");
    e.AddString("ExchangedFor", packId.empty() ? GetOriginName(origin) : packId);
    e.AddInt("Amount", amountAdded);
    e.AddInt("Balance", _amount);
    e.Send();
    return true;
}

std::string Money::GetSpendingReasonName(SpendingReason reason) {
    return Blanked(std::string(engine::name(reason)));
}

std::string Money::GetOriginName(Origin origin) {
    return Blanked(std::string(engine::name(origin)));
}

void Money::FirstGameCheck() {
    const Hollowfield* root = Hollowfield::Instance();
    if (!root || root->playthroughs != 1) return;
    // The first results may be shown more than once; the profile remembers the bonus.
    if (PlayerProfile::GetInt(Id::StartingBonusPaid) == 1) return;
    // Marked before Add, whose save then stores the mark together with the coins.
    PlayerProfile::SetInt(Id::StartingBonusPaid, 1);
    Add(kStartingBonus, Origin::Starting_Bonus, {}, "");
}
