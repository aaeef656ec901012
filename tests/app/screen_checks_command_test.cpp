// The screens as a player meets them through the program: popups cover what lies under them, and
// a screen that shows a raw text id or lacks a text in a language fails the command.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/EngineFixture.h"
#include "tests/app/AppRunner.h"

namespace {

namespace fs = std::filesystem;
using hftest::AppResult;
using hftest::runApp;

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class ScreenChecksCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A returning player: the first session's run is played once.
        first = app({"--runs", "1"});
        ASSERT_EQ(first.status, 0) << first.err;
    }
    AppResult first;
    AppResult app(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", (tmp_.path() / "data").string()});
        return runApp(args, tmp_.path().string());
    }
    // A copy of the shipped resources with one entry taken out of a language's table.
    std::string resourcesWithout(const std::string& language, const std::string& id) {
        const fs::path copy = tmp_.path() / ("resources-" + language + "-" + id);
        fs::copy(HF_RESOURCES_DIR, copy, fs::copy_options::recursive);
        const fs::path table = copy / "StringTables" / (language + ".xml");
        std::ifstream in(table);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        const std::size_t at = s.find("<name>" + id + "</name>");
        EXPECT_NE(at, std::string::npos) << id;
        const std::size_t start = s.rfind("<entry>", at), end = s.find("</entry>", at) + 8;
        s.erase(start, end - start);
        std::ofstream(table, std::ios::trunc) << s;
        return copy.string();
    }
    hftest::TempDir tmp_;
};

TEST_F(ScreenChecksCommandTest, APopupCoversTheScreenUnderItUntilItIsClosed) {
    // Offline, the leaderboards screen says so in a popup, under the connect offer.
    const AppResult covered = app({"menu", "--press", "LeaderboardsButton", "--press", "BackButton"});
    EXPECT_EQ(covered.status, 1) << covered.out << covered.err;
    EXPECT_TRUE(has(covered.err, "BackButton cannot be pressed: the popup Popup_FacebookConnect covers it"))
        << covered.err;
    EXPECT_TRUE(has(covered.out, "popup: Popup_FacebookConnect")) << covered.out;

    const AppResult closed = app({"menu", "--press", "LeaderboardsButton", "--press", "buttons/ButtonCancel",
                                  "--press", "buttons/ButtonOk", "--press", "BackButton"});
    EXPECT_EQ(closed.status, 0) << closed.out << closed.err;
    EXPECT_TRUE(has(closed.out, "panel: MainMenu")) << closed.out;
}

TEST_F(ScreenChecksCommandTest, TheFrontEndLeaderboardsScreenIsInitialisedWhenOpened) {
    const AppResult r = app({"menu", "--press", "LeaderboardsButton", "--press", "buttons/ButtonCancel",
                             "--press", "buttons/ButtonOk"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "value_status  \"[#6b706e]Leaderboards are not available right now.\"")) << r.out;
    EXPECT_TRUE(has(r.out, "value_title  \"Kills\"")) << r.out;
}

TEST_F(ScreenChecksCommandTest, LeavingTheFirstMissionScreenOffersNotificationsOnceTheirRuleAllows) {
    // A new player's first run: the mission screen's Next leads to the perks screen, under the offer.
    EXPECT_TRUE(has(first.out, "  pressed Next on the mission screen\n  popup ENABLE_NOTIFICATIONS closed\n"))
        << first.out;
    const std::string events = hftest::readFile(tmp_.path() / "data" / "analytics.jsonl");
    EXPECT_TRUE(has(events, "{\"provider\":\"engine\",\"name\":\"Enable Notifications Popup\""))
        << events.substr(0, 2000);
    EXPECT_TRUE(has(events, "\"Converted\":0")) << "declined";
    // Declined, it waits for its rule: the next session does not offer it again.
    const AppResult next = app({"--runs", "1"});
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_FALSE(has(next.out, "popup ENABLE_NOTIFICATIONS")) << next.out;
}

TEST_F(ScreenChecksCommandTest, TheModeSelectIsReachedFromTheMainMenuAndItsCoinsButtonOpensTheCoinStore) {
    const AppResult modes = app({"menu", "--press", "ModesButton"});
    ASSERT_EQ(modes.status, 0) << modes.err;
    EXPECT_TRUE(has(modes.out, "panel: DailyChallengeMenu")) << modes.out;
    EXPECT_TRUE(has(modes.out, "button CoinsButton")) << modes.out;
    EXPECT_TRUE(has(modes.out, "text   CoinsButton/TXT_MORE_COINS  \"More coins\"")) << modes.out;

    const AppResult coins = app({"menu", "--press", "ModesButton", "--press", "CoinsButton"});
    ASSERT_EQ(coins.status, 0) << coins.err;
    EXPECT_TRUE(has(coins.out, "popup: Popup_COINSTORE_POPUP")) << coins.out;
    EXPECT_EQ(coins.err, "");
    const AppResult back = app({"menu", "--press", "ModesButton", "--press", "CoinsButton", "--press",
                                "buttons/ButtonClose", "--press", "BackButton"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_TRUE(has(back.out, "panel: MainMenu")) << back.out;
}

TEST_F(ScreenChecksCommandTest, ThePerksScreensBackButtonLeadsToTheMissionScreen) {
    // Its action comes 0.1 s after the press: the walk waits for it as a player would.
    const AppResult r = app({"menu", "--press", "PlayButton", "--press", "BackButton"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "screen: mission screen (GUICamera/UIRoot/MissionSets)")) << r.out;
}

TEST_F(ScreenChecksCommandTest, ARawIdOrATextMissingInALanguageFailsTheCommand) {
    const struct {
        const char* language;
        const char* id;
        const char* error;
    } cases[] = {
        {"English", "TXT_SETTINGS",
         "screen check: panel MainMenu: label GUICamera/Menus/MainMenu/SettingsButton/TXT_SETTINGS shows the "
         "text id \"TXT_SETTINGS\""},
        {"French", "TXT_SETTINGS", "screen check: panel MainMenu: text id TXT_SETTINGS is missing in French"},
    };
    for (const auto& c : cases) {
        const AppResult r = app({"menu", "--resources", resourcesWithout(c.language, c.id)});
        EXPECT_EQ(r.status, 1) << c.language << "\n" << r.err;
        EXPECT_TRUE(has(r.err, c.error)) << r.err;
        EXPECT_TRUE(has(r.err, "hollowfield menu: ")) << r.err;
        EXPECT_TRUE(has(r.err, "screen check")) << r.err;
    }
    // The shipped tables pass.
    const AppResult shipped = app({"menu", "--press", "SettingsButton"});
    EXPECT_EQ(shipped.status, 0) << shipped.err;
    EXPECT_FALSE(has(shipped.err, "screen check")) << shipped.err;
}

}  // namespace
