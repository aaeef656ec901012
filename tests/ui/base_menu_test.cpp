// The menu base driven as a player's controller drives it: through the controller input to the
// focused menu, never straight to the buttons.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteToggle.h"
#include "run/input/ControllerInputManager.h"
#include "support/EngineFixture.h"
#include "ui/BaseMenu.h"
#include "ui/Driver.h"
#include "ui/MenuInputRegister.h"

using engine::GameObject;
using engine::UIButton;
using State = UIButton::CONTROL_STATE;

namespace {

// Keeps the names of tapped buttons in the order of the taps, shared by all the buttons of a test.
class Presses : public engine::Behaviour {
    HF_BEHAVIOUR(Presses, engine::Behaviour)
    HF_METHODS(HF_METHOD(Press))
    void Press(std::string which) { log.push_back(which); }
    std::vector<std::string> log;
};

// A button that reports its own name when tapped.
class NamedButton : public UIButton {
    HF_BEHAVIOUR(NamedButton, UIButton)
    void Activate() override { sink->Press(gameObject().name()); }
    // Must be set before the first tap, because Activate() uses it unchecked.
    Presses* sink = nullptr;
};

// Builds one empty menu under "GUICamera". Tests add buttons, give the menu the focus, and then
// compare the menu's position, the button states and the list of taps.
class BaseMenuTest : public hftest::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        if (withController) engine::Input::state().setJoystickNames({"Generic Pad"});
        ControllerInputManager::Init();
        GameObject& gui = GameObject::create("GUICamera");
        screen = &engine::createChild(gui, "Menu");
        menu = &screen->addComponent<BaseMenu>();
        presses = &gui.addComponent<Presses>();
    }
    // Buttons take their index within a tier from the order of the calls, starting at 0.
    UIButton& add(int tier, std::string name, bool isDefault = false, bool isBack = false) {
        auto& b = engine::createChild(*screen, std::move(name)).addComponent<NamedButton>();
        b.sink = presses;
        menu->AddBaseMenuButton(&b, tier, isDefault, isBack);
        return b;
    }
    // Points the controller input at the menu. Tests that add buttons directly call this before
    // ui::next() and the other moves.
    void focus() { ControllerInputManager::SetMenuDelegate(menu, 0.0f, true, 0, 0); }
    // The current position must hold a button, as the pointer is used unchecked.
    std::string current() { return menu->GetButton(menu->currentButton)->gameObject().name(); }
    const std::vector<std::string>& pressed() { return presses->log; }

    bool withController = true;
    GameObject* screen = nullptr;
    BaseMenu* menu = nullptr;
    Presses* presses = nullptr;
};

TEST_F(BaseMenuTest, AOneButtonTierKeepsItsHighlight) {
    UIButton& only = add(0, "only");
    menu->enableWrapping = true;  // without it the last button's next does nothing at all
    focus();
    EXPECT_EQ(only.state(), State::OVER);
    // The highlight is taken away by hand, so finding OVER again shows that the move set it,
    // although the position stayed the same.
    only.SetControlState(State::NORMAL, false);
    ui::next();
    EXPECT_EQ(only.state(), State::OVER);
    ui::previous();
    EXPECT_EQ(menu->currentButton, 0);
}

TEST_F(BaseMenuTest, EndsStopWithoutWrappingAndUnavailableButtonsAreSkipped) {
    UIButton& a = add(0, "a", true);
    UIButton& b = add(0, "b");
    UIButton& c = add(0, "c");
    add(0, "d");
    focus();
    EXPECT_EQ(a.state(), State::OVER);
    // With b disabled and c hidden, the next stop after a is d.
    b.setEnabled(false);
    c.Hide(true);
    ui::next();
    EXPECT_EQ(current(), "d");
    EXPECT_EQ(a.state(), State::NORMAL);
    ui::next();  // last, no wrapping
    EXPECT_EQ(current(), "d");
    menu->enableWrapping = true;
    ui::next();
    // Past d the move wraps to a, and going back from a wraps to d. Once c is shown again it is
    // the next stop backwards, while b stays disabled.
    EXPECT_EQ(current(), "a");
    ui::previous();
    EXPECT_EQ(current(), "d");
    c.Hide(false);
    ui::previous();
    EXPECT_EQ(current(), "c");
    ui::confirm();
    EXPECT_EQ(pressed(), std::vector<std::string>{"c"});
}

