// The cross-promotion: the query's values and their encoding, the reply's checks, the page held
// back while paused, and the last closed promotion named in the next start's query.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/bridges/DevicePlatform.h"
#include "core/bridges/WebView.h"
#include "core/config/ConfigManager.h"
#include "core/storage/KeyValueStorage.h"
#include "core/util/Links.h"
#include "engagement/CrossPromo.h"
#include "engagement/ExtrasSettings.h"
#include "engagement/script_orvekExtras.h"
#include "engine/Http.h"
#include "engine/Resources.h"
#include "support/EngineFixture.h"
#include "support/FakeBackend.h"

namespace {

using hftest::FakeReply;
using Tavlin::Core::Storage::KeyValueStorage;
using Tavlin::CrossPromo::CrossPromo;
using Tavlin::CrossPromo::CrossPromoConfig;

// It is also the expected seconds_since_last of a first query, where nothing is stored and the
// time is counted from 0.
constexpr std::int64_t kStart = 1799143200;  // 2027-01-05T10:00:00Z
// A reply that passes every check: a whole-number id and an https page on the one host that the
// settings allow.
const std::string kPage = R"({"ResponseObject":{"url":"https://promo.example.test/page/7","id":7}})";

// The key must follow ? or & and its number must run to the next & or the end, so part of a longer
// key or value does not match. A missing key gives -999, which no expected value equals. The key
// goes into the pattern as it is, so it must be a plain word.
long long queryNumber(const std::string& target, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(target, m, std::regex("[?&]" + key + "=(-?[0-9]+)(&|$)"))) return -999;
    return std::stoll(m[1]);
}

// A test may call start() more than once to act out several launches. The data folder and the fake
// host last through all of them, while engine, plugins and storage are set up anew.
class CrossPromoTest : public hftest::EngineFixture {
  protected:
    void SetUp() override { start(kStart); }
    void TearDown() override {
        // Storage is flushed and closed while the engine and the data folder still exist; only
        // then does the base class take them down.
        stopStorage();
        hf::engagement::ExtrasSettings::SetCurrent({});
        EngineFixture::TearDown();
    }
    // An application start at the UTC second given, on the same data folder.
    void start(std::int64_t utc) {
        // Closing the old storage first writes its values to the folder, where the new start reads
        // them. This is how a closed promotion reaches the next query.
        stopStorage();
        engine::EngineConfig cfg = defaultConfig();
        cfg.utcStartSeconds = utc;
        makeEngine(cfg);
        plugins = hf::core::installDevicePlugins();
        Tavlin::Core::RegisterConfigResources(engine::Resources::store());
        Tavlin::Core::Storage::KeyValueStorageConfig storage;
        storage.persistentDataPath = dir_.path().string();
        KeyValueStorage::Configure(storage);
        hf::engagement::ExtrasSettings s;
        // The fake host answers over plain http on this machine, which the query would otherwise
        // refuse. The allowance does not extend to the page: an http page address is still among
        // the refused replies below.
        s.allowInsecureLoopback = true;
        // The first value is where the query goes, the second lists the hosts a page may come
        // from.
        s.crossPromo = hf::engagement::CrossPromoSettings{host.url(), {"promo.example.test"}};
        hf::engagement::ExtrasSettings::SetCurrent(s);
        hf::engagement::registerCrossPromoConfig();
    }
    static void stopStorage() {
        // Asking first keeps this from creating a storage only to close it, which matters on the
        // very first start.
        if (!KeyValueStorage::HasInstance()) return;
        // Flush comes before Dispose so that values still in memory reach the disk. The empty
        // configuration afterwards drops the path of this test's folder.
        KeyValueStorage::Flush();
        KeyValueStorage::Instance().Dispose();
        KeyValueStorage::Configure({});
    }
    // The transfers are real, so frames alone could run out before a reply arrives. While one is
    // in flight each round waits briefly for activity, then steps the engine so the reply is
    // handled. After the frame limit the condition is tested once more and its result returned.
    bool pump(const std::function<bool()>& done, int frames = 300) {
        for (int i = 0; i < frames && !done(); ++i) {
            if (auto* http = eng().findService<engine::HttpService>(); http && http->inFlight() > 0)
                http->waitForActivity(20);
            eng().step();
        }
        return done();
    }
    // The promotion made, its query answered and handled.
    CrossPromo& queried() {
        CrossPromo& promo = *hf::engagement::crossPromo();
        // The host remembers requests from all starts, so a new query shows as a rise above this
        // count and not as a fixed number.
        const std::size_t before = host.count("/xpromo/");
        EXPECT_TRUE(pump([&] { return host.count("/xpromo/") > before; }));
        // The host having seen the query does not mean the reply is back. This waits for the
        // transfer to end, and the three frames after it let the promotion read the reply and load
        // its page.
        pump([&] { return engine::HttpService::current().inFlight() == 0; });
        runFrames(3);
        return promo;
    }
    // Later matches overwrite earlier ones, so the newest query is returned, or an empty text if
    // there was none.
    std::string lastQuery() const {
        std::string t;
        for (const auto& r : host.requests())
            if (r.path == "/xpromo/") t = r.target;
        return t;
    }
    // Removed views stay in the list with a flag, so they are skipped; null means that no web view
    // is open at the moment.
    const hf::platform::FakeWebView* view() const {
        for (const auto& [id, v] : plugins.bridges->webViews)
            if (!v.removed) return &v;
        return nullptr;
    }
    std::uint64_t viewId() const {
        for (const auto& [id, v] : plugins.bridges->webViews)
            if (!v.removed) return id;
        return 0;
    }

