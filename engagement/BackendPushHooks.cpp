// What the backend client asks of engagement: the push registration and the social plug-in's
// restart when the network comes back.
#include "backend/BackendHooks.h"
#include "core/app/Managers.h"
#include "engagement/FacebookPlugin.h"
#include "engagement/NotificationHandler.h"
#include "engagement/PushNotifications.h"
#include "engine/Engine.h"
#include "progression/boards/script_leaderboardsMenu.h"
#include "progression/results/LeaderBoardMenu.h"

namespace hf::engagement {
namespace {

// A missing token comes back as empty text, so the hook's caller cannot tell the two apart.
std::string pushToken() {
    return Tavlin::Notifications::PushNotifications::Instance().PushToken().value_or(std::string());
}

void subscribePushRegistered(std::function<void(const std::string&)> handler,
                             std::weak_ptr<const void> owner) {
    // Only a weak reference to the owner is passed on, so this call does not lengthen the owner's
    // life.
    Tavlin::Notifications::PushNotifications::Instance().DeviceRegistered.add(std::move(handler),
                                                                              std::move(owner));
}

void registerPushDevice() {
    Tavlin::Notifications::PushNotifications::Instance().RegisterDevice();
}

void queueReengagementNotifications() {
    if (NotificationHandler* notes = hf::core::manager<NotificationHandler>())
        notes->QueueReengagementNotifications();
}

// The front end's boards first, else the results board.
void refreshOpenLeaderboards() {
    engine::Engine& e = engine::Engine::current();
    // At most one board is told: finding the front end's menu returns before the results board is
    // looked up.
    if (auto* boards = e.findObjectOfType<script_leaderboardsMenu>()) {
        boards->OnFacebookLoggedIn();
        return;
    }
    if (auto* menu = e.findObjectOfType<LeaderBoardMenu>()) menu->OnFacebookLoggedIn();
}

void reinitSocialNetwork() {
    // The callback looks for an open board when it runs, so no menu pointer is held while the
    // social login is pending.
    if (FacebookPlugin* social = hf::core::manager<FacebookPlugin>()) social->Init(&refreshOpenLeaderboards);
}

}  // namespace

// The five functions look up their manager or singleton at each call and not here, so installing
// them needs none of those objects to exist yet. The two that use a manager do nothing while it is
// absent.
HF_INSTALL_HOOKS(engagementPush) {
    hf::backend::hooks::pushToken.install(&pushToken);
    hf::backend::hooks::subscribePushRegistered.install(&subscribePushRegistered);
    hf::backend::hooks::registerPushDevice.install(&registerPushDevice);
    hf::backend::hooks::queueReengagementNotifications.install(&queueReengagementNotifications);
    hf::backend::hooks::reinitSocialNetwork.install(&reinitSocialNetwork);
}

}  // namespace hf::engagement
