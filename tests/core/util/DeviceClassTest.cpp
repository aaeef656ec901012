/*
 * Checks how code reacts to the class of device it runs on: television or not, fast or slow, and
 * which model. Most tests set the device facts first, on the app info, the Hollowfield flags or a
 * scripted Java bridge, then activate a component or call the TV query and look at the result.
 * Components are configured inside a build scope or on an inactive object, because they act when
 * activated and must find their fields filled by then. Tables of cases make a new engine for each
 * row, so objects, log and Java classes do not leak from one row to the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Hollowfield.h"
#include "core/util/AndroidTVHelpers.h"
#include "core/util/DeviceClassComponents.h"
#include "engine/Animation.h"
#include "engine/AppInfo.h"
#include "engine/JavaBridge.h"
#include "engine/Log.h"
#include "platform/DevicePlugins.h"
#include "support/EngineFixture.h"

namespace {

constexpr int kModeNormal = 1;
// Serves both as a mode the service can report and as the value of the Configuration constant, so
// the two agree on what a television is.
constexpr int kModeTelevision = 4;

class DeviceClassTest : public hftest::EngineFixture {
  protected:
    engine::AppInfo& app() { return engine::AppInfo::current(); }

    // The Java side of the UI-mode query: the activity hands out a UI-mode service that reports
    // `modeType`, or throws when it is empty.
    void installUiMode(std::optional<int> modeType) {
        // Calling this again replaces the earlier classes, which lets a test change the reported
        // mode halfway through.
        auto& bridge = engine::JavaBridge::current();
        auto service = std::make_shared<engine::ScriptedJavaClass>();
        service->constructible().method(
            "getCurrentModeType", [modeType](const engine::JavaArgs&) -> engine::JavaValue {
                // The mode is captured by value because the lambda runs long after this method has
                // returned. An empty mode throws here, inside the query, not while the classes are
                // being set up.
                if (!modeType) throw engine::JavaException("java.lang.SecurityException", "no UI mode");
                return *modeType;
            });
        bridge.registerClass("android.app.UiModeManager", service);
        auto activity = std::make_shared<engine::ScriptedJavaClass>();
        activity->constructible().method(
            "getSystemService", [this](const engine::JavaArgs& args) -> engine::JavaValue {
                // Records the service name the caller asked for, so a test can check both the name
                // and the number of queries.
                servicesAsked.push_back(engine::javaAs<std::string>(args.at(0)));
                return engine::JavaBridge::current().newObject("android.app.UiModeManager");
            });
        bridge.registerClass("android.app.Activity", activity);
        auto player = std::make_shared<engine::ScriptedJavaClass>();
        // Activity has to be registered before this line, since the static field holds an object
        // of that class. The service object, by contrast, is made only when getSystemService is
        // called.
        player->staticField("currentActivity", bridge.newObject("android.app.Activity"));
        bridge.registerClass(std::string(hf::platform::kPlayerClass), player);
        auto context = std::make_shared<engine::ScriptedJavaClass>();
        // The value is the test's own string. Finding it in servicesAsked shows that the name was
        // read from this field.
        context->staticField("UI_MODE_SERVICE", std::string("uimode"));
        bridge.registerClass("android.content.Context", context);
        auto configuration = std::make_shared<engine::ScriptedJavaClass>();
        configuration->staticField("UI_MODE_TYPE_TELEVISION", kModeTelevision);
        bridge.registerClass("android.content.res.Configuration", configuration);
    }

    std::vector<std::string> servicesAsked;
};

TEST_F(DeviceClassTest, IsAndroidTVByPlatformFlagJavaAndDebugOverride) {
    struct Case {
        const char* name;
        engine::RuntimePlatform platform;
        bool tvFlag;
        bool debugBuild;
        bool rootOverride;
        // The inner optional is the argument of installUiMode: a number is the reported mode, and
        // an empty one makes the query throw.
        std::optional<std::optional<int>> java;  // absent: no Java player class
        bool expected;
    };
    using P = engine::RuntimePlatform;
    // The rows fix the precedence. With no Java class the TV flag decides; once Java can be asked,
    // its answer wins, so "normal" beats a set flag. A failed query gives false and does not fall
    // back to the flag. The root override counts only in a debug build, and off Android the flag
    // is ignored.
    const Case cases[] = {
        {"phone", P::Android, false, false, false, std::nullopt, false},
        {"TV stand-in", P::Android, true, false, false, std::nullopt, true},
        {"not Android", P::IPhonePlayer, true, false, false, std::nullopt, false},
        {"debug override", P::Android, false, true, true, std::nullopt, true},
        {"override ignored in release", P::Android, false, false, true, std::nullopt, false},
        {"debug without override", P::Android, false, true, false, std::nullopt, false},
        {"Java says television", P::Android, false, false, false, std::optional<int>(kModeTelevision), true},
        {"Java says normal", P::Android, true, false, false, std::optional<int>(kModeNormal), false},
        {"Java fails", P::Android, true, false, false, std::optional<int>(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeEngine();
        servicesAsked.clear();
        app().setPlatform(c.platform);
        app().isTV = c.tvFlag;
        app().setDebugBuild(c.debugBuild);
        if (c.rootOverride)
            engine::GameObject::create("Hollowfield").addComponent<Hollowfield>().AndroidTVDebugOverride =
                true;
        if (c.java) installUiMode(*c.java);
        EXPECT_EQ(AndroidTVHelpers::IsAndroidTV(), c.expected);
        if (c.java) {
            // Comparing the whole list also proves that a call makes exactly one query.
            EXPECT_EQ(servicesAsked, std::vector<std::string>{"uimode"});
            EXPECT_EQ(engine::Log::contains("UI mode query failed"), !c.java->has_value());
        }
    }
}

// The answer must not be cached: the second call has to see the newly installed mode, and two
// recorded requests show that both calls reached Java.
TEST_F(DeviceClassTest, IsAndroidTVAsksEveryTime) {
    installUiMode(kModeNormal);
    EXPECT_FALSE(AndroidTVHelpers::IsAndroidTV());
    installUiMode(kModeTelevision);
    EXPECT_TRUE(AndroidTVHelpers::IsAndroidTV());
    EXPECT_EQ(servicesAsked.size(), 2u);
}

TEST_F(DeviceClassTest, IsAndroidTVAsksThePlatformPlayerClassAndReleasesWhatItObtains) {
    auto& bridge = engine::JavaBridge::current();
    auto plugins = hf::platform::DevicePlugins::install(bridge);
    // The baseline is taken after the plugins are installed, so their own objects are not counted
    // as leaks.
    const std::size_t live = bridge.liveObjects();
    for (bool tv : {false, true, false}) {
        app().isTV = tv;
        EXPECT_EQ(AndroidTVHelpers::IsAndroidTV(), tv);
        EXPECT_EQ(bridge.liveObjects(), live);
    }
    plugins->failing.insert("uiMode.getCurrentModeType");
    EXPECT_FALSE(AndroidTVHelpers::IsAndroidTV());
    // The count must return to the baseline on the failure path too, so objects obtained before
    // the throw have to be released as well.
    EXPECT_EQ(bridge.liveObjects(), live);
}

TEST_F(DeviceClassTest, DisableOnTVSwitchesItsObjectOffByDeviceClassOnEveryActivation) {
    struct Case {
        bool tv;
        bool instead;
        bool activeAfter;
    };
    // The object stays on exactly when the two flags are equal: tv 1 with instead 0 switches it
    // off, tv 1 with instead 1 keeps it.
    for (const Case& c : {Case{true, false, false}, Case{true, true, true}, Case{false, false, true},
                          Case{false, true, false}}) {
        SCOPED_TRACE(::testing::Message() << "tv " << c.tv << " instead " << c.instead);
        makeEngine();
        app().isTV = c.tv;
        engine::GameObject* built = nullptr;
        {
            engine::Engine::BuildScope build(eng());
            built = &engine::GameObject::create("badge");
            // The field is set after the component is added; the build scope holds activation back
            // until it closes, so the component sees the final value.
            built->addComponent<DisableOnTV>().m_disableNotOnTVInstead = c.instead;
        }
        engine::GameObject& go = *built;
        EXPECT_EQ(go.activeSelf(), c.activeAfter);

        // The device class is asked again on the next activation.
        app().isTV = !c.tv;
        // The object may still be active here, and turning on an active object would not activate
        // it again. Switching it off first guarantees a real activation.
        go.setActive(false);
        go.setActive(true);
        EXPECT_EQ(go.activeSelf(), !c.activeAfter);
    }
}

TEST_F(DeviceClassTest, DisableOnTVLoopsAndPlaysTheObjectsAnimation) {
    engine::GameObject* built = nullptr;
    {
        engine::Engine::BuildScope build(eng());
        built = &engine::GameObject::create("pulse");
        engine::GameObject& go = *built;
        auto& animation = go.addComponent<engine::Animation>();
        // The clip is set to play once and automatic play is off, so the looping and the playing
        // seen below can only come from the component.
        animation.addClip(engine::AnimationClip("glow", 1.0f, engine::WrapMode::Once));
        animation.defaultClip = "glow";
        animation.playAutomatically = false;
        go.addComponent<DisableOnTV>();
    }
    auto* animation = built->getComponent<engine::Animation>();
    EXPECT_TRUE(built->activeSelf());
    EXPECT_EQ(animation->wrapMode(), engine::WrapMode::Loop);
    EXPECT_EQ(animation->state("glow")->wrapMode(), engine::WrapMode::Loop);
    EXPECT_TRUE(animation->isPlaying("glow"));
}

TEST_F(DeviceClassTest, LowDeviceTurnsOnTheSetForTheDeviceTierAndNothingOff) {
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast" : "slow");
        makeEngine();
        Hollowfield::deviceFast = fast;
        engine::GameObject& high = engine::GameObject::create("high");
        engine::GameObject& low = engine::GameObject::create("low");
        // An object of the low set that is already on must stay on even for a fast device: the
        // component turns on the chosen set and leaves the other alone.
        engine::GameObject& lowAlreadyOn = engine::GameObject::create("low, already on");
        high.setActive(false);
        low.setActive(false);
        {
            engine::Engine::BuildScope build(eng());
            auto& device = engine::GameObject::create("switch").addComponent<LowDevice>();
            device._high = {&high};
            device._low = {&low, &lowAlreadyOn};
        }
        EXPECT_EQ(high.activeSelf(), fast);
        EXPECT_EQ(low.activeSelf(), !fast);
        EXPECT_TRUE(lowAlreadyOn.activeSelf());
    }
}

TEST_F(DeviceClassTest, LowDeviceSkipsDestroyedObjects) {
    engine::Ref<engine::GameObject> gone(engine::GameObject::create("gone"));
    engine::destroy(gone.get());
    runFrames(1);
    // Guards the setup: the reference must already be dead, or the test would not exercise the
    // skip.
    ASSERT_FALSE(gone);
    engine::GameObject& high = engine::GameObject::create("high");
    high.setActive(false);
    engine::GameObject& holder = engine::GameObject::create("switch");
    holder.setActive(false);
    auto& device = holder.addComponent<LowDevice>();
    // The dead reference comes first, so the live object is reached only if the loop carries on
    // past it.
    device._high = {gone, &high};
    holder.setActive(true);
    EXPECT_TRUE(high.activeSelf());
}

TEST_F(DeviceClassTest, PlatformSpecificKeepsItsObjectOnlyForTheListedModel) {
    struct Case {
        std::vector<std::string> platforms;
        bool kept;
    };
    // An empty list matches nothing, so the object goes. One matching entry is enough wherever it
    // stands in the list, as the last row shows.
    const Case cases[] = {{{}, false},
                          {{"iPod touch"}, true},
                          {{"Android", "iPhone"}, false},
                          {{"iPhone", "iPod touch"}, true}};
    for (const Case& c : cases) {
        makeEngine();
        engine::Ref<engine::GameObject> ref;
        {
            engine::Engine::BuildScope build(eng());
            engine::GameObject* go = &engine::GameObject::create("platform only");
            ref = go;
            go->addComponent<script_platformSpecific>().platforms = c.platforms;
        }
        // Destruction takes effect with the frame, so the check waits for it and uses a Ref, which
        // turns false where a raw pointer would dangle.
        runFrames(1);
        EXPECT_EQ(bool(ref), c.kept) << c.platforms.size();
        EXPECT_EQ(engine::Log::contains("Destroying object on platform Hollowfield Test Device"), !c.kept);
    }
}

}  // namespace
