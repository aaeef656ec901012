// The front end's leaderboards screen: stepping through the boards (wrapping both ways) and their
// titles, the status line and popup of each connection state, the visit count, and the rows of a
// reply with the player's own row marked.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "backend/OmbrelLeaderboard.h"
#include "backend/Zentro.h"
#include "core/Content.h"
#include "core/app/Managers.h"
#include "core/bridges/NetworkState.h"
#include "core/localisation/StringExtensions.h"
#include "core/profile/PlayerProfile.h"
#include "engine/AppInfo.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "progression/boards/script_leaderboardsMenu.h"
#include "progression/modes/ModeSelectContent.h"
#include "run/RunFixture.h"
#include "ui/Content.h"
#include "ui/popups/script_popupManager.h"
#include "ui/script_menuTransition.h"

namespace {

using engine::GameObject;
using POPUPS = script_popupManager::POPUPS;
using Id = PlayerProfile::CloudId;

// The colour tag in front of the status texts. Popups show the same text without it, so a test
// cuts this length off before it compares the two.
const std::string kGrey = "[#6b706e]";

std::string tr(const char* id) {
    return StringExtensions::Localize(id);
}

// Gives each test three friends' scores and the player's own on the "distance" board, with the
// player online, logged in and bound. A test changes that with setState and then calls screen,
// because the status is worked out when the panel is initialised.
class LeaderboardsScreenTest : public hftest::RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        hf::core::registerContent(eng());
        hf::ui::registerContent(eng());
        z = hf::core::manager<Zentro>(*root);
        z->alias = "Me";
        z->backend.friendIDs = {1, 2, 3};
        for (auto [id, alias, distance] :
             {std::tuple{1, "Ana", 900}, std::tuple{2, "Bo", 500}, std::tuple{3, "Cy", 100}})
            z->backend.Post("distance", id, alias, distance);
        // The post below names no user, so the id has to be in place first. With 900, 500 and 100
        // from the friends, the player's 300 ranks third.
        z->userId = 7;
        z->PostLeaderboardScore("distance", 300);
        setState(true, true, true);
    }

    // A user id of 0 means logged out, and 7 is the id the player's score was posted under. This
    // only sets the inputs: an open panel is brought up to date by the next screen() call.
    void setState(bool online, bool loggedIn, bool bound) {
        engine::AppInfo::current().internetReachability =
            online ? engine::NetworkReachability::ViaLocalArea : engine::NetworkReachability::NotReachable;
        z->userId = loggedIn ? 7 : 0;
        z->facebookBound = bound;
    }

    // The panel as the front end builds it, brought in.
    script_leaderboardsMenu& screen() {
        // The panel is built on the first call and reused by later ones, so a test can open the
        // same screen several times and see whether old state is cleared.
        if (!menu) {
            GameObject& menus = GameObject::create("Menus");
            switcher = &menus.addComponent<script_menuTransition>();
            GameObject& panel = engine::createChild(menus, "LeaderboardsMenu");
            // The panel stays inactive while it is being built, so its components wake with their
            // references already filled in.
            panel.setActive(false);
            hf::progression::buildLeaderboardsScreen(panel, *switcher);
            panel.setActive(true);
            menu = panel.getComponent<script_leaderboardsMenu>();
            runFrames(1);  // start
        }
        // Init runs on each call, also the first, so each screen() counts as one visit.
        menu->Init();
        return *menu;
    }

    // This and the helpers below read through menu, which is null until screen() has run once.
    std::string status() const { return menu->outOfCounter->text(); }
    std::string title() const { return menu->leaderboardHeader->text(); }
    script_popupManager& popups() { return *script_popupManager::Instance(); }

    // The shown rows as "name score rank", "*" marking a player background.
    std::vector<std::string> rows() const {
        // Rows and backgrounds are two parallel lists: child i of one belongs to child i of the
        // other. The first three children of a row hold the name, the score and the rank.
        std::vector<std::string> out;
        engine::Transform& list = menu->leaderboardsRoot->transform();
        for (std::size_t i = 0; i < list.childCount(); ++i) {
            GameObject& row = list.child(i)->gameObject();
            auto* bg = menu->leaderboardsBackgrounds->transform()
                           .child(i)
                           ->gameObject()
                           .getComponent<engine::SpriteToggle>();
            // A hidden row is left out of the result, but its background must be back in state 0.
            // Otherwise the mark of an earlier reply would linger behind a row that is no longer
            // shown.
            if (!row.activeSelf()) {
                EXPECT_EQ(bg->StateNum(), 0) << "hidden row " << i;
                continue;
            }
            std::string s;
            for (std::size_t c = 0; c < 3; ++c)
                s += (c ? " " : "") +
                     row.transform().child(c)->gameObject().getComponent<engine::SpriteText>()->text();
            out.push_back(s + (bg->StateNum() == 1 ? " *" : ""));
        }
        return out;
    }

    Zentro* z = nullptr;
    script_menuTransition* switcher = nullptr;
    script_leaderboardsMenu* menu = nullptr;
};