TEST_F(BaseMenuTest, TierMovesSkipEmptyTiersAndRememberThePreviousButton) {
    add(0, "t0a", true);
    add(0, "t0b");
    add(2, "t2a");
    add(2, "t2b");
    add(3, "t3a");
    focus();
    ui::tierDown();  // tier 0: nothing
    EXPECT_EQ(menu->currentTier, 0);
    // Moves to t0b, which is the button expected when the test comes back to this tier.
    ui::next();
    ui::tierUp();  // tier 1 is empty
    EXPECT_EQ(menu->currentTier, 2);
    EXPECT_EQ(current(), "t2a");
    ui::next();
    ui::tierUp();
    EXPECT_EQ(menu->currentTier, 3);
    ui::tierUp();  // top tier of the grid with buttons, then the grid's top
    menu->MoveUpATier(false, -1, -1, false);
    EXPECT_EQ(menu->currentTier, 3);
    // Back down with the remembered button of each tier.
    menu->MoveDownATier(false, -1, -1, true);
    // t2b and not t2a, because the focus had moved there before the tier was left.
    EXPECT_EQ(current(), "t2b");
    menu->MoveDownATier(false, -1, -1, true);
    // Tier 1 is still empty, so one move goes from tier 2 down to tier 0.
    EXPECT_EQ(current(), "t0b");
    // A tier never visited: its first available button.
    add(1, "t1a").Hide(true);
    add(1, "t1b");
    menu->MoveUpATier(false, 1, -1, true);
    // The move starts from tier 0, and t1a is hidden, so the second button is the first one
    // available.
    EXPECT_EQ(current(), "t1b");
    // Up on the grid's top tier does nothing.
    add(3, "t3b");
    menu->currentTier = 3;
    menu->MoveUpATier(false, -1, -1, false);
    EXPECT_EQ(menu->currentTier, 3);
}

class BaseMenuNoControllerTest : public BaseMenuTest {
  protected:
    void SetUp() override {
        // The base SetUp reads the flag once, so it has to be cleared before that call.
        withController = false;
        BaseMenuTest::SetUp();
    }
};

// Without a pad the position still moves from 0 to 1 and confirm taps b, but both buttons stay
// NORMAL throughout.
TEST_F(BaseMenuNoControllerTest, PositionsMoveAndConfirmTapsButNoLooksChange) {
    UIButton& a = add(0, "a", true);
    UIButton& b = add(0, "b");
    focus();
    ui::next();
    EXPECT_EQ(menu->currentButton, 1);
    EXPECT_EQ(a.state(), State::NORMAL);
    EXPECT_EQ(b.state(), State::NORMAL);
    ui::confirm();
    EXPECT_EQ(pressed(), std::vector<std::string>{"b"});
}

// The button marked as back is tapped for next, previous and confirm alike; "ok" is the default
// button and still gets no tap.
TEST_F(BaseMenuTest, AnyKeyToDismissTurnsEveryMoveIntoBack) {
    add(0, "ok", true);
    add(0, "close", false, true);
    menu->anyKeyToDismiss = true;
    focus();
    ui::next();
    ui::previous();
    ui::confirm();
    EXPECT_EQ(pressed(), (std::vector<std::string>{"close", "close", "close"}));
}

TEST_F(BaseMenuTest, ATogglePairMovesTheHighlightAfterAFifthOfASecondEvenWhilePaused) {
    UIButton& on = engine::createChild(*screen, "on").addComponent<NamedButton>();
    UIButton& off = engine::createChild(*screen, "off").addComponent<NamedButton>();
    static_cast<NamedButton&>(on).sink = presses;
    static_cast<NamedButton&>(off).sink = presses;
    // The second argument is the index that takes the highlight after the tap: "on" at 0 leads to
    // 1, and "off" at 1 leads back to 0.
    menu->AddBaseMenuNonTransitionButton(&on, 1, 0);
    menu->AddBaseMenuNonTransitionButton(&off, 0, 0);
    focus();
    // The second round starts on the button where the first ended and stops game time, so the wait
    // must not depend on the time scale.
    for (float scale : {1.0f, 0.0f}) {
        engine::Time::setTimeScale(scale);
        const int from = menu->currentButton;
        ui::confirm();
        runFrames(9);  // 0.18 s
        EXPECT_EQ(menu->currentButton, from) << scale;
        // Eleven frames of 0.02 s make 0.22 s, just past the fifth of a second; nine were still
        // short of it.
        runFrames(2);
        EXPECT_EQ(menu->currentButton, 1 - from) << scale;
        EXPECT_EQ(menu->GetButton(1 - from)->state(), State::OVER);
    }
    EXPECT_EQ(pressed(), (std::vector<std::string>{"on", "off"}));
}

