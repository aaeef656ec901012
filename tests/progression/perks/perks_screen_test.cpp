// The perks screens of the run scene: the canvas screen's price, play, free-perks and boost
// videos and popups, and the sprite menu's perks per mode and its row layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/Managers.h"
#include "core/bridges/NetworkState.h"
#include "core/localisation/StringExtensions.h"
#include "engagement/AdData.h"
#include "engagement/InterstitialManager.h"
#include "engagement/analytics/CTAAnalyticGenerator.h"
#include "engine/AppInfo.h"
#include "engine/ui/Driver.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/SpriteUIManager.h"
#include "platform/Advertising.h"
#include "progression/missions/MissionSetMenu.h"
#include "progression/perks/PerkBoostManager.h"
#include "progression/perks/PerksCanvasManager.h"
#include "progression/perks/PerksContent.h"
#include "progression/perks/script_perksMenu.h"
#include "run/RunFixture.h"
#include "store/Money.h"
#include "support/AdStandIn.h"
#include "support/DailyChallengeToday.h"
#include "ui/Content.h"
#include "ui/popups/script_popupManager.h"

namespace hftest {
namespace {

using Mode = Hollowfield::GAME_MODE;
using PERK = script_perkManager::PERK;
using POPUPS = script_popupManager::POPUPS;
using UIMode = PerksCanvasManager::UIMode;
using Ads = Tavlin::Advertising::Advertising;
using State = script_moveAction::GameState;

// Works the perks screens as a player does: enter loads the run scene, tap presses controls by
// their path, and the texts and switches are read back. The screen member stays null until enter
// has run.
class PerksScreenTest : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        // The UI content is registered before a run scene is loaded, so the screens can be built
        // from it.
        hf::ui::registerContent(eng());
        popups = script_popupManager::Instance();
    }
    // A returning player with coins enters the run scene: it opens on the perks screen.
    void enter(int coins, Mode mode = Mode::CLASSIC) {
        // The profile and the wallet are set up before the scene loads, because the screen that
        // opens depends on both.
        makeReturningPlayer();
        setCoins(coins);
        // A fatal assertion leaves only the function it is in, so this wrapper is what stops enter
        // here. The tests wrap their call to enter for the same reason.
        ASSERT_NO_FATAL_FAILURE(loadRunScene(mode));
        screen = PerksCanvasManager::Find();
        ASSERT_NE(screen, nullptr);
        runFrames(2);  // interactions come on the frame after the screen shows
    }
    static void setCoins(int coins) {
        PlayerProfile::SetInt(PlayerProfile::CloudId::PERK_TOKENS, coins);
        Money::LoadMoney();
    }
    // Panels are named after the perk's enum name, so one rule gives the path for any perk.
    static std::string panel(PERK p) { return "PerksCanvas/Panels/Perk Panel - " + engine::name(p); }
    bool tap(const std::string& path) { return engine::ui::tap(eng(), path); }
    bool switchOn(PERK p) { return tap(panel(p) + "/Toggle"); }
    // Call this with the scene loaded and for a perk that has a panel, since the object found is
    // used at once.
    engine::canvas::Toggle& toggle(PERK p) {
        return *engine::ui::find(eng(), panel(p) + "/Toggle")->getComponent<engine::canvas::Toggle>();
    }
    std::string price() { return engine::ui::text(eng(), "PerksCanvas/TotalCost"); }
    // The play button speaks for the whole canvas screen: it is hidden while a popup or another
    // screen has taken over.
    bool shown() { return engine::ui::isShown(eng(), "PerksCanvas/PlayButton"); }
    POPUPS top() const { return popups->KindOf(popups->GetActivePopup()); }
    void dismissTop() {
        runSeconds(1.0);  // the popup's input delay
        // A popup has to be open here. The second after it gives the popup time to close and the
        // screen time to come back.
        popups->GetActivePopup()->Dismiss();
        runSeconds(1.0);
    }

    script_popupManager* popups = nullptr;
    PerksCanvasManager* screen = nullptr;
};

