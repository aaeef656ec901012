#pragma once
// Interstitial slots. Until the ad layer exists, caching only records the slot.
#include <functional>
#include <string>
#include <vector>

#include "engine/Enum.h"
#include "engine/Event.h"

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

    // ---- rewarded videos, through the ad network's facade (platform/Advertising.h), whose
    // stand-in has a video when told so and keeps one shown open until it is finished.
    HF_NESTED_ENUM(IVIOrigin, int, COINSTORE, PERKS, RESULTS, NOCOINSPOPUP, Perks_Screen)
    HF_NESTED_ENUM(Reward, int, PERKBOOST, CASH, PERKS, MULTIPLIER)
    static inline int runVideoRewardMultiplier = 2;  // ad settings: coins times this after a video
    static inline int IVIMultiplierStartLevel = 0;   // mission level from which the offer comes
    // The coins a "CASH" or "PERKS" video pays (the ad settings' amount).
    static inline int watchVideoReward = 20;
    static void SetRewardedVideoAvailable(bool available);
    static bool IsRewardedVideoAvailable(const std::string& origin);
    // Starts a video placed under the origin; `done` hears whether it was watched. False when
    // none is available or one is already open.
    static bool ShowRewardedVideo(const std::string& origin, const std::string& reward,
                                  std::function<void(bool watched)> done);
    // The same for an origin and reward of the enumerations.
    static bool ShowVideo(IVIOrigin origin, Reward reward);
    // The reward name the ad network reports for a reward ("PERKS_BOOST" for PERKBOOST).
    static std::string RewardName(Reward reward);
    static bool IsRewardedVideoOpen();
    // Ends the open video (the stand-in's control): a watched one is rewarded first.
    static void FinishRewardedVideo(bool watched);
    // The stand-in has no interstitial of its own: "ready" while a rewarded video is open, and
    // never "shown" once it has closed.
    static bool IsAdReady();
    static bool HasShownAd();
    // A video stopped showing / a reward was handled.
    static engine::Event<>& OnVideoWatched();
    static engine::Event<>& OnVideoRewarded();
    // The facade's reward: "CASH" and "PERKS" pay watchVideoReward coins, "PERKS" also makes the
    // next run's perks free; "MULTIPLIER" adds the pending run coins (without the doubler) times
    // (runVideoRewardMultiplier - 1) to the pending amount.
    static void OnRewardedVideoRewarded(const std::string& placementId, const std::string& reward,
                                        int quantity);
};
