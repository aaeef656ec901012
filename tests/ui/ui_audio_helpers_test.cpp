// UI sound, the UI helpers, the picture loader and the text box.
#include <gtest/gtest.h>

#include "core/Hollowfield.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/ui/Driver.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "platform/DeviceKeyboard.h"
#include "progression/modes/script_modesMenu.h"
#include "support/EngineFixture.h"
#include "ui/CanvasUI_Manager.h"
#include "ui/Content.h"
#include "ui/EditableTextBoxManager.h"
#include "ui/UIAudioManager.h"
#include "ui/UIHelpers.h"
#include "ui/script_ImageLoader.h"

using engine::GameObject;

namespace {

// Registers the UI content on every fresh engine, so a case can play sounds by type as well as by
// clip. The cases judge sound by the event log of the audio listener, read through played().
class UIAudioTest : public hftest::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        hf::ui::registerContent(eng());
    }
    // Counts logged clips whose name starts with "ui_" or is exactly "tick", since rfind with
    // position 0 matches only at the front. The log is not cleared here, so the count runs over
    // the whole test: a step that should be silent must leave the earlier number unchanged. A clip
    // made by a case needs one of these names to be counted.
    int played() {
        int n = 0;
        for (const auto& e : engine::AudioListener::current().events())
            if (e.clip.rfind("ui_", 0) == 0 || e.clip == "tick") ++n;
        return n;
    }
};

// The cooldown holds back the sound and not the tap: the second tap still returns true, but the
// count stays at 1.
TEST_F(UIAudioTest, TwoTapsWithinTheCooldownPlayOneSound) {
    auto& button = GameObject::create("Play").addComponent<engine::UIButton>();
    button.gameObject().addComponent<ButtonAudio>().type = UIAudioManager::AudioType::PLAY_GAME;
    ASSERT_TRUE(engine::ui::tap(button));
    EXPECT_EQ(played(), 1);
    EXPECT_TRUE(engine::ui::tap(button));
    EXPECT_EQ(played(), 1);
    runFrames(1);  // 0.02 s
    engine::ui::tap(button);
    EXPECT_EQ(played(), 1);
    engine::Time::setTimeScale(0.0f);  // the cooldown runs on real time
    // Three more frames of 0.02 s make 0.08 s of real time since the first sound, and by then the
    // cooldown has run out even with the time scale at zero.
    runFrames(3);
    engine::ui::tap(button);
    EXPECT_EQ(played(), 2);
    EXPECT_NE(UIAudioManager::Instance()->gameObject().name().find("UIAudioManager"), std::string::npos);
    EXPECT_TRUE(UIAudioManager::Instance()->source->ignoreListenerVolume);
}

// The two roads are a clip that a button carries itself and a sound looked up by its type. Both
// must obey the same local setting.
TEST_F(UIAudioTest, TheSoundSettingSilencesBothRoads) {
    auto clip = engine::AudioClip::make("tick", 0.1f);
    auto& button = GameObject::create("Buy").addComponent<engine::UIButton>();
    button.gameObject().addComponent<ButtonClipAudio>().clip = clip;
    // Mind the sense of the stored value: 1 turns the sound off, and a missing key leaves it on.
    PlayerProfile::SetLocalInt(PlayerProfile::LocalId::SOUND_ENABLED, 1);
    engine::ui::tap(button);
    UIAudioManager::Instance()->PlayAudio(UIAudioManager::AudioType::CLICK);
    EXPECT_EQ(played(), 0);
    PlayerProfile::DeleteLocalKey(PlayerProfile::LocalId::SOUND_ENABLED);
    engine::ui::tap(button);
    UIAudioManager::Instance()->PlayAudio(UIAudioManager::AudioType::CLICK);
    // No frame passes between the tap and the direct call, so a count of 2 also needs one road not
    // to hold back the other.
    EXPECT_EQ(played(), 2);
}

