// The social plug-in: start-up and login order, the reply readers, the feed share by mode, the
// consecutive-days counter, invitations, the pause while the SDK covers the game, and the token
// kept out of addresses and log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backend/BackendSettings.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/DateTime.h"
#include "engagement/FacebookPlatform.h"
#include "engagement/SocialFixture.h"
#include "engine/Engine.h"
#include "platform/WebPageBridge.h"
#include "run/script_gameGUI.h"
#include "support/FakeBackend.h"
#include "support/LogCapture.h"

namespace hftest {
namespace {

using Id = PlayerProfile::CloudId;
using Mode = Hollowfield::GAME_MODE;
using hf::platform::SocialLoginAnswer;
using Result = hf::platform::SocialNetwork::Result;

// Adds nothing to the shared fixture and exists to give these tests their own suite name.
class FacebookPluginTest : public SocialFixture {};

TEST_F(FacebookPluginTest, NothingHappensForALoginBeforeTheSdkIsUp) {
    bool called = false, bound = false;
    // Such a login is dropped, not queued: no dialog opens, and neither callback runs in the
    // frames that follow.
    plugin().FBLogin([&](bool) { called = true; }, [&] { bound = true; });
    runFrames(3);
    EXPECT_EQ(sdk().loginDialogs(), 0);
    EXPECT_FALSE(called);
    EXPECT_FALSE(bound);

    // The start-up's callback comes on a later frame, never inside Init.
    bool initDone = false;
    plugin().Init([&] { initDone = true; });
    EXPECT_FALSE(initDone);
    EXPECT_FALSE(plugin().IsInitialised());
    runFrames(1);
    EXPECT_TRUE(initDone);
    EXPECT_TRUE(plugin().IsInitialised());
    EXPECT_TRUE(sdk().graphRequests().empty()) << "no friend requests without a login";
}

TEST_F(FacebookPluginTest, AStartUpThatFindsALoginBindsAndAsksForFriendsBeforeItsCallback) {
    sdk().RestoreLogin();
    std::size_t requestsAtCallback = 0;
    // Starts at -1 so that a callback that never ran cannot be mistaken for one that saw no binds.
    int bindsAtCallback = -1;
    plugin().Init([&] {
        // The counts are taken inside the callback because the order is the point. Read after the
        // frame, they would look the same even if binding came last.
        requestsAtCallback = sdk().graphRequests().size();
        bindsAtCallback = zentro().facebookLogins;
    });
    runFrames(1);
    EXPECT_EQ(bindsAtCallback, 1);
    EXPECT_EQ(requestsAtCallback, 2u);
    EXPECT_EQ(sdk().graphRequests(),
              (std::vector<std::string>{"GET /v2.0/me/friends", "GET /v2.0/me/invitable_friends"}));
    EXPECT_TRUE(plugin().GetInviteManager()->loggedIn);
    // The requests are only sent by the time the callback runs. Their answers need further frames,
    // which is why the lists are checked after these.
    runFrames(2);
    EXPECT_TRUE(plugin().FriendListReady());
    EXPECT_EQ(plugin().UserFriends().size(), 3u);
    EXPECT_EQ(plugin().InvitableFriends().size(), 5u);
}

TEST_F(FacebookPluginTest, OnlyAGrantedLoginBindsAndReadsFriends) {
    struct Case {
        SocialLoginAnswer answer;
        bool loggedIn;
    };
    for (const Case c : {Case{SocialLoginAnswer::Cancel, false}, Case{SocialLoginAnswer::Fail, false},
                         Case{SocialLoginAnswer::Accept, true}}) {
        SCOPED_TRACE(engine::name(c.answer));
        // Each answer is tried on a newly set-up fixture, so the request and bind counts below
        // belong to that answer alone.
        SetUp();
        start(false);
        sdk().nextLogin = c.answer;
        std::vector<bool> results;
        int binds = 0;
        plugin().FBLogin([&](bool ok) { results.push_back(ok); }, [&] { ++binds; });
        runFrames(3);
        EXPECT_EQ(sdk().lastPermissions(), std::vector<std::string>{"user_friends"});
        // Comparing the whole list also proves that the result callback ran exactly once, whatever
        // the answer was.
        EXPECT_EQ(results, std::vector<bool>{c.loggedIn});
        // The second callback is for a bound account, so a cancelled or failed login reaches the
        // first one only.
        EXPECT_EQ(binds, c.loggedIn ? 1 : 0);
        EXPECT_EQ(sdk().graphRequests().size(), c.loggedIn ? 2u : 0u);
        EXPECT_EQ(zentro().FacebookBound(), c.loggedIn);
    }
}

TEST_F(FacebookPluginTest, TheFriendReadersKeepTheListOnErrorsAndReadPicturesCarefully) {
    const Result ok{{}, R"({"data":[{"id":"1","name":"Ana"},{"id":2,"name":"Bo"}]})", false};
    plugin().GetFriends(&ok);
    ASSERT_EQ(plugin().UserFriends().size(), 2u);
    EXPECT_EQ(plugin().UserFriends()[1].ID, "") << "an id that is not a text gives none";
    EXPECT_TRUE(plugin().FriendListReady());
    // Three replies that must not touch the list: one with an error, although its empty data is
    // well formed, one without data, and one that is not JSON. Taking the first at its word would
    // wipe the friends already read.
    for (const Result& kept : {Result{"boom", R"({"data":[]})", false}, Result{{}, R"({"paging":{}})", false},
                               Result{{}, "not json", false}}) {
        plugin().GetFriends(&kept);
        plugin().GetInvitable(&kept);
        EXPECT_EQ(plugin().UserFriends().size(), 2u) << kept.rawResult;
    }
    plugin().GetFriends(nullptr);
    EXPECT_EQ(plugin().UserFriends().size(), 2u);

    // Four shapes of picture data. With none at all the friend counts as a silhouette. With data
    // present, only a real boolean true does, so a missing flag or the text "yes" reads as false.
    const Result invitable{{},
                           R"({"data":[
        {"id":"a","name":"Ann","picture":{"data":{"url":"https://p/a.png"}}},
        {"id":"b","name":"Ben","picture":{"data":{"url":"https://p/b.png","is_silhouette":true}}},
        {"id":"c","name":"Cat"},
        {"id":"d","name":"Dan","picture":{"data":{"is_silhouette":"yes"}}}]})",
                           false};
    plugin().GetInvitable(&invitable);
    const auto& list = plugin().InvitableFriends();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].ProfilePicURL, "https://p/a.png");
    EXPECT_FALSE(list[0].IsSilhouette) << "picture data without the flag";
    EXPECT_TRUE(list[1].IsSilhouette);
    EXPECT_TRUE(list[2].IsSilhouette) << "no picture at all";
    EXPECT_FALSE(list[2].ProfilePicURL);
    EXPECT_FALSE(list[3].IsSilhouette) << "a flag that is not a boolean";
    EXPECT_FALSE(list[3].ProfilePicURL);

    EXPECT_EQ(FacebookPlugin::DeserializePictureURLString(R"({"data":{"url":"https://x/y"}})"),
              "https://x/y");
    EXPECT_EQ(FacebookPlugin::DeserializePictureURLString(R"({"data":{"url":3}})"), std::nullopt);
    EXPECT_EQ(FacebookPlugin::DeserializePictureURLString("[]"), std::nullopt);
    // Only first_name comes through; the last name in the reply is left out of the result.
    EXPECT_EQ(FacebookPlugin::DeserializeJSONProfile(R"({"first_name":"Ana","last_name":"L"})"),
              (std::map<std::string, std::string>{{"first_name", "Ana"}}));
    EXPECT_TRUE(FacebookPlugin::DeserializeJSONProfile(R"({"name":"Ana"})").empty());
    // Entries are counted as they come, even when they are not objects. A friends value that is a
    // list instead of an object gives an empty result.
    EXPECT_EQ(FacebookPlugin::DeserializeJSONFriends(R"({"friends":{"data":[1,2]}})").size(), 2u);
    EXPECT_TRUE(FacebookPlugin::DeserializeJSONFriends(R"({"friends":[]})").empty());
}

