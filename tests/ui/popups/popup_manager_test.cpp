// The popup manager driven as the game drives it: launches by kind, dismissals, the back key,
// pauses and the follow-up messages, with taps through the UI driver.
#include <gtest/gtest.h>

#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/ui/ScreenPlacement.h"
#include "engine/ui/SpritePanel.h"
#include "engine/ui/SpritePanelManager.h"
#include "run/input/ControllerInputManager.h"
#include "run/script_gameGUI.h"
#include "support/EngineFixture.h"
#include "ui/Content.h"
#include "ui/Driver.h"
#include "ui/popups/script_popupManager.h"
#include "ui/script_uiCamera.h"

using engine::GameObject;
using POPUPS = script_popupManager::POPUPS;

namespace {

class PopupManagerTest : public hftest::EngineFixture {
  protected:
    // The content is registered before Instance() is called, because the manager is built from a
    // registered template.
    void SetUp() override {
        EngineFixture::SetUp();
        hf::ui::registerContent(eng());
        ControllerInputManager::Init();
        manager = script_popupManager::Instance();
        ASSERT_NE(manager, nullptr);
    }
    // Dereferences the lookup without a check, so it is for kinds whose slot is filled.
    script_popup& slot(POPUPS kind) { return *manager->GetPopupOfType(kind); }
    std::string topName() { return manager->currentPopup ? manager->currentPopup->name : "none"; }

    script_popupManager* manager = nullptr;
};

TEST_F(PopupManagerTest, TheTemplateGivesOnePersistentManagerWithAPopupForEveryKind) {
    GameObject* object = GameObject::find("PopupManager");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->persistent());
    EXPECT_EQ(manager->popups.size(), std::size_t(POPUPS::NUM_GAME_POPUPS));
    for (int i = 0; i < int(POPUPS::NUM_GAME_POPUPS); ++i) {
        script_popup* p = manager->GetPopupOfType(POPUPS(i));
        ASSERT_NE(p, nullptr) << i;
        EXPECT_FALSE(p->gameObject().activeSelf());
    }
    EXPECT_EQ(script_popupManager::Instance(), manager);  // no second manager
    // The enum's count is one past the last kind: with 49 slots the valid indices are 0 to 48, and
    // 49 must give null and a log entry, not a read past the end.
    EXPECT_EQ(manager->LaunchPopup(POPUPS(int(POPUPS::NUM_GAME_POPUPS)), true), nullptr);
    EXPECT_TRUE(logContains("ERROR: Accessing popups array out of bounds. Popups length=49 Index used=49"));

    // An empty slot: an error, a null result, and never "active".
    manager->popups[std::size_t(POPUPS::GOJI)].reset();
    // Asking about an empty slot is harmless and gives false; launching it is what logs the error.
    EXPECT_FALSE(manager->IsPopupActive(POPUPS::GOJI));
    EXPECT_EQ(manager->LaunchPopup(POPUPS::GOJI, true), nullptr);
    EXPECT_TRUE(logContains("you may be missing a link to a valid popup - GOJI"));
    EXPECT_FALSE(script_popupManager::PopupsActive());
}

TEST_F(PopupManagerTest, NamesComeFromThePrefixUnlessTheTemplateSetOne) {
    script_popup& generic = slot(POPUPS::GENERIC);
    manager->LaunchPopup(POPUPS::GENERIC, true);
    EXPECT_EQ(generic.name, "Generic");
    GameObject& own = engine::createChild(GameObject::create("holder"), "Popup_Other");
    // The object is inactive while the component is added, so the name can be set before the first
    // activation, which is when an empty one would be filled in from the object's name.
    own.setActive(false);
    auto& named = own.addComponent<script_popup>();
    named.name = "Kept";
    own.setActive(true);
    EXPECT_EQ(named.name, "Kept");
}

