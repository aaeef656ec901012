/*
 * Runs the backend connection from settings to handshake to ready state. Initialise builds the
 * transport and the services; update then drives everything, dropping the ready state when the
 * network goes, calling Connect when a handshake is due and polling the transport.
 * OnHandshakeCompleted either makes the manager ready or sets the time of the next try. Ordinary
 * requests pass only while ready, whereas the handshake goes straight to the transport. Failed
 * requests are matched to handlers by error code and by HTTP status.
 */
#include "backend/OmbrelManager.h"

#include <filesystem>

#include "backend/BackendSettings.h"
#include "backend/ServerAddress.h"
#include "backend/WWWDownloader.h"
#include "core/bridges/JavaCalls.h"
#include "core/config/ConfigManager.h"
#include "core/localisation/SystemLanguageHeaderMappings.h"
#include "core/util/Links.h"
#include "core/util/Log.h"
#include "engine/AppInfo.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace Tavlin::Ombrel {

// ---- upgrade alert

ForceUpgradeHandler::~ForceUpgradeHandler() = default;

// The alert is built on the first error and reused, so its button listener is added only once.
void ForceUpgradeHandler::HandleUpgradeError(Request&) {
    if (!m_alertView) {
        m_alertView = std::make_unique<Core::AlertView>(&gameObject());
        m_alertView->ButtonPressed.add([this](std::int32_t index) { OnButtonPressed(index); });
    }
    // Several requests can fail with the same error while the alert is up; the later ones leave it
    // as it is.
    if (m_alertView->IsVisible()) return;
    m_alertView->ShowAlways(Title(), Body(), Button());
}

void ForceUpgradeHandler::OnButtonPressed(std::int32_t) {
    Core::Links::Open(URL());
}

// ---- manager

std::vector<OmbrelManager::ServiceFactory>& OmbrelManager::ServiceFactories() {
    // Built on the first call, so a factory registered during static initialisation in another
    // source file still finds a constructed list.
    static std::vector<ServiceFactory> factories;
    return factories;
}

void OmbrelManager::RegisterServiceFactory(ServiceFactory factory) {
    ServiceFactories().push_back(std::move(factory));
}

OmbrelManager::OmbrelManager() = default;

OmbrelManager::~OmbrelManager() {
    // Compared with this first, because another manager may have published itself since, and its
    // references must stay.
    if (CoreObjectManager::ServerConnection == this) CoreObjectManager::ServerConnection = nullptr;
    if (CoreObjectManager::ServiceManager == this) CoreObjectManager::ServiceManager = nullptr;
}

// Without settings automatic connecting is turned off and the release configuration stays null, so
// the next Initialise looks for settings again.
void OmbrelManager::ApplySettings() {
    const hf::backend::BackendSettings* s = hf::backend::BackendSettings::Current();
    m_hasSettings = s != nullptr;
    if (!s) {
        // Offline: nothing to connect to.
        m_connectAutomatically = false;
        return;
    }
    auto config = std::make_shared<ConnectionConfig>();
    config->name = "ReleaseConnectionConfig";
    config->AppKey = s->libraryAppKey;
    config->AppSecretBytes.Bytes = s->librarySecret;
    config->ServerURL = s->serverUrl;
    config->AllowInsecureLoopback = s->allowInsecureLoopback;
    m_releaseConnectionConfig = std::move(config);
    // Must be in place before CreateRequestManager runs, because GetHasher mixes these bytes into
    // the signing key.
    c_controlBytes = s->libraryControl;
    m_logLevel = s->logLevel;
    m_upgradeTitle = s->upgradeTitle;
    m_upgradeBody = s->upgradeBody;
    m_upgradeButton = s->upgradeButton;
    m_upgradeURL = s->upgradeUrl;
}

void OmbrelManager::onEnable() {
    Initialise();
}

