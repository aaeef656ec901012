// "hollowfield play" with a campaign in the data dir's brand_campaign.json, its bundle served by
// the loopback fake: the armour is placed and picked up in runs, the in-run and results popups
// show, each run tells its brand pickups, and the bundle cache refuses what it must.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "AppRunner.h"
#include "support/BrandCampaign.h"
#include "support/EngineFixture.h"
#include "support/FakeBackend.h"

namespace {

using hftest::has;
using Result = hftest::AppResult;
constexpr auto run = hftest::runLine;
constexpr const char* kDate = " --date 2027-01-05T10:00:00Z";

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class PlayBrand : public ::testing::Test {
  protected:
    void SetUp() override {
        backend.serveServices();
        std::filesystem::create_directories(dir.path() / "data");
        writeBackend(true);
        backend.reply("/cdn/spring.hfpack", {200, campaign.bytes(), "application/octet-stream"});
    }
    void writeBackend(bool allowLoopback) {
        hftest::writeFile(dir.path() / "backend.json", R"({"server_url": ")" + backend.url() + R"(/base",
  "library_app_key": "fake-app-key", "library_secret_hex": "0102030405060708",
  "library_control_hex": "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf", "allow_insecure_loopback": )" +
                                                           (allowLoopback ? "true" : "false") + "}");
    }
    void writeCampaign(std::uint32_t crc, const std::string& url) {
        hftest::writeFile(dir.path() / "data" / "brand_campaign.json",
                          R"({"url": ")" + url + R"(", "version": 1, "crc": )" + std::to_string(crc) +
                              R"(, "expires": "2027-03-01T00:00:00Z"})");
    }
    Result play(int runs) {
        return run("play --runs " + std::to_string(runs) + " --seed 1" + kDate + " --backend-config " +
                       (dir.path() / "backend.json").string(),
                   dir.path());
    }
    std::string bundleUrl() const { return backend.url() + "/cdn/spring.hfpack"; }

    hftest::TempDir dir;
    hftest::FakeBackend backend;
    hftest::BrandCampaign campaign;
};

TEST_F(PlayBrand, AServedCampaignPlacesTheArmourAndShowsBothPopups) {
    writeCampaign(campaign.crc(), bundleUrl());
    const Result r = play(6);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count(r.out, "  brand: acme-spring, "), 6) << r.out;
    // Three games open the campaign's rule; then a shown banner arms the armour in a run.
    EXPECT_GE(count(r.out, "armour picked up, in-run popup shown\n"), 1) << r.out;
    EXPECT_GE(count(r.out, "  results: brand upsell, the sponsor's popup (acme-spring)\n"), 1) << r.out;
    EXPECT_LT(r.out.find("brand: acme-spring, not available"), r.out.find("brand: acme-spring, available"))
        << "not before the rule's games were played";
    EXPECT_EQ(backend.count("/cdn/spring.hfpack"), 1u);

    // The next start takes the kept copy (nothing is fetched again), and the main menu shows the
    // campaign's banner.
    const Result menu =
        run("menu" + std::string(kDate) + " --backend-config " + (dir.path() / "backend.json").string(),
            dir.path());
    ASSERT_EQ(menu.status, 0) << menu.err << menu.out;
    EXPECT_TRUE(has(menu.out, "panel: MainMenu\n")) << menu.out;
    EXPECT_TRUE(has(menu.out, "  button BrandBanner\n")) << menu.out;
    EXPECT_EQ(backend.count("/cdn/spring.hfpack"), 1u);
}

