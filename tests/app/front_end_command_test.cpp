// The player's road ("hollowfield" without a command) and "hollowfield menu", run as a user does.
#include <gtest/gtest.h>

#include <string>

#include "support/EngineFixture.h"
#include "tests/app/AppRunner.h"

namespace {

using hftest::AppResult;
using hftest::runApp;

// Starts the program one or more times on a temporary data directory and checks its exit status
// and text. The fixture adds the same directory to every call within a test, so what one start
// saves the next one finds; this turns a new player into a returning one and carries a changed
// setting over. Some expected pieces span line breaks, which pins the order of events as well as
// their wording.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The directory is new for each test, so the first start in a test is that of a new player.
class FrontEndCommandTest : public ::testing::Test {
  protected:
    std::string dataDir() const { return (tmp_.path() / "data").string(); }
    // Takes the arguments by value and appends the data directory, so it follows whatever the
    // caller passed, even an option left without its value.
    AppResult app(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", dataDir()});
        return runApp(args, tmp_.path().string());
    }
    hftest::TempDir tmp_;
};

TEST_F(FrontEndCommandTest, ANewPlayerRunsFirstAndAReturningOneGoesThroughTheMenus) {
    const AppResult first = app({});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_TRUE(has(first.out, "a new player goes straight into the run")) << first.out;
    EXPECT_TRUE(has(first.out, "the first run starts without the perks screen")) << first.out;
    // The leading line break ties the text to the start of a line.
    EXPECT_TRUE(has(first.out, "\nresults: run reward ")) << first.out;
    EXPECT_TRUE(has(first.out, "\nperks screen: coins ")) << first.out;
    EXPECT_TRUE(has(first.out, "session: 1 of 1 runs played")) << first.out;

    // Same arguments as before; only the saved profile makes this start take the road through the
    // menus.
    const AppResult second = app({});
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_TRUE(has(second.out, "boot: \"UI\"")) << second.out;
    // The text stops after the decimal point, so any time from 3 up to 4 seconds passes.
    EXPECT_TRUE(has(second.out, "splash: main menu after 3.")) << second.out;
    EXPECT_TRUE(has(second.out, "pressed Play: \"Loading\" -> \"fenmarch_dynamic\"\nperks screen: coins "))
        << second.out;
    EXPECT_TRUE(has(second.out, "pressed Play on the perks screen\nrun 1: ")) << second.out;
    // Counts the run of the first start too, which shows that the profile was carried over.
    EXPECT_TRUE(has(second.out, "play-throughs: 2")) << second.out;
}

TEST_F(FrontEndCommandTest, MenuWalksThePanelsAndPrintsWhereItArrived) {
    const AppResult main = app({"menu"});
    ASSERT_EQ(main.status, 0) << main.out << main.err;
    EXPECT_TRUE(has(main.out, "panel: MainMenu")) << main.out;
    EXPECT_TRUE(has(main.out, "button PlayButton")) << main.out;
    EXPECT_TRUE(has(main.out, "\"Play\"")) << main.out;

    const AppResult credits = app({"menu", "--press", "SettingsButton", "--press", "CreditsButton"});
    ASSERT_EQ(credits.status, 0) << credits.out << credits.err;
    // The presses are reported in command-line order with nothing printed between them.
    EXPECT_TRUE(has(credits.out, "pressed SettingsButton\npressed CreditsButton\n")) << credits.out;
    EXPECT_TRUE(has(credits.out, "panel: CreditsMenu")) << credits.out;
    EXPECT_TRUE(has(credits.out, "\"HOLLOWFIELD\"")) << credits.out;

    // A setting chosen through the menus is kept for the next start.
    ASSERT_EQ(app({"menu", "--press", "SettingsButton", "--press", "SoundButton"}).status, 0);
    // SoundButton is not pressed here, so "Off" has to come from what the previous start saved.
    const AppResult settings = app({"menu", "--press", "SettingsButton"});
    EXPECT_TRUE(has(settings.out, "SoundButton/SoundToggle")) << settings.out;
    EXPECT_TRUE(has(settings.out, "Off")) << settings.out;
}

TEST_F(FrontEndCommandTest, MenuMistakesFailWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Status 2 marks a command line that cannot be understood, 1 a press that fails in the menus.
    // In the first case app puts --data-dir right after --press, so the program must not take the
    // next option as the missing path.
    const Case cases[] = {
        {{"menu", "--press"}, 2, "--press needs a value (PATH)"},
        {{"menu", "--press="}, 2, "--press needs a PATH, not an empty one"},
        {{"menu", "--bogus"}, 2, "unknown option --bogus"},
        {{"menu", "--press", "NoSuchButton"}, 1, "no control NoSuchButton"},
        // The developer menu is never reachable from the program a player runs.
        {{"menu", "--press", "DebugButton"}, 1, "DebugButton"},
    };
    for (const Case& c : cases) {
        const AppResult r = app(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << r.out << r.err;
        EXPECT_TRUE(has(r.err, c.message)) << r.err;
    }
}

}  // namespace
