// The seven typed inbox readers against the loopback fake: what each applies to the game, what
// the offers keep on the device, and the restore after a restart without network.
#include <gtest/gtest.h>

#include "backend/PayloadDownloader.h"
#include "backend/ZentroFixture.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/AdData.h"
#include "engagement/BrandIntegrationManager.h"
#include "engagement/InboxReaders.h"
#include "engine/Clock.h"
#include "engine/ContentBundles.h"
#include "engine/JavaBridge.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "platform/BridgePlugins.h"
#include "store/CoinStorePopup.h"
#include "store/DonationsData.h"
#include "store/SpecialsData.h"
#include "ui/popups/PopupConfigManager.h"

namespace hftest {
namespace {

using LocalId = PlayerProfile::LocalId;

// Feeds typed inbox messages from a loopback backend to the game and checks what each type
// changes: 501 the rare set, 502 the ad settings, 503 the brand campaign, 504 analytics, 506 popup
// rules, 507 the coin store sale and 508 the donation. loadWith() fills the inbox before the first
// login; later pairs of inbox() and reload() replace its content. Rare set, donation and brand
// campaign are also kept on the device, so restartOffline() can put a new engine on the same
// folder and show them coming back without network. Expiry follows the engine's clock, which
// runSeconds() moves on.
class InboxReadersTest : public ZentroFixture {
  protected:
    // Milliseconds since 1970 that many seconds from the engine's now.
    static long long in(double seconds) { return engine::Clock::utcMillis() + (long long)(seconds * 1000); }
    // Yields a fragment that begins with a comma, to be joined to the other members of an entry,
    // not a JSON document of its own. The address goes in unescaped, so it must not contain quotes
    // or backslashes.
    static std::string payload(const std::string& url, std::uint32_t crc, int version = 1) {
        return R"(,"payload":{"guid":"pay","id":1,"url":")" + url + R"(","hash":"h","alias":"a","crc":)" +
               std::to_string(crc) + R"(,"version":)" + std::to_string(version) + "}";
    }
    // Online, logged in and the inbox read with these entries.
    void loadWith(const std::vector<std::string>& entries) {
        // The inbox has to be filled before boot(), because the read that follows the login is the
        // one awaited here. A failed ASSERT leaves only this helper; the calling test goes on.
        inbox(entries);
        boot();
        ASSERT_TRUE(loggedIn());
        ASSERT_TRUE(pump([&] { return z->inboxLoad && z->inboxLoad->IsComplete; }));
    }
    // An app restart on the same device: a new engine on the same folder, its clock going on
    // from now, no network.
    void restartOffline() {
        engine::EngineConfig cfg = defaultConfig();
        // Read while the old engine still runs, so that expiry times keep their meaning across the
        // restart. The cast drops the fraction, so the new clock can start up to a second behind
        // the old one.
        cfg.utcStartSeconds = std::int64_t(engine::Clock::utcSeconds());
        // Both pointers refer to objects of the engine about to be replaced, so they are cleared
        // before anything can use them again. The storage is likewise released before the new
        // engine opens the same folder.
        root = nullptr;
        z = nullptr;
        hf::backend::BackendSettings::SetCurrent(std::nullopt);
        disposeStorage();
        makeEngine(cfg);
        plugins = hf::platform::BridgePlugins::install(engine::JavaBridge::current());
        boot(false);
        eng().step();
    }
    static RareSetData* liveSet() { return SpecialsData::Instance().ActiveRareSet(); }
    static DonationData* liveDonation() { return DonationsData::Instance().ActiveDonation(); }
};

TEST_F(InboxReadersTest, ARareSetMessageBecomesTheLiveSetAndIsKeptOnTheDevice) {
    // Milliseconds since 1970, the start of the year 2100 in UTC, so the set cannot run out during
    // the test.
    const long long end = 4102444800000LL;
    loadWith({entry("old", 501, R"({"rare_set_id":"frost_set","OmbrelMessageVersion":1})", end),
              entry("new", 501,
                    R"({"rare_set_id":"harvest_set","isPromo":"True","splash_screen_override":"s1"})", end)});
    // The second entry names no version and counts as 0, so the order in the inbox does not
    // decide.
    ASSERT_NE(liveSet(), nullptr);
    EXPECT_EQ(liveSet()->SetId, "frost_set") << "version 1 beats a later version 0";
    EXPECT_EQ(liveSet()->expiryMillis, end);
    const PlayerProfile::Dictionary stored = PlayerProfile::GetLocalDictionary(LocalId::RareWeaponSetActive);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->find("rare_set_id")->asString(), "frost_set");
    EXPECT_EQ(stored->find("expiry_date_time")->asInt(), end);

