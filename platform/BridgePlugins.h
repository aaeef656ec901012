#pragma once
// Stand-ins for the maker's Java plug-ins behind the core bridges: the alert dialog
// ("com.tavlin.AlertView"), the web view ("com.tavlin.web.WebView"), the connectivity receiver
// ("com.tavlin.NetworkStateReceiver") and the backend's host helper ("com.tavlin.ombrel.AppHost"). They keep
// what they were told, record every call, and answer with named messages through the engine, as the plug-ins
// do on the device.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/JavaBridge.h"

namespace hf::platform {

inline constexpr std::string_view kAlertViewClass = "com.tavlin.AlertView";
inline constexpr std::string_view kWebViewClass = "com.tavlin.web.WebView";
inline constexpr std::string_view kNetworkStateReceiverClass = "com.tavlin.NetworkStateReceiver";
inline constexpr std::string_view kAppHostClass = "com.tavlin.ombrel.AppHost";

struct JavaCall {
    std::string name;  // "AlertView.Show", "WebView.<init>", "NetworkStateReceiver.IsConnected"
    engine::JavaArgs args;
};

// One dialog object as the Java side holds it.
struct FakeAlert {
    std::string receiver;
    std::string responseMessage;
    std::string title;
    std::string message;
    std::optional<std::string> buttons[3];
    bool displayAlways = false;
    bool visible = false;
};

// One web view object as the Java side holds it.
struct FakeWebView {
    std::string receiver;
    std::string closedMessage, loadedMessage, errorMessage;
    bool useOverlayHitbox = false;
    float proportionX = 0.0f, proportionY = 0.0f;
    std::string closeText;
    bool javaScriptEnabled = false;
    bool visible = false;
    bool removed = false;
    std::vector<std::string> loaded;  // addresses, in order
};

class BridgePlugins {
  public:
    // Registers the three fake classes on the bridge.
    static std::shared_ptr<BridgePlugins> install(engine::JavaBridge& bridge);

    // Every call, in order.
    std::vector<JavaCall> calls;
    // Calls named here throw a JavaException.
    std::set<std::string, std::less<>> failing;

    std::map<std::uint64_t, FakeAlert> alerts;  // by Java object id
    std::map<std::uint64_t, FakeWebView> webViews;

    // ---- the user and the network, as the Java side sees them
    // The user presses a button of a shown alert: it hides and answers its index.
    void pressAlertButton(std::uint64_t alert, int index);
    // The page load ends: "OnWebViewLoaded", or "OnWebViewError" with the error text when set.
    std::optional<std::string> nextLoadError;
    // Whether a load answers at once (true) or waits for finishLoad().
    bool answerLoadsAtOnce = true;
    void finishLoad(std::uint64_t view);
    // The user closes the view with its close button.
    void closeWebView(std::uint64_t view);
    // Connectivity changes; reported to the registered receiver as "true" or "false".
    void setConnected(bool connected);
    bool connected = true;
    std::string networkReceiver;
    // The backend host helper's files folder ("AppHost.GetFilesPath"); empty: the device offers
    // none, so no certificate file is written.
    std::string filesPath;

    void enter(std::string name, const engine::JavaArgs& args);
    std::vector<std::string> callNames() const;
};

}  // namespace hf::platform
