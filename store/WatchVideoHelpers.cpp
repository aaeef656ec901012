#include "store/WatchVideoHelpers.h"

#include "core/Hollowfield.h"
#include "core/util/AndroidTVHelpers.h"
#include "engagement/AdData.h"
#include "engine/AppInfo.h"
#include "engine/ui/SpriteText.h"
#include "ui/popups/script_popupManager.h"

bool WatchVideoHelpers::WatchVideosEnabled() {
    const Hollowfield* root = Hollowfield::Instance();
    return !AndroidTVHelpers::IsAndroidTV() && !(root && root->deactivateFreemiumFeatures);
}

bool WatchVideoHelpers::WatchVideo(InterstitialManager::IVIOrigin origin,
                                   InterstitialManager::Reward reward) {
    script_popupManager* popups = script_popupManager::Instance();
    if (engine::AppInfo::current().internetReachability == engine::NetworkReachability::NotReachable) {
        if (popups) popups->LaunchInternetConnectionPopup();
        return false;
    }
    if (InterstitialManager::ShowVideo(origin, reward)) return true;
    if (popups) popups->LaunchNoVideoAdsPopup();
    return false;
}

void WatchVideoHelpers::UpdateWatchVideoRewardValue(engine::SpriteText& text, bool perkBased) {
    text.setText("+" + std::to_string(AdData::Get().GetWatchVideoReward(perkBased)));
}
