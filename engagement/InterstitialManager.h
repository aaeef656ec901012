#pragma once
// Interstitial slots. Until the ad layer exists, caching only records the slot.
#include <string>
#include <vector>

class InterstitialManager {
  public:
    static void Cache(const std::string& slot);
    // The slots asked for, in order.
    static const std::vector<std::string>& CachedSlots();
};
