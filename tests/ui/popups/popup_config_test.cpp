// The offer popups' frequency rules against the games played, with the counters in the profile.
#include <gtest/gtest.h>

#include "core/app_root/AppRootFixture.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/Json.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/Prefs.h"
#include "ui/popups/PopupConfigManager.h"

using L = PlayerProfile::LocalId;
using Tavlin::Core::Json;

namespace {

// The root is made on first use and not in SetUp(), so a test can prepare the profile before it
// asks for the popup rules.
class PopupConfigTest : public hftest::AppRootFixture {
  protected:
    PopupConfigManager& rules() {
        if (!root_) root_ = &makeRoot();
        return *PopupConfigManager::ForAppRoot();
    }
    // The rules measure in games played and not in time, so setting this number is how the tests
    // move forward.
    static void played(int n) { PlayerProfile::SetInt(PlayerProfile::CloudId::timesPlayed, n); }
    Hollowfield* root_ = nullptr;
};

TEST_F(PopupConfigTest, FirstViewSpacingAndMaximumFollowTheGamesPlayed) {
    PopupConfigManager& r = rules();
    // The first view needs 4 games and later ones a gap of 8. Shown at 4, it is refused at 11,
    // where the gap is 7, and allowed again at 12.
    played(3);
    EXPECT_FALSE(r.ShouldShowPopup("FACEBOOK_CONNECT"));
    played(4);
    EXPECT_TRUE(r.ShouldShowPopup("FACEBOOK_CONNECT"));
    r.PopupShown("FACEBOOK_CONNECT");
    // The profile keys are the popup's name plus a suffix, and the last-seen value is the number
    // of games played at that showing.
    EXPECT_EQ(PlayerProfile::GetLocalIntUnsafe("FACEBOOK_CONNECT_LAST_SEEN"), 4);
    EXPECT_EQ(PlayerProfile::GetLocalIntUnsafe("FACEBOOK_CONNECT_TIMES_SHOWN"), 1);
    played(11);
    EXPECT_FALSE(r.ShouldShowPopup("FACEBOOK_CONNECT"));
    played(12);
    EXPECT_TRUE(r.ShouldShowPopup("FACEBOOK_CONNECT"));

    // "RATE_GAME": first at 6, then every 10 games, never after the fifth showing.
    const int allowedAt[] = {6, 16, 26, 36, 46};
    for (int at : allowedAt) {
        played(at - 1);
        // One game short of each mark must be refused. For the second mark, 15 - 6 = 9 is below
        // the gap of 10, and 16 is the first number that passes.
        EXPECT_FALSE(r.ShouldShowPopup("RATE_GAME")) << at;
        played(at);
        EXPECT_TRUE(r.ShouldShowPopup("RATE_GAME")) << at;
        r.PopupShown("RATE_GAME");
    }
    // At 1000 games both the prerequisite and the gap are long met, so the refusal can come only
    // from the limit of five showings.
    played(1000);
    EXPECT_FALSE(r.ShouldShowPopup("RATE_GAME"));
    EXPECT_EQ(r.GetTimesShown("RATE_GAME"), 5);

    // No limit and no prerequisite where the table says so.
    for (int i = 0; i < 10; ++i) {
        // Runs through 3, 6, 9 and on to 30. Ten showings three games apart all pass, so no limit
        // is at work.
        played(3 + 3 * i);
        EXPECT_TRUE(r.ShouldShowPopup("BRAND_UPSELL"));
        r.PopupShown("BRAND_UPSELL");
    }
    played(0);
    EXPECT_TRUE(r.ShouldShowPopup("INTERSTITIAL"));
    EXPECT_TRUE(r.ShouldShowPopup("ENABLE_NOTIFICATIONS"));
    EXPECT_TRUE(r.ReachedPrereq("INTERSTITIAL"));
    // The prerequisite is judged by the present number of games, not by history: BRAND_UPSELL was
    // shown ten times above and still fails at 0.
    EXPECT_FALSE(r.ReachedPrereq("BRAND_UPSELL"));

    EXPECT_FALSE(r.ShouldShowPopup("NOPE"));
    EXPECT_TRUE(logContains("Trying to query popup config that doesn't exist: NOPE"));
    // Reporting an unknown popup as shown must not create an entry, so its count stays 0.
    r.PopupShown("NOPE");
    EXPECT_EQ(r.GetTimesShown("NOPE"), 0);
}

TEST_F(PopupConfigTest, NeverShownPassesSpacingWhateverItsLastSeen) {
    PopupConfig c("X", -1, 5, -1);
    // The last-seen value lies far ahead of the games played: 1 - 100 is well below the gap of 5.
    // It passes only because timesShown is 0; once that is 1, 104 is refused and 105 allowed.
    c.lastSeen = 100;
    EXPECT_TRUE(c.ShouldShowPopup(1));
    c.timesShown = 1;
    EXPECT_FALSE(c.ShouldShowPopup(104));
    EXPECT_TRUE(c.ShouldShowPopup(105));
}

TEST_F(PopupConfigTest, ServerRulesReplaceNumbersAndMissingOrBadNumbersAreZero) {
    PopupConfigManager& r = rules();
    played(0);
    // A server rule replaces the whole set of numbers and is not merged with the table, so the
    // missing limit does not fall back to the five showings used before.
    r.SetValues("RATE_GAME", Json::Deserialize(R"({"prereq_games": 2, "games_between": 1})"));
    EXPECT_FALSE(r.ShouldShowPopup("RATE_GAME"));  // no "max_views": no showing allowed
    r.SetValues("NEW_ONE", Json::Deserialize(R"({"max_views": 2, "prereq_games": "x"})"));
    EXPECT_TRUE(r.ShouldShowPopup("NEW_ONE"));  // prerequisite and spacing 0
    // Both showings happen at 0 games, which a gap of 0 permits. The refusal that follows comes
    // from the limit of 2.
    r.PopupShown("NEW_ONE");
    r.PopupShown("NEW_ONE");
    EXPECT_FALSE(r.ShouldShowPopup("NEW_ONE"));
    // Counters are read from the profile when a server rule arrives.
    r.SetValues("NEW_ONE", Json::Deserialize(R"({"max_views": 3})"));
    // The two showings survive the new rule, so a limit of 3 leaves room for one more and not for
    // three.
    EXPECT_EQ(r.GetTimesShown("NEW_ONE"), 2);
}

TEST_F(PopupConfigTest, TheOlderSocialCountersCarryOverOnceOnly) {
    makeRoot();
    // The order matters: the old counters are written once the root exists and before
    // ForAppRoot(), since the manager it returns has already taken them over.
    PlayerProfile::SetLocalInt(L::NUM_OF_LAST_SOCIAL_CONNECT_SHOWED_AT, 7);
    PlayerProfile::SetLocalInt(L::NUM_OF_SOCIAL_CONNECT_SHOWN, 2);
    PopupConfigManager& r = *PopupConfigManager::ForAppRoot();
    EXPECT_FALSE(r.profileValuesSet);
    EXPECT_EQ(r.GetTimesShown("FACEBOOK_CONNECT"), 2);
    EXPECT_EQ(r.Find("FACEBOOK_CONNECT")->lastSeen, 7);
    // This mark in the profile records that the carry-over is done, and a later start goes by it.
    EXPECT_EQ(PlayerProfile::GetLocalInt(L::NEW_POPUP_DATA), 1);

    // A later start does not read them again.
    PlayerProfile::SetLocalInt(L::NUM_OF_SOCIAL_CONNECT_SHOWN, 4);
    // A second manager with its own Begin() plays the part of the next start. It must find 2 under
    // the new key and ignore the 4 just written to the old one.
    auto& again = engine::GameObject::create("later").addComponent<PopupConfigManager>();
    again.Begin();
    EXPECT_TRUE(again.profileValuesSet);
    EXPECT_EQ(again.GetTimesShown("FACEBOOK_CONNECT"), 2);
}

}  // namespace

namespace {

TEST_F(PopupConfigTest, AShowingIsKeptOnDiskAtOnce) {
    PopupConfigManager& r = rules();
    played(4);
    r.PopupShown("FACEBOOK_CONNECT");
    EXPECT_FALSE(engine::Prefs::store().hasUnsavedChanges()) << "the counters wait for no later save";
    engine::IoResult read;
    // Reads the saved file back, because asking the profile would also succeed for counters that
    // exist only in memory.
    const auto saved = engine::ReadWholeFile(engine::Engine::current().fileSystem(),
                                             engine::Prefs::store().filePath().string(), read);
    // An assertion and not an expectation, as the next line dereferences the result.
    ASSERT_TRUE(saved) << read.message;
    EXPECT_NE(saved->find("FACEBOOK_CONNECT_TIMES_SHOWN"), std::string::npos);
}

}  // namespace