TEST_F(PopupManagerTest, TheStackIsLastInFirstOutAndASecondLaunchOfAKindStacksTwice) {
    GenericPopup* generic = manager->LaunchGenericPopup("first message");
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->message(), "FIRST MESSAGE");
    script_popup& graphics = *manager->LaunchPopup(POPUPS::GRAPHICS_POPUP, true);
    // Covering a popup deactivates its object but leaves it on the stack. IsPopupLaunched()
    // therefore stays true for it, while IsPopupActive() is true for the top one alone.
    EXPECT_FALSE(generic->gameObject().activeSelf());  // covered
    EXPECT_TRUE(manager->IsPopupActive(POPUPS::GRAPHICS_POPUP));
    EXPECT_TRUE(manager->IsPopupLaunched(POPUPS::GENERIC));
    EXPECT_FALSE(manager->IsPopupActive(POPUPS::GENERIC));

    manager->LaunchGenericPopup("second");
    // The stack is now generic, graphics, generic. It counts launches and not objects, so one
    // popup object fills two of the three places.
    EXPECT_EQ(manager->GetActivePopupCount(), 3);
    EXPECT_EQ(ControllerInputManager::GetInputMode(), INPUT_MODE::POPUP);
    manager->DismissPopup();
    EXPECT_EQ(manager->currentPopup.get(), &graphics);
    EXPECT_TRUE(graphics.gameObject().activeSelf());
    manager->DismissPopup();
    // The generic popup was closed once already, yet its first launch is still on the stack, so it
    // comes back when the graphics popup goes.
    EXPECT_TRUE(manager->IsPopupActive(POPUPS::GENERIC));
    EXPECT_TRUE(generic->gameObject().activeSelf());
    manager->DismissPopup();
    EXPECT_FALSE(script_popupManager::PopupsActive());
    // The input mode leaves POPUP when the last popup closes, not at an earlier dismissal.
    EXPECT_EQ(ControllerInputManager::GetInputMode(), INPUT_MODE::MENU);
    manager->DismissPopup();  // none up: nothing
    EXPECT_EQ(manager->GetActivePopupCount(), 0);
}

TEST_F(PopupManagerTest, ADismissRequestOfACoveredPopupClosesTheTopAndLeavesItDismissable) {
    script_popup& below = *manager->LaunchPopup(POPUPS::GENERIC, true);
    manager->LaunchPopup(POPUPS::UPGRADE_MESSAGE, true);
    int dismissed = 0;
    // Counts dismissals of the lower popup, to show which of the two a request really closes.
    below.onDismissed.add([&] { ++dismissed; });
    below.Dismiss();  // the manager always closes the top one
    EXPECT_TRUE(manager->IsPopupActive(POPUPS::GENERIC));
    // The request went through the lower popup but closed the one above, so its own callback must
    // not have run yet.
    EXPECT_EQ(dismissed, 0);
    below.Dismiss();
    EXPECT_FALSE(script_popupManager::PopupsActive());
    EXPECT_EQ(dismissed, 1);
}

TEST_F(PopupManagerTest, TheBottomPopupReplacingTheMenuHidesThePanelAndTheBlockerCoversTheRest) {
    GameObject& gui = GameObject::create("GUICamera");
    GameObject& uiRoot = engine::createChild(gui, "UIRoot");
    auto& panels = uiRoot.addComponent<engine::SpritePanelManager>();
    GameObject& menu = engine::createChild(uiRoot, "MainMenu");
    // Sets a current panel, so that there is a menu for the popup to hide.
    panels.setCurrentPanel(&menu.addComponent<engine::SpritePanel>());
    GameObject& blocker = *manager->inputBlocker;

    slot(POPUPS::UPGRADE_MESSAGE).replaceCurrentMenu = true;
    manager->LaunchPopup(POPUPS::UPGRADE_MESSAGE, true);
    EXPECT_FALSE(menu.activeSelf());
    // A lone popup needs no blocker. It comes on with the second popup and goes off again when one
    // is left.
    EXPECT_FALSE(blocker.activeSelf());
    manager->LaunchPopup(POPUPS::GENERIC, true);
    EXPECT_FALSE(menu.activeSelf());
    EXPECT_TRUE(blocker.activeSelf());
    manager->DismissPopup();
    EXPECT_FALSE(blocker.activeSelf());
    // The menu stays hidden after the top popup closes, because the one at the bottom still stands
    // in for it. It returns with the last dismissal.
    EXPECT_FALSE(menu.activeSelf());
    manager->DismissPopup();
    EXPECT_TRUE(menu.activeSelf());
    EXPECT_FALSE(blocker.activeSelf());
}

