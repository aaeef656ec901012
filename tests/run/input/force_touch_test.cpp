// Pressure touch: no support on this platform, the limits of the tuning values, the curve, and
// the settings toggle's visibility and switch.
#include <gtest/gtest.h>

#include <memory>

#include "core/profile/PlayerProfile.h"
#include "engine/Input.h"
#include "platform/PressureTouch.h"
#include "run/input/ForceTouchManager.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

using LocalId = PlayerProfile::LocalId;

// Without further set-up the tests see the platform as it is, with no pressure support. Calling
// withSupport() installs a fake source, and the manager then has a curve built from its tuning
// values and reads its touches from the fake. The tests install it before they first fetch the
// manager, which has already checked for support by the time Instance() returns.
class ForceTouchTest : public EngineFixture {
  protected:
    void withSupport() {
        source = std::make_shared<hf::platform::FakePressureTouchSource>();
        ForceTouchManager::UseSource(source);
    }
    ForceTouchManager& manager() { return *ForceTouchManager::Instance(); }
    ForceTouchToggle& toggle() {
        auto& t = engine::GameObject::create("ForceTouchToggle").addComponent<ForceTouchToggle>();
        return t;
    }
    // Shared with the manager, so a test can put touches down on the fake and read its
    // registration count.
    std::shared_ptr<hf::platform::FakePressureTouchSource> source;
};

TEST_F(ForceTouchTest, ThisPlatformHasNoPressureWhateverIsStored) {
    // A stored 0 means switched on, so the setting cannot be what turns the feature off here; the
    // missing support is.
    PlayerProfile::SetLocalInt(LocalId::FORCE_TOUCH_ENABLED, 0);
    ForceTouchManager& m = manager();
    EXPECT_TRUE(m.haveCheckedForForceTouchSupport());
    EXPECT_FALSE(m.DeviceHasForceTouchSupport());
    EXPECT_FALSE(m.ForceTouchEnabled());
    EXPECT_TRUE(m.GetTouches().empty());
    EXPECT_TRUE(m.ForceCurve().keys().empty());
    // Both calls must also be accepted without support, where there is nothing to register or
    // clear.
    m.RegisterForForceTouches();
    m.ForceClearAllTouches();

    auto& item = engine::GameObject::create("item").addComponent<ForceTouchMenuItem>();
    auto& t = toggle();
    // The menu item hides itself when a frame runs, whereas the toggle decides in Init().
    runFrames(1);
    EXPECT_FALSE(item.gameObject().activeSelf());
    t.Init();
    EXPECT_FALSE(t.gameObject().activeSelf());
    EXPECT_EQ(t.ForceTouchSelectionState, "OFF");
}

TEST_F(ForceTouchTest, CurveIsASmoothStepBetweenItsTwoKeys) {
    withSupport();
    const engine::AnimationCurve& c = manager().ForceCurve();
    // The keys are (0.15, 0.15) and (0.7, 1.0). Outside them the curve holds its end values, so 0
    // gives 0.15 and 1 gives 1.
    ASSERT_EQ(c.keys().size(), 2u);
    struct Case {
        float p, value;
    };
    for (const Case k :
         {Case{0.0f, 0.15f}, Case{0.15f, 0.15f}, Case{0.425f, 0.575f}, Case{0.7f, 1.0f}, Case{1.0f, 1.0f}}) {
        SCOPED_TRACE(k.p);
        EXPECT_NEAR(c.evaluate(k.p), k.value, 1e-6f);
    }
    // At the midpoint a straight line would also give 0.575, so this point tells the shapes apart:
    // s is about 0.273 and the smooth step gives about 0.305, where a line would give about 0.382.
    const float s = (0.3f - 0.15f) / 0.55f;
    EXPECT_NEAR(c.evaluate(0.3f), 0.15f + 0.85f * (3 * s * s - 2 * s * s * s), 1e-6f);
}

