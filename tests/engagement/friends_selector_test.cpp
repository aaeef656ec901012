// The friends selector with many friends, the name filter (accented names), select-all under a
// filter, Invite, and the pacing of the offer at the results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engagement/InviteFriendsManager.h"
#include "engagement/InviteFriendsSelector.h"
#include "engagement/SocialFixture.h"
#include "engagement/analytics/Analytics.h"
#include "engine/ui/UIButton.h"

namespace hftest {
namespace {

using POPUPS = script_popupManager::POPUPS;
using Tavlin::Analytics::Analytics;

// Drives the friend-invite popup and its manager against a fake social network with 120 friends,
// and checks what is shown, selected, sent and logged. SetUp fills the network's list before the
// game starts; open() then launches the popup, lets it settle and empties the analytics log, so
// converted() sees just what the test itself caused. A filter changes the shown cells while the
// selection is read from friendData, which is why a friend chosen before filtering still gets an
// invite. The pacing test sets the manager's fields directly to probe when the offer may appear.
class FriendsSelectorTest : public SocialFixture {
  protected:
    // 120 friends to invite; every fourth name holds "an" in some case or accent.
    void SetUp() override {
        SocialFixture::SetUp();
        const char* names[] = {"Ana Ruiz", "Bo Lind",  "Chloé Petit", "Élodie Roy",
                               "DANA Kim", "Ivo Sepp", "Kai Ho",      "Lea Ott"};
        // The list has to be complete before start(), since InvitableFriends() is checked right
        // after it with no further frames. Index i gives the id 20000 + i and the name names[i %
        // 8] followed by i, so friend 106 is "Chloé Petit 106" with id 20106.
        sdk().host.friends.clear();
        for (int i = 0; i < 120; ++i)
            sdk().host.friends.push_back({std::to_string(20000 + i),
                                          std::string(names[i % 8]) + " " + std::to_string(i), i % 3 != 0,
                                          false, 0});
        start(true);
        ASSERT_EQ(plugin().InvitableFriends().size(), 120u);
    }
    FriendsSelectorPopup& open() {
        auto* p =
            dynamic_cast<FriendsSelectorPopup*>(popups->LaunchPopup(POPUPS::FRIENDS_SELECTOR_POPUP, true));
        EXPECT_NE(p, nullptr);
        runSeconds(0.6);
        // Cleared only after the popup has had its 0.6 s, so that anything logged while opening is
        // not mistaken for the outcome of Invite or Cancel.
        Analytics::ClearSent();
        return *p;
    }
    static std::vector<std::string> names(const FriendsSelectorPopup& p) {
        std::vector<std::string> out;
        for (FriendsSelectorItem* cell : p.ShownCells()) out.push_back(cell->firstNameNode->text());
        return out;
    }
    static std::vector<std::string> converted() {
        std::vector<std::string> out;
        for (const auto& e : Analytics::Sent())
            if (e.Name == "Invite Friends Popup") out.push_back(e.Text("Converted"));
        return out;
    }
};

TEST_F(FriendsSelectorTest, ATouchScreenShowsFiftyFriendsAndTheFilterIgnoresCaseAndAccents) {
    FriendsSelectorPopup& p = open();
    // Ten rows for 50 cells means five cells a row. The limit applies to cells only: friendData
    // still holds all 120 friends.
    EXPECT_EQ(p.rowItems.size(), 10u) << "rows until at least 50 cells exist";
    EXPECT_EQ(p.ShownCells().size(), 50u);
    EXPECT_EQ(p.friendData.size(), 120u);
    EXPECT_EQ(p.selectAllText->text(), "Select all");

    struct Case {
        std::string filter;
        std::size_t matching;  // among all 120
    };
    // Ana sits at i % 8 == 0 and DANA at 4, so "an" matches 2 * 120 / 8 = 30 friends. Case folding
    // covers É and é as well, giving 15, but an accent is not stripped: plain "elodie" finds
    // nobody. The number belongs to the searched name, so "chloé petit 106" finds one.
    const Case cases[] = {{"an", 30},     {"AN", 30},    {"élodie", 15},
                          {"ÉLODIE", 15}, {"elodie", 0}, {"chloé petit 106", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        p.SetUpScrollList(c.filter);
        EXPECT_EQ(p.filteredFriendsData.size(), c.matching);
        const std::vector<std::string> shown = names(p);
        EXPECT_EQ(shown.size(), std::min<std::size_t>(c.matching, 50));
    }
    p.SetUpScrollList("an");
    // rfind with position 0 can only match at the start, so this is a prefix test.
    for (const std::string& n : names(p)) EXPECT_TRUE(n.rfind("Ana", 0) == 0 || n.rfind("DANA", 0) == 0) << n;
}

TEST_F(FriendsSelectorTest, SelectAllUnderAFilterSelectsTheShownAndInviteSendsEverySelected) {
    FriendsSelectorPopup& p = open();
    FriendsSelectorItem* bo = p.ShownCells()[1];
    ASSERT_EQ(bo->firstNameNode->text(), "Bo Lind 1");
    engine::POINTER_INFO tap;
    tap.evt = engine::POINTER_INFO::INPUT_EVENT::TAP;
    bo->OnInput(tap);
    EXPECT_TRUE(bo->activeIcon->activeSelf());

    // Bo is not among the cells shown from here on; his mark has to survive in friendData for the
    // count of 16 below.
    p.SetUpScrollList("élodie");
    EXPECT_EQ(p.selectAllText->text(), "Select all");
    p.SelectAllOnClick();
    EXPECT_EQ(p.selectAllText->text(), "Deselect all");
    EXPECT_TRUE(p.selectAllIcon->activeSelf());
    int selected = 0;
    for (const auto& e : p.friendData) selected += e->IsSelected();
    EXPECT_EQ(selected, 16) << "the 15 shown and Bo, selected before the filter";

    p.InviteOnClick();
    runFrames(3);
    ASSERT_EQ(sdk().appRequests().size(), 1u);
    const auto& to = sdk().appRequests()[0].to;
    EXPECT_EQ(to.size(), 16u);
    // Bo has index 1 and the first Élodie index 3, so Bo leads the list by his place among the
    // friends, not because he was tapped first.
    EXPECT_EQ(to[0], "20001") << "in the network's order";
    EXPECT_EQ(converted(), std::vector<std::string>{"1"});
    EXPECT_TRUE(plugin().GetInviteManager()->hasInvited);
    EXPECT_FALSE(popups->IsPopupLaunched(POPUPS::FRIENDS_SELECTOR_POPUP));
}

TEST_F(FriendsSelectorTest, InviteWithNobodySelectedSendsNothingButEndsTheOffers) {
    FriendsSelectorPopup& p = open();
    // open() launches the popup directly instead of through the manager's Show(), so the offer is
    // still allowed at this point and the change to false comes from InviteOnClick().
    ASSERT_TRUE(plugin().GetInviteManager()->CanShowAtResults());
    p.InviteOnClick();
    runFrames(3);
    EXPECT_TRUE(sdk().appRequests().empty());
    EXPECT_TRUE(converted().empty());
    EXPECT_FALSE(plugin().GetInviteManager()->CanShowAtResults());
}

TEST_F(FriendsSelectorTest, AnEmptyFilterResultCountsAsAllSelected) {
    FriendsSelectorPopup& p = open();
    p.SetUpScrollList("nobody by that name");
    EXPECT_TRUE(p.ShownCells().empty());
    // With no cell shown there is none left unselected, so the button already offers to deselect.
    EXPECT_EQ(p.selectAllText->text(), "Deselect all");
    EXPECT_TRUE(p.selectAllIcon->activeSelf());
    p.CancelOnClick();
    EXPECT_EQ(converted(), std::vector<std::string>{"0"});
}

TEST_F(FriendsSelectorTest, TheOfferAtTheResultsIsPacedByTimeAndSocialOffers) {
    InviteFriendsManager& m = *plugin().GetInviteManager();
    const float now = engine::Time::realtimeSinceStartup();
    struct Case {
        const char* what;
        bool loggedIn, invited, online;
        float sinceShown;
        int upsells;
        bool shows;
    };
    // The offer needs a login, no earlier invite and a connection. Given these, either more than
    // 900 s since the last showing or two social offers is enough: 900 s with none fails, 10 s
    // with two passes.
    const Case cases[] = {
        {"right after the login", true, false, true, 10000, 0, true},
        {"just shown", true, false, true, 10, 0, false},
        {"900 s later", true, false, true, 900, 0, false},
        {"901 s later", true, false, true, 901, 0, true},
        {"two social offers", true, false, true, 10, 2, true},
        {"one social offer", true, false, true, 10, 1, false},
        {"not logged in", false, false, true, 10000, 5, false},
        {"already invited", true, true, true, 10000, 5, false},
        {"offline", true, false, false, 10000, 5, false},
    };
    for (const Case& c : cases) {
        m.loggedIn = c.loggedIn;
        m.hasInvited = c.invited;
        setOnline(c.online);
        // The result may be negative early in a run, which is fine because only the difference
        // counts. The 900 s row sits exactly on the limit, so it relies on the clock standing
        // still during the loop.
        m.timeLastShown = now - c.sinceShown;
        m.socialUpsellsSeen = c.upsells;
        EXPECT_EQ(m.CanShowAtResults(), c.shows) << c.what;
    }
    setOnline(true);
    m.loggedIn = true;
    m.hasInvited = false;
    // Starting from 3 makes the reset by Show() visible; two new social offers are then needed
    // before the results screen may offer again.
    m.socialUpsellsSeen = 3;
    m.Show();
    EXPECT_EQ(m.socialUpsellsSeen, 0);
    EXPECT_TRUE(popups->IsPopupLaunched(POPUPS::FRIENDS_SELECTOR_POPUP));
    EXPECT_FALSE(m.CanShowAtResults());
    m.SocialUpsellSeen();
    m.SocialUpsellSeen();
    EXPECT_TRUE(m.CanShowAtResults());
    EXPECT_FALSE(m.CanShowAtMain());

    // No friends to invite: never.
    sdk().host.friends.clear();
    // The game keeps its own copy of the list, so it must ask again and be given frames for the
    // answer. The two social offers seen above still stand, which leaves the empty list as the
    // reason for the refusal.
    plugin().RequestInvitableFriends();
    runFrames(2);
    EXPECT_FALSE(m.CanShowAtResults());
}

}  // namespace
}  // namespace hftest
