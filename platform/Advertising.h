#pragma once
// The ad network's facade, as the game sees it: whether a rewarded video is available for a
// placement, showing one, and the events it raises. There is no ad network here: a video is
// available when a test or the headless session says so, and one shown stays open until
// FinishVideo tells how it ended.
#include <string>

#include "engine/Event.h"

namespace Tavlin::Advertising {

class Advertising {
  public:
    // No arguments: a video became available.
    static engine::Event<>& VideoReady();
    // Placement id, reward name, amount: a video was watched to its end.
    static engine::Event<const std::string&, const std::string&, int>& RewardedVideoRewarded();
    // Any video stopped showing, watched or not.
    static engine::Event<>& VideoClosed();

    static bool IsVideoAvailable(const std::string& placement);
    // Opens a video for the placement; the reward name and amount come with RewardedVideoRewarded.
    // False when none is available or one is already showing.
    static bool ShowRewardedVideo(const std::string& placement, const std::string& reward, int quantity);
    static bool IsShowingVideo();

    // ---- the stand-in's controls
    // Videos on or off for every placement; turning them on raises VideoReady.
    static void SetVideoAvailable(bool available);
    // Ends the open video: a watched one raises RewardedVideoRewarded first; then VideoClosed.
    static void FinishVideo(bool watched);
    // The videos shown so far.
    static int VideosShown();
};

}  // namespace Tavlin::Advertising
