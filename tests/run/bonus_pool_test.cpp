/*
 * Checks the pickup pool of a simulated run: where crates and graves are placed, which weapons the
 * random bag may draw, and what a touched pickup changes in the weapon holder and the run's
 * statistics. Many tests set the profile and unlocks first, since the pool takes them up when the
 * run starts, and then drive the pool's own methods directly. The due distance and the drop count
 * carry the placement schedule from one crate to the next. Random results are tested as ranges or
 * as shares over thousands of draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "RunFixture.h"
#include "core/app/Managers.h"
#include "engagement/AnalyticsHelper.h"
#include "engagement/BrandIntegrationManager.h"
#include "engagement/SocialUpsellManager.h"
#include "engine/Audio.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/missions/script_microgoalManager.h"
#include "run/GravePopup.h"
#include "run/script_bonusAction.h"
#include "run/script_bonusPool.h"
#include "support/DailyChallengeToday.h"
#include "ui/hud/HUDDigits.h"
#include "ui/hud/InGamePopupManager.h"
#include "ui/hud/script_HUDMenu.h"
#include "weapons/dog/CompanionManager.h"
#include "weapons/script_weaponAction.h"

namespace hftest {
namespace {

using Id = PlayerProfile::CloudId;
using Mode = Hollowfield::GAME_MODE;
using BONUS_TYPE = script_bonusAction::BONUS_TYPE;

class BonusPoolTest : public RunFixture {
  protected:
    // Looks the object up by name on each call instead of keeping a reference, so a test that
    // starts several runs in a loop reads the pool the scene then holds. The run scene has to be
    // loaded first.
    script_bonusPool& pool() {
        return *engine::GameObject::find("BonusPool")->getComponent<script_bonusPool>();
    }
    script_weaponAction& holder() { return *attr->weaponObject->getComponent<script_weaponAction>(); }
    // Returns the crates in pool order, not in order of distance. The graves are separate fields
    // of the pool and do not appear here, and the pointers stay owned by the pool.
    std::vector<script_bonusAction*> placedCrates() {
        std::vector<script_bonusAction*> out;
        for (auto& c : pool().weaponCrates)
            if (c->onPlayfield) out.push_back(c.get());
        return out;
    }
    // Runs until the player has run that far (at most a simulated minute and a half).
    void runTo(float distance) {
        // A fatal assertion in a helper leaves only the helper: after a timeout the calling test
        // still goes on with its next line.
        ASSERT_TRUE(runUntil([&] { return move->distanceCount >= distance; }, 5000)) << move->distanceCount;
    }
    // Every weapon but the upgrades, which would supersede the weapons they upgrade.
    void unlockAllWeapons() {
        for (auto& w : hf::core::manager<script_unlockManager>(*root)->weaponUnlockData)
            w.weaponUnlocked = w.weaponOverrides == -1;
    }
};

TEST_F(BonusPoolTest, NoCrateIsPlacedBeforeAFirstRunIsCompleted) {
    loadRunScene();
    world->zombiePool.reset();
    // The run is started by hand because the test depends on a profile without a completed run.
    // The test of the starting weapon perk takes the same steps but calls makeReturningPlayer
    // first.
    ASSERT_TRUE(RunStarter::StartRun());
    ASSERT_TRUE(runUntil([&] { return move->currentState == script_moveAction::GameState::GAME; }, 1000));
    const float due = pool().dropNow;
    // Running 50 units past the due distance gives the pool many frames in which it could place a
    // crate. An unchanged dropNow then shows that the drop is still pending and was not used up.
    runTo(due + 50.0f);
    EXPECT_TRUE(placedCrates().empty());
    EXPECT_EQ(pool().dropNow, due);  // retried every frame
}

TEST_F(BonusPoolTest, TheFirstCrateStandsStraightAheadNearTwoHundred) {
    // The first distance is random, so its bounds are checked for five fixed seeds, and the trace
    // names the seed that failed.
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        engine::Random::initState(seed);
        // Zero pickups in the profile is what makes the next crate a first crate; the schedule
        // test below writes 5 to stay out of this case.
        PlayerProfile::SetInt(Id::WeaponsPickedUp, 0);
        startPlaying();
        const float first = pool().dropNow;
        EXPECT_GE(first, 180.0f);
        EXPECT_LE(first, 220.0f);
        EXPECT_EQ(first, float(int(first)));  // whole units
        runFrames(1);                         // 300 ahead already covers it
        const auto crates = placedCrates();
        ASSERT_EQ(crates.size(), 1u);
        const engine::Vec3 p = crates[0]->transform().position();
        EXPECT_EQ(p.x, move->transform().position().x);
        // Distance run and world z need not be the same number, so the gap ahead of the player is
        // compared: with a drop due at 200 and 10 units already run, the crate must stand 190
        // ahead.
        EXPECT_NEAR(p.z - move->transform().position().z, first - move->distanceCount, 1e-3f);
        EXPECT_GT(crates[0]->bonusInWeaponArray, 0);
        EXPECT_GT(crates[0]->ammo, 0.0f);
        // Placing a crate also schedules the next one, so the due distance has already moved on.
        EXPECT_GT(pool().dropNow, first);
    }
}

TEST_F(BonusPoolTest, LaterDropsComeNearMultiplesOfThePeriodAndNeverTooClose) {
    struct Case {
        Mode mode;
        // A pointer to member lets one loop read and overwrite the period field that belongs to
        // each mode.
        int script_bonusPool::*period;
    } cases[] = {{Mode::CLASSIC, &script_bonusPool::classicWeaponDropPeriod},
                 {Mode::HARDCORE, &script_bonusPool::hardcoreWeaponDropPeriod},
                 {Mode::MASSACRE, &script_bonusPool::massacreWeaponDropPeriod}};
    PlayerProfile::SetInt(Id::WeaponsPickedUp, 5);  // not a first crate
    startPlaying();
    script_bonusPool& p = pool();
    p.worldScript.reset();  // the schedule alone, without the world's vetoes
    for (const Case& c : cases) {
        root->SetMode(c.mode);
        // The list copies the configured period before the body overwrites the field, so the first
        // pass runs with the configured value and the second with 60.
        for (int period : {p.*c.period, 60}) {  // a short period is pushed apart by the least gap
            SCOPED_TRACE(period);
            p.*c.period = period;
            // Init has to run again after the period changes, as it starts the schedule over. It
            // already makes drop 1, which is why k starts at 2.
            p.Init();
            float previous = p.dropNow;
            for (int k = 2; k <= 8; ++k) {
                p.CreateNewDropDistance();
                EXPECT_EQ(p.dropCount, k);
                EXPECT_GE(p.dropNow, previous + p.minSpawnDistance);
                const float base = float(k * period);
                // The upper bound is either the least gap or ten percent above the base. For
                // period 60 and k = 3 the base is 180, so the drop lies at 198 at most unless the
                // gap pushes it farther.
                EXPECT_LE(p.dropNow, std::max(previous + p.minSpawnDistance, base * 1.1f));
                // With a period of 400 the second drop has a base of 800 and may not come before
                // about 720. The bound is truncated so that a drop cut to whole units still meets
                // it.
                if (period >= 400) {
                    EXPECT_GE(p.dropNow, std::trunc(base * 0.9f));
                }
                previous = p.dropNow;
            }
        }
    }
}

TEST_F(BonusPoolTest, TheDropLoopGivesUpOnAWorldThatRefusesEveryDistance) {
    startPlaying();
    script_bonusPool& p = pool();
    ASSERT_TRUE(p.worldScript);
    // With the patches cleared, 5000 is free, which proves that the refusals below come from the
    // patches added next.
    world->cornPatches.clear();
    EXPECT_TRUE(world->CanSpawnHere(5000.0f));
    for (int d = 0; d < 100000; d += 100) world->cornPatches.push_back({float(d), false});
    const int before = p.dropCount;
    const float previous = p.dropNow;
    p.CreateNewDropDistance();
    // Each refused try counts as a drop and moves on by at least minSpawnDistance. After
    // kMaxDropTries the loop stops and keeps the distance it has reached, so the count grows by
    // exactly that limit.
    EXPECT_EQ(p.dropCount, before + script_bonusPool::kMaxDropTries);
    EXPECT_GE(p.dropNow, previous + float(script_bonusPool::kMaxDropTries) * p.minSpawnDistance);
    EXPECT_TRUE(logContains("refused"));
}

TEST_F(BonusPoolTest, PitchBlackPlacesNoCrateButTheDeathGraves) {
    // Pitch black keeps its distances under keys of its own. The two values differ because a last
    // run equal to the best would place only the best grave.
    PlayerProfile::SetInt(Id::bestDistanceFlashlight, 420);
    PlayerProfile::SetInt(Id::lastDistanceFlashlight, 380);
    startPlaying(Mode::PITCHBLACK);
    // At 130 the farther grave is 420 - 130 = 290 ahead, within the 300 units that the first-crate
    // test names as the reach of placement.
    runTo(130.0f);
    EXPECT_TRUE(placedCrates().empty());
    EXPECT_FALSE(pool().upsellGrave->onPlayfield);
    EXPECT_TRUE(pool().lastDeath->onPlayfield);
    EXPECT_TRUE(pool().bestDeath->onPlayfield);
    // Both values are read at the same moment, so each gap must equal the recorded distance minus
    // the distance run: about 290 for the best grave and 250 for the last one.
    const float z = move->transform().position().z, d = move->distanceCount;
    EXPECT_NEAR(pool().bestDeath->transform().position().z - z, 420.0f - d, 0.05f);
    EXPECT_NEAR(pool().lastDeath->transform().position().z - z, 380.0f - d, 0.05f);
}

TEST_F(BonusPoolTest, WithoutAnEarlierBestNoGraveIsPlacedAhead) {
    struct Case {
        int best, last;
        bool lastAhead, bestAhead;
    } cases[] = {
        {0, 0, false, false},     // first run of the mode: the best grave parks behind at once
        {350, 350, false, true},  // the last run was the best: only the best grave
        {350, 340, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.best);
        PlayerProfile::SetInt(Id::bestDistance, c.best);
        PlayerProfile::SetInt(Id::lastDistance, c.last);
        startPlaying();
        // After 60 units a grave at 350 is 290 ahead and one at 340 is 280 ahead, so both have
        // come due.
        runTo(60.0f);
        // The flag alone would not do: a best grave parked behind the player may still be marked
        // as placed, so its position is compared as well.
        auto ahead = [&](script_bonusAction& g) {
            return g.onPlayfield && g.transform().position().z > move->transform().position().z;
        };
        EXPECT_EQ(ahead(*pool().lastDeath), c.lastAhead);
        EXPECT_EQ(ahead(*pool().bestDeath), c.bestAhead);
    }
}

// ---- the bag

TEST_F(BonusPoolTest, TheBagDrawNeverPicksAnEmptyGroupAndKeepsTheShares) {
    startPlaying();
    script_bonusPool& p = pool();
    struct Case {
        std::vector<int> mission, recent, normal;
        std::array<int, 3> share;  // expected percentages
    } cases[] = {
        {{1}, {2}, {3}, {35, 35, 30}},
        {{1}, {2}, {}, {65, 35, 0}},  // the mission share absorbs the empty
                                      // normal share
        {{1}, {}, {3}, {70, 0, 30}},
        {{}, {2}, {}, {0, 100, 0}},
        {{1}, {}, {}, {100, 0, 0}},
        {{}, {}, {3}, {0, 0, 100}},  // the normal share is raised to fill the rest
    };
    for (const Case& c : cases) {
        p.MissionWeapons = c.mission;
        p.RecentUnlockedWeapons = c.recent;
        p.NormalSpawnRateWeapons = c.normal;
        // With three filled groups, 30 goes to the normal group and the other 70 is split into 35
        // for recent and 35 for mission. If the recent group is empty, mission takes its 35 too
        // and reaches 70.
        p.NormalSpawnRate = 30;
        std::array<int, 3> counts{};
        constexpr int kDraws = 4000;
        // Each filled group holds one weapon whose number is the group's position plus one, so the
        // drawn number minus one is the index of the group.
        for (int i = 0; i < kDraws; ++i) ++counts[std::size_t(p.PickFromBag() - 1)];
        for (std::size_t g = 0; g < 3; ++g) {
            // The tolerance below would let a rare draw from an empty group pass, so a share of
            // zero is also checked exactly.
            if (c.share[g] == 0) {
                EXPECT_EQ(counts[g], 0) << "group " << g;
            }
            // For a share of 35 percent over 4000 draws the standard deviation is about 0.75
            // points, so a margin of 3 points is four deviations wide.
            EXPECT_NEAR(100.0 * counts[g] / kDraws, c.share[g], 3.0) << "group " << g;
        }
    }
    p.MissionWeapons.clear();
    p.RecentUnlockedWeapons.clear();
    p.NormalSpawnRateWeapons.clear();
    // Zero means that there is nothing to draw; it cannot be mistaken for a weapon, since the
    // numbers handed out start at 1.
    EXPECT_EQ(p.PickFromBag(), 0);
}

TEST_F(BonusPoolTest, ATrialWeaponAtRateZeroStillComesOnceInAHundred) {
    startPlaying();
    DailyChallengeManager& dc = *hf::core::manager<DailyChallengeManager>(*root);
    hftest::setTodaysChallenge(dc, DailyChallengeManager::ContentType::WEAPON, Mode::CLASSIC);
    PlayerProfile::SetString(Id::DC_CURRENT_TRIAL_CONTENT, "magnum");
    script_bonusPool& p = pool();
    unlockAllWeapons();
    // FillBag turns the challenge's content name into a weapon number and refills the groups, so
    // the groups may be overwritten only after it.
    p.FillBag(6);
    EXPECT_EQ(p.DailyChallengeWeaponTrial, 4);
    p.DailyChallengeWeaponSpawnRate = 0;
    // Weapon 1 is the sole ordinary choice, so a drawn 4 can come only from the trial.
    p.NormalSpawnRateWeapons = {1};
    p.MissionWeapons.clear();
    p.RecentUnlockedWeapons.clear();
    int trials = 0;
    for (int i = 0; i < 10000; ++i) trials += p.PickFromBag() == 4;
    // A rate of 0 acts like 1 percent: 10000 draws give about 100 trials with a standard deviation
    // near 10, so the margin is four deviations.
    EXPECT_NEAR(trials, 100, 40);
    dc.RewardStatus(DailyChallengeManager::DCRewardStatus::ACHIEVED);
    // The achieved reward takes effect without another FillBag. At 1 in 100, a thousand draws
    // would almost surely have shown the trial weapon.
    for (int i = 0; i < 1000; ++i) ASSERT_NE(p.PickFromBag(), 4);
}

TEST_F(BonusPoolTest, TheBagHoldsMissionRecentAndOtherWeaponsUpToTheLimit) {
    startPlaying();
    unlockAllWeapons();
    script_microgoals goal;
    goal.goal = script_microgoals::MG_TYPE::WEAPON_KILLS;
    goal.restriction = 1;  // kills with the pistol: rows 1 and 12 (the twins) count
    script_microgoals done = goal;
    done.restriction = 2;
    // An achieved goal asks for no weapon any more; otherwise weapon 2 would join the mission
    // group below.
    done.achieved = true;
    // The manager is given pointers to local goals, so both must stay in scope for as long as
    // FillBag reads them.
    hf::core::manager<script_microgoalManager>(*root)->activeGoals = {&goal, &done};
    // The keys are weapon numbers and the values are uses left: the freshly unlocked weapon test
    // below sees its value drop from 3 to 2 after one use.
    PlayerProfile::SetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST,
                              std::make_shared<ProfileIntDict>(ProfileIntDict{{3, 3}, {5, 1}}));
    script_bonusPool& p = pool();
    p.FillBag(6);
    EXPECT_EQ(p.MissionWeapons, (std::vector<int>{1, 12}));
    EXPECT_EQ(p.RecentUnlockedWeapons, (std::vector<int>{3, 5}));
    // The limit covers the groups together: two mission and two recent weapons leave 6 - 4 = 2
    // places.
    ASSERT_EQ(p.NormalSpawnRateWeapons.size(), 2u);  // the other twelve trimmed to the limit of 6
    // Which two weapons survive the trimming is left open; the test only demands that none of them
    // already sits in another group.
    for (int w : p.NormalSpawnRateWeapons) EXPECT_TRUE(w != 1 && w != 3 && w != 5 && w != 12) << w;

    // The root's loading limit applies beside the argument, and the smaller one wins. With a
    // single place the mission group is served first and is itself cut from two weapons to one.
    root->maxNumOfWeaponsToLoad = 1;
    p.FillBag(6);
    EXPECT_EQ(p.MissionWeapons, (std::vector<int>{1}));
    EXPECT_TRUE(p.RecentUnlockedWeapons.empty());
    EXPECT_TRUE(p.NormalSpawnRateWeapons.empty());
}

TEST_F(BonusPoolTest, HardcoreBagsOnlyTheSelectedLoadout) {
    startPlaying(Mode::HARDCORE);
    unlockAllWeapons();
    script_microgoals goal;
    goal.goal = script_microgoals::MG_TYPE::WEAPON_KILLS;
    goal.restriction = 1;
    hf::core::manager<script_microgoalManager>(*root)->activeGoals = {&goal};
    // Position i of the selection stands for weapon i + 1, so the second and fourth entries select
    // weapons 2 and 4.
    hf::core::manager<script_unlockManager>(*root)->hardcoreWeaponSelection = {false, true, false,
                                                                               true};  // weapons 2 and 4
    script_bonusPool& p = pool();
    p.FillBag(6);
    EXPECT_TRUE(p.MissionWeapons.empty());  // the pistol is not in the loadout
    std::vector<int> normal = p.NormalSpawnRateWeapons;
    // Sorted because the order within the bag is not part of the rule.
    std::sort(normal.begin(), normal.end());
    EXPECT_EQ(normal, (std::vector<int>{2, 4}));
}

TEST_F(BonusPoolTest, AFreshlyUnlockedWeaponFillsEveryCrateUntilItIsUsed) {
    PlayerProfile::SetInt(Id::WeaponsPickedUp, 3);
    PlayerProfile::SetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST,
                              std::make_shared<ProfileIntDict>(ProfileIntDict{{4, 3}}));
    unlockAllWeapons();
    startPlaying();
    script_bonusPool& p = pool();
    // FillBag is not called here: starting the run has filled the bag, so the profile entry and
    // the unlocks had to be set before startPlaying.
    ASSERT_EQ(p.RecentUnlockedWeapons, (std::vector<int>{4}));
    // The crate placed last is the one farthest ahead.
    auto newest = [&] {
        script_bonusAction* best = nullptr;
        for (script_bonusAction* c : placedCrates())
            if (!best || c->transform().position().z > best->transform().position().z) best = c;
        return best;
    };
    for (int crate = 0; crate < 2; ++crate) {
        const float due = p.dropNow;
        // A crate is placed bonusSpawnPosZ units before it is due: with 300 units of reach, a drop
        // due at 700 is waited for until 401. The extra unit carries the run past the threshold.
        runTo(due - float(p.bonusSpawnPosZ) + 1.0f);
        ASSERT_NE(newest(), nullptr);
        EXPECT_EQ(newest()->bonusInWeaponArray, 4) << "crate " << crate;
        EXPECT_GT(p.dropNow, due);
    }
    // Placing the crates has not touched the marker, so this single swap takes it from 3 to 2.
    holder().SwapWeapons(4, 6.0f);  // used once: the marker counts down
    EXPECT_EQ((*PlayerProfile::GetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST))[4], 2);
}

// ---- pickups

TEST_F(BonusPoolTest, PickupsCountByTypeAndHandOverTheirWeapon) {
    startPlaying();
    script_bonusPool& p = pool();
    auto* analytics = AnalyticsHelper::GetInstance();
    script_bonusAction& crate = *p.weaponCrates[0];
    crate.AddToPlayfield({0, 0, 50});
    // Weapon and ammo are set after the crate is placed, so the values checked in the holder are
    // the test's own.
    crate.bonusInWeaponArray = 3;
    crate.ammo = 40.0f;
    p.PickUpWeapon(crate, true);
    EXPECT_EQ(stats->currentWeaponsPickedUp, 1);
    EXPECT_EQ(stats->currentGravesPickedUp, 0);
    EXPECT_TRUE(p.crateSound->isPlaying());
    EXPECT_EQ(holder().activeWeapon, 3);
    EXPECT_EQ(holder().activeAmmo, 40.0f);
    EXPECT_EQ(stats->GetWeaponTrackableData(3)->GetCurrentPickups(), 1);
    EXPECT_TRUE(analytics->gotWeapon);
    p.PickUpWeapon(crate, true);  // a second touch is ignored
    EXPECT_EQ(stats->currentWeaponsPickedUp, 1);

    script_bonusAction& grave = *p.lastDeath;
    grave.AddToPlayfield({0, 0, 60});
    grave.bonusInWeaponArray = 2;
    grave.ammo = 0.0f;  // an empty grave: counted, no weapon
    p.PickUpWeapon(grave, true);
    EXPECT_EQ(stats->currentGravesPickedUp, 1);
    EXPECT_TRUE(p.graveSound->isPlaying());
    // Still the crate's weapon 3, not the grave's 2.
    EXPECT_EQ(holder().activeWeapon, 3);

    // The body armour and a dog grave, made here as the sponsored and dog spawners would.
    auto& armour = engine::GameObject::create("armour").addComponent<script_bonusAction>();
    armour.type = BONUS_TYPE::BODY_ARMOR;
    auto* brand = BrandIntegrationManager::Instance();
    // A starting value other than 0 is needed for the reset by the pickup to be visible.
    brand->numberOfRunSinceLastPickUp = 4;
    p.PickUpWeapon(armour, true);
    EXPECT_TRUE(move->IsInvincible);
    EXPECT_EQ(brand->numberOfRunSinceLastPickUp, 0);
    EXPECT_TRUE(stats->CollectedBrandUpsellArmor);
    EXPECT_TRUE(script_HUDMenu::instance()->armorCounter->gameObject().activeSelf());
    EXPECT_EQ(stats->currentGravesPickedUp, 2);  // the armour counts as a grave

    auto& dogGrave = engine::GameObject::create("dogGrave").addComponent<script_bonusAction>();
    dogGrave.type = BONUS_TYPE::DOG;
    auto& dog = engine::GameObject::create("dog").addComponent<script_companion>();
    // The dog is put into its waiting state before the grave refers to it; the pickup then reaches
    // it through Companion and brings it to life.
    dog.GetReadyToSpawnOnGrave();
    dogGrave.Companion = &dog;
    p.PickUpWeapon(dogGrave, true);
    EXPECT_EQ(dog.DogState, script_companion::COMPANION_STATE::ALIVE);
    EXPECT_TRUE(dog.IsDogAlive);
    EXPECT_EQ(stats->currentGravesPickedUp, 2);  // a dog is no grave
}

TEST_F(BonusPoolTest, TheSocialGraveQueuesItsPopupAndOffersItsWeapon) {
    startPlaying();
    script_bonusPool& p = pool();
    SocialUpsellManager::Instance().m_currentSocialFriend.Name = "Maud Léa";
    script_bonusAction& grave = *p.upsellGrave;
    grave.weaponName = "magnum";  // locked
    grave.bonusInWeaponArray = 4;
    grave.ammo = 6.0f;
    // The grave hands over its weapon although it is still locked, and it copies the weapon's name
    // to the upsell manager for the offer.
    p.PickUpWeapon(grave, true);
    EXPECT_EQ(SocialUpsellManager::Instance().WeaponName, "magnum");
    auto* popups = script_HUDMenu::instance()->inGamePopupMgr.get();
    ASSERT_EQ(popups->queuedUpPopup.size(), 1u);
    // The queue holds the base popup type, so the cast also proves that the right kind of popup
    // was queued.
    auto* popup = dynamic_cast<GravePopup*>(popups->queuedUpPopup.front().get());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->itemImageState, "magnum");
    EXPECT_NE(popup->nameLabel->text.find("MAUD LÉA"), std::string::npos) << "accents upper-cased too";
    EXPECT_EQ(PlayerProfile::GetInt(Id::LAST_UPSELL_TIME), 1767225600);
    EXPECT_EQ(stats->currentGravesPickedUp, 1);
    EXPECT_EQ(holder().activeWeapon, 4);
}

TEST_F(BonusPoolTest, TheMassacreStartingWeaponIsNoCratePickup) {
    unlockAllWeapons();
    startPlaying(Mode::MASSACRE);
    runFrames(1);  // handed out at the pool's first frame step, after every run-start reset
    script_bonusPool& p = pool();
    EXPECT_GT(holder().activeWeapon, 0);
    // The starting weapon is handed over through the last crate of the pool, which is why the two
    // numbers must agree, yet neither the pickup count nor the crate sound may react.
    EXPECT_EQ(holder().activeWeapon, p.weaponCrates.back()->bonusInWeaponArray);
    EXPECT_GT(holder().activeAmmo, 0.0f);
    EXPECT_EQ(stats->currentWeaponsPickedUp, 0);
    EXPECT_FALSE(p.crateSound->isPlaying());
}

TEST_F(BonusPoolTest, TheStartingWeaponPerkSurvivesTheRunStart) {
    makeReturningPlayer();
    loadRunScene();
    perks().SetPerkActive(script_perkManager::PERK::STARTING_WEAPON, true);
    ASSERT_TRUE(RunStarter::StartRun());
    runFrames(1);
    // Read after a frame, so a reset at the start of the run that emptied the holder would show up
    // here.
    EXPECT_EQ(holder().activeWeapon, 1);
    EXPECT_EQ(holder().activeAmmo, 12.0f);
}

TEST_F(BonusPoolTest, NothingNewStandsWithinTheClearDistanceOfAPlacedPickup) {
    startPlaying();
    script_bonusPool& p = pool();
    p.bonusClear = 20.0f;
    EXPECT_TRUE(p.CanSpawnHere(-1000.0f));  // parked pickups do not count
    p.weaponCrates[1]->AddToPlayfield({0, 0, 100});
    struct Case {
        float z;
        bool clear;
    } cases[] = {{100, false}, {80, false}, {79.5f, true}, {120, false}, {121, true}};
    for (const Case& c : cases) EXPECT_EQ(p.CanSpawnHere(c.z), c.clear) << c.z;
}

}  // namespace
}  // namespace hftest