TEST_F(UIAudioTest, DuplicateTypesKeepTheFirstAndClipsWaitForStartUp) {
    GameObject& g = GameObject::create("Audio");
    UIAudioManager* m = nullptr;
    {
        // The definitions are filled in after addComponent but before the scope closes, and the
        // manager builds its dictionary by the time it closes. Two definitions of SWIPE then give
        // one entry and one kind of log message, with no frame run in between.
        engine::Engine::BuildScope scope(eng());
        m = &g.addComponent<UIAudioManager>();
        m->audioDefinitions.resize(2);
        m->audioDefinitions[0].type = m->audioDefinitions[1].type = UIAudioManager::AudioType::SWIPE;
    }
    EXPECT_TRUE(logContains("UIAudioManager: multiple clips registored to same audio type - SWIPE"));
    EXPECT_EQ(m->audioDictionary.size(), 1u);
    // A panel manager still starting up refuses the clip road.
    GameObject& gui = GameObject::create("GUICamera");
    {
        // The first panel and its transition flag are set inside the scope so that they are in
        // place when the panel manager starts up.
        engine::Engine::BuildScope scope(eng());
        GameObject& root = engine::createChild(gui, "UIRoot");
        auto& panels = root.addComponent<engine::SpritePanelManager>();
        auto& splash = engine::createChild(root, "Splash").addComponent<engine::SpritePanel>();
        // The waiting step keeps the first panel in transition for 0.1 s, which gives the clip
        // call below a start-up to fall into.
        splash.transitions[0].steps = {{engine::TransitionStep::Kind::Wait, 0.1f}};
        panels.initialPanel = &splash;
        panels.initialWithTransition = true;
    }
    auto clip = engine::AudioClip::make("tick", 0.1f);
    m->PlayAudio(clip);
    EXPECT_EQ(played(), 0);
    // Eight frames of 0.02 s are 0.16 s, past the 0.1 s wait, so the same call now plays. The
    // refused clip was dropped and not queued, or the count would reach 2.
    runFrames(8);
    m->PlayAudio(clip);
    EXPECT_EQ(played(), 1);
}

// State 1 plays the on clip and state 2 the off clip, whatever the states are called. Setting
// state 2 again changes nothing and plays nothing, so three calls make two sounds.
TEST_F(UIAudioTest, ToggleStateAudioPlaysOnAndOff) {
    auto& t = GameObject::create("Music").addComponent<engine::SpriteToggle>();
    t.states = {"Off", "On", "Loud"};
    auto& audio = t.gameObject().addComponent<ToggleStateAudio>();
    audio.onState = engine::AudioClip::make("tick", 0.1f);
    audio.offState = engine::AudioClip::make("ui_off", 0.1f);
    runFrames(1);
    t.SetToggleState(1);
    t.SetToggleState(2);
    t.SetToggleState(2);
    ASSERT_EQ(played(), 2);
    const auto& log = engine::AudioListener::current().events();
    // The order is read from the end of the log: the last event but one belongs to the first
    // change, the last to the second.
    EXPECT_EQ(log[log.size() - 2].clip, "tick");
    EXPECT_EQ(log.back().clip, "ui_off");
}

// A bare engine without the UI content, so each case builds or registers the objects, scenes and
// templates it needs.
class UIHelpersTest : public hftest::EngineFixture {};

