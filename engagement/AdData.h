#pragma once
// The ad settings the game paces by: mission levels from which banners and interstitials show,
// the time and games between interstitials, the video rewards. Scene defaults here; the ad-settings
// inbox message replaces them.
#include "engine/Object.h"

class AdData : public engine::Behaviour {
    HF_BEHAVIOUR(AdData, engine::Behaviour)

    // The app root's; without a root, one on a hidden object of the current engine, made on first use.
    static AdData& Get();
    static AdData* instance();

    int numMissionsBeforeBannerAds = 0;
    int numMissionsBeforeInterstitials = 0;
    int timeBetweenInterstitials = 3;  // minutes
    int gamesBetweenInterstitials = 2;
    int watchVideoReward = 20;      // coins of a "CASH" video
    int watchVideoPerkReward = 20;  // coins of a "PERKS" video
    int runVideoRewardMultiplier = 2;
    int IVIMultiplierStartLevel = -1;  // the results offer the video above this mission level

    int GetWatchVideoReward(bool perk) const { return perk ? watchVideoPerkReward : watchVideoReward; }

    void awake() override;
    void onDestroy() override;
};
