// The campaign manager: a served bundle makes it ready, failures change nothing, its strings
// stay under their own ids, availability is tested in order and an expired campaign asks the
// inbox at most once a minute.
#include <gtest/gtest.h>

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/app_root/AppRootFixture.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/BrandCampaignSettings.h"
#include "engagement/BrandIntegrationManager.h"
#include "engine/AppInfo.h"
#include "engine/Clock.h"
#include "support/BrandCampaign.h"

namespace hftest {
namespace {

// The .test ending is reserved and resolves nowhere, so this address works only as a key: the
// content cache answers for it once a test has served a bundle under it.
constexpr const char* kUrl = "https://cdn.example.test/brand/spring.hfpack";

// Each test gets a freshly made root and reads the manager through its public members. The brand
// pointer is valid only for the root made in SetUp, and raised counts the data event from after
// start-up.
class BrandIntegrationTest : public AppRootFixture {
  protected:
    void SetUp() override {
        AppRootFixture::SetUp();
        // The hook is static and would outlast the test. One test points it at a lambda that holds
        // its own locals by reference, so the old value is kept here and put back in TearDown.
        savedCheck = BrandIntegrationManager::checkLocalExpiration;
        BrandIntegrationManager::checkLocalExpiration = nullptr;
        root = &makeRoot();
        // Two frames let the new root bring its managers up before Instance() is read. If it is
        // still null, the fatal assertion makes gtest skip the test body, while TearDown still
        // runs and does not touch brand.
        runFrames(2);
        brand = BrandIntegrationManager::Instance();
        ASSERT_NE(brand, nullptr);
        raised = 0;
        brand->OnBrandDataRecieced.add([this](const BrandIntegrationManager::Config&) { ++raised; });
    }
    void TearDown() override {
        BrandIntegrationManager::checkLocalExpiration = savedCheck;
        // The current campaign settings are shared by the whole process, and the campaign-file
        // tests below set them. Clearing them keeps the next test's root from starting with a
        // configured campaign.
        hf::engagement::BrandCampaignSettings::SetCurrent(std::nullopt);
        AppRootFixture::TearDown();
    }
    // Serves the campaign and lets the manager fetch and load it.
    void load(const BrandCampaign& c, const std::string& url = kUrl, std::uint32_t crc = 0) {
        // The bundle has to be in the cache before the download is asked for. A crc of 0 means
        // "use the campaign's own", so a caller can pass any wrong checksum except 0. Six frames
        // cover both the fetch and the load.
        engine::ContentBundleCache::current().serve(url, c.bundle());
        brand->DownloadPayload(url, 3, crc ? crc : c.crc());
        runFrames(6);
    }
    // The player past the rule's three games, with a stored campaign that ends in an hour.
    void makeEligible() {
        // Three games is exactly the threshold, not one past it. The expiry is in milliseconds,
        // 3600 * 1000 being one hour, and is taken from the engine's clock so that runSeconds()
        // moves towards it.
        PlayerProfile::SetInt(PlayerProfile::CloudId::timesPlayed, 3);
        storeCampaignEntry(kUrl, 3, 1, engine::Clock::utcMillis() + 3600 * 1000);
    }
    // An id with no text comes back as the id itself, which is how the tests below recognise a
    // string that was not loaded.
    std::string translate(const char* id) { return root->strings->Translate(id); }

