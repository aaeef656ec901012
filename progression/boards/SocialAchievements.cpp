#include "progression/boards/SocialAchievements.h"

#include "engine/StaticRegistry.h"

struct SocialAchievementsReset {
    static void run() { SocialAchievements::s_resetRequests = 0; }
};

HF_STATIC_RESET(socialAchievements) {
    SocialAchievementsReset::run();
}

void SocialAchievements::ResetAchievements() {
    ++s_resetRequests;
}