    hftest::FakeBackend host;
    hf::core::InstalledPlugins plugins;
};

TEST_F(CrossPromoTest, TheFirstQueryNamesNoPromotionAndAClosedOneIsNamedAtTheNextStart) {
    host.reply("/xpromo/", {200, kPage});
    CrossPromo& promo = queried();
    std::string q = lastQuery();
    EXPECT_TRUE(q.starts_with("/xpromo/?games[]=Hollowfield&sessions=")) << q;
    EXPECT_EQ(queryNumber(q, "last_id"), 0) << q;
    EXPECT_EQ(queryNumber(q, "seconds_since_last"), kStart) << q;
    EXPECT_TRUE(
        q.find("&platform=android&hardware=Hollowfield%20Test%20Device&version=1.0.0&resolution=1920x1080"
               "&seconds_since_last=") != std::string::npos)
        << q;
    EXPECT_TRUE(q.ends_with("&xpromo_version=2")) << q;
    ASSERT_TRUE(view());
    EXPECT_EQ(view()->loaded, std::vector<std::string>{"https://promo.example.test/page/7"});
    EXPECT_TRUE(promo.IsShown()) << "not paused: shown once loaded";
    EXPECT_TRUE(view()->visible);

    runSeconds(100);
    // The page is closed from the platform's side, as a player would do it. The frames that follow
    // deliver the news, and the promotion then lets go of its view and stores the id and time.
    plugins.bridges->closeWebView(viewId());
    runFrames(2);
    EXPECT_FALSE(promo.IsShown());
    EXPECT_FALSE(promo.WebView());

    // The page was closed about 100 seconds after the first start and this start is 3600 seconds
    // after it, so the query reports 3500 seconds and names promotion 7.
    start(kStart + 3600);
    queried();
    q = lastQuery();
    EXPECT_EQ(queryNumber(q, "last_id"), 7) << q;
    EXPECT_EQ(queryNumber(q, "seconds_since_last"), 3600 - 100) << q;
}