    // The promotion flag: a text holding "true" in any case; a JSON boolean is no text.
    struct Case {
        const char* promo;
        bool expected;
    };
    // The promo texts are pasted in as raw JSON: the first two carry their own quotes and are
    // strings, the third is a bare boolean and gives false. The message has no version, yet the
    // rare set reader still takes it, unlike the ad reader further down.
    for (const Case c : {Case{R"("True")", true}, Case{R"("false")", false}, Case{"true", false}}) {
        inbox({entry("p", 501, std::string(R"({"rare_set_id":"harvest_set","isPromo":)") + c.promo + "}",
                     end)});
        ASSERT_TRUE(reload());
        EXPECT_EQ(liveSet()->isPromo, c.expected) << c.promo;
        EXPECT_EQ(liveSet()->SetId, "harvest_set");
    }

    // An id the table does not have: the live record takes it, nothing is stored.
    RareSetData* before = liveSet();
    inbox({entry("x", 501, R"({"rare_set_id":"no_such_set"})", end - 1000)});
    ASSERT_TRUE(reload());
    EXPECT_EQ(liveSet(), before);
    EXPECT_EQ(liveSet()->SetId, "no_such_set");
    EXPECT_EQ(liveSet()->expiryMillis, end - 1000);
    EXPECT_EQ(
        PlayerProfile::GetLocalDictionary(LocalId::RareWeaponSetActive)->find("rare_set_id")->asString(),
        "harvest_set");

