/*
 * Checks perk boosts that last one day: how an expiry is saved in the profile, how the time left
 * is worked out after a restart, and how a run keeps the boosts it began with. SetPerkAsBoosted
 * stores an expiry, and PerkBoostRemaining compares it with the clock at each call.
 * FixPerkBoostStatusForThisRun turns the expiries into a snapshot for the run, which
 * IsPerkBoostedThisRun and GetPerkValue read, so it has to be called before either of them can
 * report a boost.
 */
#include <gtest/gtest.h>

#include "core/profile/PlayerProfile.h"
#include "progression/perks/PerkBoostManager.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

using PERK = script_perkManager::PERK;
using Id = PlayerProfile::CloudId;
using TimeSpan = PerkBoostManager::TimeSpan;
constexpr std::int64_t kJan1 = 1767225600;  // 2026-01-01T00:00:00Z, the fixture's start

class PerkBoostTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The first start goes through the same steps as a later restart, so both leave the same
        // two managers behind.
        restartAt(kJan1);
    }
    // The app starts again on the same device, its clock at that UTC second.
    void restartAt(std::int64_t utcSeconds) {
        auto cfg = defaultConfig();
        cfg.utcStartSeconds = utcSeconds;
        makeEngine(cfg);
        // Both managers are made anew on the new engine, and the members are pointed at them; a
        // pointer copied before a restart must not be used after it.
        perks = &engine::GameObject::create("perks").addComponent<script_perkManager>();
        boosts = &engine::GameObject::create("boosts").addComponent<PerkBoostManager>();
    }
    static std::string stored(int perk) {
        const PlayerProfile::Dictionary d = PlayerProfile::GetDictionary(Id::PerkBoostExpiryTimes);
        // Keys are the perk's enum number as text. A missing dictionary, a missing entry and a
        // value that is not a string all read as "(none)".
        const hf::Variant* v = d ? d->find(std::to_string(perk)) : nullptr;
        return v && v->getString() ? *v->getString() : "(none)";
    }
    script_perkManager* perks = nullptr;
    PerkBoostManager* boosts = nullptr;
};

TEST_F(PerkBoostTest, ABoostIsSavedAsItsUtcExpiryAndEndsAtThatExactSecond) {
    // A fresh profile: every boost ended a second ago, and nothing is stored until a boost.
    EXPECT_EQ(boosts->PerkBoostRemaining(PERK::AMMO_BOOST), -std::chrono::seconds(1));
    EXPECT_FALSE(PlayerProfile::HasKey(Id::PerkBoostExpiryTimes));
    boosts->SetPerkAsBoosted(PERK::AMMO_BOOST);
    EXPECT_EQ(stored(2), "01/02/2026 00:00:00");
    EXPECT_EQ(stored(10), "12/31/2025 23:59:59");  // all eleven entries, the count member too
    EXPECT_EQ(stored(0), "12/31/2025 23:59:59");

    struct Case {
        std::int64_t at;
        bool boosted;
    };
    // One second before the day is over the boost still counts. At 86400 s the time left is
    // exactly zero, which already counts as ended, and at 86401 s it is -1 s.
    for (Case c : {Case{kJan1 + 86399, true}, Case{kJan1 + 86400, false}, Case{kJan1 + 86401, false}}) {
        SCOPED_TRACE(c.at - kJan1);
        // The managers are new after this, so the expiry they report can only have come from the
        // profile.
        restartAt(c.at);
        EXPECT_EQ(boosts->PerkBoostRemaining(PERK::AMMO_BOOST), std::chrono::seconds(kJan1 + 86400 - c.at));
        boosts->FixPerkBoostStatusForThisRun();
        EXPECT_EQ(boosts->IsPerkBoostedThisRun(PERK::AMMO_BOOST), c.boosted);
        EXPECT_FALSE(boosts->IsPerkBoostedThisRun(PERK::MORE_DROPS));
    }
}