void OmbrelManager::Initialise() {
    // Settings are read only while there is no release configuration, so one assigned beforehand
    // is kept and the settings are not applied.
    if (!m_releaseConnectionConfig) ApplySettings();
    m_connectionConfig = m_releaseConnectionConfig;
    CoreObjectManager::ServiceManager = this;
    CoreObjectManager::ServerConnection = this;
    WWWDownloader* downloader = gameObject().getComponent<WWWDownloader>();
    if (!downloader) downloader = &gameObject().addComponent<WWWDownloader>();
    CoreObjectManager::Downloader = downloader;
    if (m_connectionConfig) CreateRequestManager();
    // Enabled again: a fresh set, so no service is started twice or listens twice.
    m_services.clear();
    // A factory may return null to leave its service out.
    for (const auto& factory : ServiceFactories())
        if (auto service = factory()) m_services.push_back(std::move(service));
    // The texts are copied into the handler here, once; changing the manager's m_upgrade fields
    // later does not reach an existing handler.
    if (!m_upgradeHandler) {
        auto& handler = gameObject().addComponent<ForceUpgradeHandler>();
        handler.SetTitle(m_upgradeTitle);
        handler.SetBody(m_upgradeBody);
        handler.SetButton(m_upgradeButton);
        handler.SetURL(m_upgradeURL);
        m_upgradeHandler = &handler;
    }
    if (!m_upgradeErrorHandler) {
        // The lambda holds a Ref and checks it on each call, since the component can be destroyed
        // while the error handler is still registered.
        engine::Ref<ForceUpgradeHandler> handler = m_upgradeHandler;
        m_upgradeErrorHandler = MakeErrorHandler([handler](Request& r) {
            if (ForceUpgradeHandler* h = handler.get()) h->HandleUpgradeError(r);
        });
    }
    AddErrorHandler(Error::OldAppVersion, m_upgradeErrorHandler);
    // Listeners run when the services exist but before this function has started them.
    Initialised.invoke(*this);
    // Starting waits until the whole set is created, so one service can look up another, as
    // MessagingService does with UserService, whatever their registration order.
    for (std::size_t i = 0; i < m_services.size(); ++i) m_services[i]->Start(*this, *this);
}

// Derives the key anew from the current configuration's secret and the control bytes; null without
// a configuration.
std::shared_ptr<const HMACSHA1> OmbrelManager::GetHasher() const {
    if (!m_connectionConfig) return nullptr;
    return std::make_shared<const HMACSHA1>(
        DeriveSigningKey(m_connectionConfig->AppSecretBytes.Bytes, c_controlBytes));
}

void OmbrelManager::CreateRequestManager() {
    // The old transport may be the one whose callback led here, so it is set aside and not
    // destroyed under its own running code. The end of update frees it.
    if (m_requestManager) m_retired.push_back(std::move(m_requestManager));
    m_requestManager = std::make_unique<WWWRequestManager>(m_connectionConfig, GetHasher(), this);
    m_requestManager->SetRequestTimeout(m_requestTimeout);
    m_requestManager->LogLevel = m_logLevel;
    // The header is remembered by the manager, so a replacement transport gets it too.
    if (!m_languageAcceptHeader.empty()) m_requestManager->SetLanguageAcceptHeader(m_languageAcceptHeader);
}

void OmbrelManager::update() {
    const Core::NetworkStatus now = Core::NetworkState::CurrentState();
    // Acts on the change to offline, not on being offline, and comes before the connect test so
    // that a lost link has already cleared the ready state.
    if (m_networkReachability != Core::NetworkStatus::Offline && now == Core::NetworkStatus::Offline)
        SetIsReady(false);
    m_networkReachability = now;
    // One handshake runs at a time. m_nextReConnectTime starts at the lowest float, so the first
    // try needs no wait.
    if (m_connectAutomatically && now == Core::NetworkStatus::Online && !m_isReady &&
        (!m_handshakeRequest || m_handshakeRequest->IsComplete) && RealTimeSinceStart() > m_nextReConnectTime)
        Connect();
    if (m_requestManager) {
        // Copied every frame because both are public fields that can be changed without telling
        // the transport.
        m_requestManager->LogLevel = m_logLevel;
        m_requestManager->SetRequestTimeout(m_requestTimeout);
        m_requestManager->UpdateRequests();
    }
    // UpdateRequests has returned by now, so no retired transport is still running a callback from
    // this step.
    m_retired.clear();
}

void OmbrelManager::Connect() {
    // A registered configuration wins over the one taken from the settings.
    std::shared_ptr<ConnectionConfig> registered =
        Core::ConfigManager::Instance().GetConfig<ConnectionConfig>();
    Connect(registered ? registered : m_connectionConfig);
}

