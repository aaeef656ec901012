#pragma once
// Connectivity (offline, online) with a change event, on a hidden object "NetworkState" made on
// first use. The Java plug-in reports changes as the named message "OnNetworkConnectivityChanged"
// with "true" or "false".
#include <memory>
#include <string>
#include <string_view>

#include "core/util/Singleton.h"
#include "engine/Enum.h"
#include "engine/Event.h"

namespace Tavlin::Core {

HF_ENUM(NetworkStatus, int, Offline, Online)

}  // namespace Tavlin::Core

namespace Tavlin::Core::Platform {

class INetworkConnectivity {
  public:
    virtual ~INetworkConnectivity() = default;
    virtual void Start(const std::string& messageReceiverName) = 0;
    virtual void Stop() = 0;
    virtual NetworkStatus GetNetworkState() = 0;
};

// Over the static Java class "com.tavlin.NetworkStateReceiver". A failed call counts as offline.
class NetworkConnectivity_Android : public INetworkConnectivity {
  public:
    static constexpr std::string_view JavaClass = "com.tavlin.NetworkStateReceiver";

    void Start(const std::string& messageReceiverName) override;
    void Stop() override {}
    NetworkStatus GetNetworkState() override;

    std::string m_receiverClass{JavaClass};
};

// For builds without the plug-in: always online.
class NetworkConnectivity_Stub : public INetworkConnectivity {
  public:
    void Start(const std::string&) override {}
    void Stop() override {}
    NetworkStatus GetNetworkState() override { return NetworkStatus::Online; }
};

}  // namespace Tavlin::Core::Platform

namespace Tavlin::Core {

class NetworkState : public SingletonBehaviour<NetworkState> {
    HF_BEHAVIOUR(NetworkState, SingletonBehaviour<NetworkState>)
    HF_METHODS(HF_METHOD(OnNetworkConnectivityChanged))

    using Status = NetworkStatus;

    // The state of the single instance, made on first read.
    static Status CurrentState();
    // Raised with the new state on every change; subscribing reaches the single instance.
    static engine::Event<Status>& NetworkStateChanged();

    // "true" or "false" in any letter case, blanks around allowed; anything else is offline.
    void OnNetworkConnectivityChanged(const std::string& text);
    // Nothing when the state is the current one; otherwise stores it and raises the event.
    void SetNetworkState(Status state);

    // Starts the connectivity: the current answer is applied, then later changes arrive as messages.
    void awake() override;
    void onDestroy() override;

    Status m_currentState = Status::Offline;
    engine::Event<Status> m_networkStateChanged;
    std::unique_ptr<Platform::INetworkConnectivity> m_networkConnectivity;
};

}  // namespace Tavlin::Core
