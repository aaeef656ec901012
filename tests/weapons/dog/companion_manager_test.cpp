// The dog manager at the start of a run: the perk dog (boosted, daily challenge), the grave dogs
// (owned, capped, shuffled) and the grave spawner's questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Random.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/perks/PerkBoostManager.h"
#include "run/RunFixture.h"
#include "store/Money.h"
#include "support/DailyChallengeToday.h"
#include "weapons/TableFixture.h"
#include "weapons/dog/CompanionManager.h"

namespace hftest {
namespace {

using PERK = script_perkManager::PERK;
using State = script_companion::COMPANION_STATE;

// Takes the dog manager through real run starts, over a copy of the shipped resources whose dog
// tables each test writes itself. The order matters: the table comes first, since writing it also
// makes the engine, then ownership in the profile, then the run scene, and last the run start,
// which brings the dogs. Starting again in the same scene stands for the player's next run. Tests
// read the outcome from the manager's current dog, its child objects and the parallel lists
// AvailableDogs and GraveDogs.
class CompanionManagerTest : public RunFixture, public TableRows {
  protected:
    // Left empty so that the base set-up does not run; writeDogTable makes the engine once the
    // resources are in place.
    void SetUp() override {}  // each test names its dog table first

    // An engine over the shipped resources with this dog table; the rows' templates are local
    // ("testdogs/<id>"), and the cloud key of each row is "DOG_<ID>".
    void useDogs(const std::vector<std::string>& ids) {
        copyShipped();
        std::string rows;
        // The position in the list becomes the row's index, so the first id is the current dog of
        // a profile that has stored none.
        for (std::size_t i = 0; i < ids.size(); ++i)
            rows += dog(ids[i], int(i), key(ids[i]),
                        {{"in_bundle", "true"}, {"resource_name", "testdogs/" + ids[i]}});
        writeDogTable(rows);
    }
    void copyShipped() {
        resources_ = dir_.path() / "resources";
        // Overwriting must be allowed, because a test that calls useDogs once per case copies into
        // the same folder again.
        std::filesystem::copy(
            engine::Paths::shippedResourcesPath(), resources_,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    void writeDogTable(const std::string& rows) {
        // Both tables get the same rows, so it makes no difference which of them the game reads.
        for (const char* name : {"companion_data", "companion_non_premium_data"})
            std::ofstream(resources_ / (std::string(name) + ".xml"), std::ios::binary)
                << table("companions", rows);
        auto cfg = defaultConfig();
        // Must be set before makeEngine, or the engine would not start on the copied tables.
        cfg.resourcesPath = resources_;
        makeEngine(cfg);
        hf::run::registerContent(eng());
        root = &hf::run::ensureAppRoot();
    }
    static std::string key(const std::string& id) { return "DOG_" + id; }
    static void own(std::initializer_list<const char*> ids) {
        // The key has to match the one given to the row in the table, as this is what ties
        // ownership to a dog.
        for (const char* id : ids) PlayerProfile::SetIntUnsafe(key(id), 1);
    }

    // A run start in the loaded run scene (the manager's Init through the restart registry).
    void startRun(bool perk) {
        // Set before the start, because the start settles the perks first and brings the dogs
        // afterwards.
        perks().SetPerkActive(PERK::DOG, perk);
        perks().perksFree = true;  // the wallet is empty
        ASSERT_TRUE(RunStarter::StartRun());
        // Fetched after each start, since a test may have made a new engine and scene in the
        // meantime.
        dogs = CompanionManager::Instance();
        ASSERT_NE(dogs, nullptr);
    }
    void firstRun(bool perk) {
        makeReturningPlayer();
        // A fatal failure inside a helper leaves only that helper. The wrapper makes this method
        // stop too, instead of starting a run without a scene.
        ASSERT_NO_FATAL_FAILURE(loadRunScene());
        ASSERT_NO_FATAL_FAILURE(startRun(perk));
    }

    // Returned as a set because the list is shuffled; tests that care about order read
    // AvailableDogs directly.
    std::set<std::string> graveIds() const {
        std::set<std::string> ids;
        for (const CompanionData::Data* row : dogs->AvailableDogs) ids.insert(row->ID);
        return ids;
    }
    // The object must exist and carry a script_companion, as neither is checked here.
    static script_companion& dogOf(engine::GameObject* g) { return *g->getComponent<script_companion>(); }

    std::filesystem::path resources_;
    CompanionManager* dogs = nullptr;
};

TEST_F(CompanionManagerTest, ThePerkBringsTheCurrentDogAndTheOtherOwnedDogsWaitForGraves) {
    struct Case {
        bool perk;
        const char* companion;  // nullptr: none
        std::set<std::string> graves;
    } cases[] = {
        {true, "a", {"b", "c"}},
        {false, nullptr, {"a", "b", "c"}},  // the current dog waits for a grave like the others
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perk ? "perk on" : "perk off");
        // Each case starts over with its own table and engine, so no dog or profile value is meant
        // to carry over from the case before.
        ASSERT_NO_FATAL_FAILURE(useDogs({"a", "b", "c", "d"}));
        own({"a", "b", "c"});  // not d
        ASSERT_NO_FATAL_FAILURE(firstRun(c.perk));
        if (c.companion) {
            ASSERT_NE(dogs->Companion(), nullptr);
            EXPECT_EQ(dogs->currentData->ID, c.companion);
            EXPECT_TRUE(dogs->Companion()->isPerkDog);
            EXPECT_TRUE(dogs->Companion()->IsDogAlive);
            // The perk dog hangs under the manager, while the grave dogs below have no parent.
            // That is why counting the manager's children counts the perk dogs.
            EXPECT_EQ(dogs->companionObject->transform().parent(), &dogs->transform());
            EXPECT_TRUE(dogs->HasValidCompanion());
        } else {
            EXPECT_EQ(dogs->Companion(), nullptr);
            EXPECT_EQ(dogs->transform().childCount(), 0u);
        }
        EXPECT_EQ(graveIds(), c.graves);
        ASSERT_EQ(dogs->GraveDogs.size(), c.graves.size());
        // The two lists run in parallel: entry i of GraveDogs is the object made for row i of
        // AvailableDogs.
        for (std::size_t i = 0; i < dogs->GraveDogs.size(); ++i) {
            engine::GameObject* g = dogs->GraveDogs[i].get();
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->name(), dogs->AvailableDogs[i]->ID + "(Clone)") << "in list order";
            EXPECT_EQ(g->transform().parent(), nullptr);
            const script_companion& d = dogOf(g);
            EXPECT_FALSE(d.IsDogAlive);
            EXPECT_FALSE(d.isPerkDog);
            // Waiting dogs are not yet ON_GRAVE; they get that state only when a grave takes them.
            EXPECT_EQ(d.DogState, State::BEHIND_PLAYER_ON_HALT);
        }
        EXPECT_TRUE(dogs->CanSpawnDogGrave());
    }
}

TEST_F(CompanionManagerTest, TheCapCountsTheGraveDogsAndTheCurrentDogFollowsTheProfile) {
    ASSERT_NO_FATAL_FAILURE(useDogs({"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"}));
    own({"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"});
    ASSERT_NO_FATAL_FAILURE(firstRun(true));
    EXPECT_EQ(dogs->currentData->ID, "d0") << "no stored current dog: profile index 0";
    ASSERT_EQ(dogs->GraveDogs.size(), 5u) << "seven owned besides the current one, cap 5";
    // A set drops duplicates, so five ids mean that no dog was picked twice.
    const std::set<std::string> ids = graveIds();
    EXPECT_EQ(ids.size(), 5u);
    EXPECT_EQ(ids.count("d0"), 0u);

    // The stored current dog changes: the old dog goes, the new one comes; the cap is the scene's.
    PlayerProfile::SetInt(PlayerProfile::CloudId::DOG_PACK_CURRENT, 6);
    // Changed on the live manager and read at the next start: seven dogs are again left beside the
    // current one, and now three of them are made.
    dogs->NumOfDogSpawn = 3;
    // Kept only to compare addresses and not to be used after the frame below, when the object is
    // gone.
    engine::GameObject* old = dogs->companionObject.get();
    ASSERT_NO_FATAL_FAILURE(startRun(true));
    EXPECT_EQ(dogs->currentData->ID, "d6");
    EXPECT_NE(dogs->companionObject.get(), old);
    EXPECT_EQ(dogs->GraveDogs.size(), 3u);
    EXPECT_EQ(graveIds().count("d6"), 0u);
    // The old dog stays a child of the manager until the frame ends, so the children can be
    // counted only afterwards.
    runFrames(1);
    EXPECT_EQ(dogs->transform().childCount(), 1u) << "the old dog is gone";
}

TEST_F(CompanionManagerTest, ABoostedPerkBringsTwoDogsOnTheFirstSetUpOnlyAndBothGoWithThePerk) {
    ASSERT_NO_FATAL_FAILURE(useDogs({"a", "b"}));
    makeReturningPlayer();
    ASSERT_NO_FATAL_FAILURE(loadRunScene());
    PerkBoostManager* boosts = root->GetPerkBoostManager();
    ASSERT_NE(boosts, nullptr);
    // The boost has to be marked and then fixed for the run before the start, as the manager
    // brings its dogs during the start.
    boosts->SetPerkAsBoosted(PERK::DOG);
    boosts->FixPerkBoostStatusForThisRun();
    ASSERT_NO_FATAL_FAILURE(startRun(true));
    ASSERT_EQ(dogs->transform().childCount(), 2u);
    EXPECT_EQ(dogs->transform().children().back(), &dogs->companionObject->transform())
        << "the manager keeps the second";
    for (engine::Transform* t : dogs->transform().children()) EXPECT_TRUE(dogOf(&t->gameObject()).isPerkDog);

    runFrames(1);
    ASSERT_NO_FATAL_FAILURE(startRun(true));  // still boosted: no third dog
    // Counted before a frame passes, when a replaced dog would still be a child. Two therefore
    // means that the same pair was kept.
    EXPECT_EQ(dogs->transform().childCount(), 2u);
    runFrames(1);
    ASSERT_NO_FATAL_FAILURE(startRun(false));
    // The removed dogs leave at the end of the frame, so the count reaches zero only after it.
    runFrames(1);
    EXPECT_EQ(dogs->transform().childCount(), 0u) << "no dog runs without the perk";
    EXPECT_EQ(dogs->Companion(), nullptr);
}

TEST_F(CompanionManagerTest, TheDailyChallengeDogRunsAndHeadsTheGravesAndItsLookAlikesStayHome) {
    copyShipped();
    const Attrs bundled = {{"in_bundle", "true"}};
    // Builds the attributes of a bundled row from a fresh copy, with a template path of its own,
    // so that two rows can be given the same template.
    auto at = [&](const char* path) {
        Attrs a = bundled;
        a.emplace_back("resource_name", path);
        return a;
    };
    // Rows m and m2 share one template. Of the four dogs m is the one not owned, so it can appear
    // only through the challenge.
    writeDogTable(dog("a", 0, key("a"), at("testdogs/a")) + dog("b", 1, key("b"), at("testdogs/b")) +
                  dog("m", 2, key("m"), at("testdogs/m")) + dog("m2", 3, key("m2"), at("testdogs/m")));
    own({"a", "b", "m2"});
    makeReturningPlayer();
    DailyChallengeManager* dc = root->dailyChallengeManager.get();
    ASSERT_NE(dc, nullptr);
    hftest::setTodaysChallenge(*dc, DailyChallengeManager::ContentType::DOG, Hollowfield::GAME_MODE::CLASSIC).content =
        "m";
    ASSERT_NO_FATAL_FAILURE(loadRunScene());
    ASSERT_NO_FATAL_FAILURE(startRun(true));
    ASSERT_NE(dogs->Companion(), nullptr);
    EXPECT_EQ(dogs->currentData->ID, "m");
    // The challenge dog is running, yet it does not count as one to keep for the next run.
    EXPECT_FALSE(dogs->HasValidCompanion()) << "a challenge dog is spawned anew every run";
    ASSERT_FALSE(dogs->AvailableDogs.empty());
    // The challenge dog leads the list in spite of the shuffle, so it is the first to be offered
    // to a grave.
    EXPECT_EQ(dogs->AvailableDogs.front()->ID, "m");
    EXPECT_EQ(graveIds(), (std::set<std::string>{"m", "b"})) << "a runs already; m2 shares m's template";

    // Completed, it lends nothing: the player's own dog runs again.
    dc->RewardStatus(DailyChallengeManager::DCRewardStatus::ACHIEVED);
    runFrames(1);
    ASSERT_NO_FATAL_FAILURE(startRun(true));
    EXPECT_EQ(dogs->currentData->ID, "a");
    // With the challenge over, m is gone because it is not owned, and m2 is back because nothing
    // shares its template any more. Dog a is missing because it runs with the player.
    EXPECT_EQ(graveIds(), (std::set<std::string>{"b", "m2"}));
}

TEST_F(CompanionManagerTest, TheShuffleIsAPermutationThatFollowsTheSeed) {
    ASSERT_NO_FATAL_FAILURE(useDogs({"a", "b", "c", "d", "e", "f"}));
    CompanionManager::Rows rows;
    for (const auto& row : CompanionData::Instance().Info()) rows.push_back(row.get());
    auto shuffled = [&](std::uint64_t seed) {
        // Seeded anew on each call, so that two calls with the same seed must give the same order.
        engine::Random::initState(seed);
        CompanionManager::Rows r = rows;
        CompanionManager::Shuffle(r.begin(), r.end());
        return r;
    };
    std::set<std::string> seen;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        CompanionManager::Rows r = shuffled(seed);
        EXPECT_EQ(r, shuffled(seed)) << "seed " << seed;
        // Guards against a shuffle that loses a row or repeats one, which the seed check alone
        // would not notice.
        EXPECT_TRUE(std::is_permutation(r.begin(), r.end(), rows.begin()));
        // Joins the one-letter ids into a text such as "bdafce", so that the set counts distinct
        // orders.
        std::string order;
        for (const CompanionData::Data* row : r) order += row->ID;
        seen.insert(order);
    }
    // Six dogs have 720 possible orders, so 40 seeds should give nearly 40 different ones. The
    // limit of 30 leaves room for a few repeats.
    EXPECT_GT(seen.size(), 30u) << "orders spread over the permutations";
}

TEST_F(CompanionManagerTest, GravesTakeTheWaitingDogsInOrderUntilNoneWaits) {
    ASSERT_NO_FATAL_FAILURE(useDogs({"a", "b", "c"}));
    own({"a", "b", "c"});
    ASSERT_NO_FATAL_FAILURE(firstRun(true));
    ASSERT_EQ(dogs->GraveDogs.size(), 2u);
    engine::GameObject& grave = engine::GameObject::create("grave");
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(dogs->CanSpawnDogGrave());
        engine::GameObject* free = dogs->GetFreeCompanion();
        // Asking again after a dog is placed must give the next entry, as the one before is
        // ON_GRAVE and no longer free.
        EXPECT_EQ(free, dogs->GraveDogs[i].get());
        dogOf(free).SetDogHaltOnGrave(grave);
        EXPECT_EQ(dogOf(free).DogState, State::ON_GRAVE);
    }
    // Both dogs are still in GraveDogs here; what counts is that none of them is waiting.
    EXPECT_FALSE(dogs->CanSpawnDogGrave());
    EXPECT_EQ(dogs->GetFreeCompanion(), nullptr);

