// The screen checks made as screens show: faults planted in a small screen are each reported,
// modal popups refuse taps on what they cover, and the shipped screens, popups and string tables
// pass.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "FrontEndFixture.h"
#include "core/Hollowfield.h"
#include "core/localisation/StringTable.h"
#include "engine/Resources.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteUIManager.h"
#include "engine/ui/UIButton.h"
#include "run/input/ControllerInputManager.h"
#include "ui/ScreenChecks.h"
#include "ui/popups/PopupBuilders.h"
#include "ui/popups/script_popupManager.h"

using engine::GameObject;
using hf::ui::ScreenChecks;
using POPUPS = script_popupManager::POPUPS;

namespace {

bool failedWith(std::string_view text) {
    for (const std::string& f : ScreenChecks::Failures())
        if (f.find(text) != std::string::npos) return true;
    return false;
}

std::string allFailures() {
    std::string out;
    for (const std::string& f : ScreenChecks::Failures()) out += f + "\n";
    return out;
}

TEST(ScreenCheckIds, TextsShapedLikeIdsAreToldFromWords) {
    const struct {
        const char* text;
        bool id;
    } cases[] = {{"TXT_NEW_BEST", true}, {"MG_TOTAL_KILLS_5", true}, {"TXT_OK", true},   {"OK", false},
                 {"NEW BEST!", false},   {"txt_ok", false},          {"2,427 m", false}, {"_TXT", false},
                 {"12_34", false}};
    for (const auto& c : cases) EXPECT_EQ(ScreenChecks::LooksLikeId(c.text), c.id) << c.text;
}

// A panel of our own on a panel manager, with whatever labels and buttons a case plants.
class ScreenChecksTest : public hftest::FrontEndFixture {
  protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        checkScreens = false;  // the cases plant faults
        GameObject& gui = GameObject::create("GUICamera");
        GameObject& root = engine::createChild(gui, "UIRoot");
        panels = &root.addComponent<engine::SpritePanelManager>();
        screen = &engine::createChild(root, "Screen");
        panel = &screen->addComponent<engine::SpritePanel>();
        ControllerInputManager::Init();
    }
    void show() {
        panels->BringIn(*panel, true, false);
        runFrames(ScreenChecks::kSettleFrames + 2);
    }
    engine::SpriteText& label(const std::string& name, const std::string& text) {
        auto& l = hf::ui::label(*screen, name);
        l.setText(text);
        return l;
    }

    engine::SpritePanelManager* panels = nullptr;
    GameObject* screen = nullptr;
    engine::SpritePanel* panel = nullptr;
};

TEST_F(ScreenChecksTest, EachPlantedFaultOfAShownScreenIsReportedOnce) {
    label("value_score", "1,250");
    label("value_empty", "  ");
    label("value_raw", "TXT_NO_SUCH_TEXT");
    label("TXT_NOT_IN_ANY_TABLE", "shown anyway");
    label("TXT_OK", "OK");
    auto& hidden = label("value_hidden", "");
    hidden.Hide(true);
    auto& bare = engine::createChild(*screen, "ButtonBare").addComponent<engine::UIButton>();
    (void)bare;
    auto& wrong = engine::createChild(*screen, "ButtonWrong").addComponent<engine::UIButton>();
    wrong.scriptWithMethodToInvoke = panels;
    wrong.methodToInvoke = "NoSuchMethod";
    EXPECT_TRUE(ScreenChecks::Failures().empty());  // nothing is checked before it shows

    show();
    EXPECT_TRUE(failedWith("panel Screen: label GUICamera/UIRoot/Screen/value_empty is empty"));
    EXPECT_TRUE(failedWith("label GUICamera/UIRoot/Screen/value_raw shows the text id \"TXT_NO_SUCH_TEXT\""));
    for (const char* language : {"English", "French", "German"})
        EXPECT_TRUE(failedWith("text id TXT_NOT_IN_ANY_TABLE is missing in " + std::string(language)));
    EXPECT_TRUE(failedWith("button GUICamera/UIRoot/Screen/ButtonBare has no action"));
    EXPECT_TRUE(failedWith("ButtonWrong calls NoSuchMethod, which its target does not have"));
    EXPECT_FALSE(failedWith("value_score"));
    EXPECT_FALSE(failedWith("value_hidden"));
    EXPECT_FALSE(failedWith("TXT_OK"));
    EXPECT_EQ(ScreenChecks::Failures().size(), 7u) << allFailures();
    EXPECT_TRUE(logContains("error: screen check:") || logContains("screen check: panel Screen"));

    // Shown again later: checked again, but a failure already told is not told twice.
    panels->Dismiss(true, false);
    runFrames(2);
    show();
    EXPECT_EQ(ScreenChecks::Failures().size(), 7u);
    std::ostringstream err;
    EXPECT_TRUE(ScreenChecks::Report(err, "menu"));
    EXPECT_EQ(err.str(), "hollowfield menu: 7 screen checks failed\n");
}