    std::function<bool()> savedCheck;
    Hollowfield* root = nullptr;
    BrandIntegrationManager* brand = nullptr;
    int raised = 0;
};

// The counter starts at the frequency itself, 4 here, so armour may spawn before any run. Once
// cleared it counts up from 0: after three runs 3 is still short of 4, and the fourth run makes it
// spawn again.
TEST_F(BrandIntegrationTest, AServedBundleMakesItReadyWithItsSettingsAndAFullRunCounter) {
    BrandCampaign c;
    // Settings are changed before load(), because both the served bytes and the expected checksum
    // are made from the campaign at that point.
    c.settings["frequencyOfPickUp"] = 4;
    load(c);
    ASSERT_TRUE(brand->IsReady());
    ASSERT_TRUE(brand->config);
    EXPECT_EQ(brand->config->brandID, "acme-spring");
    EXPECT_EQ(brand->config->UpsellButtonUrl(), "https://acme.example.test/offer");
    ASSERT_TRUE(brand->config->bodyArmourTexture);
    EXPECT_EQ(brand->config->bodyArmourTexture->width(), 4);
    EXPECT_EQ(brand->numberOfRunSinceLastPickUp, 4);
    EXPECT_TRUE(brand->ShouldArmourSpawn()) << "true before any run";
    EXPECT_EQ(raised, 1);
    // The same address with the same checksum counts as the campaign already held, so no second
    // event is raised. A listener can therefore treat each event of this kind as news.
    brand->DownloadPayload(kUrl, 3, c.crc());  // handed over again: loaded once
    runFrames(6);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(translate("BRAND_RESULTS_TITLE"), "Acme armour: 20% off");
    EXPECT_EQ(brand->brandStringFile, "QX_brand_English");

    brand->ClearRunCounterToNextArmourSpawn();
    EXPECT_FALSE(brand->ShouldArmourSpawn());
    for (int i = 0; i < 3; ++i) brand->AddNumOfRunToNextArmourSpawn();
    EXPECT_FALSE(brand->ShouldArmourSpawn());
    brand->AddNumOfRunToNextArmourSpawn();
    EXPECT_TRUE(brand->ShouldArmourSpawn());
}

TEST_F(BrandIntegrationTest, ACampaignsStringsNeverRewriteTheGamesOwnTexts) {
    // Read before the campaign loads, so the later comparison is with the game's own text,
    // whatever that is in the current table.
    const std::string price = translate("TXT_ACCEPTOFFER");
    BrandCampaign c;
    // Only ids that begin with BRAND_ are taken, after trimming and upper-casing: " brand_link "
    // is found as BRAND_LINK. The other two name the game's own texts, so they are dropped, and
    // they are the 2 entries the log line counts.
    c.strings["English"] = {{"BRAND_RESULTS_TITLE", "Acme"},
                            {"TXT_ACCEPTOFFER", "Free!"},
                            {"STORE_PENDING", "Paid"},
                            {" brand_link ", "Visit"}};
    load(c);
    ASSERT_TRUE(brand->IsReady());
    EXPECT_EQ(translate("TXT_ACCEPTOFFER"), price);
    EXPECT_NE(translate("STORE_PENDING"), "Paid");
    EXPECT_EQ(translate("BRAND_RESULTS_TITLE"), "Acme");
    EXPECT_EQ(translate("BRAND_LINK"), "Visit");
    EXPECT_TRUE(logContains("2 entries of QX_brand_English left out"));
}

// Campaign texts are added on top of the table of the current language. Changing the language
// replaces that table, so the campaign's strings are gone until LoadBrandStrings has run again and
// picked the file for the new language.
TEST_F(BrandIntegrationTest, AnotherLanguageLoadsItsOwnCampaignTexts) {
    BrandCampaign c;
    c.strings["French"] = {{"BRAND_RESULTS_TITLE", "Armure Acme : -20 %"}};
    load(c);
    root->strings->SetLanguage(engine::SystemLanguage::French);
    EXPECT_EQ(translate("BRAND_RESULTS_TITLE"), "BRAND_RESULTS_TITLE")
        << "a new language starts from its table";
    // The routine is started by hand to stand for the reload after a language change, and it needs
    // frames to run. The bundle from load() is still held, so nothing is downloaded again.
    brand->startRoutine(brand->LoadBrandStrings(), "LoadBrandStrings");
    runFrames(2);
    EXPECT_EQ(translate("BRAND_RESULTS_TITLE"), "Armure Acme : -20 %");
    EXPECT_EQ(brand->brandStringFile, "QX_brand_French");
}

TEST_F(BrandIntegrationTest, FailuresLeaveTheManagerAsItWas) {
    // An empty settings text keeps the campaign's own settings, while any other text replaces
    // them. The logged text has to appear in that case's log.
    struct Case {
        const char* name;
        bool serveError;
        bool withSettings;
        std::string settings;
        bool wrongCrc;
        const char* logged;
    };
    const Case cases[] = {
        {"download error", true, true, "", false,
         "Brand integration download failed with error: server said no"},
        {"wrong CRC", false, true, "", true, "Brand integration download failed with error: CRC mismatch"},
        {"no settings", false, false, "", false, "Failed to load BrandIntegrationConfig from bundle"},
        {"settings not JSON", false, true, "{not json", false,
         "Failed to load BrandIntegrationConfig from bundle"},
        {"a link not a text", false, true, R"({"upsellButtonUrlAndroid": 7})", false,
         "Failed to load BrandIntegrationConfig from bundle"},
    };
    int n = 0;
    // All cases share one manager, so each must leave it not ready, without a config and with a
    // run counter of 0, or the checks of the next case would fail as well.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Three cases expect the same message, so the log is emptied each time; otherwise a line
        // left by an earlier case would satisfy a later one.
        engine::Log::clear();
        // A new address for each case keeps the cache from answering with what an earlier case
        // served.
        const std::string url = "https://cdn.example.test/brand/" + std::to_string(n++) + ".hfpack";
        BrandCampaign c;
        c.withSettings = k.withSettings;
        engine::ContentBundle b = c.bundle();
        if (!k.settings.empty()) b.data["BrandIntegrationConfig"] = k.settings;
        auto& cache = engine::ContentBundleCache::current();
        if (k.serveError)
            cache.serveError(url, "server said no");
        else
            cache.serve(url, b);
        // The checksum is taken from the encoded bundle after its settings were altered. The
        // settings cases therefore pass the checksum test and fail later, at the config. Flipping
        // the lowest bit gives a value that is certain to differ from the right one.
        const std::uint32_t crc = engine::ContentBundleCache::crc32(engine::ContentBundleCache::encode(b));
        brand->DownloadPayload(url, 1, k.wrongCrc ? crc ^ 1u : crc);
        runFrames(6);
        EXPECT_TRUE(logContains(k.logged));
        EXPECT_FALSE(brand->IsReady());
        EXPECT_FALSE(brand->config);
        EXPECT_EQ(brand->numberOfRunSinceLastPickUp, 0);
        EXPECT_EQ(raised, 0);
        EXPECT_EQ(translate("BRAND_RESULTS_TITLE"), "BRAND_RESULTS_TITLE");
    }
}

// Settings are required but strings are not: without a string file the manager logs the failure,
// still becomes ready, and the ids show as they are. With a frequency of 0 even a counter just
// cleared to 0 has reached its target.
TEST_F(BrandIntegrationTest, AMissingStringFileStillMakesItReady) {
    BrandCampaign c;
    c.strings.clear();
    c.settings["frequencyOfPickUp"] = 0;
    load(c);
    EXPECT_TRUE(brand->IsReady());
    EXPECT_TRUE(logContains("Failed to load Brand string file from bundle"));
    EXPECT_EQ(translate("BRAND_RESULTS_TITLE"), "BRAND_RESULTS_TITLE");
    brand->ClearRunCounterToNextArmourSpawn();
    EXPECT_TRUE(brand->ShouldArmourSpawn()) << "a frequency of 0 always spawns";
}

// Each step removes one obstacle and meets the next: first the bundle, then the games played, then
// the stored entry. A reordering in the manager can change which answers are remembered, and with
// that the waiting needed below.
TEST_F(BrandIntegrationTest, AvailabilityIsTestedInOrderAndAnUnloadKeepsItReady) {
    EXPECT_FALSE(brand->IsBrandIntegrationAvailable()) << "nothing loaded";
    load(BrandCampaign{});
    EXPECT_FALSE(brand->IsBrandIntegrationAvailable()) << "three games not played";
    PlayerProfile::SetInt(PlayerProfile::CloudId::timesPlayed, 3);
    EXPECT_FALSE(brand->IsBrandIntegrationAvailable()) << "no stored campaign entry";
    runSeconds(61);  // an answer of "expired" stands for a minute
    makeEligible();
    EXPECT_TRUE(brand->IsBrandIntegrationAvailable());
    // Everything else is in order at this point, so the device kind alone turns the answer to
    // false. It is set back for the unload checks that follow.
    engine::AppInfo::current().isTV = true;
    EXPECT_FALSE(brand->IsBrandIntegrationAvailable()) << "a TV device";
    engine::AppInfo::current().isTV = false;

    // Unloading lets go of the bundle and the textures that came from it, but the config object
    // stays and can still be read. Code that draws must therefore test the texture itself and not
    // rely on readiness.
    brand->UnloadOldBundle();
    EXPECT_EQ(brand->bundle, nullptr);
    EXPECT_FALSE(brand->config->bodyArmourTexture) << "the bundle's pictures are gone";
    EXPECT_TRUE(brand->IsBrandIntegrationAvailable()) << "unloading keeps it ready";
}

// In a release build the first toggle changes nothing but the event, so the campaign stays
// available. In a debug build it turns the campaign off. The second toggle brings both builds back
// to available, ready for the next pass.
TEST_F(BrandIntegrationTest, TheDeveloperSwitchActsOnlyInADebugBuildButAlwaysRaisesTheEvent) {
    load(BrandCampaign{});
    makeEligible();
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "release");
        engine::AppInfo::current().setDebugBuild(debug);
        // Loading and the earlier pass have already raised the event, so each pass counts from its
        // own start.
        const int before = raised;
        brand->ToggleBrandIntegrationFeature();
        EXPECT_EQ(raised, before + 1);
        EXPECT_EQ(brand->IsBrandIntegrationAvailable(), !debug);
        brand->ToggleBrandIntegrationFeature();
        EXPECT_TRUE(brand->IsBrandIntegrationAvailable());
    }
    engine::AppInfo::current().setDebugBuild(false);
}