TEST_F(FacebookPluginTest, TheThirdPartyIdIsKeptOnlyFromAGoodReply) {
    std::vector<std::optional<std::string>> answers;
    const auto keep = [&](std::optional<std::string> id) { answers.push_back(std::move(id)); };
    // The body holds an id, but the error outranks it, so the callback gets no value.
    const Result denied{"denied", R"({"third_party_id":"x"})", false};
    plugin().GetThirdPartyUserID(&denied, keep);
    const Result good{{}, R"({"third_party_id":"tp-9"})", false};
    plugin().GetThirdPartyUserID(&good, keep);
    const Result notText{{}, R"({"third_party_id":9})", false};
    plugin().GetThirdPartyUserID(&notText, keep);
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{std::nullopt, "tp-9", std::nullopt}));
    // The last reply had a number for its id, and the value from the good one is still here: a bad
    // reply neither sets nor clears it.
    EXPECT_EQ(FacebookPlatform::Instance().ThirdPartyID, "tp-9");
}

TEST_F(FacebookPluginTest, TheBragDescriptionFollowsTheMode) {
    struct Case {
        Mode mode;
        std::string description;
    };
    // The three running modes share a sentence about distance and MASSACRE counts zombies. A value
    // outside the modes still shares, with an empty description.
    const Case cases[] = {
        {Mode::CLASSIC, "I ran 1234m from the zombies. Can you beat me?"},
        {Mode::HARDCORE, "I ran 1234m from the zombies. Can you beat me?"},
        {Mode::PITCHBLACK, "I ran 1234m from the zombies. Can you beat me?"},
        {Mode::MASSACRE, "I took down 1234 zombies. Can you beat me?"},
        {Mode::NUM_MODES, ""},
    };
    for (const Case& c : cases) {
        // The mode is picked up when Brag() is called, so it has to be set first.
        root->SetMode(c.mode);
        plugin().Brag(1234);
        const auto& share = sdk().feedShares().back();
        EXPECT_EQ(share.linkDescription, c.description) << engine::name(c.mode);
        EXPECT_EQ(share.link, plugin().gamePageLink);
        EXPECT_EQ(share.picture, plugin().gameIconLink);
        EXPECT_EQ(share.linkName, "Hollowfield");
        EXPECT_EQ(share.toId, "");
    }
    EXPECT_EQ(plugin().gamePageLink, "https://social.example.com/hollowfield") << "from the shipped settings";
}

