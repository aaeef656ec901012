#pragma once
// The coin wallet: the one place the balance changes. The balance mirrors the profile's
// PERK_TOKENS after every operation and every change is reported to analytics. Callers reach it
// through the perk manager's coin facade, apart from the starting bonus and the progress reset.
#include <string>

#include "engagement/analytics/AnalyticExtensions.h"
#include "engine/Enum.h"

class Money {
  public:
    HF_NESTED_ENUM(Origin, int, Debug_Cheat, Facebook_Like, Kiip, Mission_Accomplished, Real_Purchase,
                   Single_Run_Award, Tap_Joy, Twitter_Follow, Facebook_Invite, Combo_Offer, Starting_Bonus,
                   Incentivised_Ad, Fortumo, Daily_Challenge, Offer_Wall, Unknown)
    HF_NESTED_ENUM(SpendingReason, int, Purchase_Perk, Purchase_All_Weapons, Purchase_Weapon,
                   Purchase_Weapon_Fast, Skip_Goal, Purchase_ZombiePack, Purchase_Dog, Purchase_Weapon_Pack)

    static constexpr int kStartingBonus = 500;

    // Re-reads the balance from the profile (0 when missing).
    static void LoadMoney();
    static int GetAmount();
    // Removes coins. A negative amount, or more than the balance, is refused: nothing changes,
    // nothing is sent, the error is logged and false returned.
    static bool Spend(int amountSpent, SpendingReason reason,
                      const AnalyticExtensions::AttributeMap& attributes, bool saveProfile);
    // Adds coins and saves. A negative amount is refused (false, nothing changes); a gain that
    // would pass the largest balance stops there, and only what was added is reported.
    static bool Add(int amountAdded, Origin origin, const AnalyticExtensions::AttributeMap& attributes,
                    const std::string& packId);
    static std::string GetSpendingReasonName(SpendingReason reason);
    static std::string GetOriginName(Origin origin);
    // The starting bonus, while the results of the very first run are shown; once per profile.
    static void FirstGameCheck();
    // Set by a coin gain bought with real money; cleared by the next spend on anything but perks.
    static bool BoughtIAPFlag() { return _boughtIAP; }
    static void ClearBoughtIAPFlag() { _boughtIAP = false; }

  private:
    static void EnsureLoaded();
    static inline int _amount = 0;
    static inline bool _boughtIAP = false;
};