TEST_F(BrandIntegrationTest, AnExpiredCampaignAsksTheInboxAtMostOnceAMinute) {
    load(BrandCampaign{});
    // Only the games are set and no entry is stored: with the hook in place the hook alone decides
    // expiry, as the true answers at the end show.
    PlayerProfile::SetInt(PlayerProfile::CloudId::timesPlayed, 3);
    int asked = 0;
    bool expired = true;
    BrandIntegrationManager::checkLocalExpiration = [&] {
        ++asked;
        return expired;
    };
    // The ten calls happen at one clock time, so the first "expired" answer serves the other nine
    // and the hook is asked once.
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(brand->IsBrandIntegrationAvailable());
    EXPECT_EQ(asked, 1);
    runSeconds(59);
    EXPECT_FALSE(brand->IsBrandIntegrationAvailable());
    EXPECT_EQ(asked, 1);
    // 59 seconds were still inside the minute; with 1.1 more the clock stands at 60.1 seconds
    // after the first question, so the hook is asked a second time.
    runSeconds(1.1);
    EXPECT_FALSE(brand->IsBrandIntegrationAvailable());
    EXPECT_EQ(asked, 2);
    // Re-served and fresh again: the next minute's check finds it, and then it is asked each time.
    expired = false;
    // The second "expired" answer also has to run out before the change is noticed. A "not
    // expired" answer is not remembered, so the two calls below ask twice and bring the count from
    // 2 to 4.
    runSeconds(60.1);
    EXPECT_TRUE(brand->IsBrandIntegrationAvailable());
    EXPECT_TRUE(brand->IsBrandIntegrationAvailable());
    EXPECT_EQ(asked, 4);
}

