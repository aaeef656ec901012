// "hollowfield store buy|restore|owned" on one data dir, as a player's device sees purchases
// across starts of the program: each purchase is paid once, whenever the program stops.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "support/EngineFixture.h"
#include "tests/app/AppRunner.h"

namespace {

namespace fs = std::filesystem;
using hftest::AppResult;
using hftest::has;

// Runs the built program's store command again and again on one data directory, so that nothing
// but the files kept there carries from one start to the next. The helpers build a command line,
// run it and hand back exit status, stdout and stderr. The wallet is read from the printed report,
// and weapon unlocks from a separate dump of the saved profile. Within a test the order of
// purchases matters, because each step relies on the wallet, the owned products or the scripted
// answers left by the steps before it.
class StoreCommandTest : public ::testing::Test {
  protected:
    fs::path data() const { return tmp_.path() / "data"; }
    // The list is taken by value, so the data directory can be added after the command's own words
    // without changing the caller's copy. A test that runs a whole table of argument lists relies
    // on this.
    AppResult app(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", data().string()});
        return hftest::runApp(args, tmp_.path().string());
    }
    // An empty option means a plain purchase. It is left out altogether, as an empty word would
    // reach the program as an argument of its own.
    AppResult buy(const std::string& product, const std::string& option = {}) {
        std::vector<std::string> args{"store", "buy", product};
        if (!option.empty()) args.push_back(option);
        return app(args);
    }
    // The wallet the last line of a purchase report ends with.
    static int wallet(const AppResult& r) {
        // A report may hold several purchases, so the loop keeps the last match. The thousands
        // commas go before the conversion: "wallet 1,000" followed by "wallet 4,000" gives
        // "4,000", then 4000. Without a wallet in the text the result is -1, which an empty
        // wallet's 0 cannot be mistaken for.
        std::string last;
        static const std::regex walletText("wallet ([0-9,]+)");
        for (std::sregex_iterator it(r.out.begin(), r.out.end(), walletText), end; it != end; ++it)
            last = (*it)[1];
        last.erase(std::remove(last.begin(), last.end(), ','), last.end());
        return last.empty() ? -1 : std::stoi(last);
    }
    // The weapon's unlock as the saved profile keeps it; -1 when absent.
    int unlockedInProfile(const std::string& weapon) {
        // This is another start of the program, so it sees what was saved and not what a finished
        // process held in memory.
        const AppResult dump = app({"profile", "dump"});
        // Parsing with exceptions off gives a discarded value for text that is not JSON. The
        // helper then returns -1 instead of ending the test with an exception.
        const nlohmann::json doc = nlohmann::json::parse(dump.out, nullptr, false);
        if (doc.is_discarded() || !doc.contains("#$&_CLOUDDATA_1")) return -1;
        return doc["#$&_CLOUDDATA_1"].value(weapon + "unlocked", -1);
    }
    hftest::TempDir tmp_;
};

TEST_F(StoreCommandTest, EachOutcomeIsToldWithWhatTheGameSaidAndOnlyABuyPays) {
    struct Case {
        std::string option;
        std::string line;
        std::string message;  // the popup the game showed over the coin store, if any
    };
    const std::string failed = "PURCHASES ARE TURNED OFF ON THIS DEVICE.";
    // The order of the cases counts, because they share one wallet. The first three leave it at 0,
    // the plain purchase brings it to 7,500, and the pending one must still report 7,500. The
    // pending case comes last and leaves its product waiting for the checks after the loop.
    const Case cases[] = {
        {"--cancel", "com.hollowfield.hf.tokens_large: cancelled; granted nothing; wallet 0\n", failed},
        {"--fail", "com.hollowfield.hf.tokens_large: failed: Payment declined; granted nothing; wallet 0\n",
         failed},
        {"--forge", "com.hollowfield.hf.tokens_large: refused; granted nothing; wallet 0\n", ""},
        {"", "com.hollowfield.hf.tokens_large: bought; granted 7,500 coins, ads off; wallet 7,500\n",
         "PURCHASE COMPLETE. THANK YOU!"},
        {"--pending", "com.hollowfield.hf.tokens_small: pending; granted nothing; wallet 7,500\n",
         "YOUR PAYMENT IS STILL BEING PROCESSED. PLEASE WAIT FOR IT TO COMPLETE."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // The product is given without its "com.hollowfield." prefix and once in mixed case, while
        // the report must name the full lower-case id both times. The pending case uses another
        // product, so its record stands apart from the large pack's.
        const AppResult r = buy(c.option == "--pending" ? "hf.tokens_small" : "HF.Tokens_Large", c.option);
        EXPECT_EQ(r.status, 0) << r.err;
        // The whole output is compared, so an extra line fails too. The forged case has no message
        // and therefore must not print a popup line at all.
        EXPECT_EQ(
            r.out,
            c.line +
                (c.message.empty() ? "" : "store: the game said \"" + c.message + "\"; closed with OK\n") +
                "store: back on the coin store\n");
    }
    // The forged record is refused with its reason; the store never held it.
    const AppResult owned = app({"store", "owned"});
    EXPECT_EQ(owned.status, 0);
    // regex_match has to cover the entire output, so the small pack must be the one product
    // listed. The cancelled, failed, forged and completed purchases of the large pack leave no
    // entry. The digits of the order number are left open.
    EXPECT_TRUE(
        std::regex_match(owned.out, std::regex("com.hollowfield.hf.tokens_small: waiting for payment, "
                                               "order HF.0000-[0-9]+\n")))
        << owned.out;
    // A product still waiting for payment cannot be bought again.
    const AppResult again = buy("hf.tokens_small");
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(has(again.err, "is already waiting for payment")) << again.err;
}

TEST_F(StoreCommandTest, NonConsumablesAreAcknowledgedAndRestoredWithoutPayingTwice) {
    AppResult r = buy("com.hollowfield.hf.bundle_starter");
    ASSERT_EQ(r.status, 0) << r.err;
    // The grant and the return to the store are checked together: a bundle pays coins and unlocks
    // two weapons in one purchase, and its own item is gone from the store afterwards.
    EXPECT_EQ(r.out,
              "com.hollowfield.hf.bundle_starter: bought; granted 3,000 coins, weapons grenade_launcher, "
              "crossbow, ads off; wallet 3,000\n"
              "store: the game said \"PURCHASE COMPLETE. THANK YOU!\"; closed with OK\n"
              "store: back on the Weapons tab at Crossbow (Launcher Bundle is no longer listed)\n");
    r = app({"store", "owned"});
    // Unlike a coin pack, the bundle stays listed as owned after its purchase is completed. That
    // lasting record is what the restore below finds.
    EXPECT_TRUE(std::regex_match(r.out, std::regex("com.hollowfield.hf.bundle_starter: owned, acknowledged, "
                                                   "order HF.0000-[0-9]+\n")))
        << r.out;
    r = app({"store", "restore"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The restore recognises the bundle but grants nothing, so the wallet stays at 3,000. A second
    // payment would have made it 6,000.
    EXPECT_EQ(r.out, "com.hollowfield.hf.bundle_starter: restored; granted nothing; wallet 3,000\n");
}

TEST_F(StoreCommandTest, AProcessKilledBetweenGrantAndFinishPaysItsCoinsOnce) {
    AppResult r = buy("hf.tokens_small", "--crash-before-finish");
    // A process ended by a signal is reported as 128 plus the signal number, and SIGKILL is 9, so
    // 137 is expected.
    EXPECT_EQ(r.status, 128 + 9);  // killed
    // The grant must be reported before the kill, and no "store:" line may follow, since the
    // process did not live to return to the store.
    EXPECT_EQ(r.out, "com.hollowfield.hf.tokens_small: bought; granted 1,000 coins, ads off; wallet 1,000\n");
    EXPECT_TRUE(has(r.err, "killed between the grant and the finish")) << r.err;
    r = app({"store", "owned"});
    // The store still holds the purchase as unfinished although its coins are paid. This is the
    // state in which the next start could pay a second time.
    EXPECT_TRUE(has(r.out, "com.hollowfield.hf.tokens_small: owned, not finished")) << r.out;

    // The next start finishes it as the store screen opens, then buys the other product.
    r = buy("hf.tokens_medium");
    ASSERT_EQ(r.status, 0) << r.err;
    // The leftover purchase is settled first, with the wallet still at 1,000. The medium pack then
    // adds 3,000 to make 4,000, where a repeated grant would have ended at 5,000.
    EXPECT_EQ(
        r.out,
        "com.hollowfield.hf.tokens_small: finished only (granted before); granted nothing; wallet 1,000\n"
        "com.hollowfield.hf.tokens_medium: bought; granted 3,000 coins; wallet 4,000\n"
        "store: the game said \"PURCHASE COMPLETE. THANK YOU!\"; closed with OK\n"
        "store: back on the coin store\n");
    r = app({"store", "restore"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Both coin packs are finished by now, so a restore has nothing to work on and leaves the
    // wallet as it was.
    EXPECT_EQ(r.out, "restore: nothing to restore, wallet 4,000\n");
    EXPECT_EQ(wallet(r), 4000);
    r = app({"store", "owned"});
    EXPECT_EQ(r.out, "owned: none\n");
}

TEST_F(StoreCommandTest, TheStandInKeepsItsKeysAndPurchasesOwnerOnly) {
    // The purchase comes first because the files examined below are written in the course of it.
    ASSERT_EQ(buy("hf.tokens_small").status, 0);
    for (const char* name : {"billing.json", "billing_private.pem", "billing_public.pem"}) {
        SCOPED_TRACE(name);
        // The word struct is needed here, because the function stat has the same name as the type.
        struct stat st {};
        ASSERT_EQ(::stat((data() / name).c_str(), &st), 0);
        // The mask drops the file type bits and keeps the permissions. 0600 is read and write for
        // the owner, with nothing for group or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // No token or receipt reaches the analytics file.
    const std::string analytics = hftest::readFile(data() / "analytics.jsonl");
    // The missing token text would prove little if no purchase had been logged, so the next check
    // asks for the receipt's length as a sign that the event was written.
    EXPECT_FALSE(has(analytics, "token-"));
    EXPECT_TRUE(has(analytics, "Receipt Length"));
}

TEST_F(StoreCommandTest, APremiumWeaponIsBoughtWithItsArmouryButtonAndTheStoreComesBackToIt) {
    const std::string launcher = "hf.weapon_grenade_launcher";
    const std::string back = "store: back on the Weapons tab at Grenade Launcher, ";
    // The stand-in's store answers the next two purchases with a refusal, then a pending payment.
    fs::create_directories(data());
    hftest::writeFile(data() / "billing.json", R"({"next_outcomes": ["fail", "pending"]})");
    struct Case {
        std::string product;
        std::string told, shown, error;
    };
    // The cases use up the script in order: the launcher meets "fail" and the crossbow "pending".
    // With the script empty, the third purchase goes through. The fourth is refused because the
    // launcher is already owned, which works only after the third.
    const Case cases[] = {
        {launcher, "com.hollowfield.hf.weapon_grenade_launcher: failed: Payment declined; granted nothing",
         back + "its buy button showing \"€0.99\"\n",
         "the purchase ended failed: Payment declined, not bought"},
        {"hf.weapon_crossbow", "com.hollowfield.hf.weapon_crossbow: pending; granted nothing",
         "store: back on the Weapons tab at Crossbow, its buy button showing \"Pending\"\n",
         "com.hollowfield.hf.weapon_crossbow is waiting for payment: nothing is granted until it is paid"},
        {launcher, "com.hollowfield.hf.weapon_grenade_launcher: bought; granted weapons grenade_launcher",
         back + "showing \"Owned\"\n", ""},
        // The store refuses a second sale of what the player owns.
        {launcher, "com.hollowfield.hf.weapon_grenade_launcher: failed: Item already owned; granted nothing",
         "store: no button on the store's tabs sells com.hollowfield.hf.weapon_grenade_launcher; it is asked "
         "of the store directly\n",
         "the purchase ended failed: Item already owned, not bought"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        const AppResult r = buy(c.product);
        // A refusal scripted in the billing file ends the command with status 1. The same refusal
        // asked for with --fail, in the first test of this class, ends with status 0.
        EXPECT_EQ(r.status, c.error.empty() ? 0 : 1) << r.err;
        EXPECT_TRUE(has(r.out, c.told)) << r.out;
        EXPECT_TRUE(has(r.out, c.shown)) << r.out;
        if (!c.error.empty()) {
            EXPECT_TRUE(has(r.err, "hollowfield store buy: " + c.error)) << r.err;
            EXPECT_FALSE(has(r.out, ": bought")) << r.out;
        }
        // This matches just the first case. In the last one the purchase fails as well, but the
        // launcher was unlocked by the case before it, so a check for -1 would be wrong there.
        if (c.told.find("Payment declined") != std::string::npos) {
            EXPECT_EQ(unlockedInProfile("grenade_launcher"), -1) << "a refusal changes nothing";
        }
    }
    // Both scripted answers were used up; the saved profile owns the launcher, the crossbow waits.
    EXPECT_FALSE(has(hftest::readFile(data() / "billing.json"), "next_outcomes"));
    EXPECT_EQ(unlockedInProfile("grenade_launcher"), 1);
    // The crossbow is still waiting for payment, so its key must be absent from the profile.
    EXPECT_EQ(unlockedInProfile("crossbow"), -1);
    const AppResult owned = app({"store", "owned"});
    EXPECT_TRUE(has(owned.out, "com.hollowfield.hf.weapon_grenade_launcher: owned, acknowledged"))
        << owned.out;
    EXPECT_TRUE(has(owned.out, "com.hollowfield.hf.weapon_crossbow: waiting for payment")) << owned.out;
}

TEST_F(StoreCommandTest, MistakesAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Each case must fail on its words alone, with status 2, its reason on stderr and an empty
    // stdout. The two outcome options are each accepted alone, so it is their combination that is
    // refused.
    const Case cases[] = {
        {{"store", "buy", "hf.nothing"}, 2, "no product hf.nothing in the catalogue"},
        {{"store", "buy", "hf.tokens_small", "--cancel", "--fail"},
         2,
         "--cancel and --fail cannot be given together"},
        {{"store", "buy"}, 2, "usage: hollowfield store buy PRODUCT"},
        {{"store", "buy", "hf.tokens_small", "--refund"}, 2, "unknown option --refund"},
        {{"store", "owned", "extra"}, 2, "unexpected word 'extra'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const AppResult r = app(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(has(r.err, c.message)) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Settings that do not read stop the command before anything is bought.
    fs::create_directories(data());
    hftest::writeFile(data() / "store.json", R"({"product_prefix": "com.hollowfield."})");
    const AppResult r = buy("hf.tokens_small");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, "store settings do not read")) << r.err;
    // The table's cases ran in the same data directory, so the missing billing file shows that
    // none of them reached a purchase either.
    EXPECT_FALSE(fs::exists(data() / "billing.json"));
}

}  // namespace
