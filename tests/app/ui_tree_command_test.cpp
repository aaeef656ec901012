// "hollowfield ui tree": a scene's UI as text, and clear failures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Ran {
    int status = -1;
    std::string out;
};

// Runs the program with the arguments; stdout and stderr together.
Ran run(const std::string& args) {
    Ran r;
    const std::string cmd = std::string(HF_APP_PATH) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

TEST(UiTreeCommand, PrintsTheLabelsOfTheLoadingScreen) {
    const Ran r = run("ui tree Loading");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("GUICamera/LoadingScreen/TipLabel  text  shown"), std::string::npos) << r.out;
}

TEST(UiTreeCommand, TheFrontEndShowsItsSplashAndKeepsTheOtherPanelsHidden) {
    const Ran r = run("ui tree UI");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("GUICamera/Menus/SplashPanel  panel  shown"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("GUICamera/Menus/MainMenu  panel  hidden"), std::string::npos) << r.out;
}

// Popups asked for are shown in order; the stack is printed from the top, and the top popup's
// controls are in the tree.
TEST(UiTreeCommand, ShowsThePopupStackFromTheTop) {
    const Ran none = run("ui tree Loading");
    EXPECT_NE(none.out.find("popup stack: empty\n"), std::string::npos) << none.out;

    const Ran r = run("ui tree --popup GENERIC --popup CONTROLS");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(
        r.out.find(
            "popup stack (top first):\n  CONTROLS  Popup_CONTROLS  pausing\n  GENERIC  Popup_Generic\n"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("PopupManager/Popup_CONTROLS/buttons/ButtonSetTouch  button  shown"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;

    // Texts are shown translated, as the player sees them.
    const Ran d = run("ui tree --popup DOWNLOADING_POPUP");
    EXPECT_NE(d.out.find("Popup_Downloading/value_progress  text  shown  \"Downloading... 0%\""),
              std::string::npos)
        << d.out;
}

TEST(UiTreeCommand, MistakesFailWithAMessage) {
    for (const char* args : {"ui tree nowhere", "ui tree Loading extra", "ui tree --bogus", "ui tree --popup",
                             "ui tree --popup NOPE", "ui tree --popup NUM_GAME_POPUPS"}) {
        const Ran r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_FALSE(r.out.empty()) << args;
    }
}

}  // namespace
