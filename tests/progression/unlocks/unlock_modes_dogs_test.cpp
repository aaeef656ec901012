/*
 * Checks three kinds of unlock that share the unlock manager and the player profile: game modes
 * reached by mission level, dogs earned through completed daily challenges, and a free zombie
 * pack. The mode tests replace the thresholds and states after setup, then move the level or
 * today's challenge and compare the states with the stored keys. The dog tests run on a companion
 * table of their own, so requirements and ties are known. The zombie pack tests differ in whether
 * the store popup is open when the pack is granted, which decides between a message and equipping
 * at once.
 */
#include <gtest/gtest.h>

#include "core/app/Managers.h"
#include "engine/Prefs.h"
#include "progression/dailychallenge/DailyChallengeFixture.h"
#include "store/script_storeMenu.h"
#include "support/LogCapture.h"
#include "ui/Content.h"
#include "ui/popups/script_popupManager.h"
#include "weapons/TableFixture.h"
#include "weapons/tables/CompanionData.h"

namespace {

using hftest::DailyChallengeFixture;
using DC = DailyChallengeManager;
using Id = PlayerProfile::CloudId;
using Mode = Hollowfield::GAME_MODE;
using POPUPS = script_popupManager::POPUPS;

// Starts each test with only classic unlocked and with fixed thresholds, so the levels used below
// don't depend on the game's own data.
class ModeUnlockTest : public DailyChallengeFixture {
  protected:
    void SetUp() override {
        DailyChallengeFixture::SetUp();
        unlocks = hf::core::manager<script_unlockManager>(*root);
        // Both arrays are ordered by mode index: classic, massacre, hardcore, pitch black.
        // Massacre therefore opens at level 4, hardcore at 7 and pitch black at 10.
        unlocks->modeUnlocks = {0, 4, 7, 10};
        unlocks->modeUnlockStates = {1, 0, 0, 0};
    }
    script_unlockManager* unlocks = nullptr;
};

TEST_F(ModeUnlockTest, TheTwoIndexSpacesMapOntoEachOther) {
    EXPECT_EQ(script_unlockManager::GetModeByIndex(0), Mode::CLASSIC);
    EXPECT_EQ(script_unlockManager::GetModeByIndex(1), Mode::MASSACRE);
    EXPECT_EQ(script_unlockManager::GetModeByIndex(2), Mode::HARDCORE);
    EXPECT_EQ(script_unlockManager::GetModeByIndex(3), Mode::PITCHBLACK);
    // An index past the last mode falls back to classic instead of failing.
    EXPECT_EQ(script_unlockManager::GetModeByIndex(7), Mode::CLASSIC);
    // Setting index 2 alone exposes a mix-up of neighbouring indices, which would report massacre
    // as open and hardcore as locked.
    unlocks->modeUnlockStates = {1, 0, 1, 0};  // hardcore only
    EXPECT_TRUE(unlocks->ModeUnlocked(Mode::HARDCORE));
    EXPECT_FALSE(unlocks->ModeUnlocked(Mode::MASSACRE));
    EXPECT_EQ(unlocks->GetMissionNumToUnlockMode(Mode::HARDCORE), 7);
    EXPECT_EQ(unlocks->GetMissionNumToUnlockMode(Mode::MASSACRE), 4);
}

TEST_F(ModeUnlockTest, EachModeUnlocksAtItsMissionLevelAndStaysUnlocked) {
    // recent is the mode whose threshold equals the level exactly, or -1 between thresholds. next
    // and nextLevel name the first threshold above the level, or -1 past the last one.
    struct Case {
        int level;
        std::array<int, 4> states;
        int recent;
        int next;
        int nextLevel;
    };
    // The order matters, since each case starts from the states the previous one left. The last
    // case drops from level 10 to 2: the states stay, yet next goes back to massacre at 4, because
    // it follows from the level and not from what is unlocked.
    const std::vector<Case> cases = {
        {0, {1, 0, 0, 0}, 0, 1, 4},    {3, {1, 0, 0, 0}, -1, 1, 4}, {4, {1, 1, 0, 0}, 1, 2, 7},
        {6, {1, 1, 0, 0}, -1, 2, 7},   {7, {1, 1, 1, 0}, 2, 3, 10}, {9, {1, 1, 1, 0}, -1, 3, 10},
        {10, {1, 1, 1, 1}, 3, -1, -1}, {2, {1, 1, 1, 1}, -1, 1, 4},  // a lower level clears nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        setLevel(c.level);
        unlocks->UpdateMissionUnlockStates();
        EXPECT_EQ(unlocks->modeUnlockStates, c.states);
        EXPECT_EQ(PlayerProfile::GetInt(Id::MODE_UNLOCKED_MASSACRE), c.states[1]);
        EXPECT_EQ(PlayerProfile::GetInt(Id::MODE_UNLOCKED_HARDCORE), c.states[2]);
        // Pitch black, index 3, is stored under the FLASHLIGHT key.
        EXPECT_EQ(PlayerProfile::GetInt(Id::MODE_UNLOCKED_FLASHLIGHT), c.states[3]);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(unlocks->ModeUnlocked(k), c.states[std::size_t(k)] == 1) << k;
        EXPECT_EQ(unlocks->GetRecentModeUnlocked(), c.recent);
        EXPECT_EQ(unlocks->GetNextModeUnlock(), c.next);
        EXPECT_EQ(unlocks->GetNextModeUnlockLevel(), c.nextLevel);
    }
}

// The check run whenever the mission level is set saves only when it stores a mode: not at
// every mission, and never a mode lent by today's challenge.
TEST_F(ModeUnlockTest, TheLevelChecksSaveOnlyAModeNewlyReached) {
    // Reads the saved text from the preferences store, not the live profile, which would show a
    // changed value whether or not a save took place.
    const auto saved = [] { return engine::Prefs::store().getString(PlayerProfile::CLOUD_DATA_KEY); };
    freshManager(
        {row("pb", DC::CriteriaType::KILLS, 10, Mode::PITCHBLACK, DC::ContentType::WEAPON, "pistol")});
    setLevel(5);
    ASSERT_TRUE(unlocks->ModeUnlocked(Mode::PITCHBLACK)) << "lent by the challenge";
    // PLAYTHROUGHS serves as a marker: the number shows up in the saved text only if a save ran
    // after it was set. 41 has to appear, and 42 must not after the check at level 6.
    PlayerProfile::SetInt(Id::PLAYTHROUGHS, 41);
    EXPECT_TRUE(unlocks->CheckModeUnlocks());
    // Level 5 passes only massacre's threshold of 4. Pitch black is playable through the
    // challenge, but its state stays 0.
    EXPECT_EQ(unlocks->modeUnlockStates, (std::array<int, 4>{1, 1, 0, 0}));
    EXPECT_NE(saved().find("\"MODE_UNLOCKED_MASSACRE\":1"), std::string::npos) << saved();
    EXPECT_NE(saved().find("\"PLAYTHROUGHS\":41"), std::string::npos) << "the profile is saved whole";
    PlayerProfile::SetInt(Id::PLAYTHROUGHS, 42);
    setLevel(6);
    EXPECT_FALSE(unlocks->CheckModeUnlocks());
    EXPECT_EQ(saved().find("\"PLAYTHROUGHS\":42"), std::string::npos) << "nothing new, no save";
    setLevel(7);
    EXPECT_TRUE(unlocks->CheckModeUnlocks());
    EXPECT_EQ(PlayerProfile::GetInt(Id::MODE_UNLOCKED_HARDCORE), 1);
    EXPECT_EQ(PlayerProfile::GetInt(Id::MODE_UNLOCKED_FLASHLIGHT), 0);
}

TEST_F(ModeUnlockTest, TheRunStatisticsHoldTheStatesInTheRunScene) {
    // Load the scene before the update: the states are expected in the run's statistics component,
    // which comes with it.
    loadRunScene();
    setLevel(7);
    unlocks->UpdateMissionUnlockStates();
    EXPECT_EQ(stats->modeUnlockStates, (std::array<int, 4>{1, 1, 1, 0}));
    EXPECT_EQ(PlayerProfile::GetInt(Id::MODE_UNLOCKED_HARDCORE), 1);
}

TEST_F(ModeUnlockTest, TodaysUncompletedChallengeLendsItsLockedModeWithoutStoringIt) {
    // Level 3 allows a daily challenge but lies below massacre's 4, so a mode other than classic
    // can only be open because the challenge lends it.
    setLevel(3);
    DC& dc = freshManager(
        {row("pb", DC::CriteriaType::KILLS, 10, Mode::PITCHBLACK, DC::ContentType::WEAPON, "pistol")});
    EXPECT_TRUE(unlocks->ModeUnlocked(3));
    EXPECT_TRUE(unlocks->ModeUnlocked(Mode::PITCHBLACK));
    EXPECT_FALSE(unlocks->ModeUnlocked(Mode::HARDCORE));
    // The update must not mistake the lent mode for an earned one and write its key.
    unlocks->UpdateMissionUnlockStates();
    EXPECT_EQ(PlayerProfile::GetInt(Id::MODE_UNLOCKED_FLASHLIGHT), 0);
    dc.RewardStatus(DC::DCRewardStatus::ACHIEVED);
    EXPECT_FALSE(unlocks->ModeUnlocked(3)) << "it locks again when the trial ends";
    setLevel(2);
    // Puts the challenge back in progress, so that the low level is the one remaining reason for
    // the lock.
    dc.RewardStatus(DC::DCRewardStatus::IN_PROGRESS);
    EXPECT_FALSE(unlocks->ModeUnlocked(3)) << "below the daily-challenge level there is no trial";
}

TEST_F(ModeUnlockTest, AnIndexOutsideTheThresholdsIsLockedAndWarnedAboutInADevelopmentBuild) {
    engine::AppInfo::current().setDebugBuild(true);
    LogCapture log;
    // With four thresholds the valid indices are 0 to 3, so -1 and 4 are the nearest values
    // outside on either side.
    EXPECT_FALSE(unlocks->ModeUnlocked(-1));
    EXPECT_FALSE(unlocks->ModeUnlocked(4));
    EXPECT_TRUE(
        log.contains("WARNING: Trying to access array outside of bounds! array=[0, 4, 7, 10] index=4"));
    EXPECT_EQ(unlocks->GetMissionNumToUnlockMode(9), -1);
    // With no thresholds even index 0 is out of range, and each getter has to answer -1 instead of
    // reading the empty array.
    unlocks->modeUnlocks.clear();
    EXPECT_EQ(unlocks->GetRecentModeUnlocked(), -1);
    EXPECT_EQ(unlocks->GetNextModeUnlock(), -1);
    EXPECT_EQ(unlocks->GetNextModeUnlockLevel(), -1);
    EXPECT_EQ(unlocks->GetMissionNumToUnlockMode(0), -1);
}

// ---- dogs, on a dog table of the test's own

class DogUnlockTest : public hftest::TableFixture {
  protected:
    // Two dogs tie at 3 challenges and one needs 7. The base dog and the rare one have no
    // challenge requirement, so they are never candidates for the next challenge dog. The tables
    // must be written before the restart that loads them, and the unlock manager is created after
    // it.
    void SetUp() override {
        TableFixture::SetUp();
        writeResource(
            "companion_data",
            table("companions",
                  dog("base", 0, "DOG_PACK_DEFAULT") +
                      dog("seven", 1, "DOG_PACK_DOBERMAN", {{"daily_challenge_complete", "7"}}) +
                      dog("threeA", 2, "DOG_PACK_MASTIFF", {{"daily_challenge_complete", "3"}}) +
                      dog("threeB", 3, "DOG_PACK_BELGIANMALINOIS", {{"daily_challenge_complete", "3"}}) +
                      dog("rare", 4, "DOG_PACK_WOLF", {{"tab_category", "harvest_set"}})));
        writeResource("specials_data", table("specials", "<set Enabled=\"true\" id=\"harvest_set\"/>"));
        restartOnResources();
        unlocks = &engine::GameObject::create("unlocks").addComponent<script_unlockManager>();
    }
    void completed(int n) { PlayerProfile::SetInt(Id::DC_NUM_CHALLENGES_COMPLETE, n); }
    script_unlockManager* unlocks = nullptr;
};

TEST_F(DogUnlockTest, TheNextChallengeDogNeedsTheFewestChallengesAndTheLaterRowWinsATie) {
    ASSERT_NE(unlocks->GetNextDailyChallengeDogUnlock(), nullptr);
    EXPECT_EQ(unlocks->GetNextDailyChallengeDogUnlock()->ID, "threeB");
    EXPECT_EQ(unlocks->TrialsToUnlockDog(), 3);
    struct Case {
        int completed;
        bool due;
    };
    // The dog stays due at 4 as well as at 3, since asking does not grant it; only
    // CheckDailyChallengeUnlocks does.
    for (const Case c : {Case{2, false}, Case{3, true}, Case{4, true}}) {
        completed(c.completed);
        EXPECT_EQ(unlocks->NewDCDogToUnlock(), c.due) << c.completed;
    }
    completed(2);
    unlocks->CheckDailyChallengeUnlocks();
    EXPECT_FALSE(unlocks->IsDogUnlocked("DOG_PACK_BELGIANMALINOIS")) << "not earned yet";
    completed(3);
    unlocks->CheckDailyChallengeUnlocks();
    EXPECT_TRUE(unlocks->IsDogUnlocked("DOG_PACK_BELGIANMALINOIS"));
    EXPECT_FALSE(unlocks->IsDogUnlocked("DOG_PACK_MASTIFF")) << "one dog per call";
    EXPECT_EQ(unlocks->GetNextDailyChallengeDogUnlock()->ID, "threeA");
    // The count is still 3, which also pays for the tied threeA. After that only the dog needing 7
    // is left, so nothing is due.
    unlocks->CheckDailyChallengeUnlocks();
    EXPECT_EQ(unlocks->GetNextDailyChallengeDogUnlock()->ID, "seven");
    EXPECT_FALSE(unlocks->NewDCDogToUnlock());
    // A direct unlock ignores the challenge count: 3 completed would not be enough for this dog.
    unlocks->UnlockDog("seven");
    EXPECT_EQ(unlocks->GetNextDailyChallengeDogUnlock(), nullptr);
    EXPECT_EQ(unlocks->TrialsToUnlockDog(), -1);
    EXPECT_FALSE(unlocks->NewDCDogToUnlock());
    // With no challenge dog left to grant, this call simply has to return.
    unlocks->CheckDailyChallengeUnlocks();
}

// A stored 1 or 2 counts as owned, and 2 marks the chosen dog. Granting must leave a 2 alone, or
// the player's choice would be lost. Other values, such as 5, are neither overwritten nor treated
// as owned.
TEST_F(DogUnlockTest, GrantingWritesOneOnlyOverAMissingKeyOrZero) {
    struct Case {
        std::optional<int> before;
        int after;
        bool owned;
    };
    for (const Case c : {Case{std::nullopt, 1, true}, Case{0, 1, true}, Case{2, 2, true}, Case{1, 1, true},
                         Case{5, 5, false}}) {
        // The cases share one profile, so a missing key has to be made by deleting what the
        // previous case stored.
        if (c.before)
            PlayerProfile::SetInt(Id::DOG_PACK_DOBERMAN, *c.before);
        else
            PlayerProfile::DeleteKey(Id::DOG_PACK_DOBERMAN);
        unlocks->SetDogPackOwned(Id::DOG_PACK_DOBERMAN);
        EXPECT_EQ(PlayerProfile::GetInt(Id::DOG_PACK_DOBERMAN), c.after);
        EXPECT_EQ(unlocks->IsDogUnlocked("DOG_PACK_DOBERMAN"), c.owned);
    }
    // An id that no row has is ignored, whereas the next call takes a profile key and stores it
    // even if no dog uses it.
    unlocks->UnlockDog("no_such_dog");
    unlocks->SetDogPackOwned("DOG_PACK_NOBODY");
    EXPECT_EQ(PlayerProfile::GetIntUnsafe("DOG_PACK_NOBODY"), 1) << "a key no row names is still stored";
    EXPECT_EQ(PlayerProfile::GetInt(Id::NEW_DOG_CONTENT), 0);

    // A dog of a rare set marks new dog content.
    unlocks->UnlockDog("rare");
    EXPECT_TRUE(unlocks->IsDogUnlocked("DOG_PACK_WOLF"));
    EXPECT_EQ(PlayerProfile::GetInt(Id::NEW_DOG_CONTENT), 1);
}

TEST_F(DogUnlockTest, TheDogPackOwnsItsFiveKeys) {
    // Marks the wolf as the chosen dog beforehand, to show that the pack fills in missing dogs
    // without resetting an existing mark.
    PlayerProfile::SetInt(Id::DOG_PACK_WOLF, 2);
    unlocks->UnlockDogPack();
    for (Id id :
         {Id::DOG_PACK_DOBERMAN, Id::DOG_PACK_BELGIANMALINOIS, Id::DOG_PACK_MASTIFF, Id::DOG_PACK_ALL})
        EXPECT_EQ(PlayerProfile::GetInt(id), 1) << engine::name(id);
    EXPECT_EQ(PlayerProfile::GetInt(Id::DOG_PACK_WOLF), 2) << "the chosen dog keeps its mark";
    EXPECT_FALSE(unlocks->IsDogUnlocked("DOG_PACK_DEFAULT"));
}

// ---- the free zombie pack

class ZombiePackUnlockTest : public DailyChallengeFixture {
  protected:
    void SetUp() override {
        DailyChallengeFixture::SetUp();
        hf::ui::registerContent(eng());
        popups = script_popupManager::Instance();
    }
    script_popupManager* popups = nullptr;
};

TEST_F(ZombiePackUnlockTest, OutsideTheStoreAMessageTellsOfThePackOnceAndMarksTheStore) {
    hf::core::manager<script_unlockManager>(*root)->UnlockFreeZombiePack();
    EXPECT_EQ(PlayerProfile::GetInt(Id::ZOMBIE_PACK_NAZI), 1);
    EXPECT_EQ(PlayerProfile::GetInt(Id::NEW_STORE_CONTENT), 1);
    auto* generic = dynamic_cast<GenericPopup*>(popups->GetActivePopup());
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(popups->GetActivePopupCount(), 1);
    // Clears the mark by hand, so a second grant that set it again would be noticed.
    PlayerProfile::SetInt(Id::NEW_STORE_CONTENT, 0);
    hf::core::manager<script_unlockManager>(*root)->UnlockFreeZombiePack();
    EXPECT_EQ(popups->GetActivePopupCount(), 1) << "a second grant does nothing";
    EXPECT_EQ(PlayerProfile::GetInt(Id::NEW_STORE_CONTENT), 0);
}

TEST_F(ZombiePackUnlockTest, WithTheStoreOpenThePackStartsDownloadingAndNoMarkIsSet) {
    // The store has to be open before the grant, because the grant takes a different path when it
    // finds it.
    auto* store = dynamic_cast<script_storeMenu*>(popups->LaunchPopup(POPUPS::STORE, true));
    ASSERT_NE(store, nullptr);
    hf::core::manager<script_unlockManager>(*root)->UnlockFreeZombiePack();
    EXPECT_EQ(store->category, script_storeMenu::CATEGORY::ZOMBIES);
    EXPECT_EQ(PlayerProfile::GetLocalString(PlayerProfile::LocalId::ZOMBIE_PACK_CURRENT), "WW2")
        << "the granted pack is pressed, which equips it";
    EXPECT_EQ(PlayerProfile::GetInt(Id::NEW_STORE_CONTENT), 0);
    // No message is put on top: the player already sees the pack in the store.
    EXPECT_EQ(popups->GetActivePopup(), store);
    hf::core::manager<script_unlockManager>(*root)->UnlockFreeZombiePack();
    // Pressing the pack raised its key from the granted 1 to 2, and a repeated grant must not put
    // it back to 1.
    EXPECT_EQ(PlayerProfile::GetInt(Id::ZOMBIE_PACK_NAZI), 2);
}

}  // namespace