TEST_F(PerksScreenTest, AReturningPlayerMeetsTheScreenAndItsPriceFollowsTheSwitches) {
    ASSERT_NO_FATAL_FAILURE(enter(1000));
    EXPECT_EQ(screen->CurrentUIMode(), UIMode::Canvas);
    EXPECT_TRUE(shown());
    EXPECT_EQ(engine::ui::currentPanelName(eng()), "PerksMenu");
    EXPECT_EQ(move->currentState, State::INACTIVE) << "nothing runs under the screen";
    EXPECT_EQ(engine::ui::text(eng(), "PerksCanvas/TotalCoins"), StringExtensions::FormatCurrency(1000));
    EXPECT_EQ(price(), "0");
    EXPECT_EQ(engine::ui::text(eng(), panel(PERK::SKIP_AHEAD) + "/Header"), "Skip ahead");
    EXPECT_EQ(engine::ui::text(eng(), panel(PERK::SKIP_AHEAD) + "/Value"), "500");

    // Each of these perks costs 100, so the total goes from 0 to 200 and falls back to 100 when
    // one is switched off again.
    ASSERT_TRUE(switchOn(PERK::SKIP_AHEAD));
    ASSERT_TRUE(switchOn(PERK::AMMO_BOOST));
    EXPECT_EQ(price(), "200");
    EXPECT_TRUE(perks().IsPerkActive(PERK::AMMO_BOOST));
    // The same switch turns the perk off, and the perk manager has to follow it as well as the
    // price.
    ASSERT_TRUE(tap(panel(PERK::AMMO_BOOST) + "/Toggle"));
    EXPECT_EQ(price(), "100");
    EXPECT_FALSE(perks().IsPerkActive(PERK::AMMO_BOOST));

    ASSERT_TRUE(tap("PerksCanvas/PlayButton"));
    EXPECT_EQ(move->currentState, State::GAME);
    EXPECT_FALSE(shown());
    // The lock must be gone when the run starts, or the player could not use the controls.
    EXPECT_FALSE(engine::SpriteUIManager::current().inputLocked());
    EXPECT_EQ(Money::GetAmount(), 900) << "the run start charges the one perk";
    EXPECT_EQ(engine::ui::currentPanelName(eng()), "HUD");
}

TEST_F(PerksScreenTest, TheVeryFirstLaunchStartsTheFirstRunOnceTheSceneWasDrawn) {
    ASSERT_NO_FATAL_FAILURE(loadRunScene());  // a new player: no run completed yet
    // The sprite menu counts the runs it starts, which lets the test tell one start from several.
    auto* menu = engine::ui::find(eng(), "GUICamera/UIRoot/PerksMenu")->getComponent<script_perksMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(move->currentState, State::INACTIVE);
    // The start is not immediate, so the test waits for the state to change, with a limit in case
    // it never does.
    ASSERT_TRUE(runUntil([&] { return move->currentState != State::INACTIVE; }, 10));
    EXPECT_EQ(move->currentState, State::INTRO) << "the first run opens with the intro";
    EXPECT_EQ(menu->runs, 1);
    // The first run does not go through the canvas screen, so the mode is still Original.
    EXPECT_EQ(PerksCanvasManager::Find()->CurrentUIMode(), UIMode::Original);
    runFrames(5);
    EXPECT_EQ(menu->runs, 1) << "started once";
}

TEST_F(PerksScreenTest, APlayerWhoCannotAffordIsToldAndComesBackToTheSamePerks) {
    // The three perks below cost 300, so 250 coins are 50 short.
    ASSERT_NO_FATAL_FAILURE(enter(250));
    for (PERK p : {PERK::SKIP_AHEAD, PERK::AMMO_BOOST, PERK::MORE_DROPS}) ASSERT_TRUE(switchOn(p));
    EXPECT_EQ(price(), "300");

    ASSERT_TRUE(tap("PerksCanvas/PlayButton"));
    EXPECT_EQ(top(), POPUPS::PERK_TOKENS);
    EXPECT_EQ(move->currentState, State::INACTIVE);
    EXPECT_FALSE(shown());
    EXPECT_EQ(Money::GetAmount(), 250);
    // A second press while the popup is up changes nothing.
    screen->NavToPlayingGameAttempt();
    // The call above goes to the handler directly, because the play button is hidden along with
    // the screen and cannot be tapped.
    EXPECT_EQ(popups->GetActivePopupCount(), 1);

    dismissTop();
    EXPECT_EQ(popups->GetActivePopupCount(), 0);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(logContains("Returning to perks because"));
    // The refusal must not clear the choice, so the player can buy coins or drop a perk without
    // choosing again.
    for (PERK p : {PERK::SKIP_AHEAD, PERK::AMMO_BOOST, PERK::MORE_DROPS}) EXPECT_TRUE(toggle(p).isOn());
    EXPECT_EQ(price(), "300");
}

