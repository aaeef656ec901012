#include "engagement/AdManager.h"

#include "core/profile/PlayerProfile.h"
#include "engine/StaticRegistry.h"

namespace {
int s_stopCalls = 0;
int s_hideCalls = 0;
int s_bannerRequests = 0;
int s_showCalls = 0;
}  // namespace

HF_STATIC_RESET(adManagerCalls) {
    s_stopCalls = 0;
    s_hideCalls = 0;
    s_bannerRequests = 0;
    s_showCalls = 0;
}

void AdManager::StopPreloadingAds() {
    ++s_stopCalls;
}
void AdManager::HideBannerAds() {
    ++s_hideCalls;
}
int AdManager::StopPreloadingCalls() {
    return s_stopCalls;
}
int AdManager::HideBannerCalls() {
    return s_hideCalls;
}
void AdManager::RequestAndPreloadBanners() {
    ++s_bannerRequests;
}
int AdManager::BannerRequests() {
    return s_bannerRequests;
}
void AdManager::ShowBannerAds() {
    ++s_showCalls;
}
int AdManager::ShowBannerCalls() {
    return s_showCalls;
}

void AdManager::DisableAdsPurchased() {
    PlayerProfile::SetInt(PlayerProfile::CloudId::IAP_DISABLE_ADS, 1);
    PlayerProfile::Save();
}