TEST_F(BaseMenuTest, LookupsOfForeignButtonsAndFullTiers) {
    add(0, "a", true);
    UIButton& stranger = engine::createChild(*screen, "stranger").addComponent<UIButton>();
    focus();
    EXPECT_EQ(menu->FindBaseMenuButtonId(0, &stranger), -1);
    EXPECT_EQ(menu->FindBaseMenuButtonId(9, &stranger), -1);
    // A button that was never added leaves the position unchanged.
    menu->ChangeToBaseMenuButton(&stranger);
    EXPECT_EQ(menu->currentButton, 0);
    EXPECT_EQ(menu->GetButton(5), nullptr);
    menu->FakeButtonInputEvent(7, 0);  // outside the grid: nothing
    // Thirty buttons fill the tier exactly, so the next one must be refused.
    for (int i = 0; i < 30; ++i) add(1, "f" + std::to_string(i));
    EXPECT_EQ(menu->NumOfButtonsInTier(1), 30);
    // Cleared so that the message checked below can only come from the extra button.
    engine::Log::clear();
    add(1, "one too many");
    EXPECT_EQ(menu->NumOfButtonsInTier(1), 30);
    EXPECT_TRUE(logContains("BaseMenu Error: exceeding MAX_BUTTONS_PER_TIER"));
    // The fader is a plain child that was never added to the menu, yet the reset scales it to 1.5
    // in width and height.
    GameObject& fader = engine::createChild(*screen, "bkg_fader");
    menu->ResetBaseMenu();
    EXPECT_EQ(fader.transform().localScale(), engine::Vec3(1.5f, 1.5f, 1.0f));
    EXPECT_EQ(menu->NumOfButtonsInTier(0), 0);
    EXPECT_EQ(menu->backButtonId, -1);
}

// Three rows are registered and the middle one has only inactive buttons. It takes no tier, so the
// third row becomes tier 1 and not tier 2.
TEST_F(BaseMenuTest, RegisterRowsTakeTiersOnlyWithActiveButtons) {
    auto& reg = screen->addComponent<MenuInputRegister>();
    reg.menu = menu;
    auto make = [&](std::string name, bool active) {
        auto& b = engine::createChild(*screen, name).addComponent<NamedButton>();
        b.sink = presses;
        b.gameObject().addComponent<engine::BoxCollider>();
        b.gameObject().setActive(active);
        return MenuInputRegister::ButtonData{&b, false, false};
    };
    reg.rowData.push_back({{make("r0", true)}});
    reg.rowData.push_back({{make("hidden1", false), make("hidden2", false)}});
    auto def = make("r2", true);
    // Set before the push, because the row keeps a copy.
    def.isDefault = true;
    reg.rowData.push_back({{def}});
    reg.InitialiseInput();
    EXPECT_EQ(menu->NumOfButtonsInTier(1), 1);
    EXPECT_EQ(menu->GetButton(1, 0)->gameObject().name(), "r2");
    EXPECT_EQ(menu->currentTier, 1);  // started on the default button
    ui::confirm();
    EXPECT_EQ(pressed(), std::vector<std::string>{"r2"});
    // Disabling through the register makes the tap fail, and enabling it again restores the same
    // button.
    reg.SetButtonsEnabled(false);
    EXPECT_FALSE(ui::tap(engine_.operator*(), "GUICamera/Menu/r2"));
    reg.SetButtonsEnabled(true);
    EXPECT_TRUE(ui::tap(eng(), "GUICamera/Menu/r2"));
}

TEST_F(BaseMenuTest, ScrollPanelScrollsWhileHeldAndLightsThePageDot) {
    GameObject& listObject = engine::createChild(*screen, "List");
    auto& list = listObject.addComponent<engine::SpriteScrollList>();
    list.viewLength = 100.0f;
    auto& panel = screen->addComponent<ScrollPanel>();
    panel.scrollList = &list;
    UIButton& down = engine::createChild(*screen, "down").addComponent<UIButton>();
    // The number is the scroll speed while this button is held; the distance it gives also depends
    // on how many items the list has.
    panel.scrollListButtons.push_back({&down, 2.0f});
    for (int i = 0; i < 4; ++i) {
        auto& dot =
            engine::createChild(*screen, "dot" + std::to_string(i)).addComponent<engine::SpriteToggle>();
        dot.states = {"OFF", "ON"};
        panel.scrollDots.emplace_back(&dot);
    }
    // ACTIVE stands for a button being held, and it stays set across the frames that follow.
    down.SetControlState(State::ACTIVE);
    runFrames(5);  // empty list: nowhere to go, no NaN
    EXPECT_EQ(list.ScrollPosition(), 0.0f);
    for (int i = 0; i < 5; ++i)
        list.AddItem(engine::GameObject::create("i").addComponent<engine::SpriteListItem>());
    runFrames(10);  // 2 x 0.2 s / 5 items
    // At 0.08 of the way the first of the four dots is the one lit.
    EXPECT_NEAR(list.ScrollPosition(), 0.08f, 1e-5f);
    EXPECT_EQ(panel.scrollDots[0]->StateName(), "ON");
    down.SetControlState(State::NORMAL);
    // The button is released first, so only this jump moves the list. At the far end, 1.0, the
    // test expects none of the dots to be lit.
    list.ScrollListTo(1.0f);
    runFrames(1);
    for (auto& dot : panel.scrollDots) EXPECT_EQ(dot->StateName(), "OFF");
}

}  // namespace
