// The coin store in played sessions: it opens from the perks screen, the mode select and the
// not-enough-coins popup, shows the store's product details with the sale's discount, and a
// pack's buy button buys through the billing stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/EngineFixture.h"
#include "tests/app/AppRunner.h"

namespace {

using hftest::AppResult;
using hftest::has;
using hftest::runApp;

const char* const kProducts = R"({"next_order": 1, "owned": [], "pending": [], "products": {
  "com.hollowfield.hf.tokens_small": {"price": "€4.99", "currency": "EUR", "micros": 4990000},
  "com.hollowfield.hf.tokens_small_sale": {"price": "€2.99", "currency": "EUR", "micros": 2990000},
  "com.hollowfield.hf.tokens_medium": {"price": "€9.99", "currency": "EUR", "micros": 9990000}}}
)";

// The program's calls within one test share the data dir below `tmp_`, so wallet, purchases and
// analytics carry over from one call to the next, while another test starts from an empty folder.
// Tests therefore set up a profile first, by playing or by writing files, and then walk the menu.
class CoinStoreCommandTest : public ::testing::Test {
  protected:
    std::filesystem::path data() const { return tmp_.path() / "data"; }
    // `args` is taken by value because the data dir option is put in front of it; the caller's
    // list stays as it was.
    AppResult app(std::vector<std::string> args) {
        args.insert(args.begin(), {"--data-dir", data().string()});
        return runApp(args, tmp_.path().string());
    }
    // Turns the presses into repeated `--press` options in the same order. A call walks from the
    // start of the menu, so a test that wants to go one step further must pass the earlier presses
    // again.
    AppResult menu(const std::vector<std::string>& presses) {
        std::vector<std::string> args{"menu"};
        for (const std::string& p : presses) args.insert(args.end(), {"--press", p});
        return app(args);
    }
    // A returning player with 51 coins: a second run paid six perks.
    void playTwoRuns() {
        const AppResult r = app({"play", "--seed", "1", "--runs", "2", "--perks",
                                 "SKIP_AHEAD,AMMO_BOOST,MORE_DROPS,BARRELS,DOG,STARTING_WEAPON"});
        // A fatal assertion here leaves this helper but not the calling test, so a wrong balance
        // shows up first in this message and then in the checks that count on 51 coins.
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(has(r.out, "51 coins after")) << r.out;
    }
    // The coin store's button clicks the analytics recorded from `source`.
    int upsellClicksFrom(const std::string& source) const {
        // The log has one JSON object per line, and both texts must stand in the same line to
        // count. The closing quote after `source` keeps a longer source name that begins the same
        // way from matching. The count covers the calls made so far on this data dir, not just the
        // last one.
        std::istringstream analytics(hftest::readFile(data() / "analytics.jsonl"));
        int clicks = 0;
        for (std::string line; std::getline(analytics, line);)
            clicks += has(line, R"("provider":"engine","name":"Upsell Button Click")") &&
                      has(line, R"("Source":")" + source + "\"");
        return clicks;
    }
    // Cuts the output from the first "popup: " on, so that a check cannot be met by the screen
    // behind the popup. Without a popup the result is empty and the checks on it fail.
    static std::string popupPart(const AppResult& r) {
        const std::size_t at = r.out.find("popup: ");
        return at == std::string::npos ? std::string() : r.out.substr(at);
    }
    hftest::TempDir tmp_;
};