TEST_F(ScreenChecksTest, ADriverTapChecksTheScreenBeforeItActs) {
    label("value_empty", "");
    auto& leave = engine::createChild(*screen, "ButtonLeave").addComponent<engine::UIPanelButton>();
    leave.panel = "Elsewhere";
    panels->BringIn(*panel, true, false);
    runFrames(1);  // shown, not yet settled
    EXPECT_TRUE(ScreenChecks::Failures().empty());
    ui::tap(leave);
    EXPECT_TRUE(failedWith("value_empty is empty"));
}

TEST_F(ScreenChecksTest, APopupWithoutAWayOutIsReported) {
    script_popupManager* manager = script_popupManager::Instance();
    ASSERT_NE(manager, nullptr);
    script_popup& controls = *manager->GetPopupOfType(POPUPS::CONTROLS);
    // The controls tutorial ignores the back key: with its buttons gone it cannot be left.
    for (auto* b : controls.gameObject().getComponentsInChildren<engine::UIButton>(true))
        b->gameObject().setActive(false);
    manager->LaunchPopup(POPUPS::CONTROLS, true);
    runFrames(ScreenChecks::kSettleFrames + 2);
    EXPECT_TRUE(failedWith("popup CONTROLS: the popup cannot be left")) << allFailures();
}

TEST_F(ScreenChecksTest, APopupWhoseWayOutLeavesItUpIsReported) {
    script_popupManager* manager = script_popupManager::Instance();
    GenericPopup* popup = manager->LaunchGenericPopup("Stuck");
    ASSERT_NE(popup, nullptr);
    // Its OK button is bound to something that does not close it.
    popup->okButton->scriptWithMethodToInvoke = manager;
    popup->okButton->methodToInvoke = "ResetPopupButtons";
    runSeconds(0.6);
    EXPECT_EQ(hf::ui::LeaveTopPopup(eng()), "ButtonOk");
    runFrames(ScreenChecks::kLeaveFrames + 2);
    EXPECT_TRUE(failedWith("popup GENERIC: the popup cannot be left: pressing ButtonOk left it up"))
        << allFailures();

    // A way out that works is not reported.
    manager->DismissPopup();
    runFrames(30);
    manager->LaunchPopup(POPUPS::GRAPHICS_POPUP, true);
    runSeconds(0.6);
    EXPECT_FALSE(hf::ui::LeaveTopPopup(eng()).empty());
    runFrames(ScreenChecks::kLeaveFrames + 2);
    EXPECT_FALSE(failedWith("popup GRAPHICS_POPUP: the popup cannot be left"));
}

TEST_F(ScreenChecksTest, APopupCoversTheScreenUnderItUntilItIsDismissed) {
    int pressed = 0;
    auto& under = engine::createChild(*screen, "ButtonUnder").addComponent<engine::UIButton>();
    under.AddInputDelegate([&](engine::POINTER_INFO& p) {
        if (p.evt == engine::POINTER_INFO::INPUT_EVENT::TAP) ++pressed;
    });
    show();
    script_popupManager* manager = script_popupManager::Instance();
    GenericPopup* popup = manager->LaunchGenericPopup("No internet connection");
    ASSERT_NE(popup, nullptr);
    runSeconds(0.6);  // past the popup's input delay

    EXPECT_FALSE(ui::tap(under)) << "a covered control refuses a tap, as a finger's would be";
    EXPECT_FALSE(ui::tap(eng(), "GUICamera/UIRoot/Screen/ButtonUnder"));
    EXPECT_EQ(pressed, 0);
    EXPECT_TRUE(engine::SpriteUIManager::IsCovered(*screen));
    EXPECT_FALSE(engine::SpriteUIManager::IsCovered(popup->gameObject()));
    // The popup's own button takes the tap.
    EXPECT_TRUE(ui::tap(*popup->okButton));
    runUntil([&] { return !script_popupManager::PopupsActive(); }, 60);
    EXPECT_FALSE(script_popupManager::PopupsActive());
    EXPECT_TRUE(ui::tap(under));
    EXPECT_EQ(pressed, 1);
}