    // A load without a rare set ends the live one.
    inbox({});
    // An empty inbox is an answer too: the reader has to act on finding no message instead of
    // keeping the old set.
    ASSERT_TRUE(reload());
    EXPECT_EQ(liveSet(), nullptr);
}

TEST_F(InboxReadersTest, TheLiveSetEndsOnTimeAndTheNextStillRunningMessageTakesOver) {
    // Version 2 wins although it ends much sooner, so the longer message waits behind it.
    loadWith({entry("short", 501, R"({"rare_set_id":"frost_set","OmbrelMessageVersion":2})", in(2)),
              entry("long", 501, R"({"rare_set_id":"harvest_set","OmbrelMessageVersion":1})", in(60))});
    ASSERT_NE(liveSet(), nullptr);
    EXPECT_EQ(liveSet()->SetId, "frost_set");
    runSeconds(1.5);
    EXPECT_EQ(liveSet()->SetId, "frost_set");
    // That makes 2.5 s against an end at 2 s. No reload() happens in between, so the successor
    // comes from the messages already read.
    runSeconds(1.0);
    ASSERT_NE(liveSet(), nullptr);
    EXPECT_EQ(liveSet()->SetId, "harvest_set");
    EXPECT_TRUE(engine::Log::contains("CurrentSetExpired setId:frost_set"));
    // By now 62.5 s have passed, beyond the 60 s of the second message, so there is no candidate
    // left.
    runSeconds(60);
    EXPECT_EQ(liveSet(), nullptr) << "only expired messages are left";
}

TEST_F(InboxReadersTest, AdSettingsPopupRulesAndAnalyticsTakeTheirChosenMessage) {
    loadWith(
        {entry(
             "ads", 502,
             R"({"OmbrelMessageVersion":1,"missions_before_banner_ads":4,"missions_before_Interstitials":5,)"
             R"("time_between_interstitials":6.6,"games_between_interstitials":"7","watchVideoPerkReward":30,)"
             R"("runVideoRewardMultiplier":3,"IVIMultiplierStartLevel":9})"),
         entry("rule1", 506, R"({"OmbrelMessageVersion":1,"popup_name":"RATE","prereq_games":1})"),
         entry(
             "rule2", 506,
             R"({"OmbrelMessageVersion":2,"popup_name":"CONNECT","prereq_games":8,"games_between":2,"max_views":3})"),
         entry("an", 504, R"({"OmbrelMessageVersion":1})")});
    // 6.6 becomes 7 by rounding, while the quoted "7" is not converted and gives 0.
    // watchVideoReward is absent from the message and so also reads 0.
    const AdData& ads = AdData::Get();
    EXPECT_EQ(ads.numMissionsBeforeBannerAds, 4);
    EXPECT_EQ(ads.numMissionsBeforeInterstitials, 5);
    EXPECT_EQ(ads.timeBetweenInterstitials, 7) << "fractions round";
    EXPECT_EQ(ads.gamesBetweenInterstitials, 0) << "a text is not a number";
    EXPECT_EQ(ads.watchVideoReward, 0) << "a missing member is 0";
    EXPECT_EQ(ads.watchVideoPerkReward, 30);
    EXPECT_EQ(ads.runVideoRewardMultiplier, 3);
    EXPECT_EQ(ads.IVIMultiplierStartLevel, 9);

    const PopupConfigManager* rules = PopupConfigManager::ForAppRoot();
    ASSERT_NE(rules, nullptr);
    const PopupConfig* connect = rules->Find("CONNECT");
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->prereqGames, 8);
    EXPECT_EQ(connect->gamesBetween, 2);
    EXPECT_EQ(connect->maxViews, 3);
    const PopupConfig* rate = rules->Find("RATE");
    // Rules from two messages are not merged: version 2 wins as a whole and the RATE rule of
    // version 1 is dropped. A RATE rule from elsewhere may exist, so just the value 1 is ruled
    // out.
    EXPECT_TRUE(!rate || rate->prereqGames != 1) << "only the version-2 rule is applied";
    EXPECT_EQ(z->Reader<OmbrelMessageAnalytics>()->GetActiveAnalytics()->GUID, "an");

    // A version-0 ad message is never chosen: the settings stay.
    inbox({entry("zero", 502, R"({"watchVideoReward":99})")});
    ASSERT_TRUE(reload());
    // The value is still the 0 from the first message, not 99. Having no usable ad message does
    // not reset the settings, whereas an empty inbox does end a rare set.
    EXPECT_EQ(AdData::Get().watchVideoReward, 0);
}

TEST_F(InboxReadersTest, ACoinStoreSaleTakesTheFirstMessageAndItsBannerFromAServedBundle) {
    // The bundle carries only the path of the texture, so the texture itself must be declared for
    // the banner to be found.
    engine::Resources::store().declareTexture("Textures/sale_banner", 8, 4);
    engine::ContentBundle bundle;
    bundle.assets["coinstore_sale_title"] = "Textures/sale_banner";
    const std::string body = engine::ContentBundleCache::encode(bundle);
    // Taken over the very bytes the backend will serve; a sum over anything else would not match
    // the download.
    const std::uint32_t crc = engine::ContentBundleCache::crc32(body);
    backend.reply("/bundles/sale.hfpack", {200, body, "application/octet-stream"});
    const std::string url = backend.url() + "/bundles/sale.hfpack";
    EXPECT_FALSE(CoinStorePopup::IsOnSpecial);
    // The reply is registered before this point because the download starts from the inbox read.
    // None of the three messages names a version, so here the place in the list decides.
    loadWith(
        {entry("first", 507, "{}", 4102444800000LL, payload(url, crc)),
         entry("second", 507, "{}", 4102444800000LL, payload(backend.url() + "/bundles/other.hfpack", 7)),
         entry("third", 507)});
    EXPECT_TRUE(CoinStorePopup::IsOnSpecial);
    EXPECT_EQ(z->Reader<OmbrelMessageCoinStoreSale>()->saleMsg->GUID, "first");
    // The sale is on as soon as the message is read, but the banner arrives later with the
    // download and has to be waited for.
    ASSERT_TRUE(pump([] { return CoinStorePopup::saleTexture != nullptr; }));
    EXPECT_EQ(CoinStorePopup::saleTexture->name(), "Textures/sale_banner");
    EXPECT_EQ(backend.count("/bundles/other.hfpack"), 0u);
}

