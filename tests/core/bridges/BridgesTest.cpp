#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/bridges/AlertView.h"
#include "core/bridges/NetworkState.h"
#include "core/bridges/WebView.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/JavaBridge.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "platform/BridgePlugins.h"
#include "support/EngineFixture.h"

namespace {

using engine::JavaArgs;
using engine::JavaValue;
using hf::platform::BridgePlugins;
using Tavlin::Core::AlertView;
using Tavlin::Core::NetworkState;
using Tavlin::Core::WebView;
using Status = NetworkState::Status;

class BridgesTest : public hftest::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The plug-ins are installed on the current engine's bridge, so the base set-up must have
        // made that engine first.
        plugins = BridgePlugins::install(engine::JavaBridge::current());
        // Some tests look for a log line, so whatever the set-up wrote is dropped first.
        engine::Log::clear();
    }
    // A fresh engine on another platform, without the plug-ins.
    void runOn(engine::RuntimePlatform platform) {
        auto cfg = defaultConfig();
        cfg.platform = platform;
        makeEngine(cfg);
        // With the plug-ins released, a test that has called this must not use the plugins pointer
        // or the onlyAlert and onlyView helpers, which read through it.
        plugins.reset();
    }
    // The Java object behind the only object of that kind.
    std::uint64_t onlyAlert() const { return plugins->alerts.begin()->first; }
    // Takes the first entry of the map, so a view must already exist. With several views it would
    // return just one of them.
    std::uint64_t onlyView() const { return plugins->webViews.begin()->first; }

    // Holds both what the bridges did (calls, alerts, webViews) and the switches that steer the
    // answers (connected, failing, nextLoadError).
    std::shared_ptr<BridgePlugins> plugins;
};

// Stands for a Java null argument, as passed for the buttons an alert does not have.
const JavaValue kNull = std::monostate{};

// ---------------------------------------------------------------- alert view

TEST_F(BridgesTest, AlertViewsGetNumberedReceiversAndMakeTheExactJavaCalls) {
    engine::GameObject& parent = engine::GameObject::create("Popups");
    AlertView first(&parent);
    AlertView second(&parent);
    ASSERT_NE(first.ReceiverObject(), nullptr);
    EXPECT_EQ(first.ReceiverObject()->name(), "AlertViewListener_1");
    EXPECT_EQ(second.ReceiverObject()->name(), "AlertViewListener_2");
    EXPECT_EQ(first.ReceiverObject()->transform().parent(), &parent.transform());

    // Drops the calls made by the two constructors, so that index 0 is the first Show.
    plugins->calls.clear();
    first.Show("Title", "Message", "OK");
    first.Show("Title", "Message", "Yes", "No");
    first.Show("Title", "Message", "A", "B", "C");
    first.ShowAlways("Update", "Please update", "Go");
    EXPECT_TRUE(first.IsVisible());
    first.Hide();
    EXPECT_FALSE(first.IsVisible());
    struct Expect {
        std::string name;
        JavaArgs args;
    };
    // Show has six arguments however many buttons are given: a missing button goes as null in its
    // place, and the last flag is true just for ShowAlways. IsVisible is listed as well because it
    // asks the Java object each time and so is recorded like the rest.
    const std::vector<Expect> expected = {
        {"AlertView.Show", {"Title", "Message", "OK", kNull, kNull, false}},
        {"AlertView.Show", {"Title", "Message", "Yes", "No", kNull, false}},
        {"AlertView.Show", {"Title", "Message", "A", "B", "C", false}},
        {"AlertView.Show", {"Update", "Please update", "Go", kNull, kNull, true}},
        {"AlertView.IsVisible", {}},
        {"AlertView.Hide", {}},
        {"AlertView.IsVisible", {}},
    };
    // Must stop the test on a mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(plugins->calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plugins->calls[i].name, expected[i].name);
        EXPECT_EQ(plugins->calls[i].args, expected[i].args);
    }
}

TEST_F(BridgesTest, AlertConstructionInitialisesTheJavaObjectWithItsReceiver) {
    AlertView alert(nullptr);
    // Nothing is cleared beforehand, so these two calls are all the constructor makes: the object
    // is created first, then told which receiver and method to answer to. A null parent is
    // accepted.
    ASSERT_EQ(plugins->calls.size(), 2u);
    EXPECT_EQ(plugins->calls[0].name, "AlertView.<init>");
    EXPECT_EQ(plugins->calls[1].name, "AlertView.Initialise");
    EXPECT_EQ(plugins->calls[1].args, (JavaArgs{"AlertViewListener_1", "OnAlertResponse"}));
}

