// The sprite UI kit: reachability, touch routing, panels and transitions, toggles, labels.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/AppInfo.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/ui/Driver.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/SpriteUIManager.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UITree.h"
#include "engine/ui/canvas/Button.h"
#include "engine/ui/canvas/CanvasGroup.h"
#include "support/EngineFixture.h"

using namespace engine;
using E = POINTER_INFO::INPUT_EVENT;

namespace {

// Counts its calls, so a test can tell a button that ran its action from one that merely changed
// state. Play is listed in HF_METHODS because the buttons name it by string.
class Target : public Behaviour {
    HF_BEHAVIOUR(Target, Behaviour)
    HF_METHODS(HF_METHOD(Play))
    void Play() { ++plays; }
    int plays = 0;
};

// Holds one GUI tree, one Target shared by the buttons made through button(), and one event log. A
// test that only needs uiRoot calls button("seed") first, since the tree does not exist until
// then.
class SpriteKitTest : public hftest::EngineFixture {
  protected:
    // GUICamera/UIRoot/<name> with a button bound to Target::Play.
    UIButton& button(std::string name, GameObject* parent = nullptr) {
        // The first call builds the tree and puts the Target on GUICamera; later calls reuse them.
        // gui stands for all three pointers, so clearing it alone is enough to have them rebuilt.
        if (!gui) {
            gui = &GameObject::create("GUICamera");
            uiRoot = &createChild(*gui, "UIRoot");
            target = &gui->addComponent<Target>();
        }
        GameObject& g = createChild(parent ? *parent : *uiRoot, std::move(name));
        auto& b = g.addComponent<UIButton>();
        b.scriptWithMethodToInvoke = target;
        b.methodToInvoke = "Play";
        return b;
    }
    std::vector<E> record(SpriteControl& c) {
        // Events land in the fixture's events member in the order the control sends them, after
        // whatever earlier touches left there.
        c.AddInputDelegate([this](POINTER_INFO& p) { events.push_back(p.evt); });
        return {};
    }
    GameObject* gui = nullptr;
    GameObject* uiRoot = nullptr;
    Target* target = nullptr;
    std::vector<E> events;
};

// Closes one gate per case and tries the button twice, by path and by finger. The "open" case
// closes nothing and proves that the setup itself would let a tap through.
TEST_F(SpriteKitTest, EveryGateRefusesATapAndNothingRuns) {
    struct Case {
        const char* gate;
        std::function<void(UIButton&)> close;
    };
    const std::vector<Case> cases = {
        {"open", [](UIButton&) {}},
        {"inactive parent", [](UIButton& b) { b.transform().parent()->gameObject().setActive(false); }},
        {"control disabled", [](UIButton& b) { b.setControlIsEnabled(false); }},
        {"component disabled", [](UIButton& b) { b.setEnabled(false); }},
        {"hidden", [](UIButton& b) { b.Hide(true); }},
        {"collider off", [](UIButton& b) { b.gameObject().addComponent<BoxCollider>().setEnabled(false); }},
        {"lock", [](UIButton&) { SpriteUIManager::current().lockInput(); }},
        {"block", [](UIButton&) { SpriteUIManager::current().blockInput = true; }},
    };
    for (const Case& c : cases) {
        // Each case gets a new engine, so a lock, a block or a hidden button from the case before
        // cannot refuse this one.
        makeEngine();
        // The pointers belong to the engine just replaced. Clearing gui makes the next button()
        // call build a new tree and a new Target with plays at 0.
        gui = nullptr;
        GameObject* holder = nullptr;
        // The holder sits between UIRoot and the button, so the "inactive parent" case can switch
        // off a parent without touching UIRoot.
        UIButton& probe = button("holder");
        holder = &probe.gameObject();
        UIButton& b = button("PlayButton", holder);
        c.close(b);
        const bool open = std::string(c.gate) == "open";
        EXPECT_EQ(ui::tap(eng(), "GUICamera/UIRoot/holder/PlayButton"), open) << c.gate;
        EXPECT_EQ(target->plays, open ? 1 : 0) << c.gate;
        // A finger on its rectangle meets the same gates.
        b.setScreenRect(Rect{100, 100, 50, 50});
        // The point (120, 120) lies inside the rectangle, which runs from 100 to 150 both ways, so
        // a refusal here comes from the gate and not from a miss.
        Input::state().touchBegin(1, 120, 120);
        // Press and release are given a frame each, so the control sees the finger go down before
        // it goes up.
        runFrames(1);
        Input::state().touchEnd(1);
        runFrames(1);
        // The count carries on from the tap by path: 1 from that plus 1 from the finger makes 2
        // when open, and 0 when either way is refused.
        EXPECT_EQ(target->plays, open ? 2 : 0) << c.gate;
    }
}

// A path that leads nowhere and an object without a control both give false. The final count of 1
// shows that neither failed tap reached the Target.
TEST_F(SpriteKitTest, TapByPathReportsMissingControls) {
    button("PlayButton");
    createChild(*uiRoot, "Plain");
    EXPECT_FALSE(ui::tap(eng(), "GUICamera/UIRoot/Nope"));
    EXPECT_FALSE(ui::tap(eng(), "GUICamera/UIRoot/Plain"));
    EXPECT_TRUE(ui::tap(eng(), "GUICamera/UIRoot/PlayButton"));
    EXPECT_EQ(target->plays, 1);
}

TEST_F(SpriteKitTest, TouchGoesToTheTopmostControlAndStaysWithIt) {
    UIButton& low = button("low");
    UIButton& high = button("high");
    // Both rectangles contain (60, 60). The last argument decides between them: 5 puts high in
    // front of low at 0.
    low.setScreenRect(Rect{0, 0, 200, 200}, 0.0f);
    high.setScreenRect(Rect{50, 50, 50, 50}, 5.0f);
    std::vector<E> lowEvents;
    low.AddInputDelegate([&](POINTER_INFO& p) { lowEvents.push_back(p.evt); });
    record(high);
    Input::state().touchBegin(3, 60, 60);
    runFrames(1);
    EXPECT_EQ(high.state(), UIButton::CONTROL_STATE::ACTIVE);
    // The finger id is the key to the capture, so the control found at the press can be looked up
    // until the finger lifts.
    EXPECT_EQ(SpriteUIManager::current().captureOf(3), &high);
    // The finger lifts one unit away from where it went down, and this small movement still ends
    // in a TAP with no DRAG before it.
    Input::state().touchEnd(3, 61, 61);
    runFrames(1);
    EXPECT_EQ(events, (std::vector<E>{E::PRESS, E::TAP}));
    // The covered control gets no event at all, not even a press, because a touch is delivered to
    // one control.
    EXPECT_TRUE(lowEvents.empty());
    EXPECT_EQ(high.state(), UIButton::CONTROL_STATE::NORMAL);
    EXPECT_EQ(target->plays, 1);
    // A hidden control on top lets the one below take the touch.
    high.Hide(true);
    Input::state().touchBegin(4, 60, 60);
    runFrames(1);
    // Finger 4 lands on the same point as finger 3 did, and high still has its rectangle there, so
    // hiding is what lets low capture it.
    EXPECT_EQ(SpriteUIManager::current().captureOf(4), &low);
}

// Follows one finger across the threshold and then over the edge of the control, and a second
// finger that crosses the threshold but stays inside.
TEST_F(SpriteKitTest, ADragThatLeavesTheControlNeverTaps) {
    UIButton& b = button("b");
    b.setScreenRect(Rect{0, 0, 100, 100});
    record(b);
    // Movement is measured from the press at x = 50: 55 is 5 away and stays silent, while 90 is 40
    // away and starts the drag.
    SpriteUIManager::current().dragThreshold = 10.0f;
    Input::state().touchBegin(1, 50, 50);
    runFrames(1);
    Input::state().touchMove(1, 55, 50);  // inside the threshold: nothing yet
    runFrames(1);
    Input::state().touchMove(1, 90, 50);
    runFrames(1);
    // At x = 150 the finger is past the right edge at 100. The control still owns the touch, so it
    // gets MOVE_OFF followed by another DRAG.
    Input::state().touchMove(1, 150, 50);
    runFrames(1);
    Input::state().touchEnd(1, 150, 50);
    runFrames(1);
    // The order matters: leaving the control is told before the drag of that same frame, and a
    // lift outside gives RELEASE_OFF in place of TAP.
    EXPECT_EQ(events, (std::vector<E>{E::PRESS, E::DRAG, E::MOVE_OFF, E::DRAG, E::RELEASE_OFF}));
    EXPECT_EQ(target->plays, 0);
    EXPECT_EQ(b.state(), UIButton::CONTROL_STATE::NORMAL);
    // Dragged but released on it: a release, still no tap.
    events.clear();
    Input::state().touchBegin(2, 10, 10);
    runFrames(1);
    // From 10 to 60 is 50 units, beyond the threshold of 10 but within the rectangle, so the lift
    // gives RELEASE and the button's method does not run.
    Input::state().touchMove(2, 60, 10);
    runFrames(1);
    Input::state().touchEnd(2, 60, 10);
    runFrames(1);
    EXPECT_EQ(events.back(), E::RELEASE);
    EXPECT_EQ(target->plays, 0);
}

// A control counts as registered for touches while it has a rectangle and its object is active.
// Setting the rectangle, deactivating the object and destroying it each show in
// registeredControls.
TEST_F(SpriteKitTest, ControlsWithoutARectangleTakeOnlyDirectTaps) {
    UIButton& b = button("b");
    record(b);
    Input::state().touchBegin(1, 0, 0);
    runFrames(1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(SpriteUIManager::current().registeredControls(), 0u);
    b.setScreenRect(Rect{0, 0, 10, 10});
    EXPECT_EQ(SpriteUIManager::current().registeredControls(), 1u);
    b.gameObject().setActive(false);
    EXPECT_EQ(SpriteUIManager::current().registeredControls(), 0u);
    // Made active again first, so that the zero at the end comes from the destruction and not from
    // the earlier deactivation.
    b.gameObject().setActive(true);
    destroy(b.gameObject());
    runFrames(1);
    EXPECT_EQ(SpriteUIManager::current().registeredControls(), 0u);
}

// No frame runs in this test, so a panel change without a transition has to be complete by the
// time the tap returns.
TEST_F(SpriteKitTest, PanelAndLinkButtons) {
    button("seed");
    auto& manager = uiRoot->addComponent<SpritePanelManager>();
    GameObject& main = createChild(*uiRoot, "MainMenu");
    GameObject& settings = createChild(*uiRoot, "SettingsMenu");
    auto& mainPanel = main.addComponent<SpritePanel>();
    settings.addComponent<SpritePanel>();
    manager.AddPanel(mainPanel);
    manager.AddPanel(*settings.getComponent<SpritePanel>());
    manager.BringIn(mainPanel, true, false);
    auto& toSettings = createChild(main, "SettingsButton").addComponent<UIPanelButton>();
    // The panel is given by the name of its object, which the manager has to know; both panels
    // were added to it above.
    toSettings.panel = "SettingsMenu";
    toSettings.withTransition = false;
    auto& link = createChild(main, "Site").addComponent<UILinkButton>();
    link.url = "https://example.invalid/help";
    // The link is tapped while its panel is still the current one. After the switch below its
    // parent is inactive and it is no longer shown.
    EXPECT_TRUE(ui::tap(link));
    EXPECT_EQ(AppInfo::current().openedUrls(), std::vector<std::string>{"https://example.invalid/help"});
    EXPECT_TRUE(ui::tap(eng(), "GUICamera/UIRoot/MainMenu/SettingsButton"));
    EXPECT_EQ(ui::currentPanelName(eng()), "SettingsMenu");
    EXPECT_FALSE(main.activeSelf());
    EXPECT_FALSE(ui::isShown(eng(), "GUICamera/UIRoot/MainMenu/Site"));
}

// Brings a panel in and dismisses it with the game's time stopped, as a pause menu needs. Frames
// are 0.02 s of real time, so the frame counts below are chosen against the lengths of the steps.
TEST_F(SpriteKitTest, TransitionsRunOnRealTimeAtTimeScaleZero) {
    button("seed");
    auto& manager = uiRoot->addComponent<SpritePanelManager>();
    GameObject& pause = createChild(*uiRoot, "PauseMenu");
    auto& panel = pause.addComponent<SpritePanel>();
    // Entry 0 runs when the panel is brought in and entry 2 when it is dismissed. The first takes
    // 0.3 s to slide from y = -500 to 0, the second 0.1 s to shrink to nothing.
    panel.transitions[0].steps = {{TransitionStep::Kind::Translate, 0.3f, Vec3(0, -500, 0), Vec3(0, 0, 0)}};
    panel.transitions[2].steps = {{TransitionStep::Kind::Scale, 0.1f, Vec3(1), Vec3(0)}};
    // The panel starts inactive, so BringIn has to activate it before there is anything to move.
    pause.setActive(false);
    int completions = 0;
    Time::setTimeScale(0.0f);
    manager.AddTempTransitionDelegate([&] { ++completions; });
    manager.BringIn(panel);
    EXPECT_TRUE(pause.activeSelf());
    EXPECT_TRUE(panel.isTransitioning());
    runFrames(5);  // 0.1 s
    // After 0.1 s of 0.3 s the panel must be strictly between its two ends, which rules out both a
    // frozen transition and a jump to the end.
    EXPECT_LT(pause.transform().localPosition().y, 0.0f);
    EXPECT_GT(pause.transform().localPosition().y, -500.0f);
    EXPECT_EQ(completions, 0);
    // 17 frames in all make 0.34 s, just past the 0.3 s step.
    runFrames(12);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(panel.isTransitioning());
    EXPECT_EQ(pause.transform().localPosition(), Vec3(0.0f));
    manager.Dismiss();
    // The manager lets go of the panel at once, while its object stays active for the transition
    // out. The 10 frames that follow make 0.2 s, enough for its 0.1 s.
    EXPECT_EQ(manager.currentPanel(), nullptr);
    EXPECT_TRUE(pause.activeSelf());  // until its transition ends
    runFrames(10);
    EXPECT_FALSE(pause.activeSelf());
    EXPECT_EQ(completions, 1);  // the delegate was for one transition only
}

TEST_F(SpriteKitTest, ManagerStartsOnItsInitialPanelAndBringsInByName) {
    GameObject& gui = GameObject::create("GUICamera");
    {
        // The tree is built inside the scope and the manager gets its initial panel after being
        // added, so the start-up is looked at only once the scope has closed.
        Engine::BuildScope scope(eng());
        GameObject& root = createChild(gui, "UIRoot");
        auto& manager = root.addComponent<SpritePanelManager>();
        auto& splash = createChild(root, "Splash").addComponent<SpritePanel>();
        splash.transitions[0].steps = {{TransitionStep::Kind::Fade, 0.1f, Vec3(0), Vec3(1)}};
        createChild(root, "MainMenu").addComponent<SpritePanel>();
        manager.initialPanel = &splash;
        manager.initialWithTransition = true;
    }
    SpritePanelManager& manager = *ui::panelManager(eng());
    EXPECT_TRUE(manager.startingUp());
    EXPECT_EQ(ui::currentPanelName(eng()), "Splash");
    EXPECT_FALSE(ui::isShown(eng(), "GUICamera/UIRoot/MainMenu"));
    // 8 frames make 0.16 s, longer than the splash fade of 0.1 s, and the manager counts as
    // starting up until then.
    runFrames(8);
    EXPECT_FALSE(manager.startingUp());
    // An unknown name gives false; the known name on the next line gives true and replaces the
    // splash.
    EXPECT_FALSE(manager.BringIn("Nowhere"));
    EXPECT_TRUE(manager.BringIn("MainMenu", true, false));
    EXPECT_TRUE(ui::isShown(eng(), "GUICamera/UIRoot/MainMenu"));
    EXPECT_FALSE(ui::isShown(eng(), "GUICamera/UIRoot/Splash"));
}

TEST_F(SpriteKitTest, ToggleStatesByNameAndIndex) {
    button("seed");
    auto& t = createChild(*uiRoot, "Sound").addComponent<SpriteToggle>();
    t.states = {"On", "Off"};
    std::vector<std::string> seen;
    t.AddValueChangedDelegate([&](SpriteToggle& x) { seen.emplace_back(x.StateName()); });
    EXPECT_TRUE(t.SetToggleState("Off"));
    EXPECT_FALSE(t.SetToggleState("Loud"));
    // Index 7 is beyond the two states and leaves "Off" in place without an event, just as the
    // unknown name did.
    t.SetToggleState(7);
    t.SetToggleState(1);  // no change: no event
    EXPECT_EQ(t.StateNum(), 1);
    // A tap moves on by one state: from index 1 the next would be 2, which wraps to 0.
    EXPECT_TRUE(ui::tap(t));  // wraps to "On"
    EXPECT_EQ(seen, (std::vector<std::string>{"Off", "On"}));

    auto& a = createChild(*uiRoot, "A").addComponent<SpriteRadio>();
    auto& b = createChild(*uiRoot, "B").addComponent<SpriteRadio>();
    ui::tap(a);
    // The radios share UIRoot as their parent, and switching B on switches A off.
    ui::tap(b);
    EXPECT_FALSE(a.Value());
    EXPECT_TRUE(b.Value());
}

TEST_F(SpriteKitTest, SliderFollowsTheFinger) {
    button("seed");
    auto& s = createChild(*uiRoot, "Volume").addComponent<SpriteSlider>();
    s.setScreenRect(Rect{100, 0, 200, 20});
    std::vector<float> values;
    s.changeDelegate.add([&](float v) { values.push_back(v); });
    Input::state().touchBegin(1, 150, 10);
    runFrames(1);
    Input::state().touchMove(1, 400, 10);
    runFrames(1);
    // The value is the finger's share of the width: (150 - 100) / 200 = 0.25. At x = 400 the share
    // would be 1.5 and is held at 1; the slider keeps following although the finger has left its
    // rectangle.
    EXPECT_EQ(values, (std::vector<float>{0.25f, 1.0f}));
}

TEST_F(SpriteKitTest, LabelWidthsAndColourTags) {
    button("seed");
    auto& t = createChild(*uiRoot, "txt").addComponent<SpriteText>();
    t.fontName = "wide";
    t.characterSize = 10.0f;
    SpriteText::SetFontAdvance("wide", 0.6f);
    t.setText("[#ff0000]Go[#00ff00ff]!\nab");
    EXPECT_EQ(t.plainText(), "Go!\nab");
    // The width is that of the longest line without its tags: "Go!" has 3 characters, 3 x 10 x 0.6
    // = 18, against 12 for "ab".
    EXPECT_EQ(t.width(), 3.0f * 10.0f * 0.6f);
    EXPECT_EQ(t.GetWidth("|"), 6.0f);
    const auto runs = t.colorRuns();
    // Each tag starts a new run, and a line break does not: the second run carries on over "\n".
    // Six digits give an opaque colour, and eight digits are accepted too.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "Go");
    EXPECT_EQ(runs[0].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(runs[1].text, "!\nab");
    // Malformed tags are text.
    t.setText("[#12]x");
    EXPECT_EQ(t.plainText(), "[#12]x");
}

// The group sits on the parent, so each refusal shows the button asking above itself. One gate is
// closed at a time and opened again before the next.
TEST_F(SpriteKitTest, CanvasClicksPassEveryGroup) {
    GameObject& canvas = GameObject::create("Canvas");
    auto& group = canvas.addComponent<canvas::CanvasGroup>();
    auto& b = createChild(canvas, "Go").addComponent<canvas::Button>();
    int clicks = 0;
    b.onClick.add([&] { ++clicks; });
    EXPECT_TRUE(ui::tap(eng(), "Canvas/Go"));
    group.interactable = false;
    EXPECT_FALSE(canvas::click(b));
    group.interactable = true;
    group.blocksRaycasts = false;
    EXPECT_FALSE(canvas::click(b));
    group.blocksRaycasts = true;
    b.interactable = false;
    EXPECT_FALSE(canvas::click(b));
    // Just the first tap counted; the three refused clicks did not run the handler.
    EXPECT_EQ(clicks, 1);
    group.alpha = 0.0f;
    EXPECT_FALSE(ui::isShown(b.gameObject()));
}

TEST_F(SpriteKitTest, TreeShowsPathKindVisibilityTextAndState) {
    UIButton& play = button("PlayButton");
    createChild(play.gameObject(), "txt_play").addComponent<SpriteText>().setText("Play");
    play.setControlIsEnabled(false);
    button("Hidden").Hide(true);
    const std::string tree = ui::printTree(eng());
    // The columns are separated by two spaces, which the search text has to match. A disabled
    // button still counts as shown.
    EXPECT_NE(tree.find("GUICamera/UIRoot/PlayButton  button  shown  DISABLED disabled"), std::string::npos)
        << tree;
    EXPECT_NE(tree.find("GUICamera/UIRoot/PlayButton/txt_play  text  shown  \"Play\""), std::string::npos)
        << tree;
    EXPECT_NE(tree.find("GUICamera/UIRoot/Hidden  button  hidden"), std::string::npos) << tree;
}

}  // namespace
