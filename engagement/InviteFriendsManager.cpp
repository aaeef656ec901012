/*
 * Decides when the friends selector may be offered and opens it; Show restarts both the wait and
 * the offer count that lead to the next offer.
 */
#include "engagement/InviteFriendsManager.h"

#include "core/util/AndroidTVHelpers.h"
#include "engagement/FacebookPlugin.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "ui/popups/script_popupManager.h"

bool InviteFriendsManager::HasFriendsToInvite() const {
    return plugin_ && !plugin_->InvitableFriends().empty();
}

bool InviteFriendsManager::CanShowAtResults() const {
    const bool online =
        engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
    if (!loggedIn || hasInvited || !HasFriendsToInvite() || !online) return false;
    if (socialUpsellsSeen >= socialThreshold) return true;
    // timeLastShown starts at -9999, so the first offer passes at once: at 10 s of real time the
    // difference is 10009, above 900.
    return engine::Time::realtimeSinceStartup() - timeLastShown > timeThreshold;
}

void InviteFriendsManager::Show() {
    if (AndroidTVHelpers::IsAndroidTV()) return;
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->LaunchPopup(script_popupManager::POPUPS::FRIENDS_SELECTOR_POPUP, true);
    timeLastShown = engine::Time::realtimeSinceStartup();
    socialUpsellsSeen = 0;
}
