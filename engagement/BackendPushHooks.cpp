// The push registration as the backend's device service sees it.
#include "backend/BackendHooks.h"
#include "engagement/PushNotifications.h"

namespace hf::engagement {
namespace {

std::string pushToken() {
    return Tavlin::Notifications::PushNotifications::Instance().PushToken().value_or(std::string());
}

void subscribePushRegistered(std::function<void(const std::string&)> handler,
                             std::weak_ptr<const void> owner) {
    Tavlin::Notifications::PushNotifications::Instance().DeviceRegistered.add(std::move(handler),
                                                                              std::move(owner));
}

}  // namespace

HF_INSTALL_HOOKS(engagementPush) {
    hf::backend::hooks::pushToken.install(&pushToken);
    hf::backend::hooks::subscribePushRegistered.install(&subscribePushRegistered);
}

}  // namespace hf::engagement
