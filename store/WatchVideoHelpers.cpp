/*
 * Gates rewarded videos for the menus and answers a failed request with a popup. A request checks
 * reachability first and only then asks InterstitialManager, so an offline player gets the
 * connection popup and not the no-videos one. The reward is handed on with the request; nothing is
 * paid out here.
 */
#include "store/WatchVideoHelpers.h"

#include "core/Hollowfield.h"
#include "core/localisation/StringExtensions.h"
#include "core/util/AndroidTVHelpers.h"
#include "engagement/AdData.h"
#include "engine/AppInfo.h"
#include "engine/Log.h"
#include "engine/ui/SpriteText.h"
#include "ui/popups/script_popupManager.h"

bool WatchVideoHelpers::WatchVideosEnabled() {
    const Hollowfield* root = Hollowfield::Instance();
    // Without a Hollowfield instance the freemium features count as on, so only the television
    // check decides.
    return !AndroidTVHelpers::IsAndroidTV() && !(root && root->deactivateFreemiumFeatures);
}

bool WatchVideoHelpers::WatchVideo(InterstitialManager::IVIOrigin origin,
                                   InterstitialManager::Reward reward) {
    // May be null; the popups are then skipped, but the returned answer stays the same.
    script_popupManager* popups = script_popupManager::Instance();
    if (engine::AppInfo::current().internetReachability == engine::NetworkReachability::NotReachable) {
        if (popups) popups->LaunchInternetConnectionPopup();
        return false;
    }
    if (InterstitialManager::ShowVideo(origin, reward)) {
        engine::Log::info("Trying to show videos");
        return true;
    }
    engine::Log::info("No more videos");
    if (popups) popups->LaunchNoVideoAdsPopup();
    return false;
}

void WatchVideoHelpers::UpdateWatchVideoRewardValue(engine::SpriteText& text, bool perkBased) {
    text.setText("+" + StringExtensions::FormatCurrency(AdData::Get().GetWatchVideoReward(perkBased)));
}
