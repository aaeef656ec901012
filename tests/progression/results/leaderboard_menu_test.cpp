/*
 * Checks what the results leaderboard screen lists, enables and reports, against a backend whose
 * scores, reply delay and faults the tests set. Scores travel from the backend through the board
 * that LeaderboardManager holds into the populator's scroll list, and a helper turns the rows back
 * into short strings to compare. Device, network, login and mode live in shared objects, so a test
 * sets what it needs before it opens the screen. The backend answers some frames later, so frames
 * must run before the rows are read. The last test drives the same screen inside the whole results
 * flow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/OmbrelLeaderboard.h"
#include "backend/Zentro.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/localisation/StringExtensions.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/FacebookPhotos.h"
#include "engagement/FacebookPlugin.h"
#include "engagement/analytics/Analytics.h"
#include "engine/AppInfo.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "platform/SocialNetwork.h"
#include "progression/boards/LeaderboardManager.h"
#include "progression/results/LeaderBoardMenu.h"
#include "progression/results/PostGameScoreAnim.h"
#include "progression/results/ResultsManager.h"
#include "progression/results/ResultsReport.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/HeadlessRun.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

using Mode = Hollowfield::GAME_MODE;
using State = LeaderBoardPopulator::LeaderBoardState;
using Id = PlayerProfile::CloudId;

// The results leaderboard screen on its own object, the backend holding the classic and massacre
// boards of the player (user 7, social id "fb7") and three friends.
class LeaderBoardMenuTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        root = &hf::run::ensureAppRoot();
        z = hf::core::manager<Zentro>(*root);
        z->userId = 7;
        z->alias = "Me";
        z->backend.friendIDs = {1, 2, 3};
        // Distance and kills rank the friends differently, so a list taken from the wrong board
        // shows up as a wrong order. With the player's 300 and 20 the classic order is Ana, Bo,
        // Me, Cy and the massacre order Bo, Me, Ana, Cy.
        for (auto [id, alias, distance, kills] :
             {std::tuple{1, "Ana", 900, 12}, std::tuple{2, "Bo", 500, 40}, std::tuple{3, "Cy", 100, 3}}) {
            z->backend.Post("distance", id, alias, distance);
            z->backend.Post("kills", id, alias, kills);
            z->friends.push_back({alias, id, true, {{"facebook", "fb" + std::to_string(id)}}});
        }
        z->PostLeaderboardScore("distance", 300);
        z->PostLeaderboardScore("kills", 20);
        z->friends.push_back({"Me", 7, true, {{"facebook", "fb7"}}});
        // The stored bests differ from the posted 300 and 20 on purpose: a row reading 1,234m or
        // 56k comes from the profile, one reading 300m or 20k from the backend.
        PlayerProfile::SetInt(Id::bestDistance, 1234);
        PlayerProfile::SetInt(Id::bestKillsMassacre, 56);
        // Matches the facebook id of the "Me" entry above. This match picks the highlighted row,
        // and a later test breaks it by changing the id.
        social().host.player.id = "fb7";
        panel = &hf::progression::buildLeaderboardPanel(engine::GameObject::create("ResultsFlow"));
        menu = panel->getComponent<LeaderBoardMenu>();
    }
    hf::platform::SocialNetwork& social() { return hf::platform::SocialNetwork::current(); }
    // Both directions are needed because the table test reuses one network object, and a login
    // left from the case before would decide the next list.
    void setLoggedIn(bool on) {
        social().SetInitialised(true);
        if (on)
            social().RestoreLogin();
        else
            social().LogOut();
    }
    // May be called again on an open panel: Init() then rebuilds the list. The rows arrive with
    // the backend's reply, so callers run frames before they read them.
    void show() {
        panel->setActive(true);
        menu->Init();
    }
    // Each row as "placement kind", the kind being what it shows ("*" marks the highlighted bar).
    std::vector<std::string> rows() const {
        // A row with just a placement, such as "5.", is padding. "3. Me 300m *" means placement 3,
        // the signed-in part with its name, a visible distance and the highlighted bar.
        std::vector<std::string> out;
        engine::SpriteScrollList& list = *menu->populator->scrollList;
        for (int i = 0; i < list.Count(); ++i) {
            auto* r = list.GetItem(i)->gameObject().getComponent<LeaderBoardEntryPopulator>();
            std::string s = r->placementValue->IsHidden() ? "-" : r->placementValue->text();
            // A part that a row does not have counts as switched off.
            const auto on = [](const engine::Ref<engine::GameObject>& g) { return g && g->activeSelf(); };
            if (on(r->NotSignedIn)) s += " you";
            if (on(r->SignedIn)) s += " " + r->name->text();
            if (on(r->CompeteAgainstFriends)) s += " compete";
            if (on(r->ConnectNow)) s += " connect";
            if (on(r->offlineMsg)) s += " offline";
            // The label's parent is what gets switched, so its own text may be stale; reading the
            // text without this check would put a hidden value into the row.
            if (r->distance->transform().parent()->gameObject().activeSelf())
                s += " " + r->distance->text() + "m";
            if (r->kills->transform().parent()->gameObject().activeSelf()) s += " " + r->kills->text() + "k";
            if (r->bar->StateName() == "ACTIVE") s += " *";
            out.push_back(s);
        }
        return out;
    }
    // Plain pointers into the current scene. SetUp() refills all four, which the last test relies
    // on when it calls SetUp() again between its rounds.
    Hollowfield* root = nullptr;
    Zentro* z = nullptr;
    engine::GameObject* panel = nullptr;
    LeaderBoardMenu* menu = nullptr;
};

// The order of the checks is what counts here: TV wins although the device is online and logged
// in, and offline wins over a login. The login matters just for an online device that is no TV.
TEST_F(LeaderBoardMenuTest, TheListIsBuiltByTheFirstCaseThatHolds) {
    struct Case {
        const char* what;
        bool tv, online, loggedIn;
        Mode mode;
        State state;
        std::vector<std::string> rows;
    };
    // The logged-in lists hold four entries and then two padding rows that go on counting, hence
    // "5." and "6.". The other non-TV lists have five fixed rows.
    const Case cases[] = {
        {"TV device", true, true, true, Mode::CLASSIC, State::TV, {"- you 1,234m"}},
        {"offline",
         false,
         false,
         true,
         Mode::CLASSIC,
         State::OFFLINE,
         {"1. you 1,234m *", "2.", "3. offline", "4.", "5."}},
        {"offline hardcore shows the classic best",
         false,
         false,
         false,
         Mode::HARDCORE,
         State::OFFLINE,
         {"1. you 1,234m *", "2.", "3. offline", "4.", "5."}},
        {"not signed in",
         false,
         true,
         false,
         Mode::CLASSIC,
         State::NOT_SIGNED_IN,
         {"1. you 1,234m *", "2. compete", "3. connect", "4.", "5."}},
        {"not signed in, massacre",
         false,
         true,
         false,
         Mode::MASSACRE,
         State::NOT_SIGNED_IN,
         {"1. you 56k *", "2. compete", "3. connect", "4.", "5."}},
        {"logged in",
         false,
         true,
         true,
         Mode::CLASSIC,
         State::LOGGED_IN,
         {"1. Ana 900m", "2. Bo 500m", "3. Me 300m *", "4. Cy 100m", "5.", "6."}},
        {"logged in, massacre",
         false,
         true,
         true,
         Mode::MASSACRE,
         State::LOGGED_IN,
         {"1. Bo 40k", "2. Me 20k *", "3. Ana 12k", "4. Cy 3k", "5.", "6."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::AppInfo& device = engine::AppInfo::current();
        // One device object serves all the cases, so each case writes both values and inherits
        // nothing from the one before.
        device.isTV = c.tv;
        device.internetReachability =
            c.online ? engine::NetworkReachability::ViaLocalArea : engine::NetworkReachability::NotReachable;
        setLoggedIn(c.loggedIn);
        root->SetMode(c.mode);
        show();
        // Read before a frame has run: the state is chosen inside Init(), while the rows below
        // need the reply first.
        EXPECT_EQ(LeaderBoardPopulator::state, c.state);
        // The backend is asked in every case, for the mode's board and the list's lines.
        EXPECT_EQ(menu->populator->leaderboard->id, LeaderboardManager::BoardName(int(c.mode)));
        // This is the number of lines asked for, not received; the backend has four players to
        // give.
        EXPECT_EQ(menu->populator->leaderboard->numEntries, 30);
        runSeconds(0.3);
        EXPECT_EQ(rows(), c.rows);
    }
}

TEST_F(LeaderBoardMenuTest, TheFriendsListWaitsForTheReplyScrollsToThePlayerAndLoadsPictures) {
    setLoggedIn(true);
    // Ten frames fall short of this delay, so the list must still be empty then; the half second
    // that follows carries it past the reply.
    z->backend.replyFrames = 20;
    show();
    runFrames(10);
    EXPECT_TRUE(rows().empty()) << "nothing until the reply";
    runSeconds(0.5);
    ASSERT_EQ(rows().size(), 6u);
    // Pictures are requested in the order of the list, Ana, Bo, Me, Cy, and the two padding rows
    // ask for none.
    EXPECT_EQ(hf::engagement::facebookPhotos()->requests,
              (std::vector<std::string>{"fb1", "fb2", "fb7", "fb3"}));
    // Counted from zero, so this is the row that shows "3.".
    EXPECT_EQ(menu->populator->playerLine, 2);
    EXPECT_EQ(menu->populator->scrollList->GetItem(2)
                  ->gameObject()
                  .getComponent<LeaderBoardEntryPopulator>()
                  ->img->sprite,
              "profile:fb7");

    // A rebuild while the reply is awaited (a social login) shows the list once.
    show();
    // Starts a second build while the first reply is still on its way. If both replies filled the
    // list there would be 12 rows instead of 6.
    menu->OnFacebookLoggedIn();
    runSeconds(0.6);
    EXPECT_EQ(rows().size(), 6u);

    // The player not in the reply: nothing highlighted, the list at its top.
    social().host.player.id = "someone-else";
    z->backend.replyFrames = 1;
    menu->OnFacebookLoggedIn();
    runSeconds(0.3);
    EXPECT_EQ(rows(), (std::vector<std::string>{"1. Ana 900m", "2. Bo 500m", "3. Me 300m", "4. Cy 100m", "5.",
                                                "6."}));
    // Zero is also the index of Ana's row, so it cannot tell "not found" from "first". The missing
    // "*" in the rows above is what proves that nobody was matched.
    EXPECT_EQ(menu->populator->playerLine, 0);
}

TEST_F(LeaderBoardMenuTest, AFailedQueryLeavesOnlyThePaddingAndTheConnectRow) {
    setLoggedIn(true);
    engine::Log::clear();
    // The fault hits one query. The second show() below leaves this list as it is and still gets
    // its entries.
    z->backend.faults = {hf::backend::StandInFault::TransportError};
    show();
    runSeconds(0.3);
    EXPECT_EQ(rows(), (std::vector<std::string>{"1.", "2."}));
    EXPECT_TRUE(logContains("Leaderboard Entry broke at 0"));

    // Fewer entries than asked stop at the first missing line.
    engine::Log::clear();
    // Three lines are asked for, but with one friend the reply has two, Ana and the player. The
    // player is listed without being in friendIDs. Filling stops at index 2, the number in the
    // log, and the padding continues with "3." and "4.".
    menu->populator->numLeaderboardEntries = 3;
    z->backend.friendIDs = {1};
    show();
    runSeconds(0.3);
    EXPECT_EQ(rows(), (std::vector<std::string>{"1. Ana 900m", "2. Me 300m *", "3.", "4."}));
    EXPECT_TRUE(logContains("Leaderboard Entry broke at 2"));
}

TEST_F(LeaderBoardMenuTest, TheScreenShowsTheRunsTotalsAndTheModeAndItsStatesEnableTheButtons) {
    root->SetMode(Mode::PITCHBLACK);
    show();
    EXPECT_TRUE(panel->transform().child(0)->gameObject().activeSelf());
    EXPECT_EQ(menu->mode->text(), StringExtensions::Localize("TXT_FLASHLIGHT"));
    EXPECT_FALSE(menu->sharebutton->gameObject().activeSelf());
    EXPECT_TRUE(menu->socialBtn.GetBtn()->gameObject().activeSelf());
    // The button's collider tells whether it takes presses. It stays off while the opening
    // animation runs, so a press sent right after show() would not count.
    auto* next = menu->inputManager->rowData[0].buttons[0].button->getComponent<engine::Collider>();
    EXPECT_FALSE(next->enabled()) << "disabled until the state machine's idle state";
    auto* animator = panel->getComponent<engine::Animator>();
    runSeconds(2.0);
    EXPECT_TRUE(animator->currentState().isName("anim_leaderboardIdle"));
    EXPECT_TRUE(next->enabled());
}

// The score to beat and the screen set up the same board object with different line counts, so
// whichever came last decides what the manager's getters return.
TEST_F(LeaderBoardMenuTest, TheBoardsOfTheScoreToBeatAndTheScreenShareOneObject) {
    LeaderboardManager& boards = *hf::core::manager<LeaderboardManager>(*root);
    struct Case {
        Mode mode;
        const char* board;
    };
    for (Case c : {Case{Mode::CLASSIC, "distance"}, Case{Mode::HARDCORE, "hardcore"},
                   Case{Mode::MASSACRE, "kills"}, Case{Mode::PITCHBLACK, "flashlight"}}) {
        root->SetMode(c.mode);
        boards.FindTargetScore();
        EXPECT_EQ(boards.GetOmbrelLeaderboard()->id, c.board);
        EXPECT_EQ(boards.GetOmbrelLeaderboard()->numEntries, 2);
        EXPECT_EQ(boards.GetOmbrelLeaderboard()->leaderboardType, 1);
    }
    root->SetMode(Mode::CLASSIC);
    boards.FindTargetScore();
    // The query is out but unanswered. Without the ready check a huge score would pass as beating
    // a target that is not known yet.
    EXPECT_FALSE(boards.IsTargetReady());
    EXPECT_FALSE(boards.BeatTargetScore(1'000'000)) << "no target yet";
    runFrames(1);
    ASSERT_TRUE(boards.IsTargetReady());
    // Two lines of the player and friends: Ana (rank 1) and Bo (rank 2); the player is not in it.
    EXPECT_EQ(boards.GetPlayerScore(), -1);
    // Minus one stands for no score. A ready board can therefore still lack a target, here because
    // the two lines asked for do not reach down to the player.
    EXPECT_EQ(boards.GetTargetScore(), -1);

    // A screen opened afterwards re-initialises the same board with its own lines.
    show();
    EXPECT_EQ(menu->populator->leaderboard, boards.GetOmbrelLeaderboard());
    EXPECT_EQ(boards.GetOmbrelLeaderboard()->numEntries, 30);
    runFrames(1);
    // With 30 lines the player is found in third place. The target is the line directly above, Bo
    // with 500, and not the leader Ana with 900.
    EXPECT_EQ(boards.GetPlayerScore(), 300);
    EXPECT_EQ(boards.GetTargetScore(), 500);
    EXPECT_EQ(boards.GetTargetName(), "Bo");
    EXPECT_EQ(boards.GetTargetID(), "2");
    struct Beat {
        int score;
        bool beats;
    };
    // Reaching the target is not enough: 500 against 500 is a tie and does not beat it, 501 does.
    for (Beat b : {Beat{499, false}, Beat{500, false}, Beat{501, true}})
        EXPECT_EQ(boards.BeatTargetScore(b.score), b.beats);
}

// The normal results template: the leaderboard slot shows the screen, and its Next (once the
// screen's buttons are on) ends the kind. A first run sends funnel steps 8 and 9; later ones none.
TEST_F(LeaderBoardMenuTest, InTheResultsFlowNextEndsTheLeaderboardKindAndAFirstRunTellsItsFunnel) {
    using Tavlin::Analytics::Analytics;
    // Keeps the sending order, so the comparisons below also prove that step 8 goes out before
    // step 9.
    const auto funnelSteps = [] {
        std::vector<std::string> out;
        for (const auto& e : Analytics::Sent())
            // This screen's steps; the later screens send their own.
            if (e.Name == "funnel.nuf" && (e.Text("Progression") == "8" || e.Text("Progression") == "9"))
                out.push_back(e.Text("Progression"));
        return out;
    };
    // SetUp() is called by hand to give each round a new scene. The later run expects no steps at
    // all, so the events of the first round must be gone by then.
    for (bool firstRun : {true, false}) {
        SCOPED_TRACE(firstRun ? "first run" : "later run");
        SetUp();
        // These calls put the game past its first run; the assertion below confirms that before
        // the funnel is judged.
        if (!firstRun) {
            root->PlaythroughFinished();
            hf::core::manager<script_unlockManager>(*root)->CheckFirstWeaponUnlock();
        }
        ASSERT_EQ(root->HasCompleteFirstGameRun(), !firstRun);
        ResultsManager* flow = ResultsSelector::Results();
        LeaderBoardMenu* screen = flow->transform().getComponentInChildren<LeaderBoardMenu>(true);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(flow->StartResultsFlow());
        // Past the score screen: it waits for its continue.
        ASSERT_TRUE(runUntil(
            [&] {
                // The condition also drives the flow: while it polls, it presses continue as soon
                // as the score screen waits for it. There may be no current slot, hence the null
                // checks.
                ResultsSlot* slot = flow->CurrentSlot();
                if (slot && slot->currentTask == ResultsKind::SCORE)
                    if (auto* score = flow->transform().getComponentInChildren<PostGameScoreAnim>(true))
                        if (score->stage == PostGameScoreAnim::Stage::Waiting) score->OnContinueClick();
                return slot && slot->currentTask == ResultsKind::LEADERBOARDS;
            },
            600));
        EXPECT_TRUE(screen->gameObject().activeSelf());
        EXPECT_EQ(funnelSteps(), firstRun ? std::vector<std::string>{"8"} : std::vector<std::string>{});
        // Long enough for the buttons to come on, so the Next below takes effect, and proof that
        // time alone does not end the screen.
        runSeconds(2.0);
        EXPECT_EQ(flow->CurrentSlot()->currentTask, ResultsKind::LEADERBOARDS) << "waits for Next";
        ASSERT_TRUE(hf::progression::advanceLeaderboardScreen(*flow));
        EXPECT_FALSE(screen->gameObject().activeSelf());
        ASSERT_FALSE(ResultsLog::steps.empty());
        EXPECT_EQ(ResultsLog::steps.back().kind, ResultsKind::LEADERBOARDS);
        EXPECT_EQ(ResultsLog::steps.back().rank, 1);
        EXPECT_EQ(ResultsLog::steps.back().detail, "friends list NOT_SIGNED_IN");
        // Next hides the screen and logs the step at once, but the flow moves to another kind on a
        // later frame.
        runFrames(2);
        EXPECT_NE(flow->CurrentSlot()->currentTask, ResultsKind::LEADERBOARDS);
        EXPECT_EQ(funnelSteps(),
                  firstRun ? (std::vector<std::string>{"8", "9"}) : std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace hftest
