#pragma once
// Full-screen advertising as the game flow asks for it: whether an interstitial may show for a
// slot (online, ads on, not a TV, the mission level, the pacing), showing it through the facade
// with the menu music paused, and the rewarded videos with their rewards paid by reward name
// through the perk manager's coin facade.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engagement/AnalyticsHelper.h"
#include "engine/Audio.h"
#include "engine/Enum.h"
#include "engine/Event.h"
#include "platform/Advertising.h"

class InterstitialManager {
  public:
    using IVIOrigin = AnalyticsHelper::IVIOrigin;
    HF_NESTED_ENUM(Reward, int, PERKBOOST, CASH, PERKS, MULTIPLIER)
    using VideoStateChanged = std::function<void()>;

    // The pacing state of this application run: UTC seconds of the last interstitial; none: no
    // interstitial shown yet.
    static inline std::optional<double> LastAdTimeStamp;
    static inline int LastAdTimesPlayed = 0;
    static inline bool videoCancelled = false;
    static inline Reward reward = Reward::CASH;
    static inline std::shared_ptr<Tavlin::Advertising::Video> currentVideo;
    static inline std::shared_ptr<Tavlin::Advertising::Interstitial> currentInterstitial;
    static inline bool interstitialReady = false;
    static inline engine::Ref<engine::AudioSource> menuMusic;
    static inline std::string interstitialSlotName;

    // Subscribes to the facade's interstitial-ready and reward events; the app root calls it once.
    static void Init();
    static int InitCalls();
    static void Cache(const std::string& slot);
    // The slots cached and the slots asked to show, in order.
    static const std::vector<std::string>& CachedSlots();
    static const std::vector<std::string>& ShowRequests();
    static bool Ready(const std::string& slot);
    static bool Show(const std::string& slot);
    // The pacing alone: enough minutes or enough games since the last interstitial.
    static bool ShouldShowAdd();
    // Empty: the interstitial closes by itself.
    static void CloseInterstitial() {}

    // False without a video for the origin's placement or while a cancelled wait is set.
    static bool ShowVideo(IVIOrigin origin, Reward _reward);
    // The same, and `done` hears whether the video was rewarded when it stops showing.
    static bool ShowVideo(IVIOrigin origin, Reward _reward, std::function<void(bool rewarded)> done);
    static void OnVideoShown(Tavlin::Advertising::Video* vid);
    static engine::Event<>& OnVideoWatched();
    static engine::Event<>& OnVideoRewarded();

    static bool IsShowingAd();
    static bool HasShownAd();
    static bool IsAdReady();
    // True once per finished interstitial: the state goes back to Invalid.
    static bool IsAdFinished();
    // The current interstitial's state name; "Invalid" without one.
    static std::string GetInterState();
    static void OnInterstitialDismissed();

    // The facade's reward report: "CASH" and "PERKS" pay AdData's amounts at once ("PERKS" then
    // frees the next run's perks when no run is going), "MULTIPLIER" adds to the pending run coins.
    static void OnRewardedVideoRewarded(const std::string& placementId, const std::string& reward,
                                        int quantity);
};