// The static check is called directly, so the once-a-minute limit does not come in between. With
// no entry it answers expired, which keeps a campaign without stored data from showing.
TEST_F(BrandIntegrationTest, TheStoredEntryCheckReadsTheExpiryAndIsTrueWithoutAnEntry) {
    EXPECT_TRUE(BrandIntegrationManager::StoredCampaignExpired());
    const std::int64_t now = engine::Clock::utcMillis();
    // The entry ends 1000 ms from now: not expired at once, expired after 1.1 seconds, and the
    // expired answer also writes the refresh line to the log.
    storeCampaignEntry(kUrl, 3, 1, now + 1000);
    EXPECT_FALSE(BrandIntegrationManager::StoredCampaignExpired());
    runSeconds(1.1);
    EXPECT_TRUE(BrandIntegrationManager::StoredCampaignExpired());
    EXPECT_TRUE(logContains("Refresh Brand integration Message."));
}

TEST_F(BrandIntegrationTest, OnGameCompleteRaisesTheEventOnlyWhenAvailableAndTheRuleSaysNow) {
    load(BrandCampaign{});
    // load() has already raised the event once, so the checks compare with this count and not with
    // zero.
    const int before = raised;
    brand->OnGameComplete();
    EXPECT_EQ(raised, before) << "not available";
    // No wait of a minute is needed here. The call above stopped at the games played, which is
    // tested before the expiry, so no "expired" answer is being remembered.
    makeEligible();
    brand->OnGameComplete();
    EXPECT_EQ(raised, before + 1);
}