TEST_F(PerkBoostTest, TheRunKeepsItsSnapshotWhateverTheClockSays) {
    // The plain and boosted bonuses differ, so the value returned tells which of the two was used.
    perks->ammoBonus = 1.5f;
    boosts->boostedAmmoBonus = 3.0f;
    boosts->SetPerkAsBoosted(PERK::AMMO_BOOST);
    // Before any snapshot nothing is boosted, whatever is stored.
    EXPECT_FALSE(boosts->IsPerkBoostedThisRun(PERK::AMMO_BOOST));
    // Without a snapshot the value comes from the perk manager, although a boost is stored.
    EXPECT_EQ(boosts->GetPerkValue(PERK::AMMO_BOOST), 1.5f);
    // The boost ends two seconds into the run; the run keeps it.
    (*boosts->perkBoostedExpiry)[int(PERK::AMMO_BOOST)].ticks -= (86400 - 2) * 10'000'000LL;
    // At ten million ticks a second, the line above takes 86398 s off the day and leaves 2 s, so
    // the boost is still running when this snapshot is taken.
    boosts->FixPerkBoostStatusForThisRun();
    // Three seconds carry the clock past the expiry, so the time left turns negative while the
    // snapshot stays as it was.
    runSeconds(3.0);
    EXPECT_LT(boosts->PerkBoostRemaining(PERK::AMMO_BOOST), TimeSpan::zero());
    EXPECT_TRUE(boosts->IsPerkBoostedThisRun(PERK::AMMO_BOOST));
    EXPECT_EQ(boosts->GetPerkValue(PERK::AMMO_BOOST), 3.0f);
    boosts->FixPerkBoostStatusForThisRun();  // the next run
    EXPECT_FALSE(boosts->IsPerkBoostedThisRun(PERK::AMMO_BOOST));
}

TEST_F(PerkBoostTest, PerkValuesBoostedAndNot) {
    perks->startingDistanceBonus = 500;
    perks->weaponDropModifier = 1.25f;
    boosts->boostedStartingDistanceBonus = 1200.0f;
    boosts->boostedWeaponDropModifier = 2.5f;
    struct Case {
        PERK perk;
        float plain, boosted;
    };
    // The headstart values are not set by this test: the plain one is 750 and its boost doubles
    // it. DOG has no value, so it gives 0 either way and logs a message.
    const Case cases[] = {{PERK::SKIP_AHEAD, 500.0f, 1200.0f},
                          {PERK::MORE_DROPS, 1.25f, 2.5f},
                          {PERK::HEADSTART750, 750.0f, 1500.0f},
                          {PERK::DOG, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::name(c.perk));
        // A new snapshot with nothing boosted replaces the last one, so each case sets just its
        // own flag, without involving expiries or the clock.
        boosts->perksBoostedThisRun.emplace();
        EXPECT_EQ(boosts->GetPerkValue(c.perk), c.plain);
        (*boosts->perksBoostedThisRun)[std::size_t(c.perk)] = true;
        EXPECT_EQ(boosts->GetPerkValue(c.perk), c.boosted);
    }
    EXPECT_TRUE(logContains("Checking for perk value for DOG but that perk does not have a value."));
}

TEST_F(PerkBoostTest, BoostingAgainRestartsTheDayAndABadStoredTimeIsSkipped) {
    auto times = std::make_shared<ProfileDictionary>();
    (*times)["3"] = "01/01/2026 10:00:00";  // MORE_DROPS: ten hours left
    (*times)["1"] = "not a date";
    // The boost manager already exists here, so the ten hours read below show that it picks up
    // times stored after it was created.
    PlayerProfile::SetDictionary(Id::PerkBoostExpiryTimes, times);
    EXPECT_EQ(boosts->PerkBoostRemaining(PERK::MORE_DROPS), std::chrono::hours(10));
    // An entry that cannot be read counts as an ended boost.
    EXPECT_LT(boosts->PerkBoostRemaining(PERK::SKIP_AHEAD), TimeSpan::zero());
    EXPECT_TRUE(logContains("not a date cannot be parsed to a date time (perk: SKIP_AHEAD"));
    boosts->SetPerkAsBoosted(PERK::MORE_DROPS);
    // The new day counts from now: 24 hours, not the ten that were left plus 24.
    EXPECT_EQ(boosts->PerkBoostRemaining(PERK::MORE_DROPS), std::chrono::hours(24));
    EXPECT_EQ(stored(3), "01/02/2026 00:00:00");
    // The save rewrites the dictionary, and the perk whose time could not be read gets no entry in
    // it.
    EXPECT_EQ(stored(1), "(none)");
}

}  // namespace
}  // namespace hftest
