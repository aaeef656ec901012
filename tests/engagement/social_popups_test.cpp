// The connect offer: offline, before the SDK is up, a login that refreshes the boards, the
// forced offer for a player already logged in, and the one-label prompt.
#include <gtest/gtest.h>

#include <algorithm>

#include "backend/OmbrelLeaderboard.h"
#include "engagement/FacebookPopups.h"
#include "engagement/SocialFixture.h"
#include "engine/ui/SpriteText.h"
#include "progression/results/LeaderBoardMenu.h"
#include "ui/Driver.h"

namespace hftest {
namespace {

using POPUPS = script_popupManager::POPUPS;

// Opens the connect offer, taps a button and checks which popups remain, how many login dialogs
// the SDK showed and whether the account was bound. Tests call start first when the SDK must be
// up; one leaves it out on purpose. A successful login runs from the tap through the SDK to the
// backend bind, which then makes the results board read its friends again.
class SocialPopupsTest : public SocialFixture {
  protected:
    // The wait is longer than the popup's input delay, so a tap straight after this call is
    // accepted.
    FacebookPopup& offer() {
        popups->ForceLaunchFacebookConnectPopup();
        auto* p = dynamic_cast<FacebookPopup*>(popups->GetActivePopup());
        EXPECT_NE(p, nullptr);
        runSeconds(0.6);
        return *p;
    }
    bool tap(const std::string& button) {
        return ui::tap(eng(), "PopupManager/Popup_FacebookConnect/buttons/" + button);
    }
};

TEST_F(SocialPopupsTest, ConnectWhileOfflineOnlyShowsTheConnectionPopup) {
    start(false);
    offer();
    // The connection is cut after the offer is up, so the tap itself has to notice it.
    setOnline(false);
    ASSERT_TRUE(tap("ButtonConnect"));
    runFrames(3);
    EXPECT_EQ(popups->KindOf(popups->GetActivePopup()), POPUPS::GENERIC);
    EXPECT_TRUE(popups->IsPopupLaunched(POPUPS::DIVIZAVIDO)) << "the offer stays under it";
    EXPECT_EQ(sdk().loginDialogs(), 0);
    setOnline(true);
}

// start is not called, so the SDK is still down. The tap closes the offer and no login reaches the
// dialog or the backend.
TEST_F(SocialPopupsTest, ConnectBeforeTheSdkIsUpClosesTheOfferWithoutALogin) {
    offer();
    ASSERT_TRUE(tap("ButtonConnect"));
    runSeconds(1);
    EXPECT_FALSE(popups->IsPopupLaunched(POPUPS::DIVIZAVIDO));
    EXPECT_EQ(sdk().loginDialogs(), 0);
    EXPECT_EQ(zentro().facebookLogins, 0);
}

TEST_F(SocialPopupsTest, ALoginFromTheOfferBindsAndRefreshesTheResultsBoard) {
    start(false);
    engine::GameObject& results =
        hf::progression::buildLeaderboardPanel(engine::GameObject::create("ResultsFlow"));
    auto* board = results.getComponent<LeaderBoardMenu>();
    ASSERT_NE(board, nullptr);
    results.setActive(true);
    board->Init();  // shown as the results flow shows it
    runSeconds(0.5);
    EXPECT_EQ(LeaderBoardPopulator::state, LeaderBoardPopulator::LeaderBoardState::NOT_SIGNED_IN);
    // Counts board requests in the backend's log. The starting count is taken after the board has
    // settled, so the rise of one belongs to the bind.
    const auto reads = [&] {
        const auto& r = zentro().backend.received;
        return std::count(r.begin(), r.end(), "leaderboards/get");
    };
    const auto before = reads();
    offer();
    ASSERT_TRUE(tap("ButtonConnect"));
    // The login takes several steps over many frames, so this waits for the backend to count it,
    // up to a limit of 30.
    ASSERT_TRUE(runUntil([&] { return zentro().facebookLogins == 1; }, 30));
    EXPECT_TRUE(zentro().FacebookBound());
    EXPECT_EQ(reads(), before + 1) << "the bind asked for the friends board again";
    runSeconds(0.5);
    EXPECT_EQ(LeaderBoardPopulator::state, LeaderBoardPopulator::LeaderBoardState::LOGGED_IN);
    // Finding a friend's name with a picture shows that the rows were refilled, not just the state
    // changed.
    const std::string rows = board->populator->DescribeFriends();
    EXPECT_NE(rows.find("Ana Lucía (picture profile:10002)"), std::string::npos) << rows;

    // Logged in now: the forced offer shows nothing.
    popups->ForceLaunchFacebookConnectPopup();
    // Even a forced launch checks the login first, so no offer comes up for a connected player.
    EXPECT_FALSE(popups->IsPopupLaunched(POPUPS::DIVIZAVIDO));
}

TEST_F(SocialPopupsTest, CancelOnlyClosesTheOfferAndThePromptShowsItsText) {
    start(false);
    offer();
    ASSERT_TRUE(tap("ButtonCancel"));
    runSeconds(1);
    EXPECT_FALSE(popups->IsPopupLaunched(POPUPS::DIVIZAVIDO));
    EXPECT_EQ(sdk().loginDialogs(), 0);

    // This prompt is a separate popup kind from the offer, with a class of its own and a single
    // label.
    auto* prompt = dynamic_cast<FacebookLoginPopup*>(popups->LaunchPopup(POPUPS::CONNECT_TO_FACEBOOK, true));
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(prompt->m_txtFacebookLogin);
    EXPECT_EQ(prompt->m_txtFacebookLogin->text(), "Connect to play with your friends");
}

}  // namespace
}  // namespace hftest
