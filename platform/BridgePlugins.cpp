/*
 * Fakes the Java classes behind the alert, web view, connectivity and host bridges, so their
 * callers can run without the device. Calls coming in through the bridge update plain records in
 * one shared BridgePlugins object, and the methods at the end of the file play the user, the page
 * load or the network against those records. Answers travel back as engine messages to the
 * receiver that was registered earlier, so Initialise or SetReceiverName has to come before any
 * event that should be heard. Each handled call goes through enter first, which logs it and may
 * make it fail.
 */
#include "platform/BridgePlugins.h"

#include <functional>

#include "engine/Engine.h"
#include "engine/Recorded.h"
#include "platform/BridgeArgs.h"

namespace hf::platform {
namespace {

using engine::JavaArgs;
using engine::JavaException;
using engine::JavaValue;
using State = std::shared_ptr<BridgePlugins>;

using bridge::arg;
using bridge::badArguments;

// A text argument that may be a Java null.
std::optional<std::string> textOrNull(const JavaArgs& args, std::size_t i, std::string_view call) {
    // A missing argument is an error, while a null that was passed is a valid value; arg rejects
    // any other non-text kind.
    if (i >= args.size()) badArguments(call);
    if (std::holds_alternative<std::monostate>(args[i])) return std::nullopt;
    return arg<std::string>(args, i, call);
}

void post(const std::string& object, const std::string& method, std::string text = {}) {
    // With no receiver registered or no engine running, the message is dropped silently, so state
    // changes still work in a test that has neither.
    if (!object.empty() && engine::Engine::hasCurrent())
        engine::Engine::current().postMessage(object, method, std::move(text));
}

class AlertInstance : public engine::JavaInstance {
  public:
    explicit AlertInstance(State s) : s_(std::move(s)) {}
    JavaValue call(std::string_view method, const JavaArgs& args) override {
        const std::string name = "AlertView." + std::string(method);
        // The record is created by the first method call on the object, not by its construction;
        // until then pressAlertButton finds nothing under this id.
        FakeAlert& a = s_->alerts[handle().id];
        if (method == "Initialise") {
            // Logging comes before the arguments are read, so a call with wrong arguments still
            // appears in the log, and a scripted failure leaves the fields below untouched.
            s_->enter(name, args);
            a.receiver = arg<std::string>(args, 0, name);
            a.responseMessage = arg<std::string>(args, 1, name);
            return {};
        }
        if (method == "Show") {
            s_->enter(name, args);
            a.title = arg<std::string>(args, 0, name);
            a.message = arg<std::string>(args, 1, name);
            // Arguments 2 to 4 are the three button texts, and a null one is kept as nullopt;
            // argument 5 is the flag that follows.
            for (std::size_t i = 0; i < 3; ++i) a.buttons[i] = textOrNull(args, 2 + i, name);
            a.displayAlways = arg<bool>(args, 5, name);
            a.visible = true;
            return {};
        }
        if (method == "IsVisible") {
            s_->enter(name, args);
            return a.visible;
        }
        if (method == "Hide") {
            s_->enter(name, args);
            a.visible = false;
            return {};
        }
        return engine::JavaInstance::call(method, args);
    }

  private:
    State s_;
};

class WebViewInstance : public engine::JavaInstance {
  public:
    explicit WebViewInstance(State s) : s_(std::move(s)) {}
    JavaValue call(std::string_view method, const JavaArgs& args) override {
        const std::string name = "WebView." + std::string(method);
        FakeWebView& v = s_->webViews[handle().id];
        if (method == "Initialise") {
            s_->enter(name, args);
            v.receiver = arg<std::string>(args, 0, name);
            v.closedMessage = arg<std::string>(args, 1, name);
            v.loadedMessage = arg<std::string>(args, 2, name);
            v.errorMessage = arg<std::string>(args, 3, name);
            v.useOverlayHitbox = arg<bool>(args, 4, name);
            v.proportionX = arg<float>(args, 5, name);
            v.proportionY = arg<float>(args, 6, name);
            v.closeText = arg<std::string>(args, 7, name);
            return {};
        }
        if (method == "SetJavaScriptEnabled") {
            s_->enter(name, args);
            v.javaScriptEnabled = arg<bool>(args, 0, name);
            return {};
        }
        if (method == "SetVisible") {
            s_->enter(name, args);
            v.visible = arg<bool>(args, 0, name);
            return {};
        }
        if (method == "LoadWebsite") {
            s_->enter(name, args);
            // The address is stored before the load is answered, so it is on record whether the
            // load succeeds, fails or is still waiting for finishLoad.
            v.loaded.push_back(arg<std::string>(args, 0, name));
            if (s_->answerLoadsAtOnce) s_->finishLoad(handle().id);
            return {};
        }
        if (method == "remove") {
            s_->enter(name, args);
            // The record stays in the map so a test can still inspect it. The removed flag
            // silences a later finishLoad, and clearing visible does the same for closeWebView.
            v.removed = true;
            v.visible = false;
            return {};
        }
        return engine::JavaInstance::call(method, args);
    }

