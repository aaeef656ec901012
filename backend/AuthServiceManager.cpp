/*
 * Keeps one shared registry of login handlers and passes on their reports of invalid tokens. A
 * report travels from a handler's event, through the listener added in onEnable, to
 * OnAuthInvalidated, which raises the registry's own event and may log the user out. The registry
 * is found or created on demand, and the shared reference to it is dropped on a static reset.
 */
#include "backend/AuthServiceManager.h"

#include "backend/OmbrelManager.h"
#include "backend/UserService.h"
#include "engine/Engine.h"
#include "engine/StaticRegistry.h"

namespace Tavlin::Ombrel {

HF_STATIC_RESET(authServiceManager) {
    AuthServiceManager::s_authServiceManager.reset();
}

void GUIDAuthHandler::AuthenticateUser(bool, Authenticated onAuth) {
    if (onAuth) onAuth(true, "0");
}

AuthServiceManager* AuthServiceManager::Instance() {
    if (s_authServiceManager) return s_authServiceManager.get();
    if (auto* found = engine::Engine::current().findObjectOfType<AuthServiceManager>()) {
        s_authServiceManager = found;
        return found;
    }
    auto& go = engine::GameObject::create(std::string(kObjectName));
    s_authServiceManager = &go.addComponent<AuthServiceManager>();
    return s_authServiceManager.get();
}

void AuthServiceManager::awake() {
    if (!s_authServiceManager) s_authServiceManager = this;
}

void AuthServiceManager::onEnable() {
    if (m_subscribed) return;
    m_subscribed = true;
    engine::Ref<AuthServiceManager> self = this;
    // This loop runs once, so a handler put in the list later is not listened to. The listener
    // tests both references when the event fires, since it is not removed here when either object
    // goes away.
    for (const auto& handler : m_authServiceHandlers) {
        if (!handler) continue;
        engine::Ref<AuthServiceHandler> h = handler;
        handler->AuthTokenInvalidated.add([self, h](const std::string& token) {
            if (self && h) self->OnAuthInvalidated(h->AuthServiceName(), token);
        });
    }
}

AuthServiceHandler* AuthServiceManager::GetAuthService(std::string_view serviceName) const {
    for (const auto& handler : m_authServiceHandlers)
        if (handler && handler->AuthServiceName() == serviceName) return handler.get();
    return nullptr;
}

void AuthServiceManager::OnAuthInvalidated(const std::string& authServiceName, const std::string& authToken) {
    // Raised before the logout below, so listeners run ahead of it, and raised even when there is
    // no user service or current user.
    AuthTokenInvalidated.invoke(authServiceName, authToken);
    IOnlineServiceManager* registry = CoreObjectManager::ServiceManager;
    if (!registry) return;
    auto users = registry->GetService<UserService>();
    if (!users || !users->CurrentUser()) return;
    if (users->CurrentUser()->PrimaryType() == authServiceName) users->Logout();
}

}  // namespace Tavlin::Ombrel
