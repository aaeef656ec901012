#include "engagement/InterstitialManager.h"

#include "engine/StaticRegistry.h"
#include "progression/script_perkManager.h"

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
bool s_videoAvailable = false;
bool s_videoOpen = false;
std::string s_videoReward;
std::function<void(bool)> s_videoDone;
}  // namespace

HF_STATIC_RESET(interstitialSlots) {
    cached().clear();
    shown().clear();
    s_showing = false;
    s_initCalls = 0;
    s_videoAvailable = false;
    s_videoOpen = false;
    s_videoReward.clear();
    s_videoDone = nullptr;
    InterstitialManager::runVideoRewardMultiplier = 2;
    InterstitialManager::IVIMultiplierStartLevel = 0;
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

void InterstitialManager::SetRewardedVideoAvailable(bool available) {
    s_videoAvailable = available;
}

bool InterstitialManager::IsRewardedVideoAvailable(const std::string& origin) {
    return s_videoAvailable && !s_videoOpen && !origin.empty();
}

bool InterstitialManager::ShowRewardedVideo(const std::string& origin, const std::string& reward,
                                            std::function<void(bool)> done) {
    if (!IsRewardedVideoAvailable(origin)) return false;
    s_videoOpen = true;
    s_videoReward = reward;
    s_videoDone = std::move(done);
    return true;
}

bool InterstitialManager::IsRewardedVideoOpen() {
    return s_videoOpen;
}

void InterstitialManager::FinishRewardedVideo(bool watched) {
    if (!s_videoOpen) return;
    s_videoOpen = false;
    if (watched && s_videoReward == "MULTIPLIER") {
        if (script_perkManager* perks = script_perkManager::instance()) {
            const int share = perks->GetPerkTokensEarned(false) * (runVideoRewardMultiplier - 1);
            // The whole pending amount counts as the ad's from now on.
            perks->AddTokensEarned(share > 0 ? share : 0, Money::Origin::Incentivised_Ad);
        }
    }
    auto done = std::move(s_videoDone);
    s_videoDone = nullptr;
    if (done) done(watched);
}

void InterstitialManager::Show(const std::string& placement) {
    shown().push_back(placement);
}

const std::vector<std::string>& InterstitialManager::ShownPlacements() {
    return shown();
}