  private:
    State s_;
};

class AlertClass : public engine::JavaClass {
  public:
    explicit AlertClass(State s) : s_(std::move(s)) {}
    std::shared_ptr<engine::JavaInstance> construct(const JavaArgs& args) override {
        // A failure scripted for "AlertView.<init>" throws here, before any instance exists.
        s_->enter("AlertView.<init>", args);
        return std::make_shared<AlertInstance>(s_);
    }

  private:
    State s_;
};

class WebViewClass : public engine::JavaClass {
  public:
    explicit WebViewClass(State s) : s_(std::move(s)) {}
    std::shared_ptr<engine::JavaInstance> construct(const JavaArgs& args) override {
        s_->enter("WebView.<init>", args);
        return std::make_shared<WebViewInstance>(s_);
    }

  private:
    State s_;
};

class NetworkStateReceiverClass : public engine::JavaClass {
  public:
    explicit NetworkStateReceiverClass(State s) : s_(std::move(s)) {}
    JavaValue callStatic(std::string_view method, const JavaArgs& args) override {
        const std::string name = "NetworkStateReceiver." + std::string(method);
        if (method == "SetReceiverName") {
            s_->enter(name, args);
            s_->networkReceiver = arg<std::string>(args, 0, name);
            return {};
        }
        if (method == "IsConnected") {
            s_->enter(name, args);
            return s_->connected;
        }
        return engine::JavaClass::callStatic(method, args);
    }

  private:
    State s_;
};

class AppHostClass : public engine::JavaClass {
  public:
    explicit AppHostClass(State s) : s_(std::move(s)) {}
    JavaValue callStatic(std::string_view method, const JavaArgs& args) override {
        if (method == "GetFilesPath") {
            s_->enter("AppHost.GetFilesPath", args);
            return s_->filesPath;
        }
        return engine::JavaClass::callStatic(method, args);
    }

  private:
    State s_;
};

}  // namespace

std::shared_ptr<BridgePlugins> BridgePlugins::install(engine::JavaBridge& bridge) {
    // All four classes and the instances they construct share ownership of this state, so it
    // outlives the caller's pointer if need be. The state refers to Java objects by id only, which
    // avoids an ownership cycle.
    auto state = std::make_shared<BridgePlugins>();
    bridge.registerClass(std::string(kAlertViewClass), std::make_shared<AlertClass>(state));
    bridge.registerClass(std::string(kWebViewClass), std::make_shared<WebViewClass>(state));
    bridge.registerClass(std::string(kNetworkStateReceiverClass),
                         std::make_shared<NetworkStateReceiverClass>(state));
    bridge.registerClass(std::string(kAppHostClass), std::make_shared<AppHostClass>(state));
    return state;
}

void BridgePlugins::enter(std::string name, const engine::JavaArgs& args) {
    // The name must match in full, class prefix included, such as "WebView.LoadWebsite". The
    // failing call is recorded before the throw, and the entry stays in the set, so the call keeps
    // failing until the test removes it.
    const bool fail = failing.count(name) != 0;
    engine::keepRecord(calls, JavaCall{name, args});
    if (fail) throw JavaException("java.lang.RuntimeException", name + " failed");
}

std::vector<std::string> BridgePlugins::callNames() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.name);
    return out;
}

void BridgePlugins::pressAlertButton(std::uint64_t alert, int index) {
    // Looks up with find, since indexing would create an empty record for an unknown id.
    auto it = alerts.find(alert);
    if (it == alerts.end() || !it->second.visible) return;
    // Hidden before the answer is posted, so a second press sends nothing. The index goes out as
    // text, 1 as "1", without a check that this button has a label.
    it->second.visible = false;
    post(it->second.receiver, it->second.responseMessage, std::to_string(index));
}

void BridgePlugins::finishLoad(std::uint64_t view) {
    auto it = webViews.find(view);
    if (it == webViews.end() || it->second.removed) return;
    // The error text is read but not cleared, so it applies to every later load until the test
    // resets it.
    if (nextLoadError)
        post(it->second.receiver, it->second.errorMessage, *nextLoadError);
    else
        post(it->second.receiver, it->second.loadedMessage);
}

void BridgePlugins::closeWebView(std::uint64_t view) {
    auto it = webViews.find(view);
    // A view that is not showing cannot be closed by the user, so closing twice posts the message
    // once.
    if (it == webViews.end() || !it->second.visible) return;
    it->second.visible = false;
    post(it->second.receiver, it->second.closedMessage);
}

void BridgePlugins::setConnected(bool now) {
    // Only a change is reported: starting from true, setting true posts nothing, while setting
    // false posts "false".
    if (now == connected) return;
    // Updated before posting, so a receiver that asks IsConnected in response gets the new value.
    connected = now;
    post(networkReceiver, "OnNetworkConnectivityChanged", now ? "true" : "false");
}

}  // namespace hf::platform
