// The mode-select screen's tiles (locked, unlocked, today's challenge open or completed, best
// scores), its controller grid, a tile's play and the mode information popup; the older modes
// menu's tiles and row.
#include <gtest/gtest.h>

#include "core/Content.h"
#include "core/localisation/StringExtensions.h"
#include "engagement/analytics/CTAAnalyticGenerator.h"
#include "engine/ui/SpritePanel.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "progression/dailychallenge/DailyChallengeFixture.h"
#include "progression/dailychallenge/DailyChallengeModeSelectMenu.h"
#include "progression/dailychallenge/DailyChallengePopups.h"
#include "progression/modes/ModeSelectContent.h"
#include "progression/modes/script_modesMenu.h"
#include "ui/Content.h"
#include "ui/script_menuTransition.h"
#include "weapons/tables/WeaponData.h"

namespace {

using engine::GameObject;
using hftest::DailyChallengeFixture;
using DC = DailyChallengeManager;
using Id = PlayerProfile::CloudId;
using Mode = Hollowfield::GAME_MODE;
using Status = DC::DCRewardStatus;
using POPUPS = script_popupManager::POPUPS;

// Shows the mode-select screen inside a real panel switcher and reads its tiles back. A test sets
// the level, the scores and, if wanted, a daily challenge, then calls screen() once; it builds a
// new set of menus, lets one frame pass and runs Init. The tile, default button and panel helpers
// use the pointers that screen() fills in, so they come after it. Changes made later reach the
// tiles through another Init, a frame or the challenge manager's event, depending on what the test
// is about.
class ModeSelectTest : public DailyChallengeFixture {
  protected:
    void SetUp() override {
        DailyChallengeFixture::SetUp();
        hf::core::registerContent(eng());
        hf::ui::registerContent(eng());
        // A known current mode: the default button falls back to this mode's tile when no
        // challenge is open, and later checks compare against it.
        root->SetMode(Mode::CLASSIC);
    }

    // The front end's switcher with the mode-select and a hardcore panel; the screen shown.
    DailyChallengeModeSelectMenu& screen() {
        GameObject& menus = GameObject::create("Menus");
        // The whole tree stays inactive until both panels exist and the first one is named, so the
        // manager does not start on a half-built set.
        menus.setActive(false);
        manager = &menus.addComponent<engine::SpritePanelManager>();
        switcher = &menus.addComponent<script_menuTransition>();
        GameObject& panel = engine::createChild(menus, "DailyChallengeMenu");
        panel.setActive(false);
        auto& sprite = panel.addComponent<engine::SpritePanel>();
        hf::progression::buildModeSelectScreen(panel, *switcher);
        // An empty panel is enough here, as tests only ask whether the manager has switched to it.
        hardcorePanel = &engine::createChild(menus, "HardcoreMenu").addComponent<engine::SpritePanel>();
        manager->initialPanel = &sprite;
        panel.setActive(true);
        menus.setActive(true);
        // One frame lets the manager bring up its initial panel before the menu is initialised.
        runFrames(1);
        menu = panel.getComponent<DailyChallengeModeSelectMenu>();
        menu->Init();
        return *menu;
    }
    // Looks a tile up by its mode, so tests do not depend on tile order. If none matches, the
    // failure is recorded and the first tile is returned so that there is something to refer to.
    DailyChallengeModeItem& tile(Mode mode) {
        for (auto& node : menu->modeNodes)
            if (node.mode == mode) return *node.ModeItem();
        ADD_FAILURE() << "no tile";
        return *menu->modeNodes[0].ModeItem();
    }
    // Makes a manager whose only row is a 1200 kill challenge with a pistol as its content; just
    // the mode and the reward status vary. If the screen is already up, run Init afterwards.
    void challenge(Mode mode, Status status) {
        DC& dc = freshManager(
            {row("today", DC::CriteriaType::KILLS, 1200, mode, DC::ContentType::WEAPON, "pistol")});
        dc.RewardStatus(status);
    }
    // The menu keeps its default as a tier and an index, so this turns the pair into a button that
    // can be compared with a tile's.
    engine::UIButton* defaultButton() { return menu->GetButton(menu->defaultTier, menu->defaultButton); }
    // Expected lock text, made with the same translation call so that tests do not carry the
    // wording.
    static std::string missions(int level) {
        return Hollowfield::Instance()->strings->TranslateWithParameter("MISSIONSTOUNLOCK", level);
    }

