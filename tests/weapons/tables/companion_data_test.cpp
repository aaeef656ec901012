/*
 * Writes small dog tables as resource files and checks what CompanionData makes of them: its rows,
 * its look-ups, the current dog and the choice of file. A table has to be on disk before
 * Instance() is first called, so the tests write first and query afterwards. Look-up results are
 * compared as row pointers, which shows which of two rows with the same ID was found. The current
 * dog also depends on PlayerProfile, and the choice of file on the app root's flag.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/profile/PlayerProfile.h"
#include "weapons/TableFixture.h"
#include "weapons/tables/CompanionData.h"

namespace hftest {
namespace {

using Id = PlayerProfile::CloudId;

class CompanionDataTest : public TableFixture {
  protected:
    void writeDogs(const std::string& rows) { writeResource("companion_data", table("companions", rows)); }
    // Row position and profile index disagree on purpose: mastiff is row 2 with index 3, doberman
    // is row 3 with index 2. A look-up that mixed up the two would return the wrong dog. The
    // second wolf at row 4 repeats the ID, index and cloud ID of row 1, so it must never be the
    // answer.
    void writeShelter() {
        writeDogs(dog("farm", 0, "DOG_PACK_DEFAULT") +
                  dog("wolf", 4, "DOG_PACK_WOLF",
                      {{"is_premium", "true"},
                       {"google_play_purchase_id", "gp.wolf"},
                       {"google_play_promo_id", "gp.dogs.sale"}}) +
                  dog("mastiff", 3, "DOG_PACK_MASTIFF",
                      {{"daily_challenge_complete", "5"}, {"google_play_purchase_id", "gp.dogs.sale"}}) +
                  dog("doberman", 2, "DOG_PACK_DOBERMAN", {{"google_play_purchase_id", "gp.doberman"}}) +
                  dog("wolf", 4, "DOG_PACK_WOLF", {{"fast_unlock_cost", "999"}}));
    }
    static const CompanionData::Data* row(std::size_t i) { return CompanionData::Instance().Info()[i].get(); }
};

TEST_F(CompanionDataTest, EveryElementIsARowWithItsFields) {
    writeShelter();
    const auto rows = CompanionData::Instance().Info();
    ASSERT_EQ(rows.size(), 5u);
    const CompanionData::Data& m = *rows[2];
    EXPECT_EQ(m.ID, "mastiff");
    EXPECT_EQ(m.profileIndex, 3);
    EXPECT_EQ(m.cloudID, "DOG_PACK_MASTIFF");
    EXPECT_EQ(m.resourceName, "dog_mastiff");
    EXPECT_FALSE(m.InBundle);
    EXPECT_FALSE(m.UnlockData.IsPremium);
    // writeShelter sets no costs for the mastiff, so 100 and 75 are defaults and not values from
    // its own attribute list.
    EXPECT_EQ(m.UnlockData.FastUnlockCost, 100);
    EXPECT_EQ(m.UnlockData.FastUnlockDiscountCost, 75);
    EXPECT_EQ(m.UnlockData.DailyChallengesComplete, 5);
    EXPECT_TRUE(m.UnlockData.IsUnlockedbyDC());
    EXPECT_FALSE(rows[0]->UnlockData.IsUnlockedbyDC());
    EXPECT_TRUE(rows[1]->UnlockData.IsPremium);
    EXPECT_EQ(m.menuData.TabCategory, "DOG");
    EXPECT_EQ(m.menuData.ExtraDescription, "X");  // read for a dog row
    EXPECT_FALSE(m.menuData.IsRareSet());
}

TEST_F(CompanionDataTest, LookUpsAnswerTheFirstMatchInTableOrder) {
    writeShelter();
    const CompanionData& t = CompanionData::Instance();
    EXPECT_EQ(t.GetByID("wolf"), row(1));
    EXPECT_EQ(t.GetByID("Wolf"), nullptr);
    EXPECT_EQ(t.GetByID("poodle"), nullptr);
    EXPECT_EQ(t.GetByProfileIndex(4), row(1));
    // Index 2 belongs to the doberman at row 3, while row 2 holds the mastiff.
    EXPECT_EQ(t.GetByProfileIndex(2), row(3));
    EXPECT_EQ(t.GetByProfileIndex(9), nullptr);
    EXPECT_EQ(t.GetByCloudID(Id::DOG_PACK_WOLF), row(1));
    // The text and enum overloads have to agree on the same row pointer.
    EXPECT_EQ(t.GetByCloudID("DOG_PACK_WOLF"), t.GetByCloudID(Id::DOG_PACK_WOLF));
    EXPECT_EQ(t.GetByCloudID(Id::DOG_PACK_ALL), nullptr);
    EXPECT_EQ(t.GetByCloudID("dog_pack_wolf"), nullptr);

    struct Case {
        const char* key;
        const char* product;
        int row;  // -1: none
    } cases[] = {
        {"google_play_purchase_id", "gp.wolf", 1},
        // The wolf's promotional id and the mastiff's regular id are the same: the wolf comes first.
        {"google_play_purchase_id", "gp.dogs.sale", 1},
        {"google_play_purchase_id", "gp.doberman", 3},
        {"ios_purchase_id", "gp.wolf", -1},
        {"google_play_purchase_id", "", -1},  // an empty id names no product
        {"no_such_key", "gp.wolf", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.product);
        EXPECT_EQ(t.GetByProductID(c.key, c.product), c.row < 0 ? nullptr : row(std::size_t(c.row)));
    }
}

TEST_F(CompanionDataTest, TheCurrentDogIsTheStoredProfileIndexOrTheDefault) {
    writeShelter();
    const CompanionData& t = CompanionData::Instance();
    EXPECT_FALSE(PlayerProfile::HasKey(Id::DOG_PACK_CURRENT));
    // With no key stored, the answer is the farm dog, which has index 0 and the default cloud ID.
    EXPECT_EQ(t.GetCurrentData(), row(0));
    PlayerProfile::SetInt(Id::DOG_PACK_CURRENT, 2);
    // The stored 2 is matched against profileIndex, giving row 3, and is not used as a row
    // position.
    EXPECT_EQ(t.GetCurrentData(), row(3));
    PlayerProfile::SetInt(Id::DOG_PACK_CURRENT, 7);  // no such dog
    EXPECT_EQ(t.GetCurrentData(), nullptr);
}

TEST_F(CompanionDataTest, FreemiumSwitchChoosesTheFile) {
    writeResource("companion_data", table("companions", dog("premium_dog", 0, "DOG_PACK_DEFAULT")));
    writeResource("companion_non_premium_data", table("companions", dog("coin_dog", 0, "DOG_PACK_DEFAULT")));
    for (bool freemiumOff : {false, true}) {
        SCOPED_TRACE(freemiumOff);
        // The restart drops the table of the previous pass, and the app root must exist before
        // Instance() is called again, since the file is chosen from its flag.
        restartOnResources();
        makeAppRoot(freemiumOff);
        EXPECT_EQ(CompanionData::Instance().Info().front()->ID, freemiumOff ? "coin_dog" : "premium_dog");
    }
    restartOnResources();
    EXPECT_EQ(CompanionData::Instance().Info().front()->ID, "premium_dog");  // no app root
}

}  // namespace
}  // namespace hftest
