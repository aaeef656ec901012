// The in-run HUD in the run scene: the digit displays, the best-score marker, the daily-challenge
// preview, the weapon display, popups covering the play field, HUD_OFF and pausing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "engine/ui/SpritePanel.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "run/RunFixture.h"
#include "run/input/ControllerInputManager.h"
#include "run/script_gameGUI.h"
#include "support/DailyChallengeToday.h"
#include "ui/hud/HUDDigits.h"
#include "ui/hud/InGamePopupManager.h"
#include "ui/hud/script_HUDMenu.h"
#include "ui/hud/script_pauseMenu.h"
#include "ui/popups/script_popupManager.h"

namespace hftest {
namespace {

using Mode = Hollowfield::GAME_MODE;

// What the digits show, least significant first: a digit, or '-' for a renderer that is off.
std::string shown(const std::vector<engine::Ref<engine::Renderer>>& digits) {
    std::string out;
    for (const auto& r : digits) {
        // A renderer that is off still takes a place in the string, so the length always equals
        // the number of digits and a place that wrongly goes dark or lights up changes the result.
        if (!r->enabled()) {
            out += '-';
            continue;
        }
        // The strip's offset encodes the digit: y = 0.9 stands for 0 and each further digit lowers
        // y by 0.1, so y = 0.2 gives (0.9 - 0.2) * 10 = 7. Rounding matters because the float
        // result can land just under 7, which a plain cast would turn into 6.
        const float y = r->material()->mainTextureOffset().y;
        out += char('0' + int(std::lround((0.9f - y) * 10.0f)));
    }
    return out;
}

// Tests must call start() before they touch hud or the other helpers. The run's counters and
// movement state come from RunFixture, and the tests write them directly to put the HUD into a
// given situation.
class HudTest : public RunFixture {
  protected:
    // A failed ASSERT in here returns from start() only, not from the calling test, so a test can
    // still go on to use a null hud after the failure is reported.
    void start(Mode mode = Mode::CLASSIC) {
        startPlaying(mode);
        hud = script_HUDMenu::GetInstance();
        ASSERT_NE(hud, nullptr);
        ASSERT_TRUE(hud->gameActive);
    }
    // One HUD frame with the run's counters at these values.
    void frame(int distance, int kills = 0) {
        // The counters are written right before a direct update() call, with no engine frame
        // between, so the run cannot move them on before the HUD reads them.
        stats->currentDistance = distance;
        stats->currentKills = kills;
        hud->update();
    }
    bool paused() const { return script_gameGUI::gamePaused; }
    bool pauseMenuShowing() const { return hud->pauseMenu->getComponent<engine::SpritePanel>()->isShowing(); }
    // The key is held for one frame and released for another. The second frame lets the engine see
    // the key up, so that a following tap counts as a new press.
    void tapEscape() {
        engine::Input::state().press(engine::KeyCode::Escape);
        runFrames(1);
        engine::Input::state().release(engine::KeyCode::Escape);
        runFrames(1);
    }