    engine::SpritePanelManager* manager = nullptr;
    script_menuTransition* switcher = nullptr;
    engine::SpritePanel* hardcorePanel = nullptr;
    DailyChallengeModeSelectMenu* menu = nullptr;
};

TEST_F(ModeSelectTest, WithoutAChallengeTilesShowTheirLocksAndBestScores) {
    setLevel(2);  // below the challenges and every mode threshold
    // Scores are stored for an unlocked and a locked mode, so that the locked one can be seen to
    // stay hidden.
    PlayerProfile::SetInt(Id::bestDistance, 1234);
    PlayerProfile::SetInt(Id::bestKillsMassacre, 77);
    screen();
    for (Mode m : {Mode::CLASSIC, Mode::MASSACRE, Mode::HARDCORE, Mode::PITCHBLACK}) {
        DailyChallengeModeItem& t = tile(m);
        SCOPED_TRACE(engine::name(m));
        EXPECT_EQ(t.IsUnlocked(), m == Mode::CLASSIC);
        EXPECT_FALSE(t.IsDailyChallenge());
        EXPECT_TRUE(t.playBtn->isCTa) << "every play button calls to action without a challenge";
        EXPECT_FALSE(shown(t.trialNode));
        EXPECT_FALSE(shown(t.timer.groupBase));
        EXPECT_EQ(t.highLightPanel->StateName(), "NORMAL");
        // The title's state name comes from a table indexed by the mode's number.
        EXPECT_EQ(t.titlePanel->StateName(), DailyChallengeModeItem::ModeTypes[std::size_t(m)]);
        EXPECT_EQ(shown(t.lockedGroup.groupBase), m != Mode::CLASSIC);
        // A locked tile returns no active button, which is what keeps it out of the controller row
        // counted below.
        EXPECT_EQ(t.GetActiveButton() != nullptr, m == Mode::CLASSIC);
    }
    // The state name differs from the mode's own name here; the literal pins down what the table
    // lookup in the loop cannot.
    EXPECT_EQ(tile(Mode::PITCHBLACK).titlePanel->StateName(), "FLASHLIGHT");
    EXPECT_EQ(text(tile(Mode::MASSACRE).lockedGroup.value), missions(5));
    EXPECT_EQ(text(tile(Mode::HARDCORE).lockedGroup.value), missions(8));
    // Checks the helper itself: if the translation dropped its number, the lock texts above would
    // match whatever level they were given.
    EXPECT_NE(missions(8).find('8'), std::string::npos);
    // The best score shows on an unlocked tile only, one digit per node.
    EXPECT_TRUE(shown(tile(Mode::CLASSIC).scoreGroup.scoreGroupNode));
    // Node 0 holds the units, so 1234 read from the first node on gives 4321.
    const auto& digits = tile(Mode::CLASSIC).scoreGroup.distanceCounter.numberNode;
    EXPECT_EQ(text(digits[0].value) + text(digits[1].value) + text(digits[2].value) + text(digits[3].value),
              "4321");
    EXPECT_FALSE(shown(tile(Mode::MASSACRE).scoreGroup.scoreGroupNode));
    // Only unlocked tiles play; the current mode's is the default button.
    EXPECT_EQ(menu->NumOfButtonsInTier(1), 1);
    EXPECT_EQ(defaultButton(), tile(Mode::CLASSIC).GetActiveButton());
    // Unlike the play row, this tier counts locked tiles as well.
    EXPECT_EQ(menu->NumOfButtonsInTier(2), 4) << "every title opens its information";
}

TEST_F(ModeSelectTest, AnOpenChallengeLendsItsModeAndMarksOnlyItsTile) {
    // Level 3 is below the 5 that massacre needs, so only the challenge can open the tile.
    setLevel(3);
    challenge(Mode::MASSACRE, Status::IN_PROGRESS);
    screen();
    DailyChallengeModeItem& massacre = tile(Mode::MASSACRE);
    EXPECT_TRUE(massacre.IsUnlocked()) << "open for trial without being owned";
    EXPECT_TRUE(massacre.IsDailyChallenge());
    EXPECT_EQ(massacre.highLightPanel->StateName(), "ACTIVE");
    EXPECT_TRUE(massacre.playBtn->isCTa);
    EXPECT_TRUE(shown(massacre.trialNode));
    EXPECT_TRUE(shown(massacre.challenge.challengeGroup));
    EXPECT_TRUE(shown(massacre.timer.groupBase));
    EXPECT_FALSE(text(massacre.timer.TimerText).empty());
    EXPECT_FALSE(shown(massacre.challengeComplete.groupBase));
    EXPECT_FALSE(shown(massacre.lockedGroup.groupBase));
    const WeaponRow* trial = root->dailyChallengeManager->GetTrialWeaponData();
    ASSERT_NE(trial, nullptr);
    // The weapon's trial mark depends on whether the player owns that weapon, so the expected
    // value is taken from the unlock manager instead of being fixed.
    EXPECT_EQ(shown(massacre.challenge.trailNode), !root->unlockManager->IsWeaponUnlocked(trial->ID));
    // With a challenge open the call to action belongs to its tile alone; without one, every tile
    // has it.
    for (Mode m : {Mode::CLASSIC, Mode::HARDCORE, Mode::PITCHBLACK}) {
        EXPECT_FALSE(tile(m).playBtn->isCTa) << engine::name(m);
        EXPECT_FALSE(shown(tile(m).trialNode)) << engine::name(m);
        EXPECT_EQ(tile(m).highLightPanel->StateName(), "NORMAL");
    }
    EXPECT_EQ(defaultButton(), massacre.GetActiveButton()) << "the challenge's tile, not the current mode's";
    // Classic by level and massacre by its challenge.
    EXPECT_EQ(menu->NumOfButtonsInTier(1), 2);
    // Showing the screen with an open challenge also counts the introduction as seen.
    EXPECT_TRUE(root->dailyChallengeManager->HasSeenIntro());

    // The timer follows the clock while the screen is up.
    const std::string before = text(massacre.timer.TimerText);
    // The clock moves on an hour and one frame runs, with no Init between, so the new text can
    // only come from the per-frame update.
    eng().time().utcSeconds += 3600.0;
    runFrames(1);
    EXPECT_NE(text(massacre.timer.TimerText), before);
}

TEST_F(ModeSelectTest, ACompletedChallengeShowsItsLineAndGivesTheModeBack) {
    setLevel(3);
    challenge(Mode::MASSACRE, Status::ACHIEVED);
    screen();
    DailyChallengeModeItem& massacre = tile(Mode::MASSACRE);
    // The loan ends with the challenge: at level 3 massacre is back under its threshold of 5.
    EXPECT_FALSE(massacre.IsUnlocked()) << "locked again when not owned";
    EXPECT_FALSE(massacre.IsDailyChallenge());
    EXPECT_TRUE(shown(massacre.trialNode));
    EXPECT_TRUE(shown(massacre.challengeComplete.groupBase));
    // Only one of the two completed lines may show; massacre uses the kills one.
    EXPECT_TRUE(shown(massacre.challengeComplete.kills.groupBase));
    EXPECT_FALSE(shown(massacre.challengeComplete.distance.groupBase));
    EXPECT_EQ(text(massacre.challengeComplete.kills.value),
              StringExtensions::Localize("TXT_COMPLETED") + " 1,200");
    EXPECT_FALSE(shown(massacre.timer.groupBase));
    for (Mode m : {Mode::CLASSIC, Mode::MASSACRE, Mode::HARDCORE, Mode::PITCHBLACK}) {
        EXPECT_TRUE(tile(m).playBtn->isCTa) << engine::name(m);
        EXPECT_EQ(tile(m).highLightPanel->StateName(), "NORMAL");
    }
    EXPECT_EQ(defaultButton(), tile(Mode::CLASSIC).GetActiveButton());
    // The waiting reward comes up, as not launched from the results.
    script_popupManager* popups = script_popupManager::Instance();
    ASSERT_TRUE(popups->IsPopupLaunched(POPUPS::DC_COIN_REWARD_POPUP));
    // The popup is looked up by type through its base class, so the cast is needed to reach the
    // flag.
    EXPECT_FALSE(
        dynamic_cast<DailyChallengeCollectPopup*>(popups->GetPopupOfType(POPUPS::DC_COIN_REWARD_POPUP))
            ->launchedFromResults);

    // A distance challenge completed in classic: the distance line with the metre letter.
    challenge(Mode::CLASSIC, Status::REWARDED);
    // The kill criterion and the 1200 are the same as before; only the mode and status changed.
    // The text still moves to the distance line with its M, so the line follows the mode. Init
    // makes the open screen read the new challenge.
    menu->Init();
    EXPECT_EQ(text(tile(Mode::CLASSIC).challengeComplete.distance.value),
              StringExtensions::Localize("TXT_COMPLETED") + " 1,200M");
}

TEST_F(ModeSelectTest, AModesFirstPlayExplainsItAndTheRunStartsOnceTheInformationIsClosed) {
    setLevel(2);
    screen();
    // A known scene name, so that a started run shows as a change.
    root->SetNextScene("UI");
    DailyChallengeModeItem& classic = tile(Mode::CLASSIC);
    classic.PlayOnClicked();
    script_popupManager* popups = script_popupManager::Instance();
    ASSERT_TRUE(popups->IsPopupLaunched(POPUPS::MODE_INFO_POPUP));
    auto* info = dynamic_cast<ModeInfoPopup*>(popups->GetPopupOfType(POPUPS::MODE_INFO_POPUP));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(text(info->titleNode), StringExtensions::Localize("TXT_CLASSIC"));
    EXPECT_EQ(text(info->descriptionNode), StringExtensions::Localize("TXT_CLASSIC_MODE_INFO"));
    // Enough frames for a run to begin if the popup did not hold it back.
    runFrames(30);
    EXPECT_EQ(root->GetNextScene(), "UI") << "no run while the information is up";
    info->DismissOnClick();
    // The scene is set only after the popup has closed and the transition has had frames to run,
    // so checking straight after the dismissal would be too early.
    runFrames(60);
    EXPECT_EQ(root->GetNextScene(), "fenmarch_dynamic");
    EXPECT_EQ(root->GetMode(), Mode::CLASSIC);
}

TEST_F(ModeSelectTest, APlayedHardcoreTileOpensTheLoadoutAndALockedTileIgnoresPlay) {
    // Exactly hardcore's threshold, which shows that reaching the level is enough, while pitch
    // black still needs 12.
    setLevel(8);
    // With a best distance on record this is not hardcore's first play, so no information popup
    // stands between the tile and the loadout.
    PlayerProfile::SetInt(Id::bestDistanceHardcore, 500);
    screen();
    root->SetNextScene("UI");
    tile(Mode::PITCHBLACK).PlayOnClicked();  // locked below level 12
    // The mode is still the one from the set-up, so the locked tile did nothing.
    EXPECT_EQ(root->GetMode(), Mode::CLASSIC);
    tile(Mode::HARDCORE).PlayOnClicked();
    EXPECT_EQ(root->GetMode(), Mode::HARDCORE);
    EXPECT_FALSE(script_popupManager::Instance()->IsPopupLaunched(POPUPS::MODE_INFO_POPUP));
    runFrames(60);
    EXPECT_EQ(manager->currentPanel(), hardcorePanel);
    // The mode is already hardcore, but the scene stays until the loadout screen's own Play.
    EXPECT_EQ(root->GetNextScene(), "UI") << "the loadout starts the run, not the tile";
}

TEST_F(ModeSelectTest, ANewChallengeRebuildsTheScreenOnlyWhileItIsShown) {
    setLevel(3);
    challenge(Mode::HARDCORE, Status::IN_PROGRESS);
    screen();
    // The rebuild depends on this being the current panel, so it is made sure of first.
    ASSERT_EQ(manager->currentPanel(), menu->getComponent<engine::SpritePanel>());
    // Building the screen has already run Init, so the test compares with this count and not with
    // a fixed number.
    const int before = menu->inits;
    const auto* today = root->dailyChallengeManager->GetCurrentDailyChallenge();
    // The event is raised by hand with the same challenge; the screen rebuilds on the event
    // itself, not on a difference in the data.
    root->dailyChallengeManager->OnDailyChallengeChanged.invoke(*today);
    EXPECT_EQ(menu->inits, before + 1);
    // With the panel dismissed, the same event must leave the count alone.
    manager->Dismiss(true, false);
    root->dailyChallengeManager->OnDailyChallengeChanged.invoke(*today);
    EXPECT_EQ(menu->inits, before + 1);
}

// ---------------------------------------------------------------- the older modes menu

class ModesMenuTest : public DailyChallengeFixture {
  protected:
    void SetUp() override {
        DailyChallengeFixture::SetUp();
        hf::core::registerContent(eng());
        hf::ui::registerContent(eng());
        // Fixed thresholds in tile order: classic, massacre, hardcore, flashlight. Hardcore needs
        // 10 here, not the 8 of the mode-select tests.
        root->unlockManager->modeUnlocks = {0, 5, 10, 12};
    }

