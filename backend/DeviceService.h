#pragma once
// Registers the device ("/device/set") for the logged-in user and then, once, its push token
// ("/device/register/apn"). The push service is reached through the backend's hooks.
#include <memory>
#include <string>

#include "backend/RequestInterfaces.h"

namespace Tavlin::Ombrel {

class User;
class UserService;

class DeviceService : public OnlineService {
  public:
    static constexpr const char* SetURL = "/device/set";
    static constexpr const char* PushURL = "/device/register/apn";
    static constexpr const char* DeviceIDType = "odin1_id";
    static constexpr const char* PushChannel = "android";

    void Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) override;
    void OnLoginChanged(const std::shared_ptr<User>& user);
    void RegisterDeviceInformation();
    void OnRegisterComplete(Request& request);
    void OnDeviceRegistered(const std::string& data);
    void RegisterPushTokenInformation();

    bool PushTokenSent() const { return m_pushTokenSent; }
    bool AttachedToPushService() const { return m_attachedToPushService; }

  private:
    std::shared_ptr<User> CurrentUser() const;

    bool m_pushTokenSent = false;
    bool m_attachedToPushService = false;
    std::shared_ptr<UserService> m_userService;
};

}  // namespace Tavlin::Ombrel