TEST_F(InboxReadersTest, PayloadsWithoutACheckOrOverPlainHttpElsewhereAreRefused) {
    struct Case {
        std::string url;
        std::uint32_t crc;
        bool accepted;
    };
    // Needed first, because the backend settings that Refusal() judges by, and that are
    // dereferenced below, must exist.
    boot();
    // An empty refusal text means accepted. A sum of 0 counts as no check and is refused even over
    // https. Plain http passes for the loopback backend alone, and other schemes fail.
    const Case cases[] = {{"https://cdn.example.test/a.hfpack", 5, true},
                          {"https://cdn.example.test/a.hfpack", 0, false},
                          {"http://cdn.example.test/a.hfpack", 5, false},
                          {backend.url() + "/a.hfpack", 5, true},
                          {"ftp://cdn.example.test/a.hfpack", 5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(PayloadDownloader::Refusal(c.url, c.crc).empty(), c.accepted) << c.url;
    // This is a copy, so the change takes effect only once SetCurrent() puts it back. Without the
    // loopback exception the address accepted above is refused.
    auto s = *hf::backend::BackendSettings::Current();
    s.allowInsecureLoopback = false;
    hf::backend::BackendSettings::SetCurrent(s);
    EXPECT_FALSE(PayloadDownloader::Refusal(backend.url() + "/a.hfpack", 5).empty());
}

TEST_F(InboxReadersTest, ABrandCampaignIsFetchedOnceAndItsCheckSurvivesARestart) {
    // Above 2147483647, the largest signed 32-bit value. If the sum passed through an int on its
    // way to the device and back, it would return as -294967296 and the last check would fail.
    const std::uint32_t bigCrc = 4000000000u;
    const std::string url = "https://cdn.example.test/brand.hfpack";
    loadWith({entry("b", 503, "{}", 4102444800000LL, payload(url, bigCrc, 2))});
    BrandIntegrationManager* brand = BrandIntegrationManager::Instance();
    ASSERT_NE(brand, nullptr);
    ASSERT_EQ(brand->requestedPayloads.size(), 1u);
    EXPECT_EQ(brand->requestedPayloads[0].url, url);
    EXPECT_EQ(brand->requestedPayloads[0].version, 2);
    EXPECT_EQ(brand->requestedPayloads[0].crc, bigCrc);
    EXPECT_EQ(brand->bundleUnloads, 1);
    // The device holds 1 although the payload says version 2, so this number is not the payload's
    // own version.
    EXPECT_EQ(PlayerProfile::GetLocalInt(LocalId::BRAND_INTEGRATION_VERSION), 1);

    // The same address with a new version is the same campaign.
    inbox({entry("b2", 503, "{}", 4102444800000LL, payload(url, 9, 3))});
    ASSERT_TRUE(reload());
    // The campaign is recognised by its address alone: the new version and the new sum do not
    // cause another request.
    EXPECT_EQ(brand->requestedPayloads.size(), 1u);
    // A campaign on plain http elsewhere is stored but never fetched.
    inbox({entry("b3", 503, "{}", 4102444800000LL, payload("http://cdn.example.test/new.hfpack", 9, 4))});
    ASSERT_TRUE(reload());
    EXPECT_EQ(brand->requestedPayloads.size(), 1u);
    // Up by just one over two messages: the repeated address unloads nothing, while the new one
    // unloads the old bundle even though its own download is refused.
    EXPECT_EQ(brand->bundleUnloads, 2);

    inbox(
        {entry("b4", 503, "{}", 4102444800000LL, payload("https://cdn.example.test/b4.hfpack", bigCrc, 5))});
    ASSERT_TRUE(reload());
    ASSERT_EQ(brand->requestedPayloads.size(), 2u);
    restartOffline();
    // The earlier pointer belongs to the engine that is gone, so the manager is fetched anew. Its
    // list starts empty, which is why one request is expected and not three.
    BrandIntegrationManager* again = BrandIntegrationManager::Instance();
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->requestedPayloads.size(), 1u) << "the stored campaign is fetched offline";
    EXPECT_EQ(again->requestedPayloads[0].url, "https://cdn.example.test/b4.hfpack");
    EXPECT_EQ(again->requestedPayloads[0].crc, bigCrc) << "the check survives the stored text";
}

TEST_F(InboxReadersTest, ARestartOfflineRestoresTheOffersAndEndsThemOnTime) {
    // The set ends after 5 s and the donation after 8 s, so each timer can be seen to fire on its
    // own after the restart.
    loadWith({entry("r", 501, R"({"rare_set_id":"harvest_set","isPromo":"true"})", in(5)),
              entry("d", 508, R"({"donation_id":"shelter_drive"})", in(8))});
    ASSERT_NE(liveSet(), nullptr);
    ASSERT_NE(liveDonation(), nullptr);
    EXPECT_EQ(liveDonation()->SetId, "shelter_drive");
    const std::int64_t setEnd = liveSet()->expiryMillis;
    runSeconds(1);

    restartOffline();
    ASSERT_NE(liveSet(), nullptr);
    EXPECT_EQ(liveSet()->SetId, "harvest_set");
    EXPECT_TRUE(liveSet()->isPromo);
    EXPECT_EQ(liveSet()->expiryMillis, setEnd);
    ASSERT_NE(liveDonation(), nullptr);
    EXPECT_EQ(liveDonation()->SetId, "shelter_drive");
    runSeconds(2);
    EXPECT_NE(liveSet(), nullptr);
    // Six seconds have run against an end at 5 s; the spare second covers the fraction the restart
    // may take off the clock. The donation, ending at 8 s, must still be live.
    runSeconds(3);
    EXPECT_EQ(liveSet(), nullptr) << "the restored set has its timer";
    EXPECT_NE(liveDonation(), nullptr);
    runSeconds(3);
    EXPECT_EQ(liveDonation(), nullptr) << "the restored donation has its timer";

    // Past their end, the next start restores nothing and asks the inbox (offline: nothing comes).
    restartOffline();
    EXPECT_EQ(liveSet(), nullptr);
    EXPECT_EQ(liveDonation(), nullptr);
    EXPECT_TRUE(engine::Log::contains("Refresh Rare set Message."));
    EXPECT_TRUE(engine::Log::contains("Refresh Donation Message."));
}

TEST_F(InboxReadersTest, ADonationMessageBecomesTheLiveCampaignOnlyForAKnownId) {
    // With no donation live, an unknown id neither starts one nor leaves anything on the device
    // that a later start could restore.
    loadWith({entry("d1", 508, R"({"donation_id":"unknown_drive"})")});
    EXPECT_EQ(liveDonation(), nullptr);
    EXPECT_FALSE(PlayerProfile::GetLocalDictionary(LocalId::DonationActive));
    inbox({entry("d2", 508, R"({"donation_id":"shelter_drive"})")});
    ASSERT_TRUE(reload());
    ASSERT_NE(liveDonation(), nullptr);
    EXPECT_EQ(PlayerProfile::GetLocalDictionary(LocalId::DonationActive)->find("donation_id")->asString(),
              "shelter_drive");
    inbox({});
    ASSERT_TRUE(reload());
    EXPECT_EQ(liveDonation(), nullptr);
}

}  // namespace
}  // namespace hftest