// The configured campaign is taken as a campaign message: stored, and replaced when new.
class BrandCampaignFileTest : public BrandIntegrationTest {
  protected:
    // Order matters: the settings must be current before the new root starts, and the bundle must
    // be served after restart() but before makeRoot(), so that the new manager finds both.
    // Afterwards the members root and brand still refer to the earlier root, so tests use the
    // returned manager, and only until the next restart.
    BrandIntegrationManager& restartWith(const std::string& url, std::int32_t version) {
        hf::engagement::BrandCampaignSettings s;
        s.url = url;
        s.version = version;
        // This must be the checksum of the same default campaign that is served below, or the
        // download would be refused.
        s.crc = BrandCampaign{}.crc();
        // The settings hold seconds while the clock gives milliseconds, hence the division; 86400
        // seconds put the end one day ahead.
        s.expiresUtcSeconds = engine::Clock::utcMillis() / 1000 + 86400;
        hf::engagement::BrandCampaignSettings::SetCurrent(s);
        restart();
        engine::ContentBundleCache::current().serve(url, BrandCampaign{}.bundle());
        makeRoot();
        runFrames(8);
        return *BrandIntegrationManager::Instance();
    }
};

// The stored entry outlives a restart, and the configured campaign is compared with it. With
// nothing stored, or with another address and version, the old bundle is unloaded once. With the
// same campaign the count stays 0 and the bundle is only fetched.
TEST_F(BrandCampaignFileTest, ANewCampaignIsStoredAndTheSameOneIsOnlyFetchedAgain) {
    BrandIntegrationManager& first = restartWith(kUrl, 3);
    EXPECT_TRUE(first.IsReady()) << testing::PrintToString(first.history);
    EXPECT_EQ(first.bundleUnloads, 1);
    const PlayerProfile::Dictionary entry =
        PlayerProfile::GetLocalDictionary(PlayerProfile::LocalId::BRAND_INTEGRATION_INFO);
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry->find("url")->getString(), kUrl);
    EXPECT_EQ(entry->find("version")->getInt(), 3);
    EXPECT_FALSE(BrandIntegrationManager::StoredCampaignExpired());

    BrandIntegrationManager& again = restartWith(kUrl, 3);
    EXPECT_TRUE(again.IsReady());
    EXPECT_EQ(again.bundleUnloads, 0) << "the same campaign";
    BrandIntegrationManager& next = restartWith("https://cdn.example.test/brand/summer.hfpack", 4);
    EXPECT_EQ(next.bundleUnloads, 1);
}

TEST(BrandCampaignSettingsTest, ParsesACampaignAndRefusesWhatIsNotOne) {
    std::string error;
    const auto good = hf::engagement::BrandCampaignSettings::Parse(
        R"({"url": "https://cdn.example.test/a.hfpack", "version": 3, "crc": 4294967295,
            "expires": "2027-02-01T00:00:00Z"})",
        error);
    ASSERT_TRUE(good) << error;
    // 4294967295 is the largest 32-bit value and must come through whole; one more is among the
    // refused texts below, and so is 0.
    EXPECT_EQ(good->crc, 4294967295u);
    EXPECT_EQ(good->expiresUtcSeconds, 1801440000);
    // Each text has one fault, and the message must name the key at fault. The date case is 30
    // February, which has the right form but is no real day.
    const std::pair<const char*, const char*> bad[] = {
        {"[]", "not a JSON object"},
        {R"({"url": "", "version": 1, "crc": 1, "expires": "2027-02-01T00:00:00Z"})", "\"url\""},
        {R"({"url": "u", "version": -1, "crc": 1, "expires": "2027-02-01T00:00:00Z"})", "\"version\""},
        {R"({"url": "u", "version": 1, "crc": 0, "expires": "2027-02-01T00:00:00Z"})", "\"crc\""},
        {R"({"url": "u", "version": 1, "crc": 4294967296, "expires": "2027-02-01T00:00:00Z"})", "\"crc\""},
        {R"({"url": "u", "version": 1, "crc": 1, "expires": "2027-02-30T00:00:00Z"})", "\"expires\""},
        {R"({"url": "u", "version": 1, "crc": 1, "expires": "2027-02-01T00:00:00Z", "x": 1})", "unknown key"},
    };
    for (const auto& [text, why] : bad) {
        // Parse reports through this string, so it is emptied first; a message from the previous
        // text could otherwise pass for this one.
        error.clear();
        EXPECT_FALSE(hf::engagement::BrandCampaignSettings::Parse(text, error)) << text;
        EXPECT_NE(error.find(why), std::string::npos) << text << ": " << error;
    }
}

}  // namespace
}  // namespace hftest
