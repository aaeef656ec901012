#pragma once
// The social weapon offer; the run only clears the offered weapon at its start.
#include <string>

class SocialUpsellManager {
  public:
    static SocialUpsellManager& Instance();

    // Clears the offered weapon at run start.
    void ResetWeapon() {
        WeaponName.clear();
        ++resetCalls;
    }

    std::string WeaponName;  // the weapon id offered; empty when none
    int resetCalls = 0;
};