TEST_F(PopupManagerTest, APausingPopupInPlayPausesUntilNoPausingPopupIsLeft) {
    script_gameGUI::gamePaused = false;
    // pauseGame has an effect in the gameplay input mode only, so the mode is set before the
    // launch.
    ControllerInputManager::SwitchInputMode(INPUT_MODE::GAMEPLAY);
    slot(POPUPS::CONTROLS).pauseGame = true;
    manager->LaunchPopup(POPUPS::CONTROLS, true);
    // This popup has no in-clip, so the pause takes hold within the launch. The manager's flag,
    // the time scale, the game's flag and the audio all change together and are undone together.
    EXPECT_TRUE(manager->paused);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(script_gameGUI::gamePaused);
    EXPECT_TRUE(engine::AudioListener::current().paused);

    // A message above it closes; the run stays paused behind the tutorial.
    manager->LaunchGenericPopup("note");
    manager->DismissPopup();
    EXPECT_TRUE(manager->paused);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    manager->DismissPopup();
    EXPECT_FALSE(manager->paused);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(script_gameGUI::gamePaused);
    EXPECT_FALSE(engine::AudioListener::current().paused);
    // Closing the last popup brings back the mode that was in force before the launch, which is
    // GAMEPLAY here.
    EXPECT_EQ(ControllerInputManager::GetInputMode(), INPUT_MODE::GAMEPLAY);

    // Outside play a pausing popup pauses nothing.
    ControllerInputManager::SwitchInputMode(INPUT_MODE::MENU);
    manager->LaunchPopup(POPUPS::CONTROLS, true);
    EXPECT_FALSE(manager->paused);
}

TEST_F(PopupManagerTest, WithAnInClipThePauseWaitsForItAndDismissalsWaitForThePause) {
    ControllerInputManager::SwitchInputMode(INPUT_MODE::GAMEPLAY);
    script_popup& popup = slot(POPUPS::SHOOTING);
    popup.pauseGame = true;
    auto& anim = popup.gameObject().addComponent<engine::Animation>();
    // The manager goes by these clip names. The in-clip delays the pause by its 0.5 s, since a
    // time scale of 0 would otherwise freeze the popup halfway in.
    anim.addClip(engine::AnimationClip("anim_popup_in", 0.5f));
    anim.addClip(engine::AnimationClip("anim_popup_out", 0.3f));
    manager->LaunchPopup(POPUPS::SHOOTING, true);
    EXPECT_TRUE(manager->pausePending());
    EXPECT_FALSE(manager->paused);
    manager->DismissPopup();  // ignored while the pause is pending
    EXPECT_TRUE(manager->IsPopupActive(POPUPS::SHOOTING));
    // 0.6 s takes the in-clip past its end, and the pending pause becomes a real one.
    runSeconds(0.6);
    EXPECT_TRUE(manager->paused);
    // At time scale 0 the out-clip is skipped and the popup goes at once.
    manager->DismissPopup();
    EXPECT_FALSE(popup.gameObject().activeSelf());
    EXPECT_FALSE(script_popupManager::PopupsActive());

    // Not paused: the out-clip plays first and the popup goes when it ends.
    ControllerInputManager::SwitchInputMode(INPUT_MODE::MENU);
    manager->LaunchPopup(POPUPS::SHOOTING, true);
    manager->DismissPopup();
    // Just after the dismissal the popup is still active for its out-clip. That clip lasts 0.3 s,
    // so it is gone after 0.4 s.
    EXPECT_TRUE(popup.gameObject().activeSelf());
    runSeconds(0.4);
    EXPECT_FALSE(popup.gameObject().activeSelf());
    EXPECT_FALSE(script_popupManager::PopupsActive());
}

