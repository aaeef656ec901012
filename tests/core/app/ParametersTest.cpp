/*
 * Checks the facts Parameters reports about the project, the device and the session, with a fake
 * set of Java plug-ins standing in for the device. Most tests start an engine, install the
 * plug-ins, bend some of their answers and compare the whole result of AllFacts with a table built
 * by layering small changes over a base. The order matters: engine first, then storage and config,
 * then plug-ins, and only then the first read. The links built from these facts and the session
 * count, which lives in KeyValueStorage and follows the pause signal, are tested here too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/app/Application.h"
#include "core/app/Parameters.h"
#include "core/config/ConfigManager.h"
#include "core/storage/KeyValueStorage.h"
#include "core/util/Links.h"
#include "engine/MemoryFileSystem.h"
#include "engine/AppInfo.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "platform/DevicePlugins.h"
#include "tests/support/EngineFixture.h"

namespace Tavlin::Core {
namespace {

using hf::platform::DevicePlugins;
using Storage::KeyValueStorage;
using Facts = std::map<std::string, std::string>;

// Turns the facts into text so that one comparison covers them all and a failure prints both maps.
// The session count is left out because it changes with use; it has its own test below.
Facts AllFacts() {
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    return {
        {"AppName", Parameters::AppName()},
        {"AppShortName", Parameters::AppShortName()},
        {"BuildNumber", Parameters::BuildNumber()},
        {"BuildTime", Parameters::BuildTime()},
        {"iTunesApplicationId", Parameters::iTunesApplicationId()},
        {"GooglePlayProjectId", Parameters::GooglePlayProjectId()},
        {"AppVersion", Parameters::AppVersion()},
        {"AppVersionCode", Parameters::AppVersionCode()},
        {"BundleIdentifier", Parameters::BundleIdentifier()},
        {"Carrier", Parameters::Carrier()},
        {"DeviceName", Parameters::DeviceName()},
        {"DeviceShortName", Parameters::DeviceShortName()},
        {"DeviceType", Parameters::DeviceType()},
        {"IsTablet", flag(Parameters::IsTablet())},
        {"Language", Parameters::Language()},
        {"Locale", Parameters::Locale()},
        {"OS", Parameters::OS()},
        {"OsVersion", Parameters::OsVersion()},
        {"UDID", Parameters::UDID()},
        {"SecurityScore", std::to_string(Parameters::SecurityScore())},
        {"AdvertisingID", Parameters::AdvertisingID()},
        {"AdvertisingIDType", Parameters::AdvertisingIDType()},
        {"IsAdvertisingTrackingEnabled", flag(Parameters::IsAdvertisingTrackingEnabled())},
    };
}

// These come from the project config and not from the device, so they stay the same in each
// platform case. When the config is not registered, exactly these keys turn empty.
const Facts kProjectFacts = {
    {"AppName", "Hollowfield"},
    {"AppShortName", "Hollowfield"},
    {"BuildNumber", "1.0.0"},
    {"BuildTime", "2026-01-01T00:00:00Z"},
    {"iTunesApplicationId", "1000000000"},
    {"GooglePlayProjectId", "100000000000"},
};

// base is taken by value, so the caller's map is untouched. A key in changes replaces the one in
// base or is added to it, which means that in nested calls the outermost layer wins.
Facts With(Facts base, const Facts& changes) {
    for (const auto& [k, v] : changes) base[k] = v;
    return base;
}

// Read from a default DeviceAnswers, so the expected ids follow the fake device if its defaults
// change.
const std::string kAndroidId = hf::platform::DeviceAnswers{}.androidId.value();
const std::string kAdvertisingId = hf::platform::DeviceAnswers{}.advertisingId.value();

// Constants in one file are initialised from top to bottom, so this map has to stay below
// kProjectFacts and the two ids it uses.
const Facts kAndroidFacts = With(kProjectFacts, {
                                                    {"AppVersion", "1.0.0"},
                                                    {"AppVersionCode", "100"},
                                                    {"BundleIdentifier", "com.tavlin.hollowfield"},
                                                    {"Carrier", "Fieldnet"},
                                                    {"DeviceName", "Hollowfield Test Device"},
                                                    {"DeviceShortName", "hftest"},
                                                    {"DeviceType", "phone"},
                                                    {"IsTablet", "false"},
                                                    {"Language", "en"},
                                                    {"Locale", "en_US"},
                                                    {"OS", "android"},
                                                    {"OsVersion", "31"},
                                                    {"UDID", kAndroidId},
                                                    {"SecurityScore", "0"},
                                                    {"AdvertisingID", kAdvertisingId},
                                                    {"AdvertisingIDType", "AAID"},
                                                    {"IsAdvertisingTrackingEnabled", "true"},
                                                });

// A failed advertising lookup gives an empty id, not "unknown", and turns tracking off.
// AdvertisingIDType is not listed because it stays "AAID" on Android.
const Facts kNoAdvertising = {{"AdvertisingID", ""}, {"IsAdvertisingTrackingEnabled", "false"}};

// Gives each test storage on an in-memory file system plus the shipped config. The file system
// belongs to the fixture and not to an engine, so restart keeps what storage has written.
class ParametersTest : public hftest::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        startStorage();
        useShippedConfig();
    }
    // Undoes SetUp in reverse. The configuration set by startStorage refers to this fixture's file
    // system, so it is replaced with an empty one before the base fixture is torn down.
    void TearDown() override {
        stopStorage();
        KeyValueStorage::Configure({});
        EngineFixture::TearDown();
    }

    static void stopStorage() {
        // The check keeps a test that never touched storage from asking for an instance only to
        // dispose of it.
        if (KeyValueStorage::HasInstance()) KeyValueStorage::Instance().Dispose();
    }
    void startStorage() {
        // The old instance goes first, so the next use of storage starts from the configuration
        // set below.
        stopStorage();
        Storage::KeyValueStorageConfig config;
        config.persistentDataPath = "/data";
        config.fileSystem = files;
        // A fixed zone keeps the time zone of the machine running the tests out of the results.
        config.timeZone = std::make_shared<Storage::FixedTimeZone>(0);
        // Connects storage to the pause signal. The session count test depends on this link to see
        // one flush for each pause.
        config.subscribeToPause = &Application::SubscribeScoped;
        KeyValueStorage::Configure(config);
    }
    static void useShippedConfig() { RegisterConfigResources(engine::Resources::store()); }

    // A new engine (and storage) on the given platform.
    void restart(engine::RuntimePlatform platform) {
        // The platform has to be in the config before the engine is made. Storage and config
        // resources are set up again afterwards, because a new engine starts without the resources
        // registered for the old one.
        auto cfg = defaultConfig();
        cfg.platform = platform;
        makeEngine(cfg);
        startStorage();
        useShippedConfig();
    }
    void pauseAndResume() {
        eng().pauseApp();
        runFrames(1);
        eng().resumeApp();
        runFrames(1);
    }

    std::shared_ptr<engine::MemoryFileSystem> files = std::make_shared<engine::MemoryFileSystem>();
};

TEST_F(ParametersTest, LinksReadTheProjectTheDeviceAndTheClockThemselves) {
    DevicePlugins::install(engine::JavaBridge::current());
    // The two times are an hour apart, so the expected link shows which is used: 09:05, the first,
    // and not 08:05.
    const hf::FixedClock clock({2026, 7, 4, 9, 5, 0}, {2026, 7, 4, 8, 5, 0});
    // The clock is a local object installed by address, so the previous one must be put back
    // before this test returns.
    const hf::Clock* previous = hf::Clock::setCurrent(&clock);
    const LinkSettings settings;
    EXPECT_EQ(Links::MoreGames(),
              settings.LinkServiceBaseAddress + "/services/xpromo/moregames/play?games=hollowfield");
    EXPECT_EQ(Links::RateGame(), settings.LinkServiceBaseAddress + "/services/links/play/hollowfield");
    // Values are encoded for a query: a space becomes + and the colon of 09:05 becomes %3A. The
    // date is written day first, so 4 July gives 04-07-2026.
    EXPECT_EQ(Links::CustomerSupport(),
              settings.SupportPageAddress +
                  "?os=android&osversion=31&device=Hollowfield+Test+Device&locale=en_US&appname=Hollowfield"
                  "&bundleversion=1.0.0&datetime=04-07-2026+09%3A05");
    hf::Clock::setCurrent(previous);
}

TEST_F(ParametersTest, FactsPerPlatform) {
    // What is reported where no source for device facts exists. Language has no entry because the
    // cases differ: the stubs take it from AppInfo, while Android without plug-ins says "unknown".
    const Facts unknown = {{"AppVersion", "unknown"},
                           {"AppVersionCode", "unknown"},
                           {"BundleIdentifier", "unknown"},
                           {"Carrier", "unknown"},
                           {"DeviceName", "unknown"},
                           {"DeviceShortName", "unknown"},
                           {"DeviceType", "unknown"},
                           {"IsTablet", "false"},
                           {"Locale", "unknown"},
                           {"OS", "unknown"},
                           {"OsVersion", "unknown"},
                           {"UDID", "unknown"},
                           {"SecurityScore", "0"},
                           {"AdvertisingID", "unknown"},
                           {"AdvertisingIDType", "unknown"},
                           {"IsAdvertisingTrackingEnabled", "false"}};
    struct Case {
        const char* name;
        engine::RuntimePlatform platform;
        // Whether the plug-ins are installed, which is separate from whether the platform uses
        // them.
        bool plugins;
        Facts expected;
    };
    // Later layers win. In the last case AdvertisingID goes from "unknown" to "" through
    // kNoAdvertising, and the outermost layer then sets DeviceType to "phone" and OS to "android",
    // which are known there even without plug-ins.
    const Case cases[] = {
        {"android", engine::RuntimePlatform::Android, true, kAndroidFacts},
        {"ios stub", engine::RuntimePlatform::IPhonePlayer, true,
         With(With(kProjectFacts, unknown), {{"Language", "Spanish"}})},
        {"desktop stub", engine::RuntimePlatform::LinuxPlayer, false,
         With(With(kProjectFacts, unknown), {{"Language", "Spanish"}})},
        {"android without plug-ins", engine::RuntimePlatform::Android, false,
         With(With(With(kProjectFacts, unknown), kNoAdvertising), {{"DeviceType", "phone"},
                                                                   {"OS", "android"},
                                                                   {"AdvertisingIDType", "AAID"},
                                                                   {"Language", "unknown"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart(c.platform);
        // Spanish differs from the "en" the plug-ins answer, so the Language entry shows which of
        // the two sources was read.
        engine::AppInfo::current().systemLanguage = engine::SystemLanguage::Spanish;
        std::shared_ptr<DevicePlugins> plugins;
        if (c.plugins) plugins = DevicePlugins::install(engine::JavaBridge::current());
        EXPECT_EQ(AllFacts(), c.expected);
        // Java objects opened while reading facts must be released again; a leaked one leaves this
        // count above 0.
        EXPECT_EQ(engine::JavaBridge::current().liveObjects(), 0u);
        // The iOS case installs plug-ins that must stay unused. An empty call list proves that the
        // platform is checked before Java is called.
        if (plugins && c.platform != engine::RuntimePlatform::Android) {
            EXPECT_TRUE(plugins->calls.empty());
        }
    }
}

TEST_F(ParametersTest, JavaFailuresLeaveFactsUnknownOrOff) {
    using Setup = std::function<void(DevicePlugins&)>;
    // Makes a setup that marks one Java call, by its full name, as failing. The inner lambda
    // copies the name because it runs long after fail has returned.
    auto fail = [](std::string call) { return [call](DevicePlugins& p) { p.failing.insert(call); }; };
    struct Case {
        const char* name;
        Setup setup;
        // Only the differences from kAndroidFacts. An empty map means the failure leaves no trace,
        // as when the tablet check throws and IsTablet falls back to false, the normal answer
        // here.
        Facts changes;
        // Separates a lookup that stopped before the query, such as with no Play services or no
        // activity, from one where the query was made and then failed.
        bool asksForAdvertisingId;
    };
    // A failure costs only the facts that depend on it: a throwing getCarrier changes Carrier
    // alone. The advertising id and its flag fall together, so if either call throws both are
    // lost, whereas a user who limits tracking turns the flag off and keeps the id.
    const Case cases[] = {
        {"play services check throws", fail("com.tavlin.Utilities.DoesGooglePlayServicesExist"),
         kNoAdvertising, false},
        {"no play services", [](DevicePlugins& p) { p.answers.playServices = false; }, kNoAdvertising, false},
        {"no advertising info", [](DevicePlugins& p) { p.answers.advertisingInfo = false; }, kNoAdvertising,
         true},
        {"advertising query throws",
         fail(std::string(hf::platform::kAdvertisingIdClientClass) + ".getAdvertisingIdInfo"), kNoAdvertising,
         true},
        {"advertising id throws", fail("info.getId"), kNoAdvertising, true},
        {"tracking flag throws", fail("info.isLimitAdTrackingEnabled"), kNoAdvertising, true},
        {"tracking limited",
         [](DevicePlugins& p) { p.answers.limitAdTracking = true; },
         {{"IsAdvertisingTrackingEnabled", "false"}},
         true},
        {"no activity", fail(std::string(hf::platform::kPlayerClass) + ".currentActivity"),
         With(kNoAdvertising, {{"BundleIdentifier", "unknown"}}), false},
        {"package name throws", fail("context.getPackageName"), {{"BundleIdentifier", "unknown"}}, true},
        {"carrier null", [](DevicePlugins& p) { p.answers.carrier.reset(); }, {{"Carrier", "unknown"}}, true},
        {"carrier empty", [](DevicePlugins& p) { p.answers.carrier = ""; }, {{"Carrier", "unknown"}}, true},
        {"carrier throws", fail("com.tavlin.Parameters.getCarrier"), {{"Carrier", "unknown"}}, true},
        {"tablet",
         [](DevicePlugins& p) { p.answers.isTablet = true; },
         {{"DeviceType", "tablet"}, {"IsTablet", "true"}},
         true},
        {"tablet check throws", fail("com.tavlin.Parameters.IsTablet"), {}, true},
        {"device id null",
         [](DevicePlugins& p) { p.answers.androidId.reset(); },
         {{"UDID", "unknown"}},
         true},
        {"device id throws", fail("com.tavlin.Parameters.getAndroidId"), {{"UDID", "unknown"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart(engine::RuntimePlatform::Android);
        auto plugins = DevicePlugins::install(engine::JavaBridge::current());
        c.setup(*plugins);
        // Cleared after the setup, so the entries searched below come from reading the facts and
        // from LogAll.
        engine::Log::clear();
        EXPECT_EQ(AllFacts(), With(kAndroidFacts, c.changes));
        EXPECT_EQ(engine::JavaBridge::current().liveObjects(), 0u);
        // The number of matching calls is turned into a bool, so asking more than once still
        // counts as asked.
        const bool asked =
            std::count(plugins->calls.begin(), plugins->calls.end(),
                       std::string(hf::platform::kAdvertisingIdClientClass) + ".getAdvertisingIdInfo");
        EXPECT_EQ(asked, c.asksForAdvertisingId);
        Parameters::LogAll();
        for (const auto& e : engine::Log::entries()) {
            // Neither id may reach the log, whether through LogAll or through a message about a
            // failed call.
            EXPECT_EQ(e.message.find(kAndroidId), std::string::npos) << e.message;
            EXPECT_EQ(e.message.find(kAdvertisingId), std::string::npos) << e.message;
        }
    }
}

TEST_F(ParametersTest, MissingProjectConfigLeavesOnlyItsFactsEmpty) {
    // The new engine gets storage and plug-ins but no useShippedConfig, so the project config
    // cannot be found while the device facts still can.
    makeEngine();
    startStorage();
    DevicePlugins::install(engine::JavaBridge::current());
    Facts expected = kAndroidFacts;
    for (const auto& [name, value] : kProjectFacts) expected[name] = "";
    EXPECT_EQ(AllFacts(), expected);
    // Project() gives null in this state, so code that uses it directly has to check.
    EXPECT_EQ(Parameters::Instance().Project(), nullptr);
}

TEST_F(ParametersTest, DescribedLineHidesTheDeviceId) {
    DevicePlugins::install(engine::JavaBridge::current());
    const std::string line = Parameters::Describe();
    // The whole line is compared, so the order and the format are fixed. Flags print as False
    // here, unlike the "false" of AllFacts, and UDID keeps its label while its value is replaced
    // by (hidden).
    EXPECT_EQ(line,
              "Paramaters: AppName: Hollowfield, AppShortName: Hollowfield, AppVersion: 1.0.0, "
              "AppVersionCode: 100, "
              "BuildNumber: 1.0.0, BuildTime: 2026-01-01T00:00:00Z, Carrier: Fieldnet, DeviceName: "
              "Hollowfield Test "
              "Device, DeviceShortName: hftest, DeviceType: phone, IsTablet: False, Language: en, Locale: "
              "en_US, OS: "
              "android, OsVersion: 31, UDID: (hidden)");
}

TEST_F(ParametersTest, SessionCountCountsCreationAndEveryResume) {
    DevicePlugins::install(engine::JavaBridge::current());
    // Reading the count neither creates Parameters nor starts a session; with nothing stored it is
    // 0.
    EXPECT_EQ(Parameters::SessionCount(), 0);
    EXPECT_FALSE(Parameters::HasInstance());

    Parameters::Instance();
    EXPECT_EQ(Parameters::SessionCount(), 1);
    // The default passed here is a string, so Int32 proves that a number was really stored and
    // that the default did not come back.
    EXPECT_EQ(KeyValueStorage::GetValue(Parameters::SessionCountKey, Storage::Value("none")).GetTypeCode(),
              Storage::TypeCode::Int32);

    // A later subscriber finds the storage flushed on pause and the count raised on resume.
    int flushes = 0;
    auto flushToken = KeyValueStorage::OnBeforeFlushed.Subscribe([&] { ++flushes; });
    std::vector<std::string> seen;
    Application::ApplicationPaused().add([&](bool paused) {
        seen.push_back(std::string(paused ? "pause" : "resume") + " flushes=" + std::to_string(flushes) +
                       " count=" + std::to_string(Parameters::SessionCount()));
    });
    pauseAndResume();
    pauseAndResume();
    // OnBeforeFlushed is static and the handler refers to the local flushes, so it must be removed
    // before that variable goes away.
    KeyValueStorage::OnBeforeFlushed.Unsubscribe(flushToken);
    // Creation made the count 1. The first pause flushes once and leaves the count alone, the
    // resume raises it to 2 without a flush, and the second round ends with 2 flushes and a count
    // of 3.
    EXPECT_EQ(seen, (std::vector<std::string>{"pause flushes=1 count=1", "resume flushes=1 count=2",
                                              "pause flushes=2 count=2", "resume flushes=2 count=3"}));
    EXPECT_EQ(Parameters::SessionCount(), 3);

    // The next pause puts it on the device: it survives the process dying right after.
    eng().pauseApp();
    runFrames(1);
    // With the storage disposed and the file system restarted, the 3 has to be read back from the
    // files.
    KeyValueStorage::Instance().Dispose();
    files->Restart();
    EXPECT_EQ(Parameters::SessionCount(), 3);
}

TEST_F(ParametersTest, SecurityScoreIsTheOnlyWritableFact) {
    DevicePlugins::install(engine::JavaBridge::current());
    // Until it is set, the score reads as UnknownParamInt, which AllFacts shows as "0".
    EXPECT_EQ(Parameters::SecurityScore(), Parameters::UnknownParamInt);
    Parameters::SetSecurityScore(42);
    EXPECT_EQ(Parameters::SecurityScore(), 42);
    // The session count can be set too, but it lives in storage and is not among the facts of
    // AllFacts.
    Parameters::SetSessionCount(7);
    EXPECT_EQ(Parameters::SessionCount(), 7);
}

}  // namespace
}  // namespace Tavlin::Core