// Each refresh broadcasts, but the modes menu is initialised again only while its panel is the
// current one. The three calls cover no menu scene, the panel showing, and the same scene with the
// panel dismissed, giving 1, 2 and 3 broadcasts if all are counted, against 0, 1 and 1
// initialisations.
TEST_F(UIHelpersTest, RefreshUnlockablesReinitialisesTheModesPanelInTheMenuSceneOnly) {
    int broadcasts = 0;
    UIHelpers::tokensUpdated.add([&] { ++broadcasts; });
    script_modesMenu* modes = nullptr;
    eng().registerScene("UI", 1, [&] {
        GameObject& gui = GameObject::create("GUICamera");
        GameObject& root = engine::createChild(gui, "UIRoot");
        auto& panels = root.addComponent<engine::SpritePanelManager>();
        GameObject& panel = engine::createChild(root, "ModeSelectMenu");
        panels.initialPanel = &panel.addComponent<engine::SpritePanel>();
        modes = &engine::createChild(panel, "grid").addComponent<script_modesMenu>();
    });
    UIHelpers::RefreshUnlockables();  // no menu scene: the broadcast only
    EXPECT_EQ(broadcasts, 1);
    eng().loadSceneNow("UI");
    // One frame lets the panel manager bring in its initial panel, which the refresh below needs
    // to find as the current one.
    runFrames(1);
    UIHelpers::RefreshUnlockables();
    EXPECT_EQ(modes->inits, 1);
    EXPECT_EQ(broadcasts, 2);
    EXPECT_EQ(UIHelpers::GetCurrentPanel()->name(), "ModeSelectMenu");
    engine::ui::panelManager(eng())->Dismiss(true, false);
    UIHelpers::RefreshUnlockables();
    EXPECT_EQ(modes->inits, 1);
    EXPECT_EQ(UIHelpers::GetCurrentPanel(), nullptr);
}

// The inactive target under a comes before the active one under b, so a search by name alone would
// return the wrong node. The search includes the root itself and gives null when no name matches.
TEST_F(UIHelpersTest, FindTransformInChildrenSkipsInactiveNodes) {
    GameObject& root = GameObject::create("root");
    GameObject& a = engine::createChild(root, "a");
    engine::createChild(a, "target").setActive(false);
    GameObject& b = engine::createChild(root, "b");
    GameObject& found = engine::createChild(b, "target");
    EXPECT_EQ(UIUtility::FindTransformInChildren(root.transform(), "target"), &found.transform());
    EXPECT_EQ(UIUtility::FindTransformInChildren(root.transform(), "root"), &root.transform());
    EXPECT_EQ(UIUtility::FindTransformInChildren(root.transform(), "none"), nullptr);
}

// The loader finds its picture by a template path that ends in the prefab name, here Shotgun, and
// passes state changes on to the toggle that the template carries.
TEST_F(UIHelpersTest, ImageLoaderLoadsThePictureAndSwitchesItsState) {
    eng().registerTemplate("weapon_menu/Weapons/Shotgun", [](GameObject& g) {
        g.addComponent<engine::SpriteToggle>().states = {"locked", "owned"};
    });
    GameObject& slot = GameObject::create("slot");
    script_ImageLoader* loader = nullptr;
    {
        engine::Engine::BuildScope scope(eng());
        loader = &slot.addComponent<script_ImageLoader>();
        // The name has to be set before the scope closes, because the loader must already be valid
        // right after it, without a frame.
        loader->imagePrefabName = "Shotgun";
    }
    ASSERT_TRUE(loader->IsValid());
    loader->SetToggleState("owned");
    EXPECT_EQ(loader->GetToggleState()->StateName(), "owned");
    // An unknown state name is logged and the toggle keeps the state it had.
    loader->SetToggleState("golden");
    EXPECT_TRUE(logContains("Could not find the toggle state for golden"));
    EXPECT_EQ(loader->GetToggleState()->StateName(), "owned");
    loader->SetToggleState(0);
    EXPECT_EQ(loader->GetToggleState()->StateNum(), 0);
    // No template is registered for this type, so the loader ends up without a toggle and the next
    // state change only logs.
    loader->imageType("Nothing");
    loader->SetToggleState("owned");
    EXPECT_TRUE(logContains("ImageLoader no toggle state exists for ID: owned"));
}

