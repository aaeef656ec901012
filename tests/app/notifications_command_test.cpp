// "hollowfield notifications" and the engagement prompts, as a player's device sees them across
// runs of the program on one data dir.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/EngineFixture.h"
#include "tests/app/AppRunner.h"

namespace {

using hftest::AppResult;
using hftest::runApp;

// The file is read in binary, so its bytes come back unchanged. A file that can't be opened gives
// an empty string, not an error: parsing that as JSON then throws in the prefs helpers, while
// rateEvents just finds no lines.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// GoogleTest builds a new fixture, and so a new temporary folder, for every test; the runs inside
// one test share it, which is how a later start sees what an earlier one saved. The members are
// public because the free helpers further down call app() and data() from outside the class.
class NotificationsCommandTest : public ::testing::Test {
  public:
    // A subfolder that the fixture itself doesn't create. The first check in
    // MistakesAreRefusedWithAMessage depends on it being absent.
    std::filesystem::path data() const { return tmp_.path() / "data"; }
    // The arguments are taken by value because the data folder option is appended to them; the
    // command word therefore stays first.
    AppResult app(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", data().string()});
        return runApp(args, tmp_.path().string());
    }
    // A start of the game that only boots.
    void start(const std::string& date) {
        const AppResult r = app({"--frames", "10", "--date", date});
        // A failed ASSERT here leaves this helper only, so the calling test is marked as failed
        // but goes on with its next line.
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // The device key as a successful backend device registration leaves it.
    void allowNotifications() {
        // The file must already exist, so a start has to come first; otherwise the parse below
        // throws.
        const auto path = data() / "prefs.json";
        nlohmann::json prefs = nlohmann::json::parse(readAll(path));
        // The table is stored as JSON text inside a JSON string, so it is parsed a second time and
        // dumped back to text before the outer document is written. entry is a reference into
        // prefs, so assigning to it changes what is saved.
        auto& entry = prefs["values"]["#$&_LOCALDATA_1"]["value"];
        nlohmann::json local = nlohmann::json::parse(entry.get<std::string>());
        local["NOTIFICATIONS_ENABLED"] = 1;
        entry = local.dump();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << prefs.dump();
    }
    nlohmann::json pending(const std::string& date) {
        const AppResult r = app({"notifications", "--date", date});
        EXPECT_EQ(r.status, 0) << r.err;
        // With exceptions off, output that isn't JSON becomes a discarded value, which the
        // callers' checks for an array or its size then report.
        return nlohmann::json::parse(r.out, nullptr, false);
    }
    hftest::TempDir tmp_;
};

TEST_F(NotificationsCommandTest, TwoStartsADayApartLeaveTheSecondStartsTwo) {
    // The first start writes the prefs that allowNotifications edits. The second schedules ids 1
    // and 2, and the third, a day later, replaces them with 3 and 4.
    start("2027-01-05T10:00:00Z");
    allowNotifications();
    start("2027-01-05T10:00:00Z");
    start("2027-01-06T10:00:00Z");
    const nlohmann::json list = pending("2027-01-06T12:00:00Z");
    ASSERT_TRUE(list.is_array()) << list.dump();
    ASSERT_EQ(list.size(), 2u) << list.dump(2);
    // Three and seven days after the last start: 6 January at 10:00 gives 9 and 13 January at the
    // same hour. Counted from the start before it, they would fall on the 8th and 12th.
    const char* fires[] = {"2027-01-09T10:00:00Z", "2027-01-13T10:00:00Z"};
    const char* texts[] = {"The zombies miss you. Come back for another run!",
                           "The fields are overrun. Hollowfield needs you!"};
    for (std::size_t i = 0; i < 2; ++i) {
        const nlohmann::json& n = list[i];
        EXPECT_EQ(n["id"], 3 + int(i)) << "the first start's two were cancelled";
        EXPECT_EQ(n["channel"], "default_channel");
        EXPECT_EQ(n["fire_time_utc"], fires[i]);
        EXPECT_EQ(n["title"], "Hollowfield");
        EXPECT_EQ(n["text"], texts[i]);
        EXPECT_EQ(n["small_icon"], "qx_notification_icon");
        EXPECT_EQ(n["large_icon"], "app_icon");
        EXPECT_EQ(n["group"], "engagement");
        // Of the two in the group, just the later one is marked as the summary.
        EXPECT_EQ(n["group_summary"], i == 1);
    }
    // Once the first has fired only the second is pending; looking changed nothing.
    EXPECT_EQ(pending("2027-01-10T00:00:00Z").size(), 1u);
    // The clock is set back to before either fires. Had the previous query dropped the fired entry
    // from the file, this one would find a single entry.
    EXPECT_EQ(pending("2027-01-06T12:00:00Z").size(), 2u);
}

TEST_F(NotificationsCommandTest, TheTextsAreInTheLanguageTheProfileChose) {
    start("2027-01-05T10:00:00Z");
    allowNotifications();
    // The settings' language button: English, then French.
    const AppResult menu = app(
        {"menu", "--press", "SettingsButton", "--press", "LanguageButton", "--date", "2027-01-05T10:00:00Z"});
    ASSERT_EQ(menu.status, 0) << menu.err;
    ASSERT_NE(menu.out.find("\"Français\""), std::string::npos) << menu.out;
    // The language has to change before this start, because the start is what schedules the texts
    // read below.
    start("2027-01-06T10:00:00Z");
    const nlohmann::json list = pending("2027-01-06T12:00:00Z");
    ASSERT_EQ(list.size(), 2u) << list.dump(2);
    EXPECT_EQ(list[0]["text"], "Les zombies s'ennuient de vous. Revenez pour une nouvelle course !");
    EXPECT_EQ(list[1]["text"], "Les champs sont envahis. Hollowfield a besoin de vous !");
    // Three days after the 6 January start, so the French text belongs to the notifications made
    // after the language change.
    EXPECT_EQ(list[0]["fire_time_utc"], "2027-01-09T10:00:00Z");
}

TEST_F(NotificationsCommandTest, APlayerWhoNeverAllowedThemHasNone) {
    start("2027-01-05T10:00:00Z");
    start("2027-01-06T10:00:00Z");
    EXPECT_EQ(pending("2027-01-06T12:00:00Z"), nlohmann::json::array());
}

TEST_F(NotificationsCommandTest, MistakesAreRefusedWithAMessage) {
    // This must run before the folder is created below. A missing folder ends with status 2, a
    // file that can't be read with 1.
    const AppResult missing = app({"notifications"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("no data folder"), std::string::npos) << missing.err;
    EXPECT_TRUE(missing.out.empty());

    std::filesystem::create_directories(data());
    // The JSON breaks off with its array and object still open. The temporary stream closes at the
    // end of the statement, so the text is on disk before the next run.
    std::ofstream(data() / "notifications.json") << "{\"next_id\": 1, \"channels\": [";
    const AppResult damaged = app({"notifications"});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("notifications.json"), std::string::npos) << damaged.err;
    EXPECT_TRUE(damaged.out.empty());

    // The damaged file is still in place, yet the status is 2 and not 1: the unknown option is
    // what gets reported.
    EXPECT_EQ(app({"notifications", "--bogus"}).status, 2);
}

// How often the engine back end was told of the rate popup, by its Converted value.
std::vector<int> rateEvents(const std::filesystem::path& data) {
    // The log holds one JSON object per line, and the values are returned in file order: 0 for a
    // declined request, 1 for an accepted one. Events of other providers are skipped.
    std::istringstream lines(readAll(data / "analytics.jsonl"));
    std::vector<int> converted;
    for (std::string line; std::getline(lines, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j["provider"] == "engine" && j["name"] == "Rate Game Popup")
            converted.push_back(j["attributes"]["Converted"].get<int>());
    }
    return converted;
}

// The search resumes one character after each hit, so overlapping occurrences count too: "aa" is
// found twice in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// One game played from boot (its results unlock the first weapon), then the save counts five: the
// next game is the sixth.
void fiveGamesPlayed(NotificationsCommandTest& t) {
    // A real game has to come first, since it writes the cloud table edited below.
    ASSERT_EQ(t.app({"play", "--seed", "1", "--date", "2027-01-05T10:00:00Z"}).status, 0);
    const auto path = t.data() / "prefs.json";
    nlohmann::json prefs = nlohmann::json::parse(readAll(path));
    auto& entry = prefs["values"]["#$&_CLOUDDATA_1"]["value"];
    nlohmann::json cloud = nlohmann::json::parse(entry.get<std::string>());
    cloud["timesPlayed"] = 5;
    entry = cloud.dump();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << prefs.dump();
}

// Reads the table through the program's own dump, where it is already an object, so callers index
// it without the second parse that prefs.json needs.
nlohmann::json localTable(NotificationsCommandTest& t) {
    const AppResult dump = t.app({"profile", "dump"});
    EXPECT_EQ(dump.status, 0) << dump.err;
    return nlohmann::json::parse(dump.out)["#$&_LOCALDATA_1"];
}

// The rate request comes after the sixth game and then not for ten more; declined (the back key)
// it leaves the game unrated.
TEST_F(NotificationsCommandTest, TheRateRequestComesAfterTheSixthGame) {
    fiveGamesPlayed(*this);
    const std::vector<std::string> game = {"play", "--seed", "1", "--date", "2027-01-05T10:00:00Z"};
    const AppResult sixth = app(game);
    ASSERT_EQ(sixth.status, 0) << sixth.err;
    EXPECT_EQ(count(sixth.out, "results: RATE_GAME"), 1u) << sixth.out;
    EXPECT_NE(sixth.out.find("results: RATE_GAME, declined"), std::string::npos) << sixth.out;
    const AppResult seventh = app(game);
    ASSERT_EQ(seventh.status, 0) << seventh.err;
    EXPECT_EQ(count(seventh.out, "RATE_GAME"), 0u) << seventh.out;
    // The log covers both games, so a single 0 means one declined request was told and the seventh
    // game added nothing.
    EXPECT_EQ(rateEvents(data()), std::vector<int>{0});
    const auto local = localTable(*this);
    EXPECT_EQ(local["RATE_GAME_TIMES_SHOWN"], 1);
    // The number of the game that showed the request: five from the edited save plus the one just
    // played.
    EXPECT_EQ(local["RATE_GAME_LAST_SEEN"], 6);
    EXPECT_FALSE(local.contains("RATED_GAME"));
    EXPECT_EQ(app({"play", "--rate-game", "maybe"}).status, 2);
}

// Accepted with its rate button, the store page opens and the game counts as rated: no more requests.
TEST_F(NotificationsCommandTest, AcceptingTheRateRequestRatesTheGame) {
    fiveGamesPlayed(*this);
    const std::vector<std::string> game = {"play",        "--seed", "1", "--date", "2027-01-05T10:00:00Z",
                                           "--rate-game", "accept"};
    const AppResult sixth = app(game);
    ASSERT_EQ(sixth.status, 0) << sixth.err;
    EXPECT_NE(sixth.out.find("results: RATE_GAME, rated: store page opened"), std::string::npos) << sixth.out;
    const AppResult seventh = app(game);
    ASSERT_EQ(seventh.status, 0) << seventh.err;
    EXPECT_EQ(count(seventh.out, "RATE_GAME"), 0u) << seventh.out;
    EXPECT_EQ(rateEvents(data()), std::vector<int>{1});
    const auto local = localTable(*this);
    // The seventh game's silence could also come from the ten-game gap, so this flag is what sets
    // acceptance apart from a decline.
    EXPECT_EQ(local["RATED_GAME"], 1);
    EXPECT_EQ(local["RATE_GAME_TIMES_SHOWN"], 1);
}

// The popup that turns notifications on is launched by nothing in a session; its screen is there.
TEST_F(NotificationsCommandTest, TheEnableNotificationsPopupShowsItsChoices) {
    // Calls runApp directly, without the fixture's data folder: the popup's tree is printed with
    // no earlier start or save.
    const AppResult r = runApp({"ui", "tree", "--popup", "ENABLE_NOTIFICATIONS"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* shown : {"Popup_EnableNotifications/buttons/ButtonEnable", "ButtonNoThanks",
                              "Turn on notifications", "ENABLE_NOTIFICATIONS  Popup_EnableNotifications"})
        EXPECT_NE(r.out.find(shown), std::string::npos) << shown << "\n" << r.out;
}

}  // namespace
