#pragma once
// The social weapon offer; the run only clears the offered weapon at its start.
#include <string>

#include "engagement/FacebookFriendInfo.h"

class SocialUpsellManager {
  public:
    static SocialUpsellManager& Instance();

    // Clears the offered weapon at run start.
    void ResetWeapon() {
        WeaponName.clear();
        ++resetCalls;
    }

    // Whether enough time has passed since the last offer; no friends are known here.
    bool IsUpsellAvailable() const { return upsellAvailable; }
    // Stamps the last-offer time (UTC seconds) into the profile.
    void UpsellCollected();

    // Picks the friend the next graves show; no friends are known here, so it stays as it is.
    void ChooseNewSocialFriend() { ++friendChoices; }

    std::string WeaponName;  // the weapon id offered; empty when none
    FriendInfo m_currentSocialFriend;
    bool upsellAvailable = false;
    int resetCalls = 0;
    int friendChoices = 0;
};
