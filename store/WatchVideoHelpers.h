#pragma once
// Rewarded videos as the menus ask for them: whether they are offered at all, the request with
// its "no internet" and "no video" answers, and the coin amount a video pays.
#include "engagement/InterstitialManager.h"

namespace engine {
class SpriteText;
}

class WatchVideoHelpers {
  public:
    // False on a television or with the freemium features off.
    static bool WatchVideosEnabled();
    // Without internet the "TXT_INTERNETCONNECTION" popup and false; otherwise a video is asked
    // for, and when none is shown the no-videos popup comes up and the answer is false.
    static bool WatchVideo(InterstitialManager::IVIOrigin origin, InterstitialManager::Reward reward);
    // "+" and the video's coin amount.
    static void UpdateWatchVideoRewardValue(engine::SpriteText& text, bool perkBased);
    static void PreLoadVideo() {}
};
