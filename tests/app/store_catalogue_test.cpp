// The store catalogue through the built program: "tables store" and the live offers a session
// starts with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/EngineFixture.h"
#include "tests/app/AppRunner.h"

namespace {

namespace fs = std::filesystem;
using hftest::AppResult;
using hftest::runApp;
using Json = nlohmann::json;

// Runs the built program against a temporary data directory and judges it by exit status, output
// and error text. The table tests parse the printed catalogue as JSON, while the session tests
// search the output for the line on store offers. To set up a case, the fixture either copies the
// shipped resources so that a table can be spoiled, or writes a save with stored offers before the
// program starts. A refused table row and a missing table end with status 1, wrong arguments with
// status 2.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The ids of a table's rows, in order.
std::vector<std::string> ids(const Json& table) {
    std::vector<std::string> out;
    for (const Json& row : table["rows"]) out.push_back(row["ID"]);
    return out;
}

class StoreCatalogueTest : public ::testing::Test {
  protected:
    // Only names the directory and does not create it, which lets the first test check that
    // reading tables leaves nothing on disk.
    std::string dataDir() const { return (tmp_.path() / "data").string(); }
    // A copy of the shipped resources to break.
    fs::path resourcesCopy() {
        const fs::path copy = tmp_.path() / "resources";
        fs::copy(HF_RESOURCES_DIR, copy, fs::copy_options::recursive);
        return copy;
    }
    // A save whose device-only table holds the given records.
    void storeLocalRecords(const Json& records) {
        Json local = records;
        local["#$&_VERSION"] = 1;
        // The records are stored as a string that itself holds JSON, so they are dumped once here
        // and again as part of the whole file.
        const Json prefs{{"version", 1},
                         {"values", {{"#$&_LOCALDATA_1", {{"type", "string"}, {"value", local.dump()}}}}}};
        fs::create_directories(dataDir());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the program is started. An existing prefs.json is replaced, not added to.
        std::ofstream(fs::path(dataDir()) / "prefs.json") << prefs.dump();
    }
    hftest::TempDir tmp_;
};

TEST_F(StoreCatalogueTest, TablesStorePrintsTheCatalogueOfEitherBuild) {
    const AppResult r = runApp({"tables", "store", "--data-dir", dataDir()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Json j = Json::parse(r.out);
    EXPECT_EQ(j["coin_packs"]["file"], "coin_store_data");
    const Json& small = j["coin_packs"]["rows"][0];
    EXPECT_EQ(small["ID"], "coins_small");
    EXPECT_EQ(small["CoinReward"], 1000);
    EXPECT_EQ(small["StoreData"]["PurchaseID"]["google_play_purchase_id"], "hf.tokens_small");
    EXPECT_EQ(small["StoreData"]["PromoID"]["google_play_purchase_id"], "hf.tokens_small_sale");
    EXPECT_EQ(j["bundles"]["file"], "weapon_pack_data");
    const std::vector<std::string> bundles = ids(j["bundles"]);
    EXPECT_NE(std::find(bundles.begin(), bundles.end(), "promo_weapon_pack"), bundles.end());
    EXPECT_EQ(std::find(bundles.begin(), bundles.end(), "retired_bundle"), bundles.end()) << "switched off";
    EXPECT_EQ(ids(j["rare_sets"]), (std::vector<std::string>{"harvest_set", "frost_set"}));
    EXPECT_EQ(j["rare_sets"]["rows"][0]["bundle"], "harvest_bundle");
    EXPECT_EQ(j["rare_sets"]["rows"][0]["colour"]["a"], 1.0);
    EXPECT_EQ(j["donations"]["rows"][0]["item"], "mastiff");
    EXPECT_EQ(j["rewards"]["file"], "rewards_data");
    EXPECT_EQ(j["rewards"]["rows"][0]["ID"], "distance");
    EXPECT_EQ(j["rewards"]["rows"][0]["entries"][1]["rewards"]["CLASSIC"], 0.02);
    EXPECT_FALSE(fs::exists(dataDir())) << "reading tables writes nothing";

    const AppResult f = runApp({"tables", "store", "--freemium", "--data-dir", dataDir()});
    ASSERT_EQ(f.status, 0) << f.err;
    const Json n = Json::parse(f.out);
    EXPECT_EQ(n["bundles"]["file"], "weapon_pack_non_premium_data");
    EXPECT_EQ(n["rewards"]["file"], "rewards_non_premium_data");
    // Holds for every row printed, so a premium bundle slipping into the freemium table fails
    // under its own ID.
    for (const Json& row : n["bundles"]["rows"]) EXPECT_EQ(row["isPremium"], false) << row["ID"];

    const AppResult help = runApp({"tables", "--help"});
    EXPECT_TRUE(has(help.out + help.err, "[weapons|dogs|store]")) << help.out;
    const AppResult wrong = runApp({"tables", "store", "weapons", "--data-dir", dataDir()});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(has(wrong.err, "usage: hollowfield tables [weapons|dogs|store]")) << wrong.err;
}

TEST_F(StoreCatalogueTest, ARefusedRowFailsTablesStoreWithTheReason) {
    const fs::path resources = resourcesCopy();
    // Opening the file this way empties it first, so the copied table is left with these two
    // packs: one giving 0 coins, to be refused, and one giving 10.
    std::ofstream(resources / "coin_store_data.xml")
        << "<coin_store><coin_pack id=\"coins_free\" coin_reward=\"0\"/>"
           "<coin_pack id=\"coins_small\" coin_reward=\"10\"/></coin_store>";
    const AppResult r =
        runApp({"tables", "store", "--resources", resources.string(), "--data-dir", dataDir()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "coin pack \"coins_free\" gives 0 coins")) << r.err;
    // The refusal costs only the bad row: the sound pack is still printed as valid JSON although
    // the status is 1.
    EXPECT_EQ(ids(Json::parse(r.out)["coin_packs"]), (std::vector<std::string>{"coins_small"}));
}

TEST_F(StoreCatalogueTest, ASessionStartsWithTheStoredOffersThatHaveNotEnded) {
    // 2026-01-09T23:06:40Z, and ends 9 days 3 hours and 20 seconds later.
    const std::int64_t now = 1768000000000;
    const AppResult fresh = runApp({"--frames", "2", "--data-dir", dataDir()});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_TRUE(has(fresh.out,
                    "  store offers: rare set harvest_set (not live), donation shelter_drive (not live)\n"))
        << fresh.out;

    // Written after the first run, so it replaces any preferences that run saved. The set has 9
    // days 3 hours left, shown as "1w 2d"; the 3 hours keep that text steady while the session
    // plays. The donation has 20,000 ms, few enough to run out during the one run.
    storeLocalRecords(
        {{"RareWeaponSetActive",
          {{"rare_set_id", "frost_set"},
           {"expiry_date_time", now + (9 * 24 + 3) * 3600 * 1000LL},
           {"is_promo", true},
           {"splash_screen_override", ""}}},
         {"DonationActive", {{"donation_id", "shelter_drive"}, {"expiry_date_time", now + 20'000}}}});
    const AppResult r = runApp({"--runs", "1", "--date", "2026-01-09T23:06:40Z", "--data-dir", dataDir()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "session: 1 of 1 runs played")) << r.out;
    // The set outlives the run's scenes; the campaign ended while the session played, on its
    // restored timer.
    EXPECT_TRUE(has(r.out,
                    "  store offers: rare set frost_set (live, on sale, 1w 2d), donation shelter_drive "
                    "(not live)\n"))
        << r.out;

    // Past the end the record still names the set, but nothing is live.
    const AppResult later =
        runApp({"--frames", "2", "--date", "2026-02-01T00:00:00Z", "--data-dir", dataDir()});
    // Nothing is stored anew for this run: it reads what the session before it left. Its date lies
    // just over 22 days after that session's start, well past the set's 9 days 3 hours.
    ASSERT_EQ(later.status, 0) << later.err;
    EXPECT_TRUE(
        has(later.out, "  store offers: rare set frost_set (not live), donation shelter_drive (not live)\n"))
        << later.out;
}

// Unlike a single refused row, which leaves the rest of its table usable, a missing rare set table
// stops the start, and the error names the table without its file extension.
TEST_F(StoreCatalogueTest, ABootWithoutTheRareSetTableFails) {
    const fs::path resources = resourcesCopy();
    fs::remove(resources / "specials_data.xml");
    const AppResult r = runApp({"--frames", "2", "--resources", resources.string(), "--data-dir", dataDir()});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has(r.err, "the shipped table \"specials_data\" is missing or unreadable")) << r.err;
}

}  // namespace