void OmbrelManager::Connect(std::shared_ptr<ConnectionConfig> newConfig) {
    if (!newConfig) {
        Core::Log::Error("Attempting to connect with ConnectionConfig of null");
        return;
    }
    Core::Debug::Assert(!m_isReady);
    engine::Log::info("Connecting with ConnectionConfig:" + newConfig->name);
    if (m_isReady) return;
    // Turned on before the handshake, so that update retries if it fails, even if automatic
    // connecting was off.
    m_connectAutomatically = true;
    // Compares pointers, not contents: a second object with equal values still brings a new
    // transport, while the same object keeps the present one.
    if (newConfig != m_connectionConfig || !m_requestManager) {
        m_connectionConfig = std::move(newConfig);
        // The handshake on the old transport goes with it, unanswered.
        m_handshakeRequest.reset();
        CreateRequestManager();
    }
    DoHandshake();
}

void OmbrelManager::DoHandshake() {
    // An unfinished handshake blocks another one, which is why Connect clears the stored request
    // when it replaces the transport.
    if (m_isReady || (m_handshakeRequest && !m_handshakeRequest->IsComplete) || !m_requestManager) return;
    auto request = std::make_shared<Request>("/handshake", [this](Request& r) { OnHandshakeCompleted(r); });
    request->SetRequiresSession(false);
    m_handshakeRequest = request;
    ++m_handshakeAttempts;
    // Sent through the transport itself, because the manager's own SendRequest refuses everything
    // until this handshake has succeeded.
    m_requestManager->SendRequest(request);
}

// Succeeds only if the request did, the reply has a text "address" and that address is accepted.
// Otherwise failure says why, and an empty failure stands for success below.
void OmbrelManager::OnHandshakeCompleted(Request& r) {
    std::string address;
    std::string failure;
    if (!r.IsSuccessful()) {
        const RequestStatus& st = *r.Status;
        failure = engine::name(st.OmbrelError);
        if (st.HttpStatusCode) failure += ", HTTP status " + std::to_string(st.HttpStatusCode);
        if (st.Description && !st.Description->empty()) failure += ": " + *st.Description;
    } else if (const hf::Variant* a = r.ResponseData() ? r.ResponseData()->find("address") : nullptr;
               !a || !a->isString()) {
        failure = "the reply has no address";
    } else {
        address = a->asString();
        std::string why;
        if (!IsAcceptedServerAddress(address, m_connectionConfig && m_connectionConfig->AllowInsecureLoopback,
                                     &why))
            failure = "the returned address was refused: " + why;
    }
    m_lastHandshakeFailure = failure;
    if (failure.empty()) {
        SetIsReady(true);
        // Written into the shared configuration object, so m_releaseConnectionConfig changes as
        // well when both point to the same one.
        if (m_connectionConfig) m_connectionConfig->ServerURL = address;
    } else {
        engine::Log::info("OmbrelManager: handshake failed (" + failure + "); retrying in " +
                          std::to_string(int(m_reconnectRetryWait)) + " s");
        // With the default wait of 10 s, a failure at 42 s lets update try again once the clock is
        // past 52 s.
        m_nextReConnectTime = RealTimeSinceStart() + m_reconnectRetryWait;
    }
    m_handshakeRequest.reset();
}

void OmbrelManager::ForceDisconnect() {
    m_networkReachability = Core::NetworkStatus::Offline;
    m_connectAutomatically = !m_connectAutomatically;
    SetIsReady(false);
}

// Listeners hear only real changes, and IsReady already gives the new value when they run.
void OmbrelManager::SetIsReady(bool ready) {
    if (ready == m_isReady) return;
    m_isReady = ready;
    ReadyStateChanged.invoke(*this, ready);
}

void OmbrelManager::SendRequest(std::shared_ptr<Request> r) {
    if (!r) return;
    if (!m_isReady || !m_requestManager) {
        // The refused request is completed within this call and not queued, so the caller must
        // send it again once the manager is ready.
        r->Complete(RequestStatus(Error::ServiceUnavailable, "SERVER NOT READY!"), std::nullopt);
        return;
    }
    m_requestManager->SendRequest(std::move(r));
}

void OmbrelManager::SetLanguageAcceptHeader(const std::string& content) {
    m_languageAcceptHeader = content;
    if (m_requestManager) m_requestManager->SetLanguageAcceptHeader(content);
}

void OmbrelManager::SetLanguageAcceptHeader(engine::SystemLanguage language) {
    SetLanguageAcceptHeader(
        std::string(Core::SystemLanguageHeaderMappings::GetHeaderStringFromSystemLanguage(language)));
}

