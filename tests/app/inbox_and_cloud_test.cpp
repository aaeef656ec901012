// The backend's inbox and the cloud profile through the program, against the loopback fake: a
// played session applies the inbox's rare set, popup rule and coin-store sale (seen in "tables
// store" and "ui tree"), and a bound player's session meets a second device's table in the
// conflict popup and keeps the one with more progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "AppRunner.h"
#include "engine/ContentBundles.h"
#include "support/EngineFixture.h"
#include "support/FakeBackend.h"

namespace {

using hftest::AppResult;
using hftest::FakeBackend;
using hftest::has;

// Runs several program starts against an in-process fake backend and compares what they print with
// what the fake was told to serve and what it received. serve must come before an online run,
// since it writes the settings file that run passes on. The data directory is shared by all runs
// of a test, so the device's progress and account binding persist while fakes come and go. Leaving
// the settings out makes a run offline, which the tests use to separate saved state from live
// state.
class InboxAndCloudTest : public ::testing::Test {
  protected:
    std::string dataDir() const { return (tmp_.path() / "data").string(); }
    std::string settingsFile() const { return (tmp_.path() / "backend.json").string(); }
    // A fake with the services and the client's paths, and settings pointing at it.
    void serve(FakeBackend& backend) {
        backend.serveServices();
        backend.serveZentro();
        // The handshake hands the client the address for its further calls, so it must name this
        // very fake, whose address exists only at run time.
        backend.reply("/api/handshake", {200, R"({"address":")" + backend.url() + R"(/api"})"});
        // Overwrites any earlier settings, so later online runs go to the fake served last.
        std::ofstream(settingsFile()) << backend.settingsText();
    }
    // The data directory goes in front of the command and the settings after it. With online false
    // no backend is named at all.
    AppResult run(std::vector<std::string> args, bool online = true) {
        args.insert(args.begin(), {"--data-dir", dataDir()});
        if (online) args.insert(args.end(), {"--backend-config", settingsFile()});
        return hftest::runApp(args, tmp_.path().string());
    }
    hftest::TempDir tmp_;
};

TEST_F(InboxAndCloudTest, APlayedSessionAppliesTheInboxAndTheStoreAndCoinStoreShowIt) {
    FakeBackend backend;
    serve(backend);
    engine::ContentBundle bundle;
    bundle.assets["coinstore_sale_title"] = "default_avatar";
    // The bundle is encoded once, so the bytes served and the bytes behind the checksum in the
    // payload are the same.
    const std::string body = engine::ContentBundleCache::encode(bundle);
    backend.reply("/cdn/sale.hfpack", {200, body, "application/octet-stream"});
    const std::string payload = R"({"guid":"pay","id":1,"url":")" + backend.url() +
                                R"(/cdn/sale.hfpack","hash":"h","alias":"sale","crc":)" +
                                std::to_string(engine::ContentBundleCache::crc32(body)) + R"(,"version":1})";
    // The payload is spliced into the third message as a JSON object, not as a quoted string; the
    // last "}" closes that message.
    backend.serveInbox(
        {R"({"guid":"set","type":501,"expires":4102444800000,"data":{"rare_set_id":"harvest_set","isPromo":"True"}})",
         R"({"guid":"rule","type":506,"expires":4102444800000,"data":{"OmbrelMessageVersion":1,"popup_name":"CONNECT","prereq_games":8,"games_between":2,"max_views":3}})",
         R"({"guid":"sale","type":507,"expires":4102444800000,"data":{},"payload":)" + payload + "}"});

    const AppResult played = run({"play", "--runs", "1", "--seed", "1"});
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_TRUE(has(played.out, "summary: 1 of 1 runs played")) << played.out;
    // At least once, because a session may read the inbox more than once.
    EXPECT_GE(backend.count("/zentro/inbox/get"), 1u);
    EXPECT_GE(backend.count("/cdn/sale.hfpack"), 1u) << "the sale's banner is fetched";

    const AppResult tables = run({"tables", "store"});
    ASSERT_EQ(tables.status, 0) << tables.err;
    // With exceptions turned off, bad JSON gives a value that is not an object, so the next
    // assertion fails and prints the output instead of throwing.
    const nlohmann::json shown = nlohmann::json::parse(tables.out, nullptr, false);
    ASSERT_TRUE(shown.is_object()) << tables.out;
    ASSERT_TRUE(shown.contains("rare_sets")) << "the catalogue is still there";
    const nlohmann::json& live = shown["live"];
    EXPECT_EQ(live["rare_set"]["id"], "harvest_set") << live.dump();
    // The message carries the text "True"; the table must show a real boolean.
    EXPECT_EQ(live["rare_set"]["promo"], true);
    EXPECT_EQ(live["coin_store_sale"]["on_special"], true);
    EXPECT_EQ(live["coin_store_sale"]["banner"], "default_avatar");
    // Compares the whole object, so a leftover field such as popup_name or OmbrelMessageVersion
    // would fail it.
    EXPECT_EQ(live["popup_rules"]["CONNECT"],
              (nlohmann::json{{"prereq_games", 8}, {"games_between", 2}, {"max_views", 3}}));

    // The banner's asset name comes from the bundle: coinstore_sale_title maps to default_avatar.
    const AppResult tree = run({"ui", "tree", "--popup", "COINSTORE_POPUP"});
    ASSERT_EQ(tree.status, 0) << tree.err;
    EXPECT_TRUE(has(tree.out, "saleSlot/sale_banner(Clone)  image  shown  default_avatar")) << tree.out;
    // Same data directory but no backend, so a sale written to disk by the earlier runs would show
    // up here.
    const AppResult offlineTree = run({"ui", "tree", "--popup", "COINSTORE_POPUP"}, false);
    ASSERT_EQ(offlineTree.status, 0) << offlineTree.err;
    EXPECT_FALSE(has(offlineTree.out, "sale_banner(Clone)  image  shown")) << "a sale lasts for the run only";
}

