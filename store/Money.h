#pragma once
// The coin wallet. Every gain and spend goes through the perk manager's coin facade.
#include "engine/Enum.h"

class Money {
  public:
    HF_NESTED_ENUM(Origin, int, Debug_Cheat, Facebook_Like, Kiip, Mission_Accomplished, Real_Purchase,
                   Single_Run_Award, Tap_Joy, Twitter_Follow, Facebook_Invite, Combo_Offer, Starting_Bonus,
                   Incentivised_Ad, Fortumo, Daily_Challenge, Offer_Wall, Unknown)
    HF_NESTED_ENUM(SpendingReason, int, Purchase_Perk, Purchase_All_Weapons, Purchase_Weapon,
                   Purchase_Weapon_Fast, Skip_Goal, Purchase_ZombiePack, Purchase_Dog, Purchase_Weapon_Pack)

    static int GetAmount() { return _amount; }
    // Whole coins; signed, never clamped.
    static inline int _amount = 0;
};
