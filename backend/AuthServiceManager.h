#pragma once
// The login providers: one handler per provider, the anonymous "guid" provider, and the registry
// that finds a provider by name and logs the current user out when its provider reports the token
// invalid.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"

namespace Tavlin::Ombrel {

class AuthServiceHandler : public engine::Behaviour {
    HF_BEHAVIOUR(AuthServiceHandler, engine::Behaviour)

  public:
    using Authenticated = std::function<void(bool successful, const std::string& token)>;

    virtual std::string AuthServiceName() const = 0;
    virtual void AuthenticateUser(bool presentUi, Authenticated onAuth) = 0;
    // Derived providers call this when their token stops being valid.
    void InvokeAuthInvalidated(const std::string& token) { AuthTokenInvalidated.invoke(token); }

    engine::Event<const std::string&> AuthTokenInvalidated;
};

// The anonymous login: always succeeds at once with the token "0".
class GUIDAuthHandler : public AuthServiceHandler {
    HF_BEHAVIOUR(GUIDAuthHandler, AuthServiceHandler)

  public:
    std::string AuthServiceName() const override { return "guid"; }
    void AuthenticateUser(bool presentUi, Authenticated onAuth) override;
};

class AuthServiceManager : public engine::Behaviour {
    HF_BEHAVIOUR(AuthServiceManager, engine::Behaviour)

  public:
    static constexpr std::string_view kObjectName = "Ombrel Auth Service Manager";
    // The existing registry, else the first one loaded, else a new object carrying one.
    static AuthServiceManager* Instance();

    void awake() override;
    // The first time it is active: forwards every handler's invalidation to OnAuthInvalidated.
    void onEnable() override;

    // The first handler answering to the name, or null.
    AuthServiceHandler* GetAuthService(std::string_view serviceName) const;
    // Raises AuthTokenInvalidated, then logs out the user service's current user when its primary
    // login is of that provider.
    void OnAuthInvalidated(const std::string& authServiceName, const std::string& authToken);

    static inline engine::Ref<AuthServiceManager> s_authServiceManager;
    std::vector<engine::Ref<AuthServiceHandler>> m_authServiceHandlers;
    engine::Event<const std::string&, const std::string&> AuthTokenInvalidated;

  private:
    bool m_subscribed = false;
};

}  // namespace Tavlin::Ombrel