// From boot through the main menu into the armoury, for a player who has played the campaign
// rule's three games: the store shows the campaign's banner only when the campaign has an armoury
// picture; the main-menu banner's tap opens the campaign's link in the browser.
TEST_F(PlayBrand, TheArmouryShowsTheCampaignsBannerOnlyWithItsPicture) {
    struct Case {
        const char* name;
        bool campaign;
        bool armouryPicture;
    };
    const Case cases[] = {
        {"no campaign", false, true},
        {"a campaign without an armoury picture", true, false},
        {"a campaign with an armoury picture", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hftest::TempDir player;
        std::filesystem::create_directories(player.path() / "data");
        const nlohmann::json cloud = {{"#$&_VERSION", 1}, {"PLAYTHROUGHS", 3}, {"timesPlayed", 3}};
        const nlohmann::json prefs = {
            {"version", 1}, {"values", {{"#$&_CLOUDDATA_1", {{"type", "string"}, {"value", cloud.dump()}}}}}};
        hftest::writeFile(player.path() / "data" / "prefs.json", prefs.dump());
        if (c.campaign) {
            hftest::BrandCampaign served;
            if (!c.armouryPicture) served.settings.erase("armouryBanner");
            const std::string path = "/cdn/case" + std::to_string(++n) + ".hfpack";
            backend.reply(path, {200, served.bytes(), "application/octet-stream"});
            hftest::writeFile(player.path() / "data" / "brand_campaign.json",
                              R"({"url": ")" + backend.url() + path + R"(", "version": 1, "crc": )" +
                                  std::to_string(served.crc()) + R"(, "expires": "2027-03-01T00:00:00Z"})");
        }
        const std::string online =
            std::string(kDate) + " --backend-config " + (dir.path() / "backend.json").string();
        const Result store = run("menu --press armory/StoreButton" + online, player.path());
        ASSERT_EQ(store.status, 0) << store.err << store.out;
        ASSERT_TRUE(has(store.out, "popup: Popup_STORE\n")) << store.out;
        const bool shows = c.campaign && c.armouryPicture;
        EXPECT_EQ(has(store.out, "  button BrandBanner\n"), shows) << store.out;
        // Beside it, the main menu's banner shows for any campaign.
        const Result title = run("menu --press BrandBanner" + online, player.path());
        if (!c.campaign) {
            EXPECT_EQ(title.status, 1);
            EXPECT_TRUE(has(title.err, "BrandBanner cannot be pressed (hidden")) << title.err;
            continue;
        }
        ASSERT_EQ(title.status, 0) << title.err << title.out;
        EXPECT_TRUE(has(title.out, "brand: the browser opened https://acme.example.test/menu\n"))
            << title.out;
        EXPECT_TRUE(has(title.out, "panel: MainMenu\n"));
        if (!shows) continue;
        // The armoury banner carries no link: a tap opens nothing and the store stays.
        const Result tapped =
            run("menu --press armory/StoreButton --press BrandBanner" + online, player.path());
        ASSERT_EQ(tapped.status, 0) << tapped.err << tapped.out;
        EXPECT_TRUE(has(tapped.out, "pressed BrandBanner\n")) << tapped.out;
        EXPECT_TRUE(has(tapped.out, "popup: Popup_STORE\n")) << tapped.out;
        EXPECT_FALSE(has(tapped.out, "brand: the browser")) << tapped.out;
    }
}

TEST_F(PlayBrand, ABundleTheCacheRefusesChangesNothing) {
    struct Case {
        const char* name;
        bool allowLoopback;
        bool wrongCrc;
        const char* why;
    };
    const Case cases[] = {
        {"wrong CRC", true, true, "CRC mismatch"},
        {"plain http not allowed", false, false, "not allowed by the backend settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBackend(c.allowLoopback);
        if (!c.allowLoopback)  // the backend itself must then be https: none is reached
            hftest::writeFile(dir.path() / "backend.json",
                              R"({"server_url": "https://api.example.test/base",
  "library_app_key": "fake-app-key", "library_secret_hex": "0102030405060708",
  "library_control_hex": "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf"})");
        writeCampaign(c.wrongCrc ? campaign.crc() ^ 1u : campaign.crc(), bundleUrl());
        const std::size_t before = backend.count("/cdn/spring.hfpack");
        const Result r = play(1);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(has(r.err, "Brand integration download failed with error: ")) << r.err;
        EXPECT_TRUE(has(r.err, c.why)) << r.err;
        EXPECT_FALSE(has(r.out, "  brand: ")) << "no campaign was loaded";
        EXPECT_FALSE(has(r.out, "brand upsell"));
        EXPECT_EQ(backend.count("/cdn/spring.hfpack"), before + (c.wrongCrc ? 1u : 0u));
    }
}

TEST_F(PlayBrand, AnUnusableCampaignFileIsRefusedBeforeAnyRun) {
    hftest::writeFile(dir.path() / "data" / "brand_campaign.json",
                      R"({"url": "https://cdn.example.test/a.hfpack", "version": 1, "crc": 0,
                          "expires": "2027-03-01T00:00:00Z"})");
    const Result r = play(1);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, "brand campaign ")) << r.err;
    EXPECT_TRUE(has(r.err, "brand_campaign.json: \"crc\" must be the bundle's CRC-32")) << r.err;
    EXPECT_FALSE(has(r.out, "run 1:"));
}

}  // namespace