TEST_F(PerksScreenTest, TheChallengeDogIsNotPricedSoAnAffordableRunIsNeverRefused) {
    makeReturningPlayer();
    // The challenge is set before the scene loads, so the screen opens with the dog already lent.
    setTodaysChallenge(*hf::core::manager<DailyChallengeManager>(*root),
                       DailyChallengeManager::ContentType::DOG, Mode::CLASSIC)
        .content = "shepherd";
    ASSERT_TRUE(hf::core::manager<DailyChallengeManager>(*root)->IsDailyChallengeDogActive());
    // 100 coins pay for one perk. If the dog were priced too, the total would be 200 and the play
    // button would open the popup for missing coins.
    ASSERT_NO_FATAL_FAILURE(enter(100));
    ASSERT_TRUE(switchOn(PERK::DOG));
    ASSERT_TRUE(switchOn(PERK::SKIP_AHEAD));
    EXPECT_EQ(price(), "100") << "the run start charges only skip-ahead";

    ASSERT_TRUE(tap("PerksCanvas/PlayButton"));
    EXPECT_EQ(popups->GetActivePopupCount(), 0);
    EXPECT_EQ(move->currentState, State::GAME);
    EXPECT_EQ(Money::GetAmount(), 0);
    EXPECT_EQ(perks().perksCharged, std::vector<PERK>{PERK::SKIP_AHEAD});
}

TEST_F(PerksScreenTest, AFreePerksVideoSwitchesEveryOfferedPerkOnForOneFreeRun) {
    ASSERT_NO_FATAL_FAILURE(enter(40));
    // This makes a video available; without it the button below reports that there are none.
    startAds();
    ASSERT_TRUE(tap("PerksCanvas/FreePerksButton"));
    ASSERT_TRUE(videoShowing());
    // Passing true plays the video to its end, which is what earns the reward.
    hf::platform::AdNetwork::current().finishVideo(true);

    // The expected perks come from the same list the game uses for this mode, so the test follows
    // a change to that list.
    const std::vector<PERK> offered = hf::progression::PerksOfMode(Mode::CLASSIC);
    for (PERK p : offered) {
        EXPECT_TRUE(toggle(p).isOn()) << engine::name(p);
        EXPECT_FALSE(toggle(p).interactable) << engine::name(p) << " is locked on";
    }
    EXPECT_FALSE(perks().IsPerkActive(PERK::BATTERYBOOST)) << "a pitch-black perk is not offered here";
    EXPECT_EQ(price(), "0");
    EXPECT_FALSE(screen->freePerksForIviButton->interactable);
    // Read after the video, because watching it also pays coins: the later comparison then covers
    // the run start alone.
    const int coins = Money::GetAmount();
    EXPECT_EQ(coins, 40 + AdData::Get().GetWatchVideoReward(true));

    ASSERT_TRUE(tap("PerksCanvas/PlayButton"));
    EXPECT_EQ(move->currentState, State::GAME);
    EXPECT_EQ(Money::GetAmount(), coins) << "the free run charges nothing";
    EXPECT_TRUE(perks().perksWereFree);

    // The screen before the next run: the free run's perks are off and can be changed.
    perks().Reset();  // as the death of a free run does
    // Opening the screen again has to undo the free state: the switches are off, they can be used,
    // and the video is on offer once more.
    ASSERT_TRUE(PerksCanvasManager::OpenFromMissions());
    runFrames(1);
    for (PERK p : offered) {
        EXPECT_FALSE(toggle(p).isOn()) << engine::name(p);
        EXPECT_TRUE(toggle(p).interactable) << engine::name(p);
    }
    EXPECT_TRUE(screen->freePerksForIviButton->interactable);
}

