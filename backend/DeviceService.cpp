/*
 * Follows the login and sends what the backend needs to reach this device. A change to an
 * authenticated user sends the device data; only a successful reply to that leads on to the push
 * step, which subscribes to push registration and sends the token if there is one already.
 * Otherwise the subscription sends it when it arrives. Two flags last as long as the service:
 * later logins send the device data again, but neither subscribe nor send the token a second time.
 */
#include "backend/DeviceService.h"

#include "backend/BackendHooks.h"
#include "backend/UserService.h"
#include "core/app/Parameters.h"

namespace Tavlin::Ombrel {

using Core::Parameters;

void DeviceService::Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) {
    OnlineService::Start(requestManager, serviceManager);
    m_userService = serviceManager.GetService<UserService>();
    if (m_userService)
        m_userService->LoginChanged.add([this](std::shared_ptr<User> user) { OnLoginChanged(user); },
                                        Lifetime());
}

std::shared_ptr<User> DeviceService::CurrentUser() const {
    return m_userService ? m_userService->CurrentUser() : nullptr;
}

void DeviceService::OnLoginChanged(const std::shared_ptr<User>& user) {
    if (user && user->IsAuthenticated()) RegisterDeviceInformation();
}

void DeviceService::RegisterDeviceInformation() {
    const std::string& id = Parameters::UDID();
    // Without an identifier nothing is sent, so the push step, which hangs on the reply, is not
    // reached from here either.
    if (id.empty() || !m_requestManager) return;
    auto request = std::make_shared<Request>(SetURL, CurrentUser());
    request->SetArgument("device_id_type", DeviceIDType);
    request->SetArgument("device_identifier", id);
    request->SetArgument("device_type", Parameters::DeviceType());
    request->SetArgument("device", Parameters::DeviceName());
    request->SetArgument("os_version", Parameters::OsVersion());
    request->SetArgument("locale", Parameters::Locale());
    request->SetArgument("carrier", Parameters::Carrier());
    request->SetArgument("security_score", Parameters::SecurityScore());
    // The reply may come after the service is gone, so the callback tests this weak handle before
    // it touches the service.
    std::weak_ptr<const void> alive = Lifetime();
    request->SetCompleteCallback([this, alive](Request& r) {
        if (!alive.expired()) OnRegisterComplete(r);
    });
    m_requestManager->SendRequest(request);
}

void DeviceService::OnRegisterComplete(Request& request) {
    if (!request.IsSuccessful()) return;
    if (!m_attachedToPushService) {
        m_attachedToPushService = true;
        hf::backend::hooks::subscribePushRegistered(
            [this](const std::string& data) { OnDeviceRegistered(data); }, Lifetime());
    }
    // A token that was there before the subscription is picked up here, without waiting for the
    // event.
    if (!m_pushTokenSent && !hf::backend::hooks::pushToken().empty()) RegisterPushTokenInformation();
}

void DeviceService::OnDeviceRegistered(const std::string&) {
    if (!m_pushTokenSent) RegisterPushTokenInformation();
}

void DeviceService::RegisterPushTokenInformation() {
    const std::string token = hf::backend::hooks::pushToken();
    const std::string& id = Parameters::UDID();
    // Leaving here keeps m_pushTokenSent false, so a later registration event or login can try
    // again.
    if (token.empty() || id.empty() || !m_requestManager) return;
    auto request = std::make_shared<Request>(PushURL, CurrentUser());
    request->SetArgument("device_id_type", DeviceIDType);
    request->SetArgument("device_identifier", id);
    request->SetArgument("push_token", token);
    request->SetArgument("channel", PushChannel);
    m_requestManager->SendRequest(request);
    // Once per start, whatever the outcome.
    m_pushTokenSent = true;
}

}  // namespace Tavlin::Ombrel
