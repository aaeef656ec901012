// "hollowfield play" with a campaign in the data dir's brand_campaign.json, its bundle served by
// the loopback fake: the armour is placed and picked up in runs, the in-run and results popups
// show, each run tells its brand pickups, and the bundle cache refuses what it must.
#include <gtest/gtest.h>

#include <filesystem>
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
