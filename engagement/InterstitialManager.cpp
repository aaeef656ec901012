#include "engagement/InterstitialManager.h"

#include "engine/StaticRegistry.h"

namespace {
std::vector<std::string>& cached() {
    static std::vector<std::string> slots;
    return slots;
}
std::vector<std::string>& shown() {
    static std::vector<std::string> placements;
    return placements;
}
bool s_showing = false;
int s_initCalls = 0;
}  // namespace

HF_STATIC_RESET(interstitialSlots) {
    cached().clear();
    shown().clear();
    s_showing = false;
    s_initCalls = 0;
}

void InterstitialManager::Cache(const std::string& slot) {
    cached().push_back(slot);
}

const std::vector<std::string>& InterstitialManager::CachedSlots() {
    return cached();
}

bool InterstitialManager::IsShowingAd() {
    return s_showing;
}

void InterstitialManager::SetShowingAd(bool showing) {
    s_showing = showing;
}

void InterstitialManager::Init() {
    ++s_initCalls;
}

int InterstitialManager::InitCalls() {
    return s_initCalls;
}

void InterstitialManager::Show(const std::string& placement) {
    shown().push_back(placement);
}

const std::vector<std::string>& InterstitialManager::ShownPlacements() {
    return shown();
}
