// Application and device facts, recorded browser opens and quit, and the screen.
#include <gtest/gtest.h>

#include "engine/AppInfo.h"
#include "engine/Screen.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Checks that the engine's application and screen facts start from the configuration and then
// follow the calls made on them. Each test reads them through AppInfo::current() or Screen, which
// belong to the engine the fixture started. Requests to the outside, such as opening an address or
// changing resolution, are kept in lists that a test can read back.
class AppInfoTest : public hftest::EngineFixture {};

TEST_F(AppInfoTest, SystemLanguageValuesAreTheStoredOnes) {
    const std::pair<SystemLanguage, int> cases[] = {
        {SystemLanguage::Afrikaans, 0},
        {SystemLanguage::English, 10},
        {SystemLanguage::Hungarian, 18},
        {SystemLanguage::Icelandic, 19},
        {SystemLanguage::Russian, 30},
        {SystemLanguage::SerboCroatian, 31},
        {SystemLanguage::Spanish, 34},
        {SystemLanguage::Vietnamese, 39},
        {SystemLanguage::ChineseTraditional, 41},
        {SystemLanguage::Unknown, 42},
    };
    for (auto [lang, value] : cases) EXPECT_EQ(int(lang), value) << engine::name(lang);
    // Values run from 0 to 42, so 43 members fill the range without a gap as long as no two share
    // a value. A member inserted in the middle would shift the later numbers and fail the table
    // above.
    EXPECT_EQ(memberCount<SystemLanguage>(), 43u);
    EXPECT_EQ(engine::parse<SystemLanguage>("Spanish"), SystemLanguage::Spanish);
}

TEST_F(AppInfoTest, PlatformAndBuildComeFromTheConfig) {
    const std::pair<RuntimePlatform, bool> cases[] = {{RuntimePlatform::Android, true},
                                                      {RuntimePlatform::IPhonePlayer, true},
                                                      {RuntimePlatform::WindowsEditor, false},
                                                      {RuntimePlatform::LinuxPlayer, false}};
    for (auto [platform, mobile] : cases) {
        auto cfg = defaultConfig();
        cfg.platform = platform;
        // The debug flag is set opposite to the mobile answer, so a result that mixed up the two
        // would fail on every row.
        cfg.debugBuild = !mobile;
        // The configuration is read at the start, so each row needs an engine of its own.
        makeEngine(cfg);
        EXPECT_EQ(AppInfo::current().platform(), platform);
        EXPECT_EQ(AppInfo::current().isMobilePlatform(), mobile);
        EXPECT_EQ(AppInfo::current().isDebugBuild(), !mobile);
    }
}

TEST_F(AppInfoTest, DefaultsDescribeAMidRangePhone) {
    const AppInfo& a = AppInfo::current();
    EXPECT_EQ(a.systemMemoryMB, 3072);
    EXPECT_EQ(a.processorCount, 8);
    EXPECT_EQ(a.operatingSystem, "Android OS 12 / API-31");
    EXPECT_EQ(a.deviceModel, "Hollowfield Test Device");
    EXPECT_EQ(a.systemLanguage, SystemLanguage::English);
    EXPECT_EQ(a.internetReachability, NetworkReachability::ViaLocalArea);
    EXPECT_FALSE(a.isDebugBuild());
}

TEST_F(AppInfoTest, OpenedAddressesAreRecordedAndQuitStopsTheLoop) {
    AppInfo::current().openURL("https://example.invalid/support");
    AppInfo::current().openURL("market://details?id=x");
    EXPECT_EQ(AppInfo::current().openedUrls(),
              (std::vector<std::string>{"https://example.invalid/support", "market://details?id=x"}));
    runFrames(2);
    AppInfo::current().quit();
    EXPECT_TRUE(AppInfo::current().quitRequested());
    // After quit, asking for five more frames must leave the counter where it was: the loop
    // refuses to advance, though the engine can still be queried.
    const auto before = Time::frameCount();
    runFrames(5);
    EXPECT_EQ(Time::frameCount(), before);
}

class ScreenTest : public hftest::EngineFixture {};

TEST_F(ScreenTest, SizeComesFromTheConfigAndResolutionRequestsAreKept) {
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
    EXPECT_EQ(Screen::dpi(), 320.0f);
    Screen::setResolution(1280, 720, false);
    // The new width is visible at once, with no frame run in between, and the request itself is
    // also kept for inspection.
    EXPECT_EQ(Screen::width(), 1280);
    ASSERT_EQ(Screen::state().resolutionRequests().size(), 1u);
    EXPECT_FALSE(Screen::state().resolutionRequests()[0].fullScreen);
    Screen::setSleepTimeout(SleepTimeout::NeverSleep);
    EXPECT_EQ(Screen::sleepTimeout(), -1);
}

}  // namespace