TEST_F(LeaderboardsScreenTest, TheBoardsWrapBothWaysAndTheHardcoreBoardHasItsOwnTitle) {
    setState(false, true, true);  // no queries needed
    script_leaderboardsMenu& m = screen();
    ASSERT_EQ(m.GetLeaderBoardCount(), 6);
    EXPECT_EQ(m.boardNumber, 0);
    EXPECT_EQ(title(), tr("kills"));
    struct Step {
        int from;
        bool right;
        int to;
        std::string title;
    };
    // Each step sets its own starting board, so a failure does not carry into the next one. Six
    // boards have the indexes 0 to 5, hence 5 to the right gives 0 and 0 to the left gives 5.
    // Board 2 is entered from both sides, since its title must not depend on the direction.
    for (const Step& s : std::vector<Step>{{5, true, 0, tr("kills")},
                                           {0, false, 5, tr("totalkills")},
                                           {1, true, 2, tr("DISTANCE_HARDCORE")},
                                           {3, false, 2, tr("DISTANCE_HARDCORE")},
                                           {2, true, 3, tr("flashlight")}}) {
        SCOPED_TRACE(std::to_string(s.from) + (s.right ? " right" : " left"));
        m.boardNumber = s.from;
        if (s.right)
            m.TabRight();
        else
            m.TabLeft();
        EXPECT_EQ(m.boardNumber, s.to);
        EXPECT_EQ(title(), s.title);
    }
    // The buttons step the same way; Init opens on the app root's board.
    m.boardNumber = 5;
    // Starting from 5, the step forward wraps to 0 and the step back wraps to 5 again, so this
    // pair covers both ends.
    m.NextLeaderboard();
    EXPECT_EQ(m.boardNumber, 0);
    m.PreviousLeaderboard();
    EXPECT_EQ(m.boardNumber, 5);
    // The boardNumber of 5 left by the step above must give way to the root's board when Init
    // runs.
    root->SetLeaderBoard(2);
    screen();
    EXPECT_EQ(m.boardNumber, 2);
    EXPECT_EQ(title(), tr("DISTANCE_HARDCORE"));
}

TEST_F(LeaderboardsScreenTest, EachConnectionStateHasItsStatusAndAtMostOnePopupPerVisit) {
    struct Case {
        const char* what;
        bool online, loggedIn, bound;
        std::string status;
        bool popup;
    };
    const std::vector<Case> cases = {
        {"logged out", true, false, false, kGrey + tr("TXT_LEADERBOARD_UNAVAILABLE"), true},
        {"logged in, offline", false, true, true, kGrey + tr("TXT_INTERNETCONNECTION"), true},
        {"not bound", true, true, false, kGrey + tr("TXT_LEADERBOARD_UNAVAILABLE"), false},
        {"bound", true, true, true, kGrey + tr("TXT_LOADING") + ".", false},
    };
    // The count is read before the first opening and compared relative to that, so it does not
    // matter what the profile already holds.
    int visits = PlayerProfile::GetInt(Id::LeaderboardVisits);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setState(c.online, c.loggedIn, c.bound);
        script_leaderboardsMenu& m = screen();
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(PlayerProfile::GetInt(Id::LeaderboardVisits), ++visits) << "one visit per Init";
        EXPECT_EQ(popups().IsPopupLaunched(POPUPS::GENERIC), c.popup);
        if (c.popup) {
            auto* p = dynamic_cast<GenericPopup*>(popups().GetPopupOfType(POPUPS::GENERIC));
            ASSERT_NE(p, nullptr);
            // The popup's text is the status text minus the colour tag. The cast below is needed
            // because toupper is undefined for negative char values.
            std::string message = c.status.substr(kGrey.size());
            for (char& ch : message) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_EQ(p->message(), message) << "shown upper-cased";
            // Stepping through the boards changes the status line only.
            const std::size_t shown = popups().stack().size();
            // A step refreshes the board, and this must not stack a second popup on the one
            // already shown.
            m.TabRight();
            EXPECT_EQ(status(), c.status);
            EXPECT_EQ(popups().stack().size(), shown);
        }
        // The popup has to be gone before the next case, or the "not bound" case would find the
        // one from "logged in, offline". The limit of four turns makes a popup that refuses to
        // close fail the test instead of hanging it.
        for (int i = 0; i < 4 && !popups().stack().empty(); ++i) {
            popups().DismissTop();
            runSeconds(1.0);
        }
        // This holds for the bound case too, whose status still says loading.
        EXPECT_TRUE(rows().empty());
    }
}