// The text already on the label becomes the hint at start-up. A click empties the current text and
// opens the keyboard, and the hint returns if editing ends with nothing typed.
TEST_F(UIHelpersTest, TextBoxTypesBackspacesAndShowsItsHint) {
    GameObject& box = GameObject::create("search");
    auto& label = engine::createChild(box, "label").addComponent<engine::SpriteText>();
    label.setText("Search friends");
    auto& manager = box.addComponent<EditableTextBoxManager>();
    manager.textNode = &label;
    std::vector<std::string> changes;
    manager.TextChangedDelegate = [&](const std::string& t) { changes.push_back(t); };
    runFrames(1);
    EXPECT_EQ(manager.defaultText, "Search friends");
    manager.OnTextBoxClicked();
    EXPECT_EQ(manager.currentText, "");
    DeviceKeyboard::Type("ab");
    // The box takes in typed text on the next frame, so both letters arrive as one change, "ab",
    // and not as two.
    runFrames(1);
    DeviceKeyboard::PressBackspaceKey();
    runFrames(1);
    EXPECT_EQ(manager.currentText, "a");
    EXPECT_EQ(changes, (std::vector<std::string>{"ab", "a"}));
    // A typed backspace character deletes like the backspace key, which leaves the text empty for
    // the hint check after Done.
    DeviceKeyboard::Type("\b");
    runFrames(1);
    EXPECT_EQ(manager.currentText, "");
    DeviceKeyboard::Done();
    runFrames(1);
    EXPECT_FALSE(manager.textEditingActive);
    EXPECT_EQ(label.text(), "Search friends");
    EXPECT_EQ(DeviceKeyboard::OpenCount(), 1);
}

// The bar is added to the label's text for show: 20 frames are 0.4 s, in the first half of the
// second, and 30 frames are 0.6 s, in the second half.
TEST_F(UIHelpersTest, TextBoxCursorBlinksInTheSecondHalfOfEachSecond) {
    GameObject& box = GameObject::create("search");
    auto& label = engine::createChild(box, "label").addComponent<engine::SpriteText>();
    label.characterSize = 20.0f;
    auto& manager = box.addComponent<EditableTextBoxManager>();
    manager.textNode = &label;
    runFrames(1);
    manager.OnTextBoxClicked();
    DeviceKeyboard::Type("x");
    runFrames(20);  // 0.4 s
    EXPECT_EQ(label.text(), "x");
    runFrames(10);
    EXPECT_EQ(label.text(), "x|");
    // While the bar shows, the label is shifted right by half the bar's width.
    EXPECT_EQ(label.transform().localPosition().x, label.GetWidth("|") * 0.5f);
}

}  // namespace

namespace {

// The offer button is shown while the enabling component is active and hidden as soon as that
// component's object is switched off, with no frame needed.
TEST_F(UIHelpersTest, CanvasOfferButtonFollowsItsComponentAndToggleResponse) {
    GameObject& screen = GameObject::create("Canvas");
    auto& manager = screen.addComponent<CanvasUI_Manager>();
    GameObject& offer = engine::createChild(screen, "Offer");
    // Starts hidden, so that its showing after one frame can only come from the component added
    // below.
    offer.setActive(false);
    manager.OfferButton = &offer;
    GameObject& shower = engine::createChild(screen, "shower");
    shower.addComponent<EnableCanvasOfferButton>();
    runFrames(1);
    EXPECT_TRUE(offer.activeSelf());
    shower.setActive(false);
    EXPECT_FALSE(offer.activeSelf());
    auto& respond = engine::createChild(screen, "hint").addComponent<RespondToToggle>();
    // Called by name with the integer 1, which has to arrive as true and so hides the object. The
    // direct call with false then works although the object is inactive.
    respond.callMethod("SetActiveInverseOfToggleValue", 1);
    EXPECT_FALSE(respond.gameObject().activeSelf());
    respond.SetActiveInverseOfToggleValue(false);
    EXPECT_TRUE(respond.gameObject().activeSelf());
}

}  // namespace