    script_HUDMenu* hud = nullptr;
};

// The meter is built by hand from bare objects here, so this test needs the engine but no running
// game.
class HudDigitsTest : public EngineFixture {};

TEST_F(HudDigitsTest, TheAmmunitionMeterShowsWholeAndFractionalCountsClampedTo999) {
    auto& meter = engine::GameObject::create("meter").addComponent<script_ammoMeter>();
    for (int i = 0; i < 4; ++i) {
        auto& r =
            engine::createChild(meter.gameObject(), "d" + std::to_string(i)).addComponent<engine::Renderer>();
        // shown() reads the texture offset from each renderer's material, so every digit needs one
        // before the first count is set.
        r.setSharedMaterial(engine::Material::create("strip"));
        meter.digits.emplace_back(&r);
    }
    meter.decimalPoint = &engine::createChild(meter.gameObject(), "point");
    // Digits read from the right: 12.3 gives "321-" with the tenths first, and 120 gives "021-".
    // Unused higher places go dark, but 0.5 keeps its units zero as "50--". 1234 is clamped to
    // 999, so the fourth renderer stays off even there.
    const struct {
        float count;
        bool isFloat;
        const char* digits;
        bool point;
    } cases[] = {
        {7.0f, false, "7---", false}, {120.0f, false, "021-", false}, {1234.0f, false, "999-", false},
        {0.5f, true, "50--", true},   {12.3f, true, "321-", true},    {0.0f, false, "0---", false},
        {99.9f, true, "999-", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        meter.SetIsFloat(c.isFloat);
        // The forced refresh makes each row redraw in full, whatever the row before it left on the
        // renderers.
        meter.SetAmmo(c.count, true);
        EXPECT_EQ(shown(meter.digits), c.digits);
        EXPECT_EQ(meter.decimalPoint->activeSelf(), c.point);
    }
    // The same value leaves the renderers alone unless a refresh is forced.
    meter.SetIsFloat(false);
    meter.SetAmmo(7.0f, false);
    // The units digit is switched off behind the meter's back. If the repeated 7 caused a redraw
    // it would come back on, so four dashes prove that the call did nothing; Refresh() then
    // restores it from the stored count.
    meter.digits[0]->setEnabled(false);
    meter.SetAmmo(7.0f, false);
    EXPECT_EQ(shown(meter.digits), "----");
    meter.Refresh();
    EXPECT_EQ(shown(meter.digits), "7---");
    // Refreshing an empty meter hides it.
    meter.SetAmmo(0.0f, false);
    // This differs from the table's zero row, where a forced SetAmmo(0) draws a single "0".
    meter.Refresh();
    EXPECT_EQ(shown(meter.digits), "----");
}

TEST_F(HudTest, TheArmourCounterShowsTenthsAndFlashesFromFiveSeconds) {
    start();
    script_armorCounter& armour = *hud->armorCounter;
    armour.gameObject().setActive(true);
    move->IsInvincible = true;
    // Six and three seconds lie on either side of the flash threshold. The counter shows tenths
    // first, so 6.0 reads as "06-".
    move->InvincibleTimer = 6.0f;
    hud->SetArmorCount();
    EXPECT_EQ(shown(armour.digits), "06-");
    EXPECT_TRUE(armour.decimalPoint->activeSelf());
    // The animator changes state during an engine frame, not inside SetArmorCount(), so a frame
    // has to run before its state is checked.
    runFrames(1);
    EXPECT_FALSE(armour.flashingRedAnimation->currentState(0).isName("anim_immortalityIconFlash"));

    move->InvincibleTimer = 3.0f;
    hud->SetArmorCount();
    EXPECT_EQ(shown(armour.digits), "03-");
    runFrames(1);
    EXPECT_TRUE(armour.flashingRedAnimation->currentState(0).isName("anim_immortalityIconFlash"));

    move->InvincibleTimer = 0.4f;
    hud->SetArmorCount();
    EXPECT_EQ(shown(armour.digits), "40-") << "a leading zero below one second";

    // With invincibility over, SetArmorCount() switches the whole counter off, even though the
    // timer still holds 0.4.
    move->IsInvincible = false;
    hud->SetArmorCount();
    EXPECT_FALSE(armour.gameObject().activeSelf());
}

TEST_F(HudTest, TheBestIsMarkedOnceInTheFrameTheRunPassesIt) {
    struct Case {
        const char* name;
        Mode mode;
        int best;
        bool marked;
    };
    for (const Case c :
         {Case{"classic", Mode::CLASSIC, 50, true}, Case{"a first run", Mode::CLASSIC, 0, false},
          Case{"hardcore", Mode::HARDCORE, 50, true}, Case{"massacre", Mode::MASSACRE, 50, true}}) {
        SCOPED_TRACE(c.name);
        start(c.mode);
        // All three records get the same value, so the case works whichever one the mode reads.
        // Init() has to follow, because start() has already set up the HUD with the earlier
        // records.
        stats->bestDistance = stats->bestDistanceHardcore = stats->bestKillsMassacre = c.best;
        hud->Init();
        const bool massacre = c.mode == Mode::MASSACRE;
        engine::GameObject& note = massacre ? *hud->killsNotification : *hud->distanceNotification;
        const auto at = [&](int v) { massacre ? frame(0, v) : frame(v); };
        at(40);
        // Equalling the record is not enough: 50 against a best of 50 leaves the marker off, and
        // 51 turns it on. With a best of 0 there is nothing to beat, so even 51 stays unmarked.
        at(50);
        EXPECT_FALSE(note.activeSelf());
        at(51);
        EXPECT_EQ(note.activeSelf(), c.marked);
        // The marker is switched off by hand so that a second marking at 60 or 80 would be
        // visible.
        note.setActive(false);
        at(60);
        at(80);
        EXPECT_FALSE(note.activeSelf()) << "staying above the best does not mark it again";
        if (!massacre && c.best > 0) {
            EXPECT_EQ(hud->bestDistance->text(), std::to_string(c.best) + "m");
        }
        EXPECT_EQ(hud->bestKills->IsHidden(), !massacre);
    }
}

TEST_F(HudTest, TheDailyChallengeIsQueuedOnceWhenStoredProgressPlusTheRunReachesIt) {
    using Status = DailyChallengeManager::DCRewardStatus;
    using Criteria = DailyChallengeManager::CriteriaType;
    struct Case {
        const char* name;
        Mode challengeMode;
        Status status;
        Criteria criteria;
        bool queued;
    };
    const Case cases[] = {
        {"distance in the mode", Mode::CLASSIC, Status::NOT_STARTED, Criteria::DISTANCE, true},
        {"kills in progress", Mode::CLASSIC, Status::IN_PROGRESS, Criteria::KILLS, true},
        {"another mode", Mode::HARDCORE, Status::NOT_STARTED, Criteria::DISTANCE, false},
        {"already achieved", Mode::CLASSIC, Status::ACHIEVED, Criteria::DISTANCE, false},
        {"already rewarded", Mode::CLASSIC, Status::REWARDED, Criteria::DISTANCE, false},
    };
    start();
    DailyChallengeManager* dc = root->dailyChallengeManager.get();
    ASSERT_NE(dc, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DailyChallengeManager::Challenge& challenge = hftest::setTodaysChallenge(
            *dc, DailyChallengeManager::ContentType::WEAPON, c.challengeMode, false, "dc", c.criteria);
        // With a target of 50 and 30 already stored, the run has to add 20: at 19 the total is 49
        // and nothing is queued, at 20 it is 50.
        challenge.criteria_amount = 50;
        PlayerProfile::SetInt(PlayerProfile::CloudId::DC_REWARD_STATS, int(c.status));
        PlayerProfile::SetInt(PlayerProfile::CloudId::DC_CURRENT_PROGRESS, 30);
        hud->Init();  // the stored progress is read here
        InGamePopupManager& queue = *hud->inGamePopupMgr;
        const bool kills = c.criteria == Criteria::KILLS;
        const auto at = [&](int v) { kills ? frame(0, v) : frame(v); };
        at(19);
        // A popup queued by the previous case must be gone by now, or this check fails for the
        // next one.
        EXPECT_TRUE(queue.queuedUpPopup.empty());
        at(20);
        // Further frames beyond the target would queue duplicates if the HUD did not remember that
        // it had already announced the challenge.
        at(25);
        at(40);
        // This has to be an ASSERT, since calling front() on an empty queue below is undefined.
        ASSERT_EQ(queue.queuedUpPopup.size(), c.queued ? 1u : 0u);
        if (c.queued) {
            // QueueUpPopups() returns the popup belonging to a type, which identifies the queued
            // one. It is called only after the size check, so it cannot disturb the count.
            EXPECT_EQ(queue.queuedUpPopup.front().get(),
                      queue.QueueUpPopups(InGamePopupManager::InGamePopupType::DC_COMPLETE));
        }
    }
}

TEST_F(HudTest, TheWeaponDisplayFollowsTheWeaponInHand) {
    start();
    engine::GameObject& icon = hud->weaponIcon->gameObject();
    hud->SetWeaponType("NONE", false);  // the hand is already empty: nothing changes
    EXPECT_FALSE(icon.activeSelf());
    EXPECT_TRUE(hud->ammoEmpty->IsHidden());

    hud->SetWeaponType("PISTOL", false);
    hud->SetAmmoCount(12);
    EXPECT_TRUE(icon.activeSelf());
    EXPECT_EQ(hud->currentType, "PISTOL");
    EXPECT_EQ(shown(hud->ammoMeter->digits), "21-");

    hud->AmmoWarning();
    EXPECT_TRUE(icon.getComponent<engine::Animation>()->isPlaying());
    hud->SetWeaponType("PISTOL", true);  // the same type: only the flash stops
    EXPECT_FALSE(hud->ammoFlashing);
    EXPECT_FALSE(icon.getComponent<engine::Animation>()->isPlaying());
    // The repeated call passed true for a fractional count, yet the meter keeps whole numbers,
    // because a call with the same type does not reach the format change.
    EXPECT_FALSE(hud->ammoMeter->isFloat);

    hud->SetWeaponType("NONE", false);
    EXPECT_FALSE(icon.activeSelf());
    // Going from a weapon to an empty hand raises the marker, unlike the NONE to NONE call at the
    // start.
    EXPECT_FALSE(hud->ammoEmpty->IsHidden());
    EXPECT_EQ(shown(hud->ammoMeter->digits), "---");

    // Unpausing with an empty hand hides the icon and the no-weapon marker.
    hud->UnPause();
    EXPECT_FALSE(icon.activeSelf());
    EXPECT_TRUE(hud->ammoEmpty->IsHidden());

    // A weapon is put back in hand so that death has a type to remember: typeAtDeath must be taken
    // before currentType is reset to NONE.
    hud->SetWeaponType("FLAMER", true);
    hud->PlayerDied();
    EXPECT_EQ(hud->currentType, "NONE");
    EXPECT_EQ(hud->typeAtDeath, "FLAMER");
    EXPECT_FALSE(icon.activeSelf());
    EXPECT_TRUE(hud->pauseButton->IsHidden());
}

TEST_F(HudTest, APopupHidesThePlayOverlayAndItsCloseBringsTheModesCounterBack) {
    for (Mode mode : {Mode::CLASSIC, Mode::MASSACRE}) {
        SCOPED_TRACE(engine::name(mode));
        start(mode);
        hud->SetWeaponType("PISTOL", false);
        hud->SetAmmoCount(5);
        hud->OnPopupShow();
        EXPECT_TRUE(hud->pauseButton->IsHidden());
        EXPECT_FALSE(hud->distanceCounter->activeSelf());
        EXPECT_FALSE(hud->killCounter->activeSelf());
        EXPECT_FALSE(hud->weaponIcon->gameObject().activeSelf());
        EXPECT_EQ(shown(hud->ammoMeter->digits), "---");

        hud->OnPopupClose();
        EXPECT_FALSE(hud->pauseButton->IsHidden());
        EXPECT_EQ(hud->distanceCounter->activeSelf(), mode != Mode::MASSACRE);
        EXPECT_EQ(hud->killCounter->activeSelf(), mode == Mode::MASSACRE);
        EXPECT_TRUE(hud->weaponIcon->gameObject().activeSelf());
        // No new SetAmmoCount() call is made after the popup, so the 5 must have survived while
        // the digits were dark.
        EXPECT_EQ(shown(hud->ammoMeter->digits), "5--");
    }
}

TEST_F(HudTest, WithHudOffNothingIsDrawnAndTheWeaponAndQueueAreIgnored) {
    // The setting is stored before start() because the HUD reads it while being set up.
    PlayerProfile::SetLocalInt(PlayerProfile::LocalId::HUD_OFF, 1);
    start();
    EXPECT_FALSE(hud->hudOn);
    EXPECT_FALSE(hud->ammoMeter->digits[0]->enabled());
    EXPECT_FALSE(hud->weaponIcon->getComponent<engine::Renderer>()->enabled());
    EXPECT_FALSE(hud->distanceCounter->activeSelf());
    hud->SetWeaponType("PISTOL", false);
    hud->SetAmmoCount(9);
    EXPECT_EQ(hud->currentType, "NONE");
    EXPECT_FALSE(hud->weaponIcon->gameObject().activeSelf());
    // The queue was never initialised: a notification is handed out but not queued.
    InGamePopup* grave =
        hud->inGamePopupMgr->QueueUpPopups(InGamePopupManager::InGamePopupType::SOCIAL_UPSELL_GRAVE);
    EXPECT_NE(grave, nullptr);
    EXPECT_TRUE(hud->inGamePopupMgr->queuedUpPopup.empty());
}

TEST_F(HudTest, EscapePausesTheRunUnlessAPopupIsUpAndTheMenusEscapeResumesIt) {
    start();
    runFrames(2);
    tapEscape();
    ASSERT_TRUE(paused());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(engine::AudioListener::current().paused);
    EXPECT_TRUE(pauseMenuShowing());
    EXPECT_FALSE(hud->getComponent<engine::SpritePanel>()->isShowing());
    EXPECT_EQ(ControllerInputManager::GetInputMode(), INPUT_MODE::MENU);
    // Distance and clock are compared exactly, without a tolerance, since a paused run must add
    // nothing at all to either over the 30 frames.
    const float distance = move->distanceCount;
    const double clock = eng().time().time;
    runFrames(30);
    EXPECT_EQ(move->distanceCount, distance) << "the run stands still while paused";
    EXPECT_EQ(eng().time().time, clock);

    tapEscape();
    EXPECT_FALSE(paused());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::AudioListener::current().paused);
    EXPECT_TRUE(hud->getComponent<engine::SpritePanel>()->isShowing());
    EXPECT_EQ(ControllerInputManager::GetInputMode(), INPUT_MODE::GAMEPLAY);
    runFrames(2);
    EXPECT_GT(move->distanceCount, distance);

    // A popup up takes the key: no pause.
    auto& popup = engine::GameObject::create("popup").addComponent<script_popup>();
    // Setting the pointer is enough to make a popup count as open; nothing has to be shown.
    script_popupManager::Instance()->currentPopup = &popup;
    tapEscape();
    EXPECT_FALSE(paused());
    // The popup is cleared before the next check, otherwise it would block the key itself and the
    // hidden button would prove nothing.
    script_popupManager::Instance()->currentPopup.reset();

    // Hidden by a tutorial, the pause button keeps the back key from pausing too.
    hud->pauseButton->Hide(true);
    tapEscape();
    EXPECT_FALSE(paused());
}

TEST_F(HudTest, SendingTheAppToTheBackgroundPausesAPlayedRun) {
    start();
    eng().pauseApp();
    runFrames(1);
    EXPECT_TRUE(paused());
    EXPECT_TRUE(pauseMenuShowing());
    // Returning to the app does not resume the run. The pause made on leaving stays in force until
    // the player ends it, so the listener must remain paused too.
    eng().resumeApp();
    runFrames(1);
    EXPECT_TRUE(engine::AudioListener::current().paused) << "the paused run stays silent";
}

}  // namespace
}  // namespace hftest
