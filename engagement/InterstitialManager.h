#pragma once
// Interstitial slots. Until the ad layer exists, caching only records the slot.
#include <functional>
#include <string>
#include <vector>

class InterstitialManager {
  public:
    static void Cache(const std::string& slot);
    // The slots asked for, in order.
    static const std::vector<std::string>& CachedSlots();
    // Shows the interstitial of a placement; until the ad layer exists the placements are recorded.
    static void Show(const std::string& placement);
    static const std::vector<std::string>& ShownPlacements();
    // True while an interstitial is on screen; the ad layer reports it with SetShowingAd.
    static bool IsShowingAd();
    static void SetShowingAd(bool showing);
    // Empty: the interstitial closes by itself.
    static void CloseInterstitial() {}
    // Subscribes the interstitial pacing to the ad layer's events; the app root calls it once.
    // Until the ad layer exists the calls are counted.
    static void Init();
    static int InitCalls();

    // Rewarded videos. The ad layer is a stand-in: a video is available when told so, and one
    // shown stays open until FinishRewardedVideo says whether it was watched to the end.
    static inline int runVideoRewardMultiplier = 2;  // ad settings: coins times this after a video
    static inline int IVIMultiplierStartLevel = 0;   // mission level from which the offer comes
    static void SetRewardedVideoAvailable(bool available);
    static bool IsRewardedVideoAvailable(const std::string& origin);
    // Starts a video; `done` hears whether it was watched. False when none is available or one
    // is already open.
    static bool ShowRewardedVideo(const std::string& origin, const std::string& reward,
                                  std::function<void(bool watched)> done);
    static bool IsRewardedVideoOpen();
    // Ends the open video. A watched "MULTIPLIER" video adds the pending run coins (without the
    // doubler) times (runVideoRewardMultiplier - 1) to the pending amount before `done` runs.
    static void FinishRewardedVideo(bool watched);
};