TEST_F(FacebookPluginTest, ConsecutiveDaysCountUpOnlyDayAfterDay) {
    struct Case {
        std::string stored;
        int count;
        int expected;
    };
    // Today is 10/03/2026.
    const Case cases[] = {
        {"", 0, 1},            // first login
        {"09/03/2026", 4, 5},  // yesterday
        {"08/03/2026", 4, 1},  // a day missed
        {"10/03/2026", 4, 4},  // already today
        {"28/02/2026", 4, 1},  // longer ago
    };
    // Both times fall on 10 March. The last case stores day 28 of the month before, a higher day
    // number than today's, so the gap has to be worked out on the calendar.
    hf::FixedClock clock(hf::DateTime{2026, 3, 10, 23, 30, 0}, hf::DateTime{2026, 3, 10, 22, 30, 0});
    const hf::Clock* previous = hf::Clock::setCurrent(&clock);
    for (const Case& c : cases) {
        PlayerProfile::SetString(Id::DateLastPlayed, c.stored);
        PlayerProfile::SetInt(Id::DaysPlayedConsecutively, c.count);
        plugin().CheckLoginDate();
        EXPECT_EQ(PlayerProfile::GetInt(Id::DaysPlayedConsecutively), c.expected) << c.stored;
        // The date moves to today in every case, a missed day included, so that tomorrow's check
        // has the right day to start from.
        EXPECT_EQ(PlayerProfile::GetString(Id::DateLastPlayed), "10/03/2026");
    }
    // The clock is local to this test, so the previous one goes back before it is destroyed.
    hf::Clock::setCurrent(previous);
}

