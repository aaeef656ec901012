/*
 * Keeps one current connectivity state and raises an event when it changes. On waking, the
 * singleton picks the platform form, applies its present answer and then registers its object's
 * name for later messages. Both the first answer and the messages pass through SetNetworkState,
 * which drops repeats.
 */
#include "core/bridges/NetworkState.h"

#include "core/bridges/JavaCalls.h"
#include "core/util/Log.h"
#include "engine/AppInfo.h"

namespace Tavlin::Core {
namespace {

constexpr std::string_view kBridge = "NetworkState";

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Only the first argument is folded to lower case, so the second must already be lower case. The
// folding covers ASCII letters only.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

}  // namespace

// ---- platform

namespace Platform {

void NetworkConnectivity_Android::Start(const std::string& messageReceiverName) {
    CallJavaStatic(kBridge, m_receiverClass, "SetReceiverName", {messageReceiverName});
}

NetworkStatus NetworkConnectivity_Android::GetNetworkState() {
    return JavaBool(CallJavaStatic(kBridge, m_receiverClass, "IsConnected")) ? NetworkStatus::Online
                                                                             : NetworkStatus::Offline;
}

}  // namespace Platform

// ---- state

NetworkState::Status NetworkState::CurrentState() {
    NetworkState* state = Instance();
    // Without an instance the answer is offline, the same as a new instance's starting value.
    return state ? state->m_currentState : Status::Offline;
}

engine::Event<NetworkState::Status>& NetworkState::NetworkStateChanged() {
    return Instance()->m_networkStateChanged;
}

void NetworkState::awake() {
    if (engine::AppInfo::current().platform() == engine::RuntimePlatform::Android)
        m_networkConnectivity = std::make_unique<Platform::NetworkConnectivity_Android>();
    else
        m_networkConnectivity = std::make_unique<Platform::NetworkConnectivity_Stub>();
    // The state starts as offline, so an offline answer here raises nothing, while an online one
    // raises the event already during awake.
    SetNetworkState(m_networkConnectivity->GetNetworkState());
    m_networkConnectivity->Start(gameObject().name());
}

void NetworkState::onDestroy() {
    // The pointer is still null if awake never ran.
    if (m_networkConnectivity) m_networkConnectivity->Stop();
}

void NetworkState::OnNetworkConnectivityChanged(const std::string& text) {
    std::string_view t = text;
    while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
    while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
    // For example " True\n" is trimmed to "True" and gives online; "1" or empty text gives
    // offline.
    SetNetworkState(equalsIgnoringCase(t, "true") ? Status::Online : Status::Offline);
}

void NetworkState::SetNetworkState(Status state) {
    if (state == m_currentState) return;
    Log::Debug("Core: Network State Changed - " + engine::name(state));
    // Stored before the event is raised, so a handler that reads CurrentState sees the new value.
    m_currentState = state;
    m_networkStateChanged.invoke(state);
}

}  // namespace Tavlin::Core