TEST_F(PopupManagerTest, TheBackKeyIsConsumedWhileAPopupIsUpAndSomeKindsIgnoreIt) {
    // With no popup up the key is reported as not handled and remains free for another use.
    EXPECT_FALSE(manager->HandleBackButton());
    struct Case {
        POPUPS kind;
        bool closes;
    };
    const Case cases[] = {{POPUPS::GENERIC, true},
                          {POPUPS::PERK_TOKENS, true},
                          {POPUPS::GRAPHICS_POPUP, true},
                          {POPUPS::CONTROLS, false},
                          {POPUPS::ZOMBIE_PACK, false},
                          {POPUPS::PROFILE_CONFLICT, false},
                          {POPUPS::PROFILE_CONFLICT_CONFIRM, false}};
    // Kinds that ignore the key are still up after their row, so the stack is emptied before the
    // next one begins.
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::name(c.kind));
        manager->LaunchPopup(c.kind, true);
        // True for both groups: a popup that ignores the key still swallows it, so it cannot reach
        // what lies beneath. Whether the popup closed shows only in the next check.
        EXPECT_TRUE(manager->HandleBackButton());
        EXPECT_EQ(manager->IsPopupLaunched(c.kind), !c.closes);
        while (script_popupManager::PopupsActive()) manager->DismissPopup();
    }
}

TEST_F(PopupManagerTest, FollowUpMessagesComeAfterPointEightSeconds) {
    manager->LaunchPopup(POPUPS::DOWNLOADING_POPUP, true);
    // The error is noted while the download popup is up, and the message about it waits for that
    // popup to be dismissed.
    manager->SetConnectionError(true);
    manager->DismissPopup();
    // The two runs lie on either side of the delay: nothing at 0.7 s, the message by 0.9 s.
    runSeconds(0.7);
    EXPECT_FALSE(script_popupManager::PopupsActive());
    runSeconds(0.2);
    ASSERT_TRUE(manager->IsPopupActive(POPUPS::GENERIC));
    EXPECT_EQ(static_cast<GenericPopup&>(slot(POPUPS::GENERIC)).message(), "TXT_DOWNLOADFAILED");
    // The request is cleared once served, so later dismissals do not bring the message up again.
    EXPECT_FALSE(manager->launchInternetConnectionPopup);

    // Asked for while a popup is open, this message is tied to that popup's dismissal, and the
    // delay counts from there.
    manager->LaunchKiipPopupAfterNextPopup(true);
    manager->DismissPopup();
    runSeconds(0.9);
    EXPECT_EQ(static_cast<GenericPopup&>(slot(POPUPS::GENERIC)).message(), "TXT_KIIP");

    // The no-video message waits 0.8 s in play and not at all while time stands still.
    manager->DismissPopup();
    manager->LaunchNoVideoAdsPopup();
    runFrames(1);
    EXPECT_FALSE(manager->IsPopupActive(POPUPS::NO_MORE_VIDEOS));
    runSeconds(0.8);
    EXPECT_TRUE(manager->IsPopupActive(POPUPS::NO_MORE_VIDEOS));
    manager->DismissPopup();
    // A wait counted in game time would never end at scale 0, so here one frame has to be enough.
    engine::Time::setTimeScale(0.0f);
    manager->LaunchNoVideoAdsPopup();
    runFrames(1);
    EXPECT_TRUE(manager->IsPopupActive(POPUPS::NO_MORE_VIDEOS));
}

TEST_F(PopupManagerTest, ButtonsRefuseTapsDuringTheInputDelayEvenWhilePaused) {
    GenericPopup& generic = *manager->LaunchGenericPopup("hello");
    engine::Time::setTimeScale(0.0f);  // real time still runs
    // The two steps of 0.3 s lie on either side of the input delay: taps are refused after the
    // first and accepted after the second, even though game time stands still.
    runSeconds(0.3);
    EXPECT_FALSE(generic.Ready());
    // tap() returns false when the button does not take the tap, and the popup must then still be
    // up.
    EXPECT_FALSE(ui::tap(*generic.okButton));
    EXPECT_TRUE(manager->IsPopupActive(POPUPS::GENERIC));
    runSeconds(0.3);
    EXPECT_TRUE(generic.Ready());
    EXPECT_TRUE(ui::tap(*generic.okButton));
    EXPECT_FALSE(script_popupManager::PopupsActive());

    // Each showing starts the delay again.
    manager->LaunchGenericPopup("again");
    // Readiness from the earlier showing must not carry over, or a quick second tap would close
    // the new message unread.
    EXPECT_FALSE(ui::tap(*generic.okButton));
}