TEST_F(BridgesTest, AlertAnswersRaiseButtonPressedForCodesZeroToTwoOnly) {
    AlertView alert(nullptr);
    std::vector<int> pressed;
    alert.ButtonPressed.add([&](int code) { pressed.push_back(code); });
    alert.Show("T", "M", "A", "B", "C");
    // The press goes through the plug-in and reaches ButtonPressed once the frame has run. It also
    // takes the alert off the screen.
    plugins->pressAlertButton(onlyAlert(), 1);
    runFrames(1);
    EXPECT_EQ(pressed, std::vector<int>{1});
    EXPECT_FALSE(alert.IsVisible());
    struct Case {
        const char* text;
        std::vector<int> after;
    };
    // The cases share one list, so their order matters and each expected list is the running
    // total. Out-of-range numbers, words and empty text leave {1} as it was. The text " 2 " is
    // accepted despite its spaces and gives {1, 2}, then "0" gives {1, 2, 0}.
    for (const Case& c : {Case{"7", {1}}, Case{"-1", {1}}, Case{"two", {1}}, Case{"", {1}},
                          Case{" 2 ", {1, 2}}, Case{"0", {1, 2, 0}}}) {
        SCOPED_TRACE(c.text);
        eng().postMessage("AlertViewListener_1", "OnAlertResponse", c.text);
        runFrames(1);
        EXPECT_EQ(pressed, c.after);
    }
}

TEST_F(BridgesTest, AGoneAlertLeavesNoReceiverBehind) {
    { AlertView alert(nullptr); }
    // The receiver is looked for after a frame has run, not straight after the alert's destructor.
    runFrames(1);
    EXPECT_EQ(engine::GameObject::find("AlertViewListener_1"), nullptr);
    eng().postMessage("AlertViewListener_1", "OnAlertResponse", "0");
    runFrames(1);  // dropped, nothing to call
}

TEST_F(BridgesTest, TheStubAlertDoesNothingAndIsNeverVisible) {
    runOn(engine::RuntimePlatform::WindowsPlayer);
    AlertView alert(nullptr);
    alert.Show("T", "M", "OK");
    EXPECT_FALSE(alert.IsVisible());
    // No Java object was created at all, so the stub has none to release.
    EXPECT_EQ(engine::JavaBridge::current().liveObjects(), 0u);
}

// ---------------------------------------------------------------- web view

TEST_F(BridgesTest, AWebViewInitialisesItsJavaObjectAndEnablesJavaScript) {
    WebView view("close.png", "Close", true);
    ASSERT_NE(view.ReceiverObject(), nullptr);
    EXPECT_EQ(view.ReceiverObject()->name(), "WebViewListener_1");
    EXPECT_TRUE(view.ReceiverObject()->hidden());
    EXPECT_TRUE(view.ReceiverObject()->persistent());
    ASSERT_EQ(plugins->calls.size(), 3u);
    EXPECT_EQ(plugins->calls[0].name, "WebView.<init>");
    EXPECT_EQ(plugins->calls[1].name, "WebView.Initialise");
    // The arguments are the receiver's name, its three callback methods, the constructor's flag,
    // the two hitbox proportions and the button label. The proportions here are the landscape
    // defaults.
    EXPECT_EQ(plugins->calls[1].args, (JavaArgs{"WebViewListener_1", "OnWebViewClosed", "OnWebViewLoaded",
                                                "OnWebViewError", true, 0.25f, 0.5f, "Close"}));
    EXPECT_EQ(plugins->calls[2].name, "WebView.SetJavaScriptEnabled");
    EXPECT_EQ(plugins->calls[2].args, (JavaArgs{true}));
}