TEST_F(CrossPromoTest, APageLoadedWhilePausedIsShownOnlyOnResume) {
    host.reply("/xpromo/", {200, kPage});
    // The pause has to come before the query is answered, or the page would be shown as soon as it
    // had loaded.
    hf::engagement::crossPromo()->Pause();
    CrossPromo& promo = queried();
    ASSERT_TRUE(promo.Ready());
    EXPECT_FALSE(promo.IsShown());
    EXPECT_FALSE(view()->visible);
    promo.Show();
    EXPECT_FALSE(view()->visible) << "Show waits while paused";
    // Resume shows the waiting page by itself, with no second call to Show.
    promo.Resume();
    EXPECT_TRUE(promo.IsShown());
    EXPECT_TRUE(view()->visible);
}

TEST_F(CrossPromoTest, APageClosedWithoutBeingShownStoresNothingAndStopWithoutAViewOnlyClearsFlags) {
    host.reply("/xpromo/", {200, kPage});
    hf::engagement::crossPromo()->Pause();
    CrossPromo& promo = queried();
    // The close is reported for a page that was loaded but never visible. Only a promotion the
    // player has seen may be named in the next query, so no last id is written.
    promo.OnWebViewClosed();
    EXPECT_FALSE(KeyValueStorage::Contains(CrossPromo::LastIdKey));
    promo.Stop();
    EXPECT_FALSE(promo.Ready());
    // The first Stop removed the view, so this one has none to remove and must still work.
    // Stopping also leaves the pause in force, as the last check shows.
    promo.Stop();
    EXPECT_FALSE(promo.IsShown());
    EXPECT_TRUE(promo.IsPaused());
}

TEST_F(CrossPromoTest, RepliesLackingWhatTheyNeedShowNothingAndStoreNothing) {
    // The list goes from no usable JSON, through a missing or wrongly typed id or url, to
    // addresses that are refused: plain http, another host, the allowed host as the mere start of
    // a longer one, and a user name before the host. The last has an id of 1e12, which is beyond
    // 32 bits.
    const char* replies[] = {
        "",
        "not json",
        "[1]",
        R"({})",
        R"({"ResponseObject":"x"})",
        R"({"ResponseObject":{"url":"https://promo.example.test/p"}})",
        R"({"ResponseObject":{"id":7}})",
        R"({"ResponseObject":{"id":"7","url":"https://promo.example.test/p"}})",
        R"({"ResponseObject":{"id":7,"url":5}})",
        R"({"ResponseObject":{"id":7,"url":"http://promo.example.test/p"}})",
        R"({"ResponseObject":{"id":7,"url":"https://evil.example.test/p"}})",
        R"({"ResponseObject":{"id":7,"url":"https://promo.example.test.evil.test/p"}})",
        R"({"ResponseObject":{"id":7,"url":"https://user@promo.example.test/p"}})",
        R"({"ResponseObject":{"id":1e12,"url":"https://promo.example.test/p"}})",
    };
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        host.reply("/xpromo/", {200, reply});
        CrossPromo& promo = queried();
        EXPECT_FALSE(promo.WebView());
        EXPECT_FALSE(view());
        EXPECT_FALSE(KeyValueStorage::Contains(CrossPromo::LastIdKey));
        // The promotion object is the same one in each pass, so it has to be restarted to send the
        // query that fetches the next reply.
        promo.Restart();
    }
    // A failed transfer too.
    host.reply("/xpromo/", {500, "{}", "application/json", 0, false, true});
    CrossPromo& promo = queried();
    EXPECT_FALSE(promo.WebView());
}

