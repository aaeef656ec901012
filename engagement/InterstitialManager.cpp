#include "engagement/InterstitialManager.h"

#include "engine/StaticRegistry.h"

namespace {
std::vector<std::string>& cached() {
    static std::vector<std::string> slots;
    return slots;
}
}  // namespace

HF_STATIC_RESET(interstitialSlots) {
    cached().clear();
}

void InterstitialManager::Cache(const std::string& slot) {
    cached().push_back(slot);
}

const std::vector<std::string>& InterstitialManager::CachedSlots() {
    return cached();
}