    // The next run makes new grave dogs; the old ones go at the end of the frame.
    engine::Ref<engine::GameObject> old = dogs->GraveDogs[0].get();
    ASSERT_NO_FATAL_FAILURE(startRun(true));
    // True straight after the start, so the new dogs can be used before the old ones have left.
    EXPECT_TRUE(dogs->CanSpawnDogGrave());
    runFrames(1);
    // The reference reads as empty once its object is destroyed; a plain pointer could not show
    // that.
    EXPECT_FALSE(old);
}

TEST_F(CompanionManagerTest, ContentSourceDogsComeFromTheSourceAndADogWithoutATemplateIsLogged) {
    copyShipped();
    // Row a is marked as bundled but yields no template. Row b has no extra attributes, which
    // sends it to the content source.
    writeDogTable(dog("a", 0, key("a"), {{"in_bundle", "true"}, {"resource_name", ""}}) +
                  dog("b", 1, key("b")));
    own({"a", "b"});
    ASSERT_NO_FATAL_FAILURE(firstRun(true));
    EXPECT_EQ(dogs->Companion(), nullptr);
    EXPECT_TRUE(logContains("no template for the dog \"a\""));
    // The failure of the current dog does not stop the set-up: the run starts and the other owned
    // dog still gets its object.
    ASSERT_EQ(dogs->GraveDogs.size(), 1u);
    EXPECT_EQ(dogs->GraveDogs[0]->name(), "dog_b(Clone)") << "from the content source's dog folder";
}

TEST_F(CompanionManagerTest, ADogPerkTheWalletCannotPayForBringsNoDog) {
    ASSERT_NO_FATAL_FAILURE(useDogs({"a", "b"}));
    own({"a", "b"});
    makeReturningPlayer();
    ASSERT_NO_FATAL_FAILURE(loadRunScene());
    // The test rests on an empty wallet; with enough money the perk would be paid for and the dog
    // would come.
    ASSERT_EQ(Money::GetAmount(), 0);
    perks().SetPerkActive(PERK::DOG, true);  // not free: the run start charges it
    // Called directly, because the startRun helper makes the perks free. The run itself must still
    // start; only the perk is dropped.
    ASSERT_TRUE(RunStarter::StartRun());
    dogs = CompanionManager::Instance();
    EXPECT_FALSE(perks().IsPerkActive(PERK::DOG));
    EXPECT_EQ(dogs->Companion(), nullptr) << "the dogs come after the perks are paid";
    // Without the perk the current dog waits for a grave as well, so both owned dogs are listed.
    EXPECT_EQ(graveIds(), (std::set<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace hftest
