#pragma once
// Interstitial slots. Until the ad layer exists, caching only records the slot.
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
};