TEST_F(PopupManagerTest, TheBlockerTapDismissesOnlyTapToDismissPopupsThatAreReady) {
    script_popup& popup = slot(POPUPS::MODE_INFO_POPUP);
    manager->LaunchPopup(POPUPS::MODE_INFO_POPUP, true);
    manager->LaunchPopup(POPUPS::GENERIC, true);  // shows the blocker over the first
    manager->OnInputBlocker();
    EXPECT_TRUE(manager->IsPopupActive(POPUPS::GENERIC));  // not tap-to-dismiss
    manager->DismissPopup();
    // Set after the popup has come back to the top, so the refusal that follows is due to the
    // input delay and no longer to this flag.
    popup.tapToDimiss = true;
    manager->OnInputBlocker();
    EXPECT_TRUE(manager->IsPopupActive(POPUPS::MODE_INFO_POPUP));  // still delayed
    // Takes the popup past its input delay. The same call that did nothing before now dismisses
    // it.
    runSeconds(0.6);
    manager->OnInputBlocker();
    EXPECT_FALSE(script_popupManager::PopupsActive());
}

// A fixture of its own, because the controller has to be connected before the input manager is
// initialised, and PopupManagerTest does that in its SetUp().
class ControllerPopupTest : public hftest::EngineFixture {};

TEST_F(ControllerPopupTest, WithAControllerConnectedButtonsWorkAtOnce) {
    engine::Input::state().setJoystickNames({"Generic Pad"});
    hf::ui::registerContent(eng());
    ControllerInputManager::Init();
    GenericPopup& generic = *script_popupManager::Instance()->LaunchGenericPopup("x");
    // No time has run since the launch, so with a controller there is no input delay at all.
    EXPECT_TRUE(generic.Ready());
    EXPECT_TRUE(ui::tap(*generic.okButton));
    EXPECT_FALSE(script_popupManager::PopupsActive());
}

// Made under a UI camera, the manager's screen placements are seen through it and scaled once.
class PopupManagerUnderACameraTest : public hftest::EngineFixture {};

TEST_F(PopupManagerUnderACameraTest, PlacementsTakeTheUICameraAndItsScaleOnce) {
    GameObject& gui = GameObject::create("GUICamera");
    script_uiCamera* cam = nullptr;
    {
        engine::Engine::BuildScope scope(eng());
        gui.addComponent<engine::Camera>().orthographic = true;
        cam = &gui.addComponent<script_uiCamera>();
    }
    // Fixes the scale at 1.6875, well away from 1, so that a missing or repeated scaling shows up
    // in the numbers below.
    ASSERT_EQ(cam->GetScale(), 1080.0f / 640.0f);
    // Registered before the first Instance() call, so the manager is built from this small
    // template with one placement to examine.
    eng().registerTemplate(std::string(script_popupManager::kTemplate), [](GameObject& root) {
        root.addComponent<script_popupManager>().localPopups = true;
        engine::createChild(root, "corner").addComponent<engine::ScreenPlacement>().screenPos =
            engine::Vec3(10.0f, 20.0f, 5.0f);
    });
    script_popupManager* manager = script_popupManager::Instance();
    ASSERT_NE(manager, nullptr);
    auto* placement =
        manager->transform().find("corner")->gameObject().getComponent<engine::ScreenPlacement>();
    EXPECT_EQ(placement->renderCamera.get(), gui.getComponent<engine::Camera>());
    // The scale applies to x and y, giving 16.875 and 33.75, while the depth of 5 stays as it is.
    EXPECT_EQ(placement->screenPos, engine::Vec3(10.0f * cam->GetScale(), 20.0f * cam->GetScale(), 5.0f));
    script_popupManager::Instance();  // asking again changes nothing
    // A second scaling would turn 16.875 into about 28.48.
    EXPECT_EQ(placement->screenPos.x, 10.0f * cam->GetScale());
}

}  // namespace