TEST_F(PerksScreenTest, ABoostVideoBoostsItsPanelsPerkForTheNextRun) {
    ASSERT_NO_FATAL_FAILURE(enter(500));
    const std::string ammo = panel(PERK::AMMO_BOOST);
    // A panel shows either the boost button or the timer, depending on whether its boost is
    // running.
    EXPECT_TRUE(engine::ui::isShown(eng(), ammo + "/BoostButton"));
    EXPECT_FALSE(engine::ui::isShown(eng(), ammo + "/Timer"));
    startAds();
    ASSERT_TRUE(tap(ammo + "/BoostButton"));
    hf::platform::AdNetwork::current().finishVideo(true);
    // The boost is stored as soon as the video ends, while the panel still shows the old value.
    EXPECT_GT(hf::progression::perkBoosts()->PerkBoostRemaining(PERK::AMMO_BOOST).count(), 0);
    EXPECT_EQ(engine::ui::text(eng(), ammo + "/Value"), "150") << "the new look waits for its animation";
    // Long enough for the panel's animation to finish and the value to go from 150 to 200.
    runSeconds(1.6);
    EXPECT_EQ(engine::ui::text(eng(), ammo + "/Value"), "200");
    EXPECT_TRUE(engine::ui::isShown(eng(), ammo + "/Timer"));
    EXPECT_FALSE(engine::ui::isShown(eng(), ammo + "/BoostButton"));

    ASSERT_TRUE(switchOn(PERK::AMMO_BOOST));
    // Starting the run takes the snapshot of the boosts, so the two questions below have to come
    // after it.
    ASSERT_TRUE(tap("PerksCanvas/PlayButton"));
    EXPECT_TRUE(hf::progression::perkBoosts()->IsPerkBoostedThisRun(PERK::AMMO_BOOST));
    EXPECT_FALSE(hf::progression::perkBoosts()->IsPerkBoostedThisRun(PERK::SKIP_AHEAD));
}

TEST_F(PerksScreenTest, NoVideoOrNoInternetIsReportedAndTheScreenReturnsAfter) {
    ASSERT_NO_FATAL_FAILURE(enter(500));
    // startAds has not been called yet, so this press finds no video.
    ASSERT_TRUE(tap("PerksCanvas/FreePerksButton"));  // no video available
    EXPECT_EQ(top(), POPUPS::NO_MORE_VIDEOS);
    EXPECT_TRUE(logContains("No more videos"));
    EXPECT_FALSE(shown());
    dismissTop();
    EXPECT_TRUE(shown());

    engine::AppInfo::current().internetReachability = engine::NetworkReachability::NotReachable;
    // Videos are available this time, so the popup below can only be due to the missing
    // connection.
    startAds();
    ASSERT_TRUE(tap(panel(PERK::SKIP_AHEAD) + "/BoostButton"));
    EXPECT_EQ(top(), POPUPS::GENERIC);
    EXPECT_FALSE(videoShowing());
    dismissTop();
    EXPECT_TRUE(shown());
}

TEST_F(PerksScreenTest, ABoostRewardWithoutItsPanelChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(enter(500));
    // Pressing a boost button normally leaves its panel here until the reward arrives. Clearing it
    // plays a reward that no panel is waiting for.
    screen->perkPanelToBoostAfterIVI = nullptr;
    screen->OnRewardedVideoRewarded_CanvasManager("Perks_Screen", "PERKS_BOOST", 0);
    EXPECT_TRUE(logContains("perkPanelToBoostAfterIVI is null when it shouldn't be"));
    // Every perk is checked, since a reward without a panel must not land on some other perk.
    for (PERK p : engine::members<PERK>())
        EXPECT_LE(hf::progression::perkBoosts()->PerkBoostRemaining(p).count(), 0) << engine::name(p);
}

TEST_F(PerksScreenTest, PitchBlackShowsItsOwnPerksAndSwitchesTheOthersOff) {
    // Both perks are switched on before the scene loads, so it is the opening of the screen that
    // has to sort them out.
    perks().EnablePerk(PERK::SKIP_AHEAD);
    perks().EnablePerk(PERK::HEADSTART750);
    ASSERT_NO_FATAL_FAILURE(enter(500, Mode::PITCHBLACK));
    for (PERK p : engine::members<PERK>()) {
        const auto offered = hf::progression::PerksOfMode(Mode::PITCHBLACK);
        // Each perk is checked both ways: an offered one must be shown and any other must be
        // hidden.
        const bool in = std::find(offered.begin(), offered.end(), p) != offered.end();
        EXPECT_EQ(engine::ui::isShown(eng(), panel(p) + "/Toggle"), in) << engine::name(p);
    }
    EXPECT_FALSE(perks().IsPerkActive(PERK::SKIP_AHEAD));
    EXPECT_TRUE(perks().IsPerkActive(PERK::HEADSTART750));
    EXPECT_TRUE(toggle(PERK::HEADSTART750).isOn());
    // Only the headstart is left to pay for; skip-ahead would have made it 200.
    EXPECT_EQ(price(), "100");
    EXPECT_EQ(engine::ui::text(eng(), panel(PERK::HEADSTART750) + "/Value"), "750");
}

