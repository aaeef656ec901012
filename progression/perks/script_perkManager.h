#pragma once
// Perk state for the next run and the coin facade through which every coin gain and spend
// goes: perks are charged at a flat per-run price, gains wait as one pending amount and are paid
// into the wallet in one step, doubled when the coin doubler is owned.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engagement/analytics/AnalyticExtensions.h"
#include "engine/Enum.h"
#include "engine/Object.h"
#include "store/Money.h"

class script_trackables;
class PerksUpgradeData;

class script_perkManager : public engine::Behaviour {
    HF_BEHAVIOUR(script_perkManager, engine::Behaviour)

    HF_NESTED_ENUM(PERK, int, STARTING_WEAPON, SKIP_AHEAD, AMMO_BOOST, MORE_DROPS, BARRELS, DOG, BATTERYBOOST,
                   HEADSTART750, BRIGHTERLIGHT, MORELIGHTNING)
    static constexpr int kPerkCount = 10;  // NUM_PERKS

    // One coin pack valid for this platform.
    struct PerkPurchase {
        std::string id;
        std::string original_purchase_id;
        std::string promotion_purchase_id;
        int quantity = 0;
    };

    static script_perkManager* instance() { return s_instance.get(); }
    static script_perkManager* GetInstance() { return instance(); }

    // Becomes the instance unless one is set (a duplicate app root must not take over), loads
    // the coin packs and the profile's perk state and follows later profile replacements.
    void awake() override;
    void start() override;
    void onDestroy() override;
    void LoadProfileData();
    void LoadCoinDataFromXML();

    bool IsPerkActive(PERK p) const { return perksActive[std::size_t(p)]; }
    void EnablePerk(PERK p) { perksActive[std::size_t(p)] = true; }
    void DisablePerk(PERK p) { perksActive[std::size_t(p)] = false; }
    void SetPerkActive(PERK p, bool on) { perksActive[std::size_t(p)] = on; }
    // Deselects every perk.
    void Reset() { perksActive.fill(false); }
    // Free perks for the run, or the dog while the daily challenge lends one.
    bool IsPerkFree(PERK p) const;
    // The coins the switched-on perks of the next run will cost.
    int PerkTokensCommitted() const;
    bool CanAffordPerk() const { return GetNumTokens() >= PerkTokensCommitted(); }
    bool CanAffordRestart() const { return CanAffordPerk(); }
    int NumPerksActive(bool includeFreePerks) const;
    int GetPerkCost() const { return perksCost; }
    int GetPerksLevel(PERK perkEnum) const { return perksLevel[std::size_t(perkEnum)]; }
    // The effect values from the tier of each perk's level (zeros when no tier has it).
    void UpdatePerkValues();

    // Counts every selected perk in the statistics and spends the flat per-run price for each
    // one not free; remembers whether this run's perks were free. A perk the wallet cannot pay
    // for is switched off and not counted. Saves the profile once.
    void PayForPerks(script_trackables& trackables);
    // Spends perksCost for one perk without saving; false when the wallet refused.
    bool PayForPerk(PERK perk);
    void IncrementTrackable(script_trackables& trackables, PERK p);
    // Sets 1 under the attribute of each selected perk.
    void LogPerksToAnalyticEventAttributes(AnalyticExtensions::AttributeMap& attributes) const;

    // The coin facade. Every spend returns false, changing nothing, when the wallet refuses it.
    int GetNumTokens() const { return Money::GetAmount(); }
    // Pending coins; an error is logged when coins were already pending, and both are kept.
    void AddTokensEarned(int newTokens, Money::Origin origin);
    // Adds to coins already pending on purpose (a video's multiplier): no error, the origin is the new one.
    void AddToPendingTokens(int moreTokens, Money::Origin origin);
    // Pays the pending coins into the wallet (doubled with the doubler) and returns the balance.
    // The results flow calls it; pausing the application pays what is still pending, and coins
    // still pending when the game stopped are paid at its next start, so coins of a finished run
    // are paid once whether the results are reached or not.
    int AwardTokens();
    int GetPerkTokensEarned(bool includeDoubler) const;
    int PendingTokens() const { return currentPerkTokensEarned; }
    int GetPreviousTokensEarned() const { return previousPerkTokensEarned; }
    bool HasDoubler() const { return doubler; }
    void DoublerPurchased();
    // Credits the first pack whose product id contains the id (letter case ignored).
    bool PerksBought(const std::string& packID);
    // The coins of the pack with exactly that product id, or -1.
    int GetPerkPackValue(const std::string& packID) const;
    void FreePerksAwarded(int amount);
    void FacebookInvited();
    void TwitterFollowed();
    bool PayForAllWeapons(int cost);
    bool PayForWeaponPack(int cost);
    bool PayForSkipGoal(int cost, const std::string& goalName, int missionIdx);
    bool PayForWeapon(int cost, const std::string& weaponName, int weaponIdx, bool fast);
    bool PayForZombiePack(int cost, const std::string& packName);
    bool PayForDogPack(int cost, const std::string& packName);
    void onApplicationPause(bool paused) override;

    // Effect values of the perks, set on the scene object; UpdatePerkValues replaces them.
    int startingDistanceBonus = 500;       // SKIP_AHEAD head start, run distance
    int torchStartingDistanceBonus = 750;  // HEADSTART750
    float batteryBoost = 1.5f;             // BATTERYBOOST
    float brighterLight = 1.25f;           // BRIGHTERLIGHT
    float moreLighting = 2.0f;             // MORELIGHTNING
    float ammoBonus = 1.5f;                // AMMO_BOOST multiplier
    int barrelsModifier = 1;               // BARRELS
    int numOfBitesPerDog = 0;              // DOG: bites added to a freed dog
    float weaponDropModifier = 1.5f;       // MORE_DROPS multiplier
    std::vector<PerkPurchase> perkPacks;
    std::array<bool, kPerkCount> perksActive{};
    PerksUpgradeData* data = nullptr;
    int perkLevelOverride = 2;   // developer menu only
    bool perksOverride = false;  // developer menu only
    int currentPerkTokensEarned = 0;
    int previousPerkTokensEarned = 0;  // coins the last AwardTokens paid, doubler included
    Money::Origin currentPerkTokensEarnedOrigin = Money::Origin::Unknown;
    bool doubler = false;
    bool perksFree = false;      // every perk of the next run costs nothing
    bool perksWereFree = false;  // the perks of the current run cost nothing
    int perksCost = 100;         // flat coin price of one perk for one run
    std::array<int, kPerkCount> perksLevel{};

    // The perks the last run start paid for, and the times pending coins were paid.
    std::vector<PERK> perksCharged;
    int tokensAwarded = 0;
    // Coins that were still pending when the game last stopped (the results cut off), paid at
    // this start; 0 when none were.
    int tokensLeftPendingPaid = 0;

  private:
    // The pending amount is kept on the device until it is paid, so coins of a run whose
    // results never paid them are paid once at the next start.
    void StorePendingTokens() const;
    void PayTokensLeftPending();
    bool Pay(int cost, Money::SpendingReason reason, const AnalyticExtensions::AttributeMap& attributes,
             bool save, bool refreshCounters, bool sound);
    static void PlayPurchaseSound();

    int reloader_ = 0;
    static inline engine::Ref<script_perkManager> s_instance;
};
