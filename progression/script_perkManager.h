#pragma once
// Perk state for the next run and the coin facade through which every coin gain and spend
// goes: perks are charged at a flat per-run price, gains wait as one pending amount and are paid
// into the wallet in one step, doubled when the coin doubler is owned.
#include <array>
#include <vector>

#include "engagement/AnalyticExtensions.h"
#include "engine/Enum.h"
#include "engine/Object.h"
#include "store/Money.h"

class script_trackables;

class script_perkManager : public engine::Behaviour {
    HF_BEHAVIOUR(script_perkManager, engine::Behaviour)

    HF_NESTED_ENUM(PERK, int, STARTING_WEAPON, SKIP_AHEAD, AMMO_BOOST, MORE_DROPS, BARRELS, DOG, BATTERYBOOST,
                   HEADSTART750, BRIGHTERLIGHT, MORELIGHTNING)
    static constexpr int kPerkCount = 10;

    static script_perkManager* instance() { return s_instance.get(); }

    // A second copy (a duplicate app root) must not take over the live instance.
    void awake() override {
        if (!s_instance) s_instance = this;
    }
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }

    bool IsPerkActive(PERK p) const { return activePerks[std::size_t(p)]; }
    void SetPerkActive(PERK p, bool on) { activePerks[std::size_t(p)] = on; }
    // Deselects every perk.
    void Reset() { activePerks.fill(false); }

    // Counts every selected perk in the statistics and, unless the perks are free, spends the
    // flat per-run price for each; remembers whether this run's perks were free. A perk the
    // wallet cannot pay for is switched off and not counted. Saves the profile once.
    void PayForPerks(script_trackables& trackables);
    // Spends perksCost for one perk without saving; false when the wallet refused.
    bool PayForPerk(PERK perk);
    int GetNumTokens() const { return Money::GetAmount(); }
    // The coins the switched-on perks of the next run will cost.
    int PerkTokensCommitted() const;
    bool CanAffordPerk() const { return GetNumTokens() >= PerkTokensCommitted(); }
    bool HasDoubler() const;
    void IncrementTrackable(script_trackables& trackables, PERK p);
    // Sets 1 under the attribute of each selected perk.
    void LogPerksToAnalyticEventAttributes(AnalyticExtensions::AttributeMap& attributes) const;

    // Pending coins of the run; an error is logged when coins were already pending.
    void AddTokensEarned(int amount, Money::Origin origin);
    // Pays the pending coins into the wallet (doubled with the doubler) and returns the balance.
    // The results flow calls it; pausing the application pays what is still pending, so coins
    // of a finished run are paid once whether the results are reached or not.
    int AwardTokens();
    int PendingTokens() const { return pendingTokens; }
    int GetPerkTokensEarned(bool includeDoubler) const;
    void onApplicationPause(bool paused) override;

    std::array<bool, kPerkCount> activePerks{};
    bool perksFree = false;          // every perk of the next run costs nothing
    bool perksWereFree = false;      // the perks of the current run cost nothing
    int perksCost = 100;             // flat coin price of one perk for one run
    std::vector<PERK> perksCharged;  // the perks the last run start paid for
    int numOfBitesPerDog = 0;
    float startingDistanceBonus = 500.0f;  // skip-ahead head start in units
    int torchStartingDistanceBonus = 750;

    int pendingTokens = 0;
    Money::Origin pendingOrigin = Money::Origin::Unknown;
    int tokensAwarded = 0;             // times pending coins were credited
    int previousPerkTokensEarned = 0;  // coins the last AwardTokens paid, doubler included

  private:
    static inline engine::Ref<script_perkManager> s_instance;
};