TEST_F(PerksScreenTest, BackGoesToTheMissionsOnceAfterAMoment) {
    ASSERT_NO_FATAL_FAILURE(enter(500));
    auto* menu = engine::ui::find(eng(), "GUICamera/UIRoot/PerksMenu")->getComponent<script_perksMenu>();
    ASSERT_NE(menu, nullptr);
    // Back is called on the sprite menu, which handles leaving even while the canvas screen is the
    // one on show.
    menu->Back();
    EXPECT_TRUE(menu->leavingScreen) << "a second press is ignored";
    menu->Back();
    EXPECT_TRUE(shown()) << "the way back waits 0.1 s";
    // 0.2 s is past the delay of 0.1 s, so the change of screen has happened by now.
    runSeconds(0.2);
    EXPECT_FALSE(shown());
    // Leaving puts the canvas manager back to Original, so the canvas screen does not cover the
    // missions.
    EXPECT_EQ(screen->CurrentUIMode(), UIMode::Original);
    EXPECT_EQ(engine::ui::currentPanelName(eng()), "MissionSets");
    auto* missions = engine::Engine::current().findObjectOfType<MissionSetMenu>();
    ASSERT_NE(missions, nullptr);

    // The mission screen's Next comes back here, initialising the sprite menu again.
    runSeconds(2.0);
    ASSERT_TRUE(tap("GUICamera/UIRoot/MissionSets/buttons/ButtonNext"));
    runFrames(2);
    EXPECT_TRUE(shown());
    // The flag has to be cleared on the way back in, or Back would be ignored from then on.
    EXPECT_FALSE(menu->leavingScreen);
    EXPECT_EQ(engine::ui::currentPanelName(eng()), "PerksMenu");
}

// ---- the sprite menu

class PerksMenuLayoutTest : public EngineFixture {};

TEST_F(PerksMenuLayoutTest, ButtonsSitInOneCentredRowScaledByTheirToggles) {
    struct Case {
        float spacing, scale;
        int n;
        std::vector<float> xs;
    };
    // The position is (i - (n - 1) / 2) x spacing x scale. For spacing 1.5, scale 2 and the first
    // of four, that is -1.5 x 3 = -4.5. An odd count puts one button at 0, an even count leaves
    // the centre empty.
    for (const Case& c :
         {Case{2.0f, 1.0f, 1, {0.0f}}, Case{2.0f, 1.0f, 3, {-2.0f, 0.0f, 2.0f}},
          Case{1.5f, 2.0f, 4, {-4.5f, -1.5f, 1.5f, 4.5f}}, Case{1.0f, 0.5f, 2, {-0.25f, 0.25f}}})
        for (int i = 0; i < c.n; ++i)
            EXPECT_EQ(script_perksMenu::RowPosition(c.spacing, c.scale, i, c.n), c.xs[std::size_t(i)])
                << "spacing " << c.spacing << ", scale " << c.scale << ", " << i << " of " << c.n;

    // The definition's order decides the places; the toggle's world scale counts, not the button's.
    engine::GameObject& go = engine::GameObject::create("PerksMenu");
    auto& menu = go.addComponent<script_perksMenu>();
    menu.perkSpacing = 2.0f;
    // The menu is three times as wide and each slot below is a third as wide, so a toggle's world
    // scale is 3 x 1/3 = 1 and the row is laid out with the plain spacing of 2.
    go.transform().setLocalScale({3.0f, 1.0f, 1.0f});
    for (PERK p : engine::members<PERK>()) {
        // The slots start at height 5 and depth 1, to show that the layout changes x and leaves
        // the other two alone.
        engine::GameObject& slot = engine::createChild(go, engine::name(p), {0.0f, 5.0f, 1.0f});
        slot.transform().setLocalScale({1.0f / 3.0f, 1.0f, 1.0f});
        auto& btn = engine::createChild(slot, "Button").addComponent<engine::UIButton>();
        engine::createChild(btn.gameObject(), "Toggle").addComponent<engine::SpriteToggle>();
        // The buttons are added in enum order, because the menu finds a perk's button by using the
        // perk's number as the index.
        menu.perkButtons.emplace_back(&btn);
    }
    menu.perkDefinitions = {{Mode::CLASSIC, {PERK::DOG, PERK::SKIP_AHEAD, PERK::BARRELS}}};
    // Three perks with a spacing of 2 get the places -2, 0 and 2, in the order in which the
    // definition names them.
    menu.UpdatePerkPositioning(menu.perkDefinitions[0]);
    const auto x = [&](PERK p) { return go.transform().find(engine::name(p))->localPosition(); };
    EXPECT_EQ(x(PERK::DOG).x, -2.0f);
    EXPECT_EQ(x(PERK::SKIP_AHEAD).x, 0.0f);
    EXPECT_EQ(x(PERK::BARRELS).x, 2.0f);
    EXPECT_EQ(x(PERK::BARRELS).y, 5.0f);
    EXPECT_EQ(x(PERK::BARRELS).z, 1.0f);
    EXPECT_EQ(x(PERK::AMMO_BOOST).x, 0.0f) << "a perk outside the definition stays";
}