    // A tile with the children its mode uses.
    GameObject& buildTile(GameObject& parent, int index) {
        static const char* names[] = {"classic", "massacre", "hardcore", "flashlight"};
        // The lock text's name differs from tile to tile, even in case between the last two.
        // Classic's is empty, so no such child is made for it.
        static const char* lockInfo[] = {"", "txt_unlockInfo", "txt_comingSoon", "TXT_COMINGSOON"};
        GameObject& t = engine::createChild(parent, std::string("tile_") + names[index]);
        t.addComponent<engine::UIButton>();
        engine::createChild(t, "txt_description").addComponent<engine::SpriteText>();
        // The order gives the state numbers: 0 is unlocked and 1 is locked.
        engine::createChild(t, "img_bkg").addComponent<engine::SpriteToggle>().states = {"unlocked",
                                                                                         "locked"};
        engine::createChild(t, "img_iconLock");
        engine::createChild(t, "img_icon");
        for (const char* shade : {"_grey", "_white"})
            engine::createChild(t, std::string("txt_") + names[index] + shade)
                .addComponent<engine::SpriteText>();
        if (*lockInfo[index]) engine::createChild(t, lockInfo[index]).addComponent<engine::SpriteText>();
        return t;
    }
    // Builds a new panel on each call and sets the level first. Tiles and buttons are attached
    // while the panel is inactive, and Init is left to the caller, so a test can still change the
    // state before the first build.
    script_modesMenu& menuAt(int level) {
        setLevel(level);
        GameObject& panel = GameObject::create("ModeSelectMenu");
        panel.setActive(false);
        auto& m = panel.addComponent<script_modesMenu>();
        for (int i = 0; i < 4; ++i) m.modes[std::size_t(i)] = &buildTile(panel, i);
        m.backButton = &engine::createChild(panel, "BackButton").addComponent<engine::UIButton>();
        m.moreCoinsButton = &engine::createChild(panel, "CoinsButton").addComponent<engine::UIButton>();
        panel.setActive(true);
        return m;
    }
    // The named child has to exist on that tile, so the lock text must be asked for by the tile's
    // own name for it.
    static std::string childText(const engine::Ref<GameObject>& tile, const char* name) {
        return tile->transform().find(name)->gameObject().getComponent<engine::SpriteText>()->text();
    }
    static bool childShown(const engine::Ref<GameObject>& tile, const char* name) {
        return tile->transform().find(name)->gameObject().activeSelf();
    }
};

TEST_F(ModesMenuTest, TilesFollowTheMissionLevelAndTheRowHoldsOnlyPlayableModes) {
    // Level 7 lies between massacre's 5 and hardcore's 10, giving two playable and two locked
    // tiles.
    script_modesMenu& m = menuAt(7);
    m.Init();
    const auto& massacre = m.modes[1];
    const auto& hardcore = m.modes[2];
    EXPECT_TRUE(massacre->getComponent<engine::UIButton>()->controlIsEnabled());
    EXPECT_TRUE(childShown(massacre, "txt_massacre_white"));
    EXPECT_FALSE(childShown(massacre, "txt_massacre_grey"));
    EXPECT_EQ(childText(massacre, "txt_massacre_white"), StringExtensions::Localize("TXT_MASSACRE"));
    EXPECT_FALSE(childShown(massacre, "img_iconLock"));
    EXPECT_FALSE(hardcore->getComponent<engine::UIButton>()->controlIsEnabled());
    EXPECT_TRUE(childShown(hardcore, "txt_hardcore_grey"));
    EXPECT_TRUE(childShown(hardcore, "img_iconLock"));
    EXPECT_EQ(
        hardcore->transform().find("img_bkg")->gameObject().getComponent<engine::SpriteToggle>()->StateNum(),
        1);
    EXPECT_EQ(childText(hardcore, "txt_comingSoon"),
              root->strings->TranslateWithParameter("MISSIONSTOUNLOCK", 10));
    EXPECT_EQ(childText(m.modes[3], "TXT_COMINGSOON"),
              root->strings->TranslateWithParameter("MISSIONSTOUNLOCK", 12));
    EXPECT_TRUE(childShown(m.modes[3], "TXT_COMINGSOON"));
    // The row: classic and massacre; the last does not wrap.
    ASSERT_EQ(m.NumOfButtonsInTier(1), 2);
    EXPECT_EQ(m.GetButton(1, 1), massacre->getComponent<engine::UIButton>());
    EXPECT_EQ(m.NumOfButtonsInTier(2), 1) << "the coin store with the freemium features on";
    // Focus goes to index 1, the last of two, so a wrap would show up as index 0.
    m.ChangeTier(1, false, 1, false);
    m.NextButton();
    EXPECT_EQ(m.currentButton, 1);

    // Locked hardcore: its action changes nothing.
    root->SetMode(Mode::CLASSIC);
    // Called directly, past the disabled button, to show that the action checks the lock itself.
    m.HardcoreMode();
    EXPECT_EQ(root->GetMode(), Mode::CLASSIC);
}

TEST_F(ModesMenuTest, TheFirstBuildFocusesTheCurrentModeAndTheCoinStoreFollowsTheFreemiumSwitch) {
    struct Case {
        Mode mode;
        int position;
    };
    // The expected positions are not tile indices: massacre is tile 1 but position 2, and hardcore
    // is tile 2 but position 1.
    for (const Case c : {Case{Mode::MASSACRE, 2}, Case{Mode::HARDCORE, 1}, Case{Mode::PITCHBLACK, 3},
                         Case{Mode::CLASSIC, 0}}) {
        root->SetMode(c.mode);
        // The focus is chosen on a menu's first build, so each mode gets a new one. Level 12 meets
        // the highest threshold, which makes all four tiles playable.
        script_modesMenu& m = menuAt(12);
        m.Init();
        EXPECT_EQ(m.selectedItem, c.position) << engine::name(c.mode);
        EXPECT_EQ(m.NumOfButtonsInTier(1), 4);
        // Puts this pass's panel away before the next one is built.
        m.gameObject().setActive(false);
    }
    // Set before the last menu is built; its coin store tier then holds no button, where the
    // earlier test counts one.
    root->deactivateFreemiumFeatures = true;
    script_modesMenu& m = menuAt(12);
    m.Init();
    EXPECT_EQ(m.NumOfButtonsInTier(2), 0);
}

}  // namespace