TEST_F(CoinStoreCommandTest, TheCoinStoreOpensFromThePerksScreenTheModeSelectAndTheNoCoinsPopup) {
    playTwoRuns();
    // The last walk needs the poor wallet: with SKIP_AHEAD toggled on, 51 coins do not pay for the
    // perk, so the second PlayButton opens the not-enough-coins popup instead of a run, and its
    // ButtonGetCoins leads on to the store.
    const std::vector<std::vector<std::string>> walks = {
        {"PlayButton", "CoinStoreButton"},
        {"ModesButton", "CoinsButton"},
        {"PlayButton", "Panels/Perk Panel - SKIP_AHEAD/Toggle", "PlayButton", "buttons/ButtonGetCoins"},
    };
    for (const auto& walk : walks) {
        // The last press differs in the three walks, so it tells which one failed.
        SCOPED_TRACE(walk.back());
        const AppResult r = menu(walk);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::string popup = popupPart(r);
        EXPECT_TRUE(has(popup, "popup: Popup_COINSTORE_POPUP\n")) << r.out;
        EXPECT_TRUE(has(popup, "text   value_totalCoins  \"51\"")) << popup;
        EXPECT_TRUE(has(popup, "text   packs/coins_large/value_coins  \"7,500\"")) << popup;
        EXPECT_TRUE(has(popup, "button buttons/ButtonFreeDeals")) << popup;
    }
    // The mode select's button shows the balance.
    const AppResult modes = menu({"ModesButton"});
    EXPECT_TRUE(has(modes.out, "text   CoinsButton/value_coins  \"51\"")) << modes.out;
    // The way there: the not-enough-coins popup with its three buttons.
    const AppResult short_ = menu({"PlayButton", "Panels/Perk Panel - SKIP_AHEAD/Toggle", "PlayButton"});
    EXPECT_TRUE(has(short_.out, "popup: Popup_PERK_TOKENS\n")) << short_.out;
    for (const char* b : {"ButtonGetCoins", "ButtonWatchVideo", "ButtonCancel"})
        EXPECT_TRUE(has(short_.out, std::string("button buttons/") + b)) << b;
}