namespace {
void runHandlers(std::vector<HandleRequestError>* list, Request& request) {
    if (!list) return;
    // By index up to the current length: a handler added during the walk runs too.
    for (std::size_t i = 0; i < list->size(); ++i) {
        // Copied so that the handler stays alive while it runs, even if it removes itself or makes
        // the list reallocate.
        HandleRequestError h = (*list)[i];
        if (h && *h) (*h)(request);
    }
}
// Removes one entry, so a handler added twice needs two removals. The caller has to pass the
// handle it registered; an unknown key or handler changes nothing.
template <typename K>
void removeFirst(std::map<K, std::vector<HandleRequestError>>& map, K key,
                 const HandleRequestError& handler) {
    const auto it = map.find(key);
    if (it == map.end()) return;
    auto& list = it->second;
    for (auto h = list.begin(); h != list.end(); ++h)
        if (*h == handler) {
            list.erase(h);
            return;
        }
}
}  // namespace

// Both tables are consulted, error code first, so a request can set off handlers from each. A
// request without a status has no result to match.
void OmbrelManager::HandleErrors(Request& request) {
    if (!request.Status) return;
    const Error code = request.Status->OmbrelError;
    const int http = request.Status->HttpStatusCode;
    if (const auto it = m_ombrelErrorHandlers.find(code); it != m_ombrelErrorHandlers.end())
        runHandlers(&it->second, request);
    if (const auto it = m_httpErrorHandlers.find(http); it != m_httpErrorHandlers.end())
        runHandlers(&it->second, request);
}

void OmbrelManager::AddErrorHandler(Error code, HandleRequestError handler) {
    m_ombrelErrorHandlers[code].push_back(std::move(handler));
}

void OmbrelManager::AddErrorHandler(int httpStatusCode, HandleRequestError handler) {
    m_httpErrorHandlers[httpStatusCode].push_back(std::move(handler));
}

void OmbrelManager::RemoveErrorHandler(Error code, const HandleRequestError& handler) {
    removeFirst(m_ombrelErrorHandlers, code, handler);
}

void OmbrelManager::RemoveErrorHandler(int httpStatusCode, const HandleRequestError& handler) {
    removeFirst(m_httpErrorHandlers, httpStatusCode, handler);
}

void OmbrelManager::AddServiceObject(std::shared_ptr<OnlineService> service) {
    if (!service) return;
    // Read before the push, since afterwards the list is never empty. A service joining others is
    // started at once; the first into an empty list is only stored.
    const bool hadServices = !m_services.empty();
    m_services.push_back(service);
    if (hadServices) service->Start(*this, *this);
}

// ---- Android host

namespace {
constexpr std::string_view kHostBridge = "OmbrelAppHost";
constexpr std::string_view kHostClass = "com.tavlin.ombrel.AppHost";
bool onAndroid() {
    return engine::AppInfo::current().platform() == engine::RuntimePlatform::Android;
}
}  // namespace

OmbrelAppHost::OmbrelAppHost(const std::string&, const std::string&, const std::string&) {
    if (!onAndroid()) return;
    const std::string path = GetFilesPath();
    if (path.empty()) return;
    InstallCertificate("cert", path, true);
    engine::Log::info("Setting data path to: " + path);
}

// Empty when the Java call gives no answer or one that is not a string; the constructor then
// installs nothing.
std::string OmbrelAppHost::GetFilesPath() {
    const auto answer = Core::Platform::CallJavaStatic(kHostBridge, kHostClass, "GetFilesPath");
    std::string path;
    if (answer)
        if (const auto* s = std::get_if<std::string>(&*answer)) path = *s;
    if (!path.empty()) engine::Log::info("Files dir: " + path);
    return path;
}

// Writes the bundled text resource to a .pem file: "cert" with path "/data/app" gives
// "/data/app/cert.pem". Without force an existing file is kept; the constructor passes true, so
// its copy is renewed each time.
void OmbrelAppHost::InstallCertificate(const std::string& certName, const std::string& filesPath,
                                       bool force) {
    if (!onAndroid()) return;
    const std::filesystem::path file = std::filesystem::path(filesPath) / (certName + ".pem");
    if (engine::Files::exists(file) && !force) {
        engine::Log::info("Cert file already exists");
        return;
    }
    const auto text = engine::Resources::loadText(certName);
    // A missing resource ends the call before any write, so a file from an earlier run stays.
    if (!text) {
        engine::Log::info("Couldn't convert cert file to TextAsset");
        return;
    }
    engine::Log::info("Saving certificate to: " + file.string());
    engine::Files::writeAll(file, *text);
}

}  // namespace Tavlin::Ombrel
