#pragma once
// Perk state for the next run and the coin facade through which every coin gain and spend
// goes. This first form keeps the selection, the flat per-run price and the pending run coins.
#include <array>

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
    // flat per-run price for each; remembers whether this run's perks were free.
    void PayForPerks(script_trackables& trackables);
    void IncrementTrackable(script_trackables& trackables, PERK p);
    // Sets 1 under the attribute of each selected perk.
    void LogPerksToAnalyticEventAttributes(AnalyticExtensions::AttributeMap& attributes) const;

    // Pending coins of the run; an error is logged when coins were already pending.
    void AddTokensEarned(int amount, Money::Origin origin);
    // Credits the pending coins to the wallet (the results flow's score screen calls it).
    void AwardTokens();
    int PendingTokens() const { return pendingTokens; }

    std::array<bool, kPerkCount> activePerks{};
    bool perksFree = false;      // every perk of the next run costs nothing
    bool perksWereFree = false;  // the perks of the current run cost nothing
    int perkPrice = 0;           // flat coin price of one perk for one run
    int numOfBitesPerDog = 0;
    float startingDistanceBonus = 500.0f;  // skip-ahead head start in units
    int torchStartingDistanceBonus = 750;

    int pendingTokens = 0;
    Money::Origin pendingOrigin = Money::Origin::Unknown;
    int tokensAwarded = 0;  // times pending coins were credited

  private:
    static inline engine::Ref<script_perkManager> s_instance;
};