TEST_F(CoinStoreCommandTest, PricesAreTheStoresAndASaleShowsItsDiscount) {
    // No command has run on this data dir yet, so the folder is made before the file is written
    // into it.
    std::filesystem::create_directories(data());
    hftest::writeFile(data() / "billing.json", kProducts);
    const AppResult plain = app({"ui", "tree", "--popup", "COINSTORE_POPUP"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string small = "PopupManager/Popup_COINSTORE_POPUP/packs/coins_small/prices/";
    // Without a sale the normal price stands in `value_offerPrice` and `value_fullPrice` stays
    // hidden. In the sale below, the normal price moves to `value_fullPrice`.
    EXPECT_TRUE(has(plain.out, small + "value_offerPrice  text  shown  \"€4.99\"")) << plain.out;
    EXPECT_TRUE(has(plain.out, small + "value_fullPrice  text  hidden")) << plain.out;
    EXPECT_TRUE(has(plain.out, small + "value_currency  text  shown  \"EUR\"")) << plain.out;

    const AppResult sale = app({"ui", "tree", "--popup", "COINSTORE_POPUP", "--coin-sale"});
    ASSERT_EQ(sale.status, 0) << sale.err;
    EXPECT_TRUE(has(sale.out, small + "value_fullPrice  text  shown  \"€4.99\"")) << sale.out;
    EXPECT_TRUE(has(sale.out, small + "value_offerPrice  text  shown  \"€2.99\"")) << sale.out;
    // The percentage follows from the two products: (4.99 - 2.99) / 4.99 is 0.4008, told as 40%.
    EXPECT_TRUE(has(sale.out, small + "value_salePercent  text  shown  \"40% off\"")) << sale.out;
    // A pack without a sale product shows no price during the sale.
    EXPECT_TRUE(has(sale.out, "packs/coins_medium/prices/value_salePercent  text  shown  \"90% off\""))
        << sale.out;
    EXPECT_TRUE(has(sale.out, "packs/coins_huge/prices/value_offerPrice  text  hidden")) << sale.out;
}

TEST_F(CoinStoreCommandTest, APackBoughtWithItsButtonIsPaidOnce) {
    playTwoRuns();
    // Must be in place before the first purchase, since the buy button needs the medium product to
    // sell.
    hftest::writeFile(data() / "billing.json", kProducts);
    AppResult r = menu({"PlayButton", "CoinStoreButton", "packs/coins_medium/ButtonBuy"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "popup: Popup_Generic\n  text   value_message  \"PURCHASE COMPLETE. THANK YOU!\""))
        << r.out;
    // The next start sees the coins; the store buy also presses the pack's button.
    r = app({"store", "buy", "hf.tokens_small"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The wallet proves the single payment: 51 coins, 3,000 from the medium pack and 1,000 from
    // this small one make 4,051. A medium pack granted twice would give 7,051. Comparing the whole
    // output also rules out extra lines.
    EXPECT_EQ(r.out,
              "com.hollowfield.hf.tokens_small: bought; granted 1,000 coins; wallet 4,051\n"
              "store: the game said \"PURCHASE COMPLETE. THANK YOU!\"; closed with OK\n"
              "store: back on the coin store\n");
    // Both came through the perks screen's coin store button.
    EXPECT_EQ(upsellClicksFrom("Perks Menu"), 2);
}

TEST_F(CoinStoreCommandTest, TheHardcoreLoadoutsCoinsButtonOpensTheCoinStoreAndClosingItLeadsBack) {
    // A returning player who has reached the hardcore mode (mission 8) with 51 coins.
    const std::string cloud =
        R"({"#$&_VERSION":1,"MICROGOAL_LEVEL":8,"MODE_UNLOCKED_MASSACRE":1,"MODE_UNLOCKED_HARDCORE":1,)"
        R"("PERK_TOKENS":51})";
    // The cloud save is itself JSON text kept as a string value, so `dump()` has to escape its
    // quotes. Building this by hand would need a second level of escaping.
    const std::string prefs =
        nlohmann::json{{"version", 1},
                       {"values", {{"#$&_CLOUDDATA_1", {{"type", "string"}, {"value", cloud}}}}}}
            .dump();
    std::filesystem::create_directories(data());
    hftest::writeFile(data() / "prefs.json", prefs);
    const std::vector<std::string> toLoadout = {
        "ModesButton", "tiles/tile_HARDCORE/dc_mode_panel(Clone)/play/PlayButton", "buttons/ButtonOk"};
    AppResult r = menu(toLoadout);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "panel: HardcoreMenu\n")) << r.out;
    EXPECT_TRUE(has(r.out, "text   CoinsButton/value_coins  \"51\"")) << r.out;

    // Grows by one press per step, and `menu` replays the whole walk, so the third call opens the
    // coin store a second time before closing it.
    std::vector<std::string> walk = toLoadout;
    walk.push_back("CoinsButton");
    r = menu(walk);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The two lines must follow each other directly: the loadout stays the current panel beneath
    // the popup.
    EXPECT_TRUE(has(r.out, "panel: HardcoreMenu\npopup: Popup_COINSTORE_POPUP\n")) << r.out;
    EXPECT_TRUE(has(popupPart(r), "text   packs/coins_large/value_coins  \"7,500\"")) << r.out;

    walk.push_back("buttons/ButtonClose");
    r = menu(walk);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "panel: HardcoreMenu\n")) << r.out;
    // Searches the whole output, so no popup of any kind may remain after the close.
    EXPECT_FALSE(has(r.out, "popup: ")) << r.out;
    EXPECT_TRUE(has(r.out, "button CoinsButton\n")) << r.out;
    // The coin store knew where it was opened from.
    EXPECT_EQ(upsellClicksFrom("Hardcore Menu"), 2);
}

TEST_F(CoinStoreCommandTest, APackButtonNotOnTheScreenIsRefused) {
    playTwoRuns();
    // PlayButton leads to the perks screen, and the pack's button belongs to the coin store popup,
    // which this walk has not opened. The press has to fail with the path named rather than reach
    // a control that is not on display.
    const AppResult r = menu({"PlayButton", "packs/coins_small/ButtonBuy"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "packs/coins_small/ButtonBuy")) << r.err;
}

}  // namespace