TEST_F(ForceTouchTest, TuningWritesAreLimitedAndRebuildTheCurve) {
    withSupport();
    ForceTouchManager& m = manager();
    // Each limit is held against the current value of the other one, so the order of these writes
    // matters: 0.9 falls to the maximum of 0.7, and later 0.1 rises to the minimum just set to
    // 0.2.
    m.ForceTouchThresholdMin(0.9f);  // above the maximum
    EXPECT_EQ(m.ForceTouchThresholdMin(), 0.7f);
    m.ForceTouchThresholdMin(0.2f);
    EXPECT_EQ(m.ForceCurve().keys().front().time, 0.2f);
    m.ForceTouchThresholdMax(0.1f);  // below the minimum
    EXPECT_EQ(m.ForceTouchThresholdMax(), 0.2f);
    m.ForceTouchThresholdMax(1.5f);
    EXPECT_EQ(m.ForceTouchThresholdMax(), 1.0f);
    EXPECT_EQ(m.ForceCurve().keys().back().time, 1.0f);
    m.ForceTouchSpeedMax(1.5f);
    EXPECT_EQ(m.ForceTouchSpeedMax(), 1.0f);
    m.ForceTouchSpeedMin(-0.5f);
    EXPECT_EQ(m.ForceTouchSpeedMin(), 0.0f);
    // The thresholds set the times of the keys and the speeds set their values, so the minimum
    // speed appears as the value of the first key.
    EXPECT_EQ(m.ForceCurve().keys().front().value, 0.0f);
    m.ForceTouchSpeedMin(1.2f);
    EXPECT_EQ(m.ForceTouchSpeedMin(), 1.0f);
    // The minimum has just been limited to 1, which leaves 1 as the only value the maximum can
    // take.
    m.ForceTouchSpeedMax(0.4f);  // at least the minimum
    EXPECT_EQ(m.ForceTouchSpeedMax(), 1.0f);
    m.ForceTouchesDeltaThreshold(2.0f);
    EXPECT_EQ(m.ForceTouchesDeltaThreshold(), 1.0f);
    m.ForceTouchesDeltaThreshold(-1.0f);
    EXPECT_EQ(m.ForceTouchesDeltaThreshold(), 0.0f);

    m.ForceCurve(engine::AnimationCurve::linear(0.0f, 0.0f, 1.0f, 0.5f));  // replaced as given
    EXPECT_EQ(m.ForceCurve().evaluate(1.0f), 0.5f);
    source->down = {{{0.25f, 0.75f}, 2.0f, 4.0f}};
    ASSERT_EQ(m.GetTouches().size(), 1u);
    // The force arrives as the source reports it, neither limited to 1 nor passed through the
    // curve.
    EXPECT_EQ(m.GetTouches()[0].force, 2.0f);
    m.RegisterForForceTouches();
    m.ForceClearAllTouches();
    EXPECT_EQ(source->registrations, 1);
    EXPECT_TRUE(m.GetTouches().empty());
}

TEST_F(ForceTouchTest, ToggleShowsOnlyForTheTouchSchemeAndSwitchesTheStoredSetting) {
    withSupport();
    auto& t = toggle();
    struct Case {
        int scheme;
        bool shown;
        const char* state;
    };
    // Only scheme 1 shows the toggle. Nothing is stored yet, so the "OFF" in the other rows comes
    // from the scheme and not from the setting.
    for (const Case c :
         {Case{1, true, "ON"}, Case{0, false, "OFF"}, Case{2, false, "OFF"}, Case{4, false, "OFF"}}) {
        SCOPED_TRACE(c.scheme);
        PlayerProfile::SetLocalInt(LocalId::CONTROL_METHOD, c.scheme);
        t.Init();
        EXPECT_EQ(t.gameObject().activeSelf(), c.shown);
        EXPECT_EQ(t.ForceTouchSelectionState, c.state);
    }
    PlayerProfile::SetLocalInt(LocalId::CONTROL_METHOD, 1);
    // With no stored key the feature counts as on, so the first toggle must switch it off.
    ASSERT_FALSE(PlayerProfile::HasLocalKey(LocalId::FORCE_TOUCH_ENABLED));
    t.Init();
    EXPECT_EQ(t.ForceTouchSelectionState, "ON");
    t.OnToggle();
    // The stored number runs opposite to the key's name: 1 means off and 0 means on.
    EXPECT_EQ(PlayerProfile::GetLocalInt(LocalId::FORCE_TOUCH_ENABLED), 1);
    EXPECT_EQ(t.ForceTouchSelectionState, "OFF");
    EXPECT_FALSE(manager().ForceTouchEnabled());
    t.OnToggle();
    EXPECT_EQ(PlayerProfile::GetLocalInt(LocalId::FORCE_TOUCH_ENABLED), 0);
    EXPECT_EQ(t.ForceTouchSelectionState, "ON");
    EXPECT_TRUE(manager().ForceTouchEnabled());
}

TEST_F(ForceTouchTest, ToggleHidesWhileAGameControllerIsConnected) {
    withSupport();
    engine::Input::state().setJoystickNames({"Arcade Stick"});
    // Scheme 1 would show the toggle, so the connected controller is the only reason left for
    // hiding it.
    PlayerProfile::SetLocalInt(LocalId::CONTROL_METHOD, 1);
    auto& item = engine::GameObject::create("item").addComponent<ForceTouchMenuItem>();
    auto& t = toggle();
    t.Init();
    EXPECT_FALSE(t.gameObject().activeSelf());
    EXPECT_EQ(t.ForceTouchSelectionState, "OFF");
    runFrames(1);
    EXPECT_TRUE(item.gameObject().activeSelf());  // the plain item asks only for support
}

}  // namespace
}  // namespace hftest