TEST_F(InboxAndCloudTest, WithTheBackendGoneTheStoreCannotShowWhatIsLive) {
    {
        // The fake ends with this block, while the settings file stays behind and still names its
        // address.
        FakeBackend gone;
        serve(gone);
    }
    const AppResult r = run({"tables", "store"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has(r.err, "hollowfield tables: the backend's inbox was not read")) << r.err;
    // Nothing is printed on standard output, not even the catalogue, so a reader cannot take a
    // partial answer for a full one.
    EXPECT_TRUE(r.out.empty()) << r.out;

    // Settings that cannot be read are a usage mistake for both looks.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"tables", "store"}, std::vector<std::string>{"ui", "tree"}}) {
        // Built by hand because run would add the settings file that does exist. Here the mistake
        // gives status 2, against 1 for a backend that does not answer.
        std::vector<std::string> args{"--data-dir", dataDir()};
        args.insert(args.end(), command.begin(), command.end());
        args.insert(args.end(), {"--backend-config", (tmp_.path() / "missing.json").string()});
        const AppResult bad = hftest::runApp(args, tmp_.path().string());
        EXPECT_EQ(bad.status, 2) << command[0];
        EXPECT_TRUE(
            has(bad.err, "backend settings " + (tmp_.path() / "missing.json").string() + ": no such file"))
            << bad.err;
    }
}

TEST_F(InboxAndCloudTest, ABoundPlayersSessionMeetsTheCloudConflictAndKeepsTheTableWithMoreProgress) {
    {
        // The player binds a social account on the boards screen; the backend has no table yet.
        FakeBackend backend;
        serve(backend);
        backend.serveCloudProfile();
        // The binding is saved in the data directory, which is what makes the later session a
        // bound player's.
        const AppResult bind =
            run({"menu", "--press", "LeaderboardsButton", "--press", "buttons/ButtonConnect"});
        ASSERT_EQ(bind.status, 0) << bind.out << bind.err;
        EXPECT_GE(backend.count("/zentro/user/state/load"), 1u) << bind.err;
    }
    // A run without the network: the device's table moves on and is not synchronised.
    const AppResult offline = run({"--runs", "1", "--seed", "3"}, false);
    ASSERT_EQ(offline.status, 0) << offline.out << offline.err;

    // Meanwhile another device saved a table with less progress.
    FakeBackend backend;
    // Points the settings at the new fake; the one used for the binding is gone.
    serve(backend);
    backend.serveCloudProfile("fake-v7",
                              R"({"#$&_VERSION":1,"PERK_TOKENS":3,"MICROGOAL_LEVEL":0,"totalDistance":1})");
    const AppResult session = run({"--runs", "1", "--seed", "4"});
    ASSERT_EQ(session.status, 0) << session.out << session.err;
    // No press is passed in, so the session itself picks the local table and then confirms the
    // choice in a second popup.
    EXPECT_TRUE(has(session.out, "popup PROFILE_CONFLICT closed (ButtonKeepLocal)")) << session.out;
    EXPECT_TRUE(has(session.out, "popup PROFILE_CONFLICT_CONFIRM closed (ButtonConfirm)")) << session.out;
    EXPECT_TRUE(has(session.out, "session: 1 of 1 runs played")) << session.out;
    // The choice has to reach the backend, not just close the popups.
    EXPECT_GE(backend.count("/zentro/user/state/resolve"), 1u);
    const FakeBackend::CloudState cloud = backend.cloudState();
    EXPECT_NE(cloud.version, "fake-v7") << "the kept table went up as the successor";
    const nlohmann::json data = nlohmann::json::parse(cloud.data, nullptr, false);
    ASSERT_TRUE(data.is_object()) << cloud.data;
    // A missing field counts as 0 and fails, as would the other device's own value of 1.
    EXPECT_GT(data.value("totalDistance", 0), 1) << "the device's own table was kept";
    EXPECT_EQ(session.err.find("fake-zentro-session"), std::string::npos);
}

}  // namespace