TEST_F(FacebookPluginTest, InvitationsGoToPlainIdsAndEndWhateverThePlayerChose) {
    start(true);
    int completions = 0;
    // Affects the next request only, so the two invitations below cover both a cancelled and a
    // completed one.
    sdk().cancelNextAppRequest = true;
    plugin().InviteFriends([&] { ++completions; }, {"10005", "../x", "10006"});
    runFrames(2);
    EXPECT_EQ(completions, 1) << "a cancelled request completes too";
    ASSERT_EQ(sdk().appRequests().size(), 1u);
    const auto& request = sdk().appRequests()[0];
    // The malformed id is dropped without failing the request, and the others keep their order.
    EXPECT_EQ(request.to, (std::vector<std::string>{"10005", "10006"}));
    EXPECT_EQ(request.maxRecipients, 10);
    EXPECT_EQ(request.title, "Run with me");
    EXPECT_EQ(request.message, "The zombies are coming. Join me in Hollowfield!");
    plugin().InviteFriends([&] { ++completions; }, {"10005"});
    runFrames(2);
    EXPECT_EQ(completions, 2);
}

TEST_F(FacebookPluginTest, PictureAddressesAndIdsAreChecked) {
    // The order of the parameters is fixed, with redirect=false last. A size that is not given
    // leaves out its parameter, as the second call shows.
    EXPECT_EQ(FacebookPlugin::GetPictureURL("me", 128, 128),
              "me/picture?g&width=128&height=128&redirect=false");
    EXPECT_EQ(FacebookPlugin::GetPictureURL("42", std::nullopt, 9, "large"),
              "42/picture?g&height=9&type=large&redirect=false");
    // Ids that could change the path or the query, or that are empty, give an empty address
    // instead of a cleaned-up one.
    for (const char* bad : {"../x", "", "a/b", "a b", "1?x=2"})
        EXPECT_EQ(FacebookPlugin::GetPictureURL(bad), "") << bad;
    // With no settings in place the loopback is not allowed, so this first group shows the default
    // rule: https is accepted, http and file are not.
    hf::backend::BackendSettings::SetCurrent(std::nullopt);
    EXPECT_TRUE(FacebookPlugin::IsAcceptedPictureAddress("https://cdn.example.test/a.png"));
    EXPECT_FALSE(FacebookPlugin::IsAcceptedPictureAddress("http://cdn.example.test/a.png"));
    EXPECT_FALSE(FacebookPlugin::IsAcceptedPictureAddress("http://127.0.0.1:8080/a.png"));
    EXPECT_FALSE(FacebookPlugin::IsAcceptedPictureAddress("file:///etc/passwd"));
    // Well formed and https, so its length of over 3000 characters is what gets it refused.
    EXPECT_FALSE(FacebookPlugin::IsAcceptedPictureAddress("https://" + std::string(3000, 'a') + ".test/"));
    hf::backend::BackendSettings loopback;
    loopback.allowInsecureLoopback = true;
    hf::backend::BackendSettings::SetCurrent(loopback);
    EXPECT_TRUE(FacebookPlugin::IsAcceptedPictureAddress("http://127.0.0.1:8080/a.png"));
    // The permission covers http to the loopback alone; any other host still needs https.
    EXPECT_FALSE(FacebookPlugin::IsAcceptedPictureAddress("http://cdn.example.test/a.png"));
    hf::backend::BackendSettings::SetCurrent(std::nullopt);
}

TEST_F(FacebookPluginTest, TheSdkCoveringTheGamePausesThroughThePauseSwitch) {
    start(false);
    // Sets a known running state with a time scale of 1, the value that should be remembered and
    // put back.
    script_gameGUI::SetPaused(false, script_gameGUI::PauseKind::RunStart);
    sdk().SetGameShown(false);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // The scale from before the cover is kept here, and uncovering restores that value instead of
    // assuming 1.
    EXPECT_EQ(plugin().tempTimeScale, 1.0f);
    sdk().SetGameShown(true);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);

    // A game paused before the SDK covered it stays paused when it comes back.
    script_gameGUI::SetPaused(true, script_gameGUI::PauseKind::Menu);
    sdk().SetGameShown(false);
    sdk().SetGameShown(true);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // Lifts the pause again, so that the time scale is not left at 0 for whatever runs next.
    script_gameGUI::SetPaused(false, script_gameGUI::PauseKind::Menu);
}