TEST_F(PerksScreenTest, TheSpriteMenuShowsTheModesPerksAndSwitchesThemThroughItsButtons) {
    ASSERT_NO_FATAL_FAILURE(enter(500, Mode::MASSACRE));
    auto* menu = engine::ui::find(eng(), "GUICamera/UIRoot/PerksMenu")->getComponent<script_perksMenu>();
    ASSERT_NE(menu, nullptr);
    // A definition list without the mode falls back to its first entry.
    menu->perkDefinitions = {{Mode::PITCHBLACK, {PERK::BATTERYBOOST, PERK::DOG, PERK::BRIGHTERLIGHT}},
                             {Mode::CLASSIC, {PERK::SKIP_AHEAD}}};
    // Switched on before Init, so that Init has something to switch off.
    perks().EnablePerk(PERK::SKIP_AHEAD);
    menu->Init();
    for (PERK p : engine::members<PERK>()) {
        const bool in = p == PERK::BATTERYBOOST || p == PERK::DOG || p == PERK::BRIGHTERLIGHT;
        EXPECT_EQ(menu->perkButtons[std::size_t(p)]->gameObject().activeSelf(), in) << engine::name(p);
    }
    EXPECT_FALSE(perks().IsPerkActive(PERK::SKIP_AHEAD)) << "a perk the mode does not offer is switched off";

    engine::UIButton* dog = menu->perkButtons[std::size_t(PERK::DOG)].get();
    const auto* t = dog->getComponentInChildren<engine::SpriteToggle>(true);
    // The handler gets the button itself and finds the perk from it. One press has to update the
    // perk manager, the toggle, the button's text, the total and the look of the play button.
    menu->PerkToggled(dog);
    EXPECT_TRUE(perks().IsPerkActive(PERK::DOG));
    EXPECT_EQ(t->StateNum(), 1);
    EXPECT_EQ(engine::ui::text(eng(), "GUICamera/UIRoot/PerksMenu/PerkSlots/DOG/Button/txt_equipped"),
              "Unequip");
    EXPECT_EQ(menu->perkTokensLabel->text(), StringExtensions::FormatCurrency(100));
    EXPECT_TRUE(menu->playButton->isCTa);
    // The same call switches the perk off again, and the total goes back from 100 to 0.
    menu->PerkToggled(dog);
    EXPECT_FALSE(perks().IsPerkActive(PERK::DOG));
    EXPECT_EQ(menu->perkTokensLabel->text(), StringExtensions::FormatCurrency(0));

    // Free perks show as free and cannot be switched off.
    perks().perksFree = true;
    // The flag was set behind the menu's back, so the menu has to be told to refresh. The dog was
    // switched off above, so this refresh is also what switches it on.
    menu->UpdateSelectedPerks();
    EXPECT_EQ(engine::ui::text(eng(), "GUICamera/UIRoot/PerksMenu/PerkSlots/DOG/Button/txt_equipped"),
              "Free");
    menu->PerkToggled(dog);
    EXPECT_TRUE(perks().IsPerkActive(PERK::DOG));
    EXPECT_FALSE(perks().IsPerkActive(PERK::SKIP_AHEAD)) << "a free perk outside the definition stays off";
}

}  // namespace
}  // namespace hftest