TEST_F(CrossPromoTest, EveryValueIsPercentEncodedAndOnlyThePlaceholdersAreFilled) {
    CrossPromoConfig config;
    config.UrlBase = "https://xp.example.test/xpromo/?games[]=";
    // The values fill the placeholders by position. Two of them test the encoding: "1.0{1}" must
    // not have its brace filled by a second pass, and the ü becomes its two UTF-8 bytes, %C3%BC.
    const std::vector<std::string> values = {"3",    "0",    "Android OS", "Pixel 9 & Co", "1.0{1}",
                                             "1920", "1080", "42",         "14/ü",         "en-US"};
    EXPECT_EQ(config.Assemble("Hollow{0}field", values),
              "https://xp.example.test/xpromo/"
              "?games[]=Hollow%7B0%7Dfield&sessions=3&last_id=0&platform=Android%20OS"
              "&hardware=Pixel%209%20%26%20Co&version=1.0%7B1%7D&resolution=1920x1080&seconds_since_last=42"
              "&os_version=14%2F%C3%BC&locale=en-US&xpromo_version=2");
    // A brace in the options that is no placeholder stays data; a value never ends the query.
    config.UrlOptions = "&a={0}&b={x}&c={12}#";
    // With a single value only {0} can be filled. {x} is no number and {12} has no value, so both
    // stay as encoded text, and the # becomes %23 because a bare one would cut off the rest of the
    // query.
    EXPECT_EQ(config.Assemble("Q", {"v#1"}),
              "https://xp.example.test/xpromo/?games[]=Q&a=v%231&b=%7Bx%7D&c=%7B12%7D%23");
    // Letters, digits and - _ . ~ stay as they are. A space becomes %20 and a plus %2B, since a
    // bare plus in a query is often read as a space.
    EXPECT_EQ(Tavlin::CrossPromo::EscapeDataString("a-b_c.d~e f+g"), "a-b_c.d~e%20f%2Bg");
}

TEST_F(CrossPromoTest, TheExtrasPauseForTheFirstBootAndShowAtTheMainMenusCheck) {
    host.reply("/xpromo/", {200, kPage});
    engine::GameObject& root = engine::GameObject::create("Root");
    auto& extras = root.addComponent<script_orvekExtras>();
    // Preparing starts the promotion paused, so the page can load during the first boot without
    // covering it. CheckCrossPromoReady then lifts the pause and the loaded page appears.
    extras.PrepCrossPromo();
    CrossPromo& promo = queried();
    EXPECT_TRUE(promo.Ready());
    EXPECT_FALSE(promo.IsShown());
    extras.CheckCrossPromoReady();
    EXPECT_TRUE(promo.IsShown());
    EXPECT_FALSE(extras.IsCrossPromoShowing());
    extras.StopCrossPromo();
    EXPECT_FALSE(promo.Ready());
    EXPECT_FALSE(view());
}

TEST(MakersLinks, TheMoreGamesPageFollowsTheFreemiumSwitchOnTheConfiguredHost) {
    // The folder is declared before the engine, so it is destroyed after it and the engine never
    // loses its data path while alive.
    hftest::TempDir dir;
    engine::EngineConfig cfg;
    cfg.persistentDataPath = dir.path();
    engine::Engine eng(cfg);
    hf::engagement::ExtrasSettings s;
    s.moreGamesHost = "https://more.example.test";
    s.linkHost = "https://links.example.test";
    hf::engagement::ExtrasSettings::SetCurrent(s);
    std::vector<std::string> opened;
    // Links go into a list instead of a browser. The earlier opener is put back before the
    // comparison, so a failed check cannot leave one that refers to this test's list.
    auto previous = Tavlin::Core::Links::SetOpener([&](const std::string& a) { opened.push_back(a); });
    engine::GameObject& root = engine::GameObject::create("Root");
    auto& extras = root.addComponent<script_orvekExtras>();
    extras.LaunchMoreGames();
    extras.LikeUsOnFacebook();
    extras.FollowTavlinOnTwitter();
    Tavlin::Core::Links::SetOpener(previous);
    hf::engagement::ExtrasSettings::SetCurrent({});
    // Three calls give two addresses, in the order called, and the third opens nothing. The
    // more-games page uses its own host and the social link the link host, so a mix-up of the two
    // settings would show here.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://more.example.test/moregames/android?games=qx",
                                                "https://links.example.test/qx/facebook"}));
}

}  // namespace