TEST_F(FacebookPluginTest, TheTokenTravelsInAHeaderAndNeverInAnAddressOrALogLine) {
    FakeBackend graph;
    graph.reply("/v2.0/me/friends", {200, R"({"data":[{"id":"7","name":"Ana"}]})"});
    graph.reply("/v2.0/me/invitable_friends", {200, R"({"data":[]})"});
    graph.reply("/v2.0/me/", {200, R"({"third_party_id":"tp-1"})"});
    graph.reply("/v2.0/me/scores", {200, R"({"success":true})"});
    sdk().settings.graphEndpoint = graph.url();
    // The endpoint and the token are set, and the log capture is opened, before start-up and
    // login, so that the whole exchange is covered.
    sdk().loginToken = "secret-token-123";
    LogCapture log;
    start(false);
    plugin().FBLogin(nullptr, nullptr);
    std::optional<std::string> third;
    // The friends have to be in before the next two requests go out, which puts the login's own
    // traffic first.
    ASSERT_TRUE(pumpUntil(eng(), [&] { return plugin().FriendListReady(); }));
    plugin().RequestThirdPartyID([&](std::optional<std::string> id) { third = id; });
    plugin().OpenGraphPost(512);
    // Both outcomes are awaited, because the exact count of requests below would be wrong if one
    // were still on its way.
    ASSERT_TRUE(pumpUntil(eng(), [&] { return third.has_value() && graph.count("/v2.0/me/scores") == 1; }));
    EXPECT_EQ(*third, "tp-1");
    EXPECT_EQ(plugin().UserFriends()[0].Name, "Ana");
    const auto requests = graph.requests();
    // Two friend lists from the login, the third-party id, and the score.
    ASSERT_EQ(requests.size(), 4u);
    for (const LoggedRequest& r : requests) {
        EXPECT_EQ(r.headers.at("authorization"), "Bearer secret-token-123") << r.path;
        EXPECT_EQ(r.path.find("secret"), std::string::npos) << r.path;
    }
    // Looked up by path, since the score and the id request may arrive in either order.
    const auto post = std::find_if(requests.begin(), requests.end(),
                                   [](const LoggedRequest& r) { return r.path == "/v2.0/me/scores"; });
    ASSERT_NE(post, requests.end());
    EXPECT_EQ(post->method, "POST");
    EXPECT_EQ(post->body, "score=512");
    for (const engine::LogEntry& line : log.lines())
        EXPECT_EQ(line.message.find("secret-token"), std::string::npos) << line.message;
    for (const std::string& r : sdk().graphRequests()) EXPECT_EQ(r.find("secret"), std::string::npos);
    engine_.reset();  // its connections close before the server stops
}

TEST_F(FacebookPluginTest, WindowOpenUrlEncodesTheFormAndAddsTheSeparator) {
    struct Case {
        std::string url;
        // A map keeps its keys sorted, so the opened address is predictable: "a b" comes before
        // "id", whatever order they were written in.
        std::map<std::string, std::string> form;
        std::string opened;
    };
    // An empty form leaves the address alone, the first field follows "?", and an address that
    // already has a query continues with "&". Reserved characters are escaped and "é" becomes its
    // two UTF-8 bytes, %C3%A9.
    const Case cases[] = {
        {"https://shop.example.test/p", {}, "https://shop.example.test/p"},
        {"https://shop.example.test/p",
         {{"id", "tokens.small"}, {"a b", "x&y=z"}},
         "https://shop.example.test/p?a%20b=x%26y%3Dz&id=tokens.small"},
        {"https://shop.example.test/p?v=1", {{"q", "é"}}, "https://shop.example.test/p?v=1&q=%C3%A9"},
    };
    FacebookPlatform& platform = FacebookPlatform::Instance();
    for (const Case& c : cases) {
        platform.WindowOpenURL(c.url, "store", c.form, 640, 0);
        const auto& call = hf::platform::WebPageBridge::current().calls.back();
        EXPECT_EQ(call.function, "QXOpenURL");
        // The page function receives everything as text, so the sizes 640 and 0 arrive as strings,
        // and a size of 0 is passed on as it is.
        EXPECT_EQ(call.arguments, (std::vector<std::string>{c.opened, "store", "640", "0"}));
    }
    EXPECT_TRUE(platform.WaitingOnProfile);
    EXPECT_EQ(platform.m_bannerImgURL, platform.assetHost + "/4437/game/ui/top_bar.png");
}

}  // namespace
}  // namespace hftest