TEST_F(LeaderboardsScreenTest, AReplyFillsItsRowsWithThePlayersOwnRowMarked) {
    root->SetLeaderBoard(1);  // "distance"
    // Holding the reply back for 20 frames leaves time to see the dots move on from the single one
    // shown at opening.
    z->backend.replyFrames = 20;
    script_leaderboardsMenu& m = screen();
    EXPECT_EQ(m.ombrelleaderboards->id, "distance");
    EXPECT_EQ(m.ombrelleaderboards->numEntries, m.numEntries);
    // The full set of rows exists before any reply. Only four scores are posted, so the rows
    // beyond those stay hidden and rows() skips them.
    ASSERT_EQ(m.leaderboardsRoot->transform().childCount(), std::size_t(m.numEntries));
    runSeconds(0.45);
    EXPECT_EQ(status(), kGrey + tr("TXT_LOADING") + "..") << "the dots cycle while the reply is awaited";
    EXPECT_TRUE(rows().empty());
    runSeconds(1.0);
    EXPECT_EQ(status(), "");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Ana 900 1", "Bo 500 2", "Me 300 3 *", "Cy 100 4"}));

    // A failed query completes with no entries: the dots stop and every row stays hidden.
    z->backend.replyFrames = 1;
    // The same panel now holds four filled rows, so an empty result proves that they were cleared.
    // The reference m stays valid because screen() returns the same component.
    z->backend.faults = {hf::backend::StandInFault::TransportError};
    screen();
    runSeconds(1.0);
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(rows().empty()) << "the reused rows are hidden again";
    EXPECT_EQ(m.leaderboardsRoot->transform().childCount(), std::size_t(m.numEntries)) << "created once";
}

}  // namespace

namespace {

// A network return starts the social plug-in again, and the open screen asks for its board anew.
TEST_F(LeaderboardsScreenTest, ANetworkReturnRefreshesTheOpenScreenOnceTheSocialPlugInIsUp) {
    root->SetLeaderBoard(1);  // "distance"
    setState(true, true, false);
    screen();
    EXPECT_EQ(status(), kGrey + tr("TXT_LEADERBOARD_UNAVAILABLE"));
    EXPECT_TRUE(rows().empty());
    for (int i = 0; i < 4 && !popups().stack().empty(); ++i) {
        popups().DismissTop();
        runSeconds(1.0);
    }
    z->facebookBound = true;  // bound while the network was away
    // Going offline first, with two frames to take effect, makes the later Online a real change of
    // state.
    Tavlin::Core::NetworkState::Instance()->SetNetworkState(Tavlin::Core::NetworkStatus::Offline);
    runFrames(2);
    Tavlin::Core::NetworkState::Instance()->SetNetworkState(Tavlin::Core::NetworkStatus::Online);
    // Nothing calls screen() again here, so the filled rows must come from the network return
    // itself. The two seconds leave room for the plug-in to start and the reply to arrive.
    runSeconds(2.0);
    EXPECT_EQ(status(), "");
    EXPECT_FALSE(rows().empty());
}

}  // namespace