TEST_F(BridgesTest, TheHitboxProportionFollowsTheScreensShape) {
    struct Case {
        const char* name;
        int width, height;
        std::optional<engine::Vec2> landscape, portrait;
        engine::Vec2 expected;
    };
    // Landscape needs a width greater than the height, so 1000 by 1000 takes the portrait default
    // of 1 and 1/3. In the last case both proportions are given, and the 1080 by 1920 screen picks
    // the portrait one.
    const std::vector<Case> cases = {
        {"landscape default", 1920, 1080, std::nullopt, std::nullopt, {0.25f, 0.5f}},
        {"portrait default", 1080, 1920, std::nullopt, std::nullopt, {1.0f, 1.0f / 3.0f}},
        {"square counts as portrait", 1000, 1000, std::nullopt, std::nullopt, {1.0f, 1.0f / 3.0f}},
        {"given landscape", 1920, 1080, engine::Vec2(0.5f, 0.75f), std::nullopt, {0.5f, 0.75f}},
        {"given portrait", 1080, 1920, engine::Vec2(0.5f, 0.75f), engine::Vec2(0.8f, 0.2f), {0.8f, 0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size has to be set before the view is built, because the constructor already sends
        // the proportion to Java.
        engine::Screen::state().setSize(c.width, c.height);
        plugins->calls.clear();
        WebView view("", "Close", false, c.landscape, c.portrait);
        EXPECT_EQ(view.HitboxProportion(), c.expected);
        ASSERT_GE(plugins->calls.size(), 2u);
        // Indexes 5 and 6 follow the receiver's name, three method names and the flag in the
        // Initialise call.
        EXPECT_EQ(plugins->calls[1].args[5], JavaValue(c.expected.x));
        EXPECT_EQ(plugins->calls[1].args[6], JavaValue(c.expected.y));
    }
}

TEST_F(BridgesTest, APageLoadReportsItsOutcomeAndShowingClearsClosed) {
    WebView view("", "Close", false);
    std::vector<bool> loads;
    int closes = 0;
    view.WebViewLoaded.add([&](bool ok) { loads.push_back(ok); });
    view.WebViewClosed.add([&] { ++closes; });

    view.Load("https://promo.example/page?id=3");
    runFrames(1);
    EXPECT_EQ(loads, std::vector<bool>{true});
    EXPECT_TRUE(view.Loaded());
    EXPECT_EQ(view.Uri(), "https://promo.example/page?id=3");
    // Makes the coming load fail. Loaded() follows the latest outcome, so it goes back to false
    // after the earlier success.
    plugins->nextLoadError = "net::ERR_TIMED_OUT";
    view.Load("HTTPS://promo.example/other");
    runFrames(1);
    EXPECT_EQ(loads, (std::vector<bool>{true, false}));
    EXPECT_FALSE(view.Loaded());

    view.Show();
    // The close comes from the Java side here. It raises the event and sets Closed(), which lasts
    // until the next Show.
    plugins->closeWebView(onlyView());
    runFrames(1);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(view.Closed());
    view.Show();
    EXPECT_FALSE(view.Closed());
    EXPECT_TRUE(plugins->webViews.begin()->second.visible);
    view.Hide();
    EXPECT_FALSE(plugins->webViews.begin()->second.visible);
}

TEST_F(BridgesTest, OnlyHttpsAddressesAreLoaded) {
    WebView view("", "Close", false);
    std::vector<bool> loads;
    view.WebViewLoaded.add([&](bool ok) { loads.push_back(ok); });
    // Covers other schemes as well as https addresses with no host, such as an empty one or one
    // that goes straight to a path.
    for (const char* url : {"http://promo.example/", "javascript:alert(1)", "file:///data/prefs.json",
                            "https://", "https:///path", "ftp://promo.example"}) {
        SCOPED_TRACE(url);
        // Log, calls and outcomes are cleared on each pass, otherwise the refusal message of an
        // earlier address would satisfy the check for a later one.
        engine::Log::clear();
        plugins->calls.clear();
        loads.clear();
        view.Load(url);
        EXPECT_TRUE(plugins->calls.empty());
        // No frame is run before this: a refusal is reported from inside Load, whereas a real page
        // load reports through a message.
        EXPECT_EQ(loads, std::vector<bool>{false});
        EXPECT_TRUE(engine::Log::contains("WebView: refused to load an address that is not https"));
        // The refused address itself must stay out of the log.
        EXPECT_FALSE(engine::Log::contains(url));
    }
    EXPECT_EQ(view.Uri(), "");
}

TEST_F(BridgesTest, DisposeRemovesTheViewAndItsReceiver) {
    WebView view("", "Close", false);
    // Taken before Dispose so that the plug-in's record of this view can be looked up afterwards.
    // The record stays in the map and is marked as removed.
    const std::uint64_t id = onlyView();
    engine::GameObject* receiver = view.ReceiverObject();
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(engine::JavaBridge::current().liveObjects(), 1u);
    view.Dispose();
    EXPECT_TRUE(plugins->webViews[id].removed);
    EXPECT_EQ(plugins->calls.back().name, "WebView.remove");
    // The Java object is released at once, while the receiver is looked for only after the next
    // frame.
    EXPECT_EQ(engine::JavaBridge::current().liveObjects(), 0u);
    EXPECT_TRUE(view.Disposed());
    runFrames(1);
    EXPECT_EQ(engine::GameObject::find("WebViewListener_1"), nullptr);
    view.Show();
    view.Dispose();  // a second time does nothing
}

TEST_F(BridgesTest, WebViewMessagesReachTheView) {
    WebView view("", "Close", false);
    std::vector<bool> loads;
    int closes = 0;
    view.WebViewLoaded.add([&](bool ok) { loads.push_back(ok); });
    view.WebViewClosed.add([&] { ++closes; });
    // Posts straight to the receiver by name, without the plug-in. All three messages arrive in a
    // single frame and in the order sent, so the loads read true, then false.
    eng().postMessage("WebViewListener_1", "OnWebViewLoaded", "");
    eng().postMessage("WebViewListener_1", "OnWebViewError", "boom");
    eng().postMessage("WebViewListener_1", "OnWebViewClosed", "");
    runFrames(1);
    EXPECT_EQ(loads, (std::vector<bool>{true, false}));
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(view.Closed());
}

// ---------------------------------------------------------------- network state

TEST_F(BridgesTest, NetworkStateAsksTheReceiverThenRegistersItsObject) {
    // Set before the first CurrentState, because that call is what asks Java for the starting
    // value.
    plugins->connected = true;
    EXPECT_EQ(NetworkState::CurrentState(), Status::Online);
    // The query comes first and the registration second. The name registered is that of the
    // carrier object, which is where later connectivity messages are sent.
    EXPECT_EQ(plugins->callNames(), (std::vector<std::string>{"NetworkStateReceiver.IsConnected",
                                                              "NetworkStateReceiver.SetReceiverName"}));
    EXPECT_EQ(plugins->calls[1].args, (JavaArgs{"NetworkState"}));
    ASSERT_NE(NetworkState::Carrier(), nullptr);
    EXPECT_EQ(NetworkState::Carrier()->name(), "NetworkState");
    EXPECT_TRUE(NetworkState::Carrier()->hidden());
}

TEST_F(BridgesTest, ConnectivityMessagesRaiseOneEventPerChange) {
    plugins->connected = false;
    // Fixes the starting state as offline, so that the first "TRUE" below counts as a change.
    ASSERT_EQ(NetworkState::CurrentState(), Status::Offline);
    std::vector<Status> changes;
    NetworkState::NetworkStateChanged().add([&](Status s) { changes.push_back(s); });
    struct Case {
        const char* text;
        Status state;
    };
    // Case and surrounding white space do not matter for "true", and the other texts here, the
    // empty one included, mean offline. Six messages give four events: the second "true" and the
    // final "false" repeat the current state and raise nothing.
    const std::vector<Case> cases = {{"TRUE", Status::Online},   {"true", Status::Online},
                                     {" yes ", Status::Offline}, {" True\n", Status::Online},
                                     {"", Status::Offline},      {"false", Status::Offline}};
    for (const Case& c : cases) {
        eng().postMessage("NetworkState", "OnNetworkConnectivityChanged", c.text);
        runFrames(1);
        EXPECT_EQ(NetworkState::CurrentState(), c.state) << c.text;
    }
    EXPECT_EQ(changes,
              (std::vector<Status>{Status::Online, Status::Offline, Status::Online, Status::Offline}));
    // This change goes through the plug-in instead of a hand-posted message, which shows that it
    // sends to the same object and method. It is the fifth event.
    plugins->setConnected(true);
    runFrames(1);
    EXPECT_EQ(changes.back(), Status::Online);
    EXPECT_EQ(changes.size(), 5u);
}

TEST_F(BridgesTest, AFailedConnectivityQueryCountsAsOffline) {
    // Makes the named Java call fail. The bridge logs it and settles on offline, but still goes on
    // to register its receiver.
    plugins->failing.insert("NetworkStateReceiver.IsConnected");
    EXPECT_EQ(NetworkState::CurrentState(), Status::Offline);
    EXPECT_TRUE(engine::Log::contains("NetworkState: IsConnected failed"));
    EXPECT_EQ(plugins->networkReceiver, "NetworkState");  // later changes still arrive
}

TEST_F(BridgesTest, WithoutThePlugInsTheStubsAnswer) {
    runOn(engine::RuntimePlatform::LinuxPlayer);
    // With no receiver to ask, the stub reports online.
    EXPECT_EQ(NetworkState::CurrentState(), Status::Online);
    WebView view("", "Close", false);
    std::vector<bool> loads;
    view.WebViewLoaded.add([&](bool ok) { loads.push_back(ok); });
    view.Load("https://promo.example/");
    view.Show();
    runFrames(1);
    // The stub raises no load event, neither success nor failure, so a caller on this platform
    // cannot wait for one.
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(engine::JavaBridge::current().liveObjects(), 0u);
}

}  // namespace
