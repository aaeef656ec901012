/*
 * Checks what the player can pick up and what the counters show, from single components up to a
 * saved session. Graves and the crate get their weapon table and profile values directly, without
 * a run scene, and are read back after Init. The parking and crow tests place crates in a live
 * run, and the counter tests feed numbers to the odometer, kill and time displays. The last test
 * plays two runs to their ends, builds the engine again on the same data and compares the loaded
 * statistics with those it noted while playing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "RunFixture.h"
#include "engine/Animation.h"
#include "engine/Rendering.h"
#include "engine/ui/canvas/Text.h"
#include "progression/perks/script_perkManager.h"
#include "run/BonusCrowGroup.h"
#include "run/RunCounters.h"
#include "run/script_bonusAction.h"
#include "run/script_bonusPool.h"
#include "run/world/script_enemyAction.h"
#include "support/EngineFixture.h"
#include "weapons/script_weaponAction.h"

namespace hftest {
namespace {

using Id = PlayerProfile::CloudId;
using Mode = Hollowfield::GAME_MODE;
using BONUS_TYPE = script_bonusAction::BONUS_TYPE;
using State = script_moveAction::GameState;
using engine::GameObject;

const std::filesystem::path kWeapons = std::filesystem::path(HF_TESTS_DIR) / "run" / "fixtures" / "weapons";

// The three graves and a crate beside a pickup pool, over a 14-row weapon table; no run scene.
class GraveTest : public EngineFixture {
  protected:
    // The order matters: the resource path has to be in the config before the engine is made, the
    // engine has to exist before the root and the objects, and the pool gets its pickups before
    // the first frame runs.
    void SetUp() override {
        auto cfg = defaultConfig();
        cfg.resourcesPath = kWeapons;
        makeEngine(cfg);
        root = &hf::run::ensureAppRoot();
        root->unlockManager->weaponUnlockData.assign(14, {});
        auto& pool = GameObject::create("BonusPool").addComponent<script_bonusPool>();
        // Each pickup gets one child with a renderer as its only weapon effect, so a test can read
        // entry 0 to see whether the pickup glows.
        auto make = [&](const char* name, BONUS_TYPE type) {
            auto& b = GameObject::create(name).addComponent<script_bonusAction>();
            b.type = type;
            GameObject& glow = GameObject::create("glow");
            glow.transform().setParent(&b.transform(), false);
            glow.addComponent<engine::Renderer>();
            b.weaponEffects = {&glow};
            return &b;
        };
        pool.lastDeath = last = make("last", BONUS_TYPE::LAST_DEATH_GRAVE);
        pool.bestDeath = best = make("best", BONUS_TYPE::BEST_DEATH_GRAVE);
        pool.weaponCrates = {crate = make("crate", BONUS_TYPE::WEAPON_CRATE)};
        runFrames(1);
    }
    // Only sets flags and clears none, so a test that changes the unlocked rows has to reset the
    // table first.
    void unlock(const std::vector<int>& rows) {
        for (int r : rows) root->unlockManager->weaponUnlockData[std::size_t(r)].weaponUnlocked = true;
    }

    Hollowfield* root = nullptr;
    script_bonusAction *last = nullptr, *best = nullptr, *crate = nullptr;
};

// An empty grave is weapon 0 with 0 rounds. Ammunition is rounded to whole rounds, halves to even,
// and a result of 0 empties the grave; the best grave's row 13 alone keeps its fraction. The two
// graves also differ in order: the last grave tests the stored weapon's unlock and then upgrades
// it, while the best grave upgrades first and tests the result. With weapon 3 locked and its
// upgrade 9 unlocked, the best grave therefore offers 9 and the last grave nothing.
TEST_F(GraveTest, GravesOfferTheStoredDeathWeaponWhenItIsUnlocked) {
    struct Case {
        const char* name;
        Mode mode;
        bool bestGrave;
        int weapon;
        float ammo;
        std::vector<int> unlocked;
        int upgrade;  // an upgrade of the weapon, or -1
        int expectWeapon;
        float expectAmmo;
    } cases[] = {
        {"last grave, row 13 with 0.4 rounds to nothing", Mode::CLASSIC, false, 13, 0.4f, {13}, -1, 0, 0.0f},
        {"best grave, row 13 keeps 0.4", Mode::CLASSIC, true, 13, 0.4f, {13}, -1, 13, 0.4f},
        {"row 2 rounds halves to even", Mode::CLASSIC, true, 2, 2.5f, {2}, -1, 2, 2.0f},
        {"row 2 rounds 3.5 up", Mode::CLASSIC, false, 2, 3.5f, {2}, -1, 2, 4.0f},
        {"row 2 with 0.4 is empty", Mode::CLASSIC, true, 2, 0.4f, {2}, -1, 0, 0.0f},
        {"a locked weapon is empty", Mode::CLASSIC, true, 3, 5.0f, {}, -1, 0, 0.0f},
        {"best: an unlocked upgrade replaces the weapon", Mode::CLASSIC, true, 3, 5.0f, {3, 9}, 9, 9, 5.0f},
        {"best: upgraded before the unlock test", Mode::CLASSIC, true, 3, 5.0f, {9}, 9, 9, 5.0f},
        {"last: the unlock test comes before the upgrade", Mode::CLASSIC, false, 3, 5.0f, {9}, 9, 0, 0.0f},
        {"last: an unlocked weapon is upgraded", Mode::CLASSIC, false, 3, 5.0f, {3, 9}, 9, 9, 5.0f},
        {"hardcore reads its own keys", Mode::HARDCORE, true, 4, 2.0f, {4}, -1, 4, 2.0f},
        {"massacre reads its own keys", Mode::MASSACRE, false, 5, 3.0f, {5}, -1, 5, 3.0f},
        {"pitch black keeps no weapon", Mode::PITCHBLACK, true, 4, 2.0f, {4}, -1, 0, 0.0f},
        {"a stored row past the table is no weapon", Mode::CLASSIC, true, 99, 2.0f, {}, -1, 0, 0.0f},
        {"a negative stored row is no weapon", Mode::CLASSIC, false, -2, 2.0f, {}, -1, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset, rows unlocked and overrides set by the previous case would still
        // apply.
        root->unlockManager->weaponUnlockData.assign(14, {});
        unlock(c.unlocked);
        // The link is stored on the upgrade's row and points back at the weapon it replaces: for
        // upgrade 9 of weapon 3, row 9 gets the value 3.
        if (c.upgrade >= 0)
            root->unlockManager->weaponUnlockData[std::size_t(c.upgrade)].weaponOverrides = c.weapon;
        // The mode has to be set before Init, which picks the profile keys by it.
        root->SetMode(c.mode);
        const bool b = c.bestGrave;
        // Pitch black falls through to the plain keys here. Its case thus stores an unlocked
        // weapon with ammunition where a classic grave would find it, and the grave still has to
        // come out empty.
        const Id weaponKey =
            c.mode == Mode::HARDCORE   ? (b ? Id::WEAPON_BEST_HARDCORE : Id::WEAPON_LAST_HARDCORE)
            : c.mode == Mode::MASSACRE ? (b ? Id::WEAPON_BEST_MASSACRE : Id::WEAPON_LAST_MASSACRE)
                                       : (b ? Id::WEAPON_BEST : Id::WEAPON_LAST);
        const Id ammoKey = c.mode == Mode::HARDCORE   ? (b ? Id::AMMO_BEST_HARDCORE : Id::AMMO_LAST_HARDCORE)
                           : c.mode == Mode::MASSACRE ? (b ? Id::AMMO_BEST_MASSACRE : Id::AMMO_LAST_MASSACRE)
                                                      : (b ? Id::AMMO_BEST : Id::AMMO_LAST);
        PlayerProfile::SetInt(weaponKey, c.weapon);
        PlayerProfile::SetFloat(ammoKey, c.ammo);
        script_bonusAction& grave = b ? *best : *last;
        // The same two graves serve all the cases, so Init also has to replace the decoration,
        // glow and ammunition that the case before left behind.
        grave.Init();
        EXPECT_EQ(grave.bonusInWeaponArray, c.expectWeapon);
        EXPECT_EQ(grave.ammo, c.expectAmmo);
        // The decoration of the weapon held, "graveNone" for an empty grave; glowing only with a weapon.
        ASSERT_TRUE(grave.accessory);
        // The suffix marks an instantiated copy: weapon 9 gives "grave9(Clone)" and an empty grave
        // gives "graveNone(Clone)".
        EXPECT_EQ(grave.accessory->name(), (c.expectWeapon == 0 ? std::string("graveNone")
                                                                : "grave" + std::to_string(c.expectWeapon)) +
                                               "(Clone)");
        EXPECT_EQ(grave.weaponEffects[0]->getComponent<engine::Renderer>()->enabled(), c.expectWeapon != 0);
        // Init only prepares the grave. It stays parked and off the playfield until it is placed.
        EXPECT_EQ(grave.transform().position(), script_bonusAction::kParkingPosition);
        EXPECT_FALSE(grave.onPlayfield);
    }
}

TEST_F(GraveTest, AGraveWithoutADecorationNameLogsAndStaysBare) {
    unlock({3});
    PlayerProfile::SetInt(Id::WEAPON_BEST, 3);
    PlayerProfile::SetFloat(Id::AMMO_BEST, 4.0f);
    // Row 3 now lies past the end of the two names, so Init has to log and leave the accessory
    // empty instead of indexing the list.
    best->accessoryNames.resize(2);  // the table's names were lost
    best->Init();
    EXPECT_TRUE(logContains("[BonusAction] Accessorynames is null"));
    EXPECT_FALSE(best->accessory);
    // This time row 3 has a name, but no decoration can be found under it, which takes the second
    // failure path with its own message.
    best->accessoryNames.assign(14, "nowhere");
    best->Init();
    EXPECT_TRUE(logContains("[BonusAction] Accessory is null check that the accessory name exists"));
}

TEST_F(GraveTest, CrateAmmunitionIsFixedOutsideHardcoreAndRangedInIt) {
    EXPECT_EQ(crate->ammoCount.size(), 14u);
    EXPECT_EQ(crate->GetGenerateRandomAmmoCount(4), 9.0f);
    // The table has rows 0 to 13, so 14 is the first index past it. Both ends give 0 rounds
    // instead of reading outside the table.
    EXPECT_EQ(crate->GetGenerateRandomAmmoCount(14), 0.0f);  // past the table
    EXPECT_EQ(crate->GetGenerateRandomAmmoCount(-1), 0.0f);
    root->perkManager->SetPerkActive(script_perkManager::PERK::AMMO_BOOST, true);
    EXPECT_EQ(crate->GetGenerateRandomAmmoCount(4), 9.0f * 1.5f);
    // The boost perk is still active, so the range of 4 to 8 rounds becomes 6 to 12 after the
    // factor of 1.5.
    root->SetMode(Mode::HARDCORE);
    std::set<float> seen;
    for (int i = 0; i < 200; ++i) {
        const float a = crate->GetGenerateRandomAmmoCount(4);
        EXPECT_GE(a, 4.0f * 1.5f);
        EXPECT_LE(a, 8.0f * 1.5f);
        seen.insert(a);
    }
    // Whole rounds from 4 to 8 could give only five different amounts, so more than ten shows that
    // the draw takes fractions as well.
    EXPECT_GT(seen.size(), 10u);
}

// ---- in the run scene

class PickupSceneTest : public RunFixture {
  protected:
    // Looks the pool up by name on each call, so it needs the run scene loaded first; startPlaying
    // comes before the first use.
    script_bonusPool& pool() { return *GameObject::find("BonusPool")->getComponent<script_bonusPool>(); }
};

TEST_F(PickupSceneTest, APassedPickupParksOnceMoreThanThreeUnitsBehind) {
    startPlaying();
    script_bonusAction& crate = *pool().weaponCrates[0];
    GameObject& probe = GameObject::create("probe");
    // The probe stands in for the camera, so the test alone decides how far the tracked point has
    // passed the crate.
    crate.cameraToTrack = &probe;
    crate.AddToPlayfield({0.0f, 0.0f, 40.0f});
    auto* lid = crate.getComponentInChildren<engine::Animation>();
    // The lid is opened first so that the idle animation at the end can only come from parking.
    lid->play("open");
    probe.transform().setPosition({0.0f, 0.0f, 43.0f});
    runFrames(1);
    EXPECT_TRUE(crate.onPlayfield);  // exactly 3 behind
    // 43.5 less 40 is 3.5, which is over the limit. The comparison is strict, as the exact
    // distance of 3 above left the crate in place.
    probe.transform().setPosition({0.0f, 0.0f, 43.5f});
    runFrames(1);
    EXPECT_FALSE(crate.onPlayfield);
    EXPECT_EQ(crate.transform().position(), script_bonusAction::kParkingPosition);
    EXPECT_TRUE(lid->isPlaying("idle"));
}

TEST_F(PickupSceneTest, TheCrowsWaitAtTheNearestCrateAheadThatAllowsThem) {
    startPlaying();
    auto& crows = GameObject::create("crows").addComponent<BonusCrowGroup>();
    GameObject& point = GameObject::create("flockPoint");
    point.transform().setPosition({0.0f, 3.0f, 0.0f});
    crows.flockPoint = &point;
    crows.minDistance = 20.0f;
    crows.scareDistance = 15.0f;
    auto& crates = pool().weaponCrates;
    for (auto& c : crates) {
        crows.chaseObjects.emplace_back(&c->transform());
        c->crowsEnabled = true;
    }
    const float z = move->transform().position().z;
    // Crates 0 and 1 tie at 80 ahead, and the expected target is crate 1, so a crate at an equal
    // distance replaces the one found before it.
    crates[0]->AddToPlayfield({1.0f, 0.0f, z + 80.0f});
    crates[1]->AddToPlayfield({-2.0f, 0.0f, z + 80.0f});  // as near: the later one wins
    crates[2]->AddToPlayfield({4.0f, 0.0f, z + 50.0f});
    crates[2]->crowsEnabled = false;  // nearest, but not for crows
    runFrames(1);
    EXPECT_EQ(crows.currentChaseObject.get(), &crates[1]->transform());
    // The flock point takes x and z from the crate and keeps its own height of 3, although the
    // crate stands at 0.
    EXPECT_EQ(point.transform().position(), (engine::Vec3{-2.0f, 3.0f, z + 80.0f}));

    // Nothing ahead: the flock waits 120 ahead of the player.
    pool().dropNow = 1e9f;
    // Far behind the player, none of the crates can count as ahead any longer, so the crows have
    // to let go of the one they had chosen.
    for (auto& c : crates) c->AddToPlayfield({0.0f, 0.0f, -500.0f});
    runFrames(1);
    runFrames(1);
    EXPECT_FALSE(crows.currentChaseObject);
    const engine::Vec3 p = move->transform().position();
    // The player covers about 0.34 units in a frame, 17 units a second for 0.02 s, so a tolerance
    // of 1 allows for the point being set before or after that move.
    EXPECT_NEAR(point.transform().position().z, p.z + 120.0f, 1.0f);
}

// ---- counters

class CounterTest : public EngineFixture {
  protected:
    // Index 0 is the units digit, the order in which the odometer and shown() both take the list.
    std::vector<engine::Ref<engine::Renderer>> digits(int n) {
        std::vector<engine::Ref<engine::Renderer>> out;
        for (int i = 0; i < n; ++i)
            out.emplace_back(&GameObject::create("d").addComponent<engine::Renderer>());
        return out;
    }
    // Skips disabled renderers, so the length of the result also tells how many digits are
    // visible.
    static std::vector<float> shown(const std::vector<engine::Ref<engine::Renderer>>& ds) {
        std::vector<float> out;  // the offsets of the enabled digits, units first
        for (auto& d : ds)
            if (d->enabled()) out.push_back(d->material()->mainTextureOffset().y);
        return out;
    }
};

// A digit's offset stands for its value plus the part by which the digit below has gone past nine.
// At 19.5 the units read 9.5, half a step past nine, so the tens read 1.5. At 123 no lower digit
// is past nine, and all the digits rest on whole values. Leading digits that are not needed are
// disabled.
TEST_F(CounterTest, TheOdometerRollsEachDigitByThePartTheOneBelowPassedNine) {
    using hf::run::digitOffset;
    auto ds = digits(4);
    GameObject& comma = GameObject::create("comma");
    struct Case {
        float v;
        // Decides what a value below 1 shows: with true the units digit stays, so 0 kills reads as
        // a single 0; with false all the digits are hidden.
        bool units;
        std::vector<float> offsets;
        bool comma;
    } cases[] = {
        {0.6f, false, {}, false},                  // a distance below 1 shows nothing
        {0.0f, true, {digitOffset(0.0f)}, false},  // no kills: a single 0
        {9.5f, false, {digitOffset(9.5f)}, false},
        {19.5f, false, {digitOffset(9.5f), digitOffset(1.5f)}, false},  // the tens half a step on
        {123.0f, false, {digitOffset(3.0f), digitOffset(2.0f), digitOffset(1.0f)}, false},
        {1000.0f, false, {digitOffset(0.0f), digitOffset(0.0f), digitOffset(0.0f), digitOffset(1.0f)}, false},
        {1001.0f, false, {digitOffset(1.0f), digitOffset(0.0f), digitOffset(0.0f), digitOffset(1.0f)}, true},
    };
    for (const Case& c : cases) {
        // The comma needs a value above 1000: the case of exactly 1000 shows four digits without
        // it, and 1001 is the first here to have it.
        hf::run::renderOdometer(ds, c.v, c.units, &comma);
        EXPECT_EQ(shown(ds), c.offsets) << c.v;
        EXPECT_EQ(comma.activeSelf(), c.comma) << c.v;
    }
}

TEST_F(CounterTest, KeepingWhatWasDrawnShowsTheSameAsRedrawingEveryDigit) {
    // Rolls, a hide and a return of the same digits, and a value that holds.
    const float values[] = {5.0f, 19.5f, 19.5f, 123.0f, 0.4f, 123.0f, 1001.0f, 999.5f, 0.0f, 1001.0f};
    auto full = digits(4), kept = digits(4);
    GameObject& fullComma = GameObject::create("comma");
    GameObject& keptComma = GameObject::create("comma");
    // Carried from call to call as the record of what the kept digits show. It starts empty, so
    // the first call has nothing to rely on and has to draw.
    std::vector<float> drawn;
    // Each value is drawn with both settings in turn, so 0.4 and 0.0 also make the units digit
    // vanish and come back between two calls with the same number.
    for (float v : values)
        for (bool units : {false, true}) {
            // Called without a record, this counter redraws in full and serves as the reference
            // for the kept one.
            hf::run::renderOdometer(full, v, units, &fullComma);
            hf::run::renderOdometer(kept, v, units, &keptComma, &drawn);
            EXPECT_EQ(shown(kept), shown(full)) << v << " " << units;
            EXPECT_EQ(keptComma.activeSelf(), fullComma.activeSelf()) << v;
        }
}

TEST_F(CounterTest, TheKillDisplayClimbsAtItsSpeedAndNeverPassesTheCount) {
    auto& stats = GameObject::create("trackables").addComponent<script_trackables>();
    auto& kills = GameObject::create("killCounter").addComponent<script_killCounter>();
    kills.tracker = &stats;
    kills.digits = digits(3);
    kills.counterSpeed = 10.0f;  // 0.2 a frame
    runFrames(1);
    stats.currentKills = 3;
    // Five frames at 0.2 bring the display to 1 while the real count is already 3.
    runFrames(5);
    EXPECT_NEAR(kills.lastCount, 1.0f, 1e-5f);
    // Twenty more frames would add 4 and reach 5, so the display has to stop at the count. The
    // next check is exact because the climb ends on the count itself rather than near it.
    runFrames(20);
    EXPECT_EQ(kills.lastCount, 3.0f);
    EXPECT_EQ(shown(kills.digits), (std::vector<float>{hf::run::digitOffset(3.0f)}));
}

TEST_F(CounterTest, TheTimeShowsTheReadingTakenOneChangeEarlierAndOnlyDuringARun) {
    auto& stats = GameObject::create("trackables").addComponent<script_trackables>();
    GameObject& counter = GameObject::create("timeCounter");
    auto& time = counter.addComponent<script_timeCount>();
    auto text = [&](int i) {
        GameObject& g = GameObject::create("t" + std::to_string(i));
        g.addComponent<engine::canvas::Text>();
        return &g;
    };
    // Slots 1 to 4 hold the seconds, the tens of seconds, the minutes with their colon and the
    // tens of minutes.
    for (int i = 1; i <= 4; ++i) time.timeCounters[std::size_t(i)] = text(i);
    time.debugTimeCounter = text(9);
    time.trackerScript = &stats;
    auto shownText = [&](GameObject* g) { return g->getComponent<engine::canvas::Text>()->text(); };
    runFrames(1);

    stats.currentTime = 5;  // no run: the reading follows, the display stays
    runFrames(1);
    EXPECT_EQ(time.timeCounter, 5.0f);
    EXPECT_EQ(shownText(time.debugTimeCounter.get()), "");

    // The display starts to write only now, when a run controller in the GAME state exists.
    auto& move = GameObject::create("runController").addComponent<script_moveAction>();
    move.currentState = State::GAME;
    // 307 plays the reading taken before and 308 the new one. The change makes the display write
    // the old value, 5 minutes and 7 seconds, and only then store 308.
    time.timeCounter = 307.0f;
    stats.currentTime = 308;
    runFrames(1);
    EXPECT_EQ(shownText(time.timeCounters[1].get()), "7");
    EXPECT_EQ(shownText(time.timeCounters[2].get()), "0");
    EXPECT_EQ(shownText(time.timeCounters[3].get()), "5:");
    EXPECT_EQ(shownText(time.timeCounters[4].get()), "0");
    EXPECT_EQ(shownText(time.debugTimeCounter.get()), "05:07");
    EXPECT_EQ(time.timeCounter, 308.0f);
}

// ---- a whole session

class StatisticsAcceptanceTest : public RunFixture {
  protected:
    script_bonusPool& pool() { return *GameObject::find("BonusPool")->getComponent<script_bonusPool>(); }
    // Steers like a player towards x, one frame.
    void steerTo(float x) {
        // Steering grows with the distance to x and is at full lock from a third of a unit away,
        // so the player eases into the line instead of swinging across it.
        controls().steering = std::clamp(3.0f * (x - move->transform().position().x), -1.0f, 1.0f);
        runFrames(1);
    }
    // Where the nearest placed crate ahead stands.
    float nearestCrateX() {
        const engine::Vec3 me = move->transform().position();
        const script_bonusAction* target = nullptr;
        for (auto& c : pool().weaponCrates)
            if (c->onPlayfield && c->transform().position().z > me.z &&
                (!target || c->transform().position().z < target->transform().position().z))
                target = c.get();
        // With no crate ahead the player's own x is returned, which makes steerTo hold the wheel
        // straight.
        return target ? target->transform().position().x : me.x;
    }
    // Where the nearest zombie ahead stands that the world armed with its deadly collider.
    float nearestArmedZombieX() {
        const engine::Vec3 me = move->transform().position();
        const engine::Transform* target = nullptr;
        for (engine::Transform* z : GameObject::find("zombiePool")->transform().children()) {
            const auto* actor = z->gameObject().getComponent<script_enemyAction>();
            // Leaves out pool entries without an enemy component, dead zombies and those for which
            // the world gives no deadly collider, since running into them would not end the run.
            if (!actor || !actor->is_alive || !world->GetDeathCollision(&z->gameObject())) continue;
            // A zombie within 2 units no longer counts, so the aim moves on to the next one before
            // the current one is passed.
            if (z->position().z > me.z + 2.0f && (!target || z->position().z < target->position().z))
                target = z;
        }
        return target ? target->position().x : me.x;
    }
    // Runs into the zombies the world places until one catches the player, then on to the results.
    void getCaughtAndHandOver() {
        // The limit of 6000 frames keeps a player who is never caught from looping forever; the
        // state check that follows then reports it.
        for (int frame = 0; frame < 6000 && move->currentState == State::GAME; ++frame)
            steerTo(nearestArmedZombieX());
        ASSERT_EQ(move->currentState, State::DEAD);
        // The last steering value would otherwise stay set into the next run.
        controls().steering = 0.0f;
        // The results can be finished only once the controller has gone from DEAD to INACTIVE by
        // itself.
        ASSERT_TRUE(runUntil([&] { return move->currentState == State::INACTIVE; }, 600));
        finishResults();
    }
};

TEST_F(StatisticsAcceptanceTest, AHeadlessSessionSavesItsStatisticsForAFreshLoad) {
    loadRunScene();

    // A new player's first run: the intro, then play until caught.
    ASSERT_TRUE(RunStarter::StartRun());
    ASSERT_EQ(move->currentState, State::INTRO);
    ASSERT_TRUE(runUntil([&] { return move->currentState == State::GAME; }, 1000));
    runSeconds(3.0);
    EXPECT_TRUE(pool().weaponCrates[0]->IsAvailable());  // no crate before a completed first run
    getCaughtAndHandOver();
    // Noted now because the next run counts its own distance; the saved total is later compared
    // with the sum of both.
    const int first = stats->currentDistance;
    ASSERT_TRUE(root->HasCompleteFirstGameRun());

    // The second run: the first crate stands straight ahead; run for it, then get caught.
    ASSERT_TRUE(RunStarter::StartRun());
    ASSERT_EQ(move->currentState, State::GAME);
    attr->deathOn = false;  // until the crate is reached
    // Steers anew each frame and stops at the first pickup, or after 3000 frames, in which case
    // the next check fails.
    for (int frame = 0; frame < 3000 && stats->currentWeaponsPickedUp == 0; ++frame) steerTo(nearestCrateX());
    ASSERT_EQ(stats->currentWeaponsPickedUp, 1);
    EXPECT_GT(attr->weaponObject->getComponent<script_weaponAction>()->activeWeapon, 0);
    // Has to be on again before the hand-over, which waits for the player to be caught.
    attr->deathOn = true;
    getCaughtAndHandOver();
    const int second = stats->currentDistance;
    // The world streamed along: it shifted the origin with the run and told the statistics
    // which tiles the player crossed.
    EXPECT_GT(move->resetTick, 0);
    // The world and the controller count the origin shifts separately, so equal counts show that
    // none was missed or handled twice.
    EXPECT_EQ(world->camResetCount, move->resetTick);
    EXPECT_TRUE(stats->lastGroundTile);
    EXPECT_NE(world->EnvIndex(stats->lastGroundTile.get()), -1);

    // Copied before the engine is replaced, because stats points into the running one.
    const int kills = stats->totalKills;
    makeEngine();  // the application again, on the same data folder
    // A new engine starts without the game's content, so it is registered before the root and the
    // scene are created from it.
    hf::run::registerContent(eng());
    root = &hf::run::ensureAppRoot();
    loadRunScene();
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->timesFinished, 2);
    EXPECT_EQ(stats->timesStarted, 2);
    EXPECT_EQ(stats->WeaponsPickedUp, 1);
    EXPECT_EQ(stats->totalDistance, first + second);
    EXPECT_EQ(stats->bestDistance, std::max(first, second));
    EXPECT_EQ(stats->lastDistance, second);
    EXPECT_EQ(stats->totalKills, kills);
    EXPECT_EQ(stats->DaysPlayedConsecutively, 0);  // refreshed by the next save only
    // The stored value is already 1 while the loaded component still shows 0.
    EXPECT_EQ(PlayerProfile::GetInt(Id::DaysPlayedConsecutively), 1);
}

}  // namespace
}  // namespace hftest
