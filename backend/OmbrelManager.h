#pragma once
// The backend connection manager on the app root object. When enabled it publishes itself as
// the request manager and service registry, makes the transport from the backend settings,
// creates and starts the registered services and installs the upgrade alert for OldAppVersion.
// Every frame it watches the network, handshakes ("/handshake") when online and not ready
// (again 10 s after a failed one) and polls the transport. While not ready it refuses requests
// at once with 503. Without backend settings it stays offline and never connects.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/ConnectionConfig.h"
#include "backend/RequestInterfaces.h"
#include "backend/WWWRequestManager.h"
#include "core/bridges/AlertView.h"
#include "core/bridges/NetworkState.h"
#include "engine/AppInfo.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace Tavlin::Ombrel {

class OmbrelManager;
class WWWDownloader;

// The library's shared references, set when the manager is enabled.
class CoreObjectManager {
  public:
    static inline IRequestManager* ServerConnection = nullptr;
    static inline IOnlineServiceManager* ServiceManager = nullptr;
    static inline WWWDownloader* Downloader = nullptr;
};

// The one-button alert shown for OldAppVersion; its button opens URL.
class ForceUpgradeHandler : public engine::Behaviour {
    HF_BEHAVIOUR(ForceUpgradeHandler, engine::Behaviour)

  public:
    ~ForceUpgradeHandler() override;
    virtual const std::string& Title() const { return m_title; }
    virtual void SetTitle(std::string v) { m_title = std::move(v); }
    virtual const std::string& Body() const { return m_body; }
    virtual void SetBody(std::string v) { m_body = std::move(v); }
    virtual const std::string& Button() const { return m_button; }
    virtual void SetButton(std::string v) { m_button = std::move(v); }
    virtual const std::string& URL() const { return m_url; }
    virtual void SetURL(std::string v) { m_url = std::move(v); }

    void HandleUpgradeError(Request& request);
    void OnButtonPressed(std::int32_t index);
    Core::AlertView* Alert() const { return m_alertView.get(); }

  private:
    std::string m_title, m_body, m_button, m_url;
    std::unique_ptr<Core::AlertView> m_alertView;
};

class OmbrelManager : public engine::Behaviour,
                      public IRequestManager,
                      public IRequestErrorHandler,
                      public IOnlineServiceManager {
    HF_BEHAVIOUR(OmbrelManager, engine::Behaviour)

  public:
    using ServiceFactory = std::function<std::shared_ptr<OnlineService>()>;
    // The services made on enable, in registration order (the backend's eleven are registered at
    // start-up, backend/CoreHooks.cpp).
    static void RegisterServiceFactory(ServiceFactory factory);
    static std::vector<ServiceFactory>& ServiceFactories();

    OmbrelManager();
    ~OmbrelManager() override;

    void onEnable() override;
    void update() override;

    void Initialise();
    // The configuration registered with the configuration manager, else the current one.
    void Connect();
    void Connect(std::shared_ptr<ConnectionConfig> newConfig);
    void ForceDisconnect();

    // IRequestManager
    bool IsReady() const override { return m_isReady; }
    void SetIsReady(bool ready);
    float RequestTimeout() const override { return m_requestTimeout; }
    void SetRequestTimeout(float seconds) override { m_requestTimeout = seconds; }
    void SendRequest(std::shared_ptr<Request> r) override;
    void UpdateRequests() override {}
    void SetLanguageAcceptHeader(const std::string& content) override;
    void SetLanguageAcceptHeader(engine::SystemLanguage language);

    // IRequestErrorHandler
    void HandleErrors(Request& request) override;
    void AddErrorHandler(Error code, HandleRequestError handler) override;
    void AddErrorHandler(int httpStatusCode, HandleRequestError handler) override;
    void RemoveErrorHandler(Error code, const HandleRequestError& handler) override;
    void RemoveErrorHandler(int httpStatusCode, const HandleRequestError& handler) override;

    // IOnlineServiceManager
    const std::vector<std::shared_ptr<OnlineService>>& Services() const override { return m_services; }
    void AddServiceObject(std::shared_ptr<OnlineService> service) override;

    std::shared_ptr<const HMACSHA1> GetHasher() const;

    engine::Event<OmbrelManager&, bool> ReadyStateChanged;
    engine::Event<OmbrelManager&> Initialised;

    // Deployment values: the control table of the signing key and the configurations.
    std::array<std::uint8_t, 16> c_controlBytes{};
    std::shared_ptr<ConnectionConfig> m_debugConnectionConfig;
    std::shared_ptr<ConnectionConfig> m_releaseConnectionConfig;
    std::shared_ptr<ConnectionConfig> m_connectionConfig;
    OmbrelLogLevel m_logLevel = OmbrelLogLevel::Off;
    float m_reconnectRetryWait = 10.0f;
    float m_requestTimeout = 15.0f;
    bool m_connectAutomatically = true;
    engine::Ref<ForceUpgradeHandler> m_upgradeHandler;
    std::string m_upgradeTitle = "APP MUST SET", m_upgradeBody = "APP MUST SET",
                m_upgradeButton = "APP MUST SET";
    std::string m_upgradeURL = "https://www.example.com";
    std::string m_languageAcceptHeader;

    WWWRequestManager* Transport() const { return m_requestManager.get(); }
    const std::shared_ptr<Request>& HandshakeRequest() const { return m_handshakeRequest; }
    float NextReconnectTime() const { return m_nextReConnectTime; }
    // Why the last handshake failed; empty after a successful one.
    const std::string& LastHandshakeFailure() const { return m_lastHandshakeFailure; }
    int HandshakeAttempts() const { return m_handshakeAttempts; }
    bool HasSettings() const { return m_hasSettings; }

  private:
    void CreateRequestManager();
    void DoHandshake();
    void OnHandshakeCompleted(Request& r);
    // Takes the deployment's settings, when there are any.
    void ApplySettings();

    std::unique_ptr<WWWRequestManager> m_requestManager;
    // Replaced transports live to the end of the frame's step (a callback may replace one).
    std::vector<std::unique_ptr<WWWRequestManager>> m_retired;
    std::vector<std::shared_ptr<OnlineService>> m_services;
    std::map<Error, std::vector<HandleRequestError>> m_ombrelErrorHandlers;
    std::map<int, std::vector<HandleRequestError>> m_httpErrorHandlers;
    bool m_isReady = false;
    Core::NetworkStatus m_networkReachability = Core::NetworkStatus::Offline;
    float m_nextReConnectTime = Request::kLowestFloat;
    std::shared_ptr<Request> m_handshakeRequest;
    HandleRequestError m_upgradeErrorHandler;
    bool m_hasSettings = false;
    std::string m_lastHandshakeFailure;
    int m_handshakeAttempts = 0;
};

// The Android host helper; does nothing on other platforms.
class OmbrelAppHost {
  public:
    OmbrelAppHost(const std::string& objectName, const std::string& serverAddress,
                  const std::string& appName);
    static std::string GetFilesPath();
    static void InstallCertificate(const std::string& certName, const std::string& filesPath, bool force);
};

}  // namespace Tavlin::Ombrel