TEST_F(ScreenChecksTest, ATouchOutsideDismissesOnlyATapToDismissPopup) {
    show();
    script_popupManager* manager = script_popupManager::Instance();
    const engine::Vec2 corner{5.0f, 5.0f};
    // The blocker is brought in with the popup and catches a finger anywhere.
    manager->LaunchGenericPopup("No internet connection");
    runSeconds(0.6);
    auto* blocker = manager->inputBlocker->getComponent<engine::SpritePanel>();
    ASSERT_NE(blocker, nullptr);
    EXPECT_TRUE(blocker->isShowing());
    EXPECT_TRUE(ui::tapAt(eng(), corner));
    EXPECT_TRUE(manager->IsPopupActive(POPUPS::GENERIC)) << "the generic popup waits for its button";

    script_popup& darkenator = *manager->GetPopupOfType(POPUPS::DARKENATOR);
    manager->LaunchDarkenator(true);
    runSeconds(0.6);
    ASSERT_TRUE(darkenator.tapToDimiss);
    EXPECT_TRUE(ui::tapAt(eng(), corner));
    runFrames(30);
    EXPECT_TRUE(manager->IsPopupActive(POPUPS::GENERIC)) << "the tap left the darkenator";
    manager->DismissPopup();
    runFrames(30);
    EXPECT_FALSE(blocker->isShowing());
    EXPECT_FALSE(ui::tapAt(eng(), corner));
}

// The shipped screens: every popup kind shown over the main menu passes the checks.
class ShippedScreensTest : public hftest::FrontEndFixture {};

TEST_F(ShippedScreensTest, EveryPopupOfTheTemplatePassesWhenShownOverTheMainMenu) {
    checkScreens = false;  // launched bare, their value labels stay empty
    bootToMainMenu();
    ScreenChecks::Start(eng());
    script_popupManager* manager = script_popupManager::Instance();
    ASSERT_NE(manager, nullptr);
    for (int i = 0; i < int(POPUPS::NUM_GAME_POPUPS); ++i) {
        const POPUPS kind = POPUPS(i);
        if (!manager->LaunchPopup(kind, true)) continue;
        runFrames(ScreenChecks::kSettleFrames + 2);
        while (script_popupManager::PopupsActive()) {
            manager->DismissPopup();
            runFrames(30);
        }
    }
    // Value labels are filled by the code that launches a popup for a reason, not here.
    std::string failures;
    for (const std::string& f : ScreenChecks::Failures())
        if (f.find("/value_") == std::string::npos) failures += f + "\n";
    EXPECT_EQ(failures, "");
}

// Every id a shipped table holds is in every shipped table, and every label the shipped scenes
// and templates name by an id is in them too.
TEST_F(ShippedScreensTest, EveryTableHoldsEveryIdAndEveryLabelIdOfTheScenesAndTemplates) {
    std::set<std::string> ids;
    for (const auto& lang : StringTable::ShippedLanguages()) {
        std::unordered_map<std::string, std::string> table;
        auto text =
            engine::Resources::loadText(std::string(StringTable::kShippedBaseName) + lang.stringtableName);
        ASSERT_TRUE(text && StringTable::ReadTable(*text, table)) << lang.stringtableName;
        for (const auto& [id, value] : table) {
            ids.insert(id);
            EXPECT_FALSE(value.empty()) << id << " in " << lang.stringtableName;
        }
    }
    // The scenes a session passes, with the popup manager's template in each.
    std::set<std::string> labelIds;
    auto collect = [&] {
        script_popupManager::Instance();
        for (GameObject* g : eng().objects())
            if (g->getComponent<engine::SpriteText>() && g->name().starts_with("TXT_") &&
                ScreenChecks::LooksLikeId(g->name()))
                labelIds.insert(StringTable::KeyOf(g->name()));
    };
    bootToMainMenu();
    collect();
    eng().loadSceneNow("fenmarch_dynamic");
    runFrames(5);
    collect();
    ASSERT_GT(labelIds.size(), 20u);
    ids.insert(labelIds.begin(), labelIds.end());
    // The checker of the engine that booted (the boot restarts the engine).
    ScreenChecks& checks = ScreenChecks::Start(eng());
    ASSERT_EQ(checks.Languages().size(), StringTable::ShippedLanguages().size());
    for (const std::string& id : ids)
        for (std::size_t i = 0; i < checks.Languages().size(); ++i)
            EXPECT_TRUE(checks.LanguageHas(i, id)) << id << " is missing in " << checks.Languages()[i];
}

}  // namespace
