// The armoury walked through "hollowfield menu" as a player does: from the main menu's store
// button, over every tab, buying with coins and finding the purchase kept at the next start.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "tests/app/AppRunner.h"

namespace {

using hftest::AppResult;
using hftest::has;
using hftest::runApp;

// Drives the menu command with scripted presses and pad moves, then checks the text it prints for
// the controls, prices and focus a player would meet. A test first writes a saved profile with a
// chosen number of coins, walks the store in one start, and reads the result back in later ones.
// What was bought and what was charged are thus judged by what was saved as well as by what was
// shown. The profile has to be written before any purchase, because writing it replaces the whole
// preferences file.
class StoreMenuCommandTest : public ::testing::Test {
  protected:
    std::filesystem::path data() const { return tmp_.path() / "data"; }
    AppResult app(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", data().string()});
        return runApp(args, tmp_.path().string());
    }
    // A returning player with coins to spend.
    void wallet(int coins) {
        std::filesystem::create_directories(data());
        // The profile is a JSON document of its own, and the preferences hold it as a string
        // value. It is therefore turned to text with dump() before it goes into the outer
        // document, which gives JSON inside a JSON string.
        const nlohmann::json cloud = {{"#$&_VERSION", 1}, {"PLAYTHROUGHS", 3}, {"PERK_TOKENS", coins}};
        const nlohmann::json prefs = {
            {"version", 1}, {"values", {{"#$&_CLOUDDATA_1", {{"type", "string"}, {"value", cloud.dump()}}}}}};
        hftest::writeFile(data() / "prefs.json", prefs.dump());
    }
    int coins() {
        // The balance comes from a new start of the program, so it is the saved one. A failed dump
        // is recorded as a test failure but does not stop the helper; unreadable output or a
        // missing key gives -1.
        const AppResult dump = app({"profile", "dump"});
        EXPECT_EQ(dump.status, 0) << dump.err;
        const nlohmann::json doc = nlohmann::json::parse(dump.out, nullptr, false);
        if (doc.is_discarded() || !doc.contains("#$&_CLOUDDATA_1")) return -1;
        return doc["#$&_CLOUDDATA_1"].value("PERK_TOKENS", -1);
    }
    // The armoury opened on a tab with a press, then the pad's moves in order.
    AppResult padWalk(const std::string& tab, const std::vector<std::string>& moves) {
        // The two presses come before the pad moves, so the walk begins with the chosen tab open
        // and the focus in its carousel.
        std::vector<std::string> args = {"menu", "--press", "armory/StoreButton", "--press",
                                         "tabs/Tab_" + tab};
        for (const std::string& m : moves) args.insert(args.end(), {"--pad", m});
        return app(args);
    }
    hftest::TempDir tmp_;
};

TEST_F(StoreMenuCommandTest, TheArmouryOpensOnTheRareSetAndEveryTabIsShownCleanly) {
    wallet(0);
    // No tab is pressed here, so the active tab is the one the store opens on by itself.
    const AppResult opened = app({"menu", "--press", "armory/StoreButton"});
    ASSERT_EQ(opened.status, 0) << opened.out << opened.err;
    EXPECT_TRUE(has(opened.out, "popup: Popup_STORE")) << opened.out;
    EXPECT_TRUE(has(opened.out, "button tabs/Tab_SPECIAL_WEAPONS  ACTIVE")) << opened.out;
    EXPECT_TRUE(has(opened.out, "lists/SPECIAL_WEAPONS/hunting_rifle/value_name  \"Hunting Rifle\""))
        << opened.out;

    // Each tab is paired with one piece of text from its own list. The special weapons come last
    // although the store opens on them, so that pressing the button of the tab already open is
    // covered too.
    const std::vector<std::pair<std::string, std::string>> tabs = {
        {"WEAPONS", "lists/WEAPONS/shotgun/buttonNode/FastUnlockButton/value_price  \"2,500\""},
        {"DOGS", "lists/DOGS/belgianmalinois/CoinButton/value_unlockPriceSingle  \"3,000\""},
        {"ZOMBIES", "lists/ZOMBIES/ZombiePack_Football/EquipButton/value_purchasePackPrice  \"6,000\""},
        {"COINS", "lists/COINS/hf.doubler/PurchasePackButton"},
        {"FREE_COINS", "lists/FREE_COINS/FreeCoins_video/panel/value_coinReward"},
        {"SPECIAL_WEAPONS", "lists/SPECIAL_WEAPONS/CarrotPanel(Clone)/TXT_MORE_COMING  \"More coming soon\""},
    };
    for (const auto& [tab, shown] : tabs) {
        // Every tab gets its own start of the program, so one tab's state cannot hide a fault in
        // the next.
        const AppResult r = app({"menu", "--press", "armory/StoreButton", "--press", "tabs/Tab_" + tab});
        EXPECT_EQ(r.status, 0) << tab << "\n" << r.out << r.err;
        EXPECT_TRUE(has(r.out, "button tabs/Tab_" + tab + "  ACTIVE")) << r.out;
        EXPECT_TRUE(has(r.out, shown)) << tab << "\n" << r.out;
        // The exit status alone is not enough here: a complaint from the screen check on stderr
        // fails the tab as well.
        EXPECT_FALSE(has(r.err, "screen check")) << r.err;
    }
}

TEST_F(StoreMenuCommandTest, ACoinWeaponBoughtInTheArmouryIsOwnedAtTheNextStart) {
    wallet(3000);
    // The weapon costs 2,500 of the 3,000 coins, so 500 must be left. A second charge could not be
    // covered by what remains.
    const AppResult bought = app({"menu", "--press", "armory/StoreButton", "--press", "tabs/Tab_WEAPONS",
                                  "--press", "lists/WEAPONS/shotgun/buttonNode/FastUnlockButton"});
    ASSERT_EQ(bought.status, 0) << bought.out << bought.err;
    EXPECT_TRUE(has(bought.out, "lists/WEAPONS/shotgun/unlocked_grp/TXT_OWNED  \"Owned\"")) << bought.out;
    EXPECT_EQ(coins(), 500) << "the shotgun's 2,500 coins, once";

    const AppResult again = app({"menu", "--press", "armory/StoreButton", "--press", "tabs/Tab_WEAPONS"});
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_TRUE(has(again.out, "lists/WEAPONS/shotgun/unlocked_grp/TXT_OWNED  \"Owned\"")) << again.out;
    // The owned weapon must lose its buy button, and not merely gain the "Owned" text beside it.
    EXPECT_FALSE(has(again.out, "lists/WEAPONS/shotgun/buttonNode/FastUnlockButton")) << again.out;
    const AppResult gone = app({"menu", "--press", "armory/StoreButton", "--press", "tabs/Tab_WEAPONS",
                                "--press", "lists/WEAPONS/shotgun/buttonNode/FastUnlockButton"});
    // Pressing a control that is not on the screen ends the walk with status 1 and names the
    // control on stderr. The balance is read again afterwards to show that the attempt cost
    // nothing.
    EXPECT_EQ(gone.status, 1) << "an owned weapon has no buy button to press\n" << gone.out;
    EXPECT_TRUE(has(gone.err, "no control lists/WEAPONS/shotgun/buttonNode/FastUnlockButton")) << gone.err;
    EXPECT_EQ(coins(), 500);
}

TEST_F(StoreMenuCommandTest, APremiumWeaponPaidThroughTheBillingStandInIsOwnedAndARefusalChangesNothing) {
    wallet(0);
    // One refusal is scripted, so the first walk fails to pay and the second, with the script used
    // up, succeeds. The directory already exists because wallet() made it.
    hftest::writeFile(data() / "billing.json", R"({"next_outcomes": ["fail"]})");
    // The same walk serves both outcomes. Its last press closes the message the game shows after
    // the purchase, whether that was a refusal or a success.
    std::vector<std::string> walk = {"menu"};
    for (const char* press : {"armory/StoreButton", "tabs/Tab_WEAPONS",
                              "lists/WEAPONS/grenade_launcher/buttonNode/PurchaseButton", "buttons/ButtonOk"})
        walk.insert(walk.end(), {"--press", press});
    const std::string item = "lists/WEAPONS/grenade_launcher/";
    // The store refuses the payment: the game says so and the store shows the weapon for sale still.
    AppResult r = app(walk);
    // The status is 0 even though the payment was refused: every press found its control, so the
    // walk itself succeeded. The refusal has to be looked for on stderr and on the screen.
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.err, "Payment declined")) << r.err;
    EXPECT_TRUE(has(r.out, "popup: Popup_STORE")) << r.out;
    EXPECT_TRUE(has(r.out, item + "buttonNode/PurchaseButton/value_price  \"€0.99\"")) << r.out;
    EXPECT_FALSE(has(r.out, item + "unlocked_grp")) << r.out;
    // The key itself must be absent from the saved profile, so this would also catch an unlock
    // that was stored with another value.
    EXPECT_FALSE(has(app({"profile", "dump"}).out, "grenade_launcherunlocked"));

    // Paid: owned at once, the store back on its item, and kept for the next start.
    r = app(walk);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "button tabs/Tab_WEAPONS  ACTIVE")) << r.out;
    EXPECT_TRUE(has(r.out, item + "unlocked_grp/TXT_OWNED  \"Owned\"")) << r.out;
    EXPECT_TRUE(has(r.out, "  list   lists/WEAPONS  at grenade_launcher\n")) << "back on the weapon bought\n"
                                                                             << r.out;
    // The leading "button " limits the search to lines that list a control, so the path turning up
    // in some other line does not count.
    EXPECT_FALSE(has(r.out, "button " + item + "buttonNode/PurchaseButton")) << r.out;
    const AppResult again = app({"menu", "--press", "armory/StoreButton", "--press", "tabs/Tab_WEAPONS"});
    EXPECT_TRUE(has(again.out, item + "unlocked_grp/TXT_OWNED  \"Owned\"")) << again.out;
    EXPECT_TRUE(has(app({"profile", "dump"}).out, "\"grenade_launcherunlocked\": 1"));
    EXPECT_EQ(coins(), 0) << "paid in money, not coins";
}

TEST_F(StoreMenuCommandTest, ADogAndAZombiePackBoughtAreEquippedAndTooFewCoinsBuyNothing) {
    wallet(9500);
    // Both purchases happen in one start: 9,500 less 3,000 for the dog and 6,000 for the pack
    // leaves the 500 checked below.
    const AppResult r = app({"menu", "--press", "armory/StoreButton", "--press", "tabs/Tab_DOGS", "--press",
                             "lists/DOGS/belgianmalinois/CoinButton", "--press", "tabs/Tab_ZOMBIES",
                             "--press", "lists/ZOMBIES/ZombiePack_Football/EquipButton"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "lists/ZOMBIES/ZombiePack_Football/StatusButton/txt_dog_active")) << r.out;
    EXPECT_EQ(coins(), 500);
    const AppResult dogs = app({"menu", "--press", "armory/StoreButton", "--press", "tabs/Tab_DOGS"});
    ASSERT_EQ(dogs.status, 0) << dogs.out << dogs.err;
    // The bought dog is the current one without a separate press to equip it, while the shepherd
    // is offered for equipping.
    EXPECT_TRUE(has(dogs.out, "lists/DOGS/belgianmalinois/StatusButton/txt_current  \"Current\""))
        << dogs.out;
    EXPECT_TRUE(has(dogs.out, "lists/DOGS/shepherd/CoinButton/TXT_EQUIP  \"Equip\"")) << dogs.out;

    const AppResult poor = app({"menu", "--press", "armory/StoreButton", "--press", "tabs/Tab_DOGS",
                                "--press", "lists/DOGS/doberman/CoinButton"});
    // Having too few coins is an ordinary outcome and not an error, so the walk ends with status 0
    // and the screen shows the coins popup instead.
    ASSERT_EQ(poor.status, 0) << poor.out << poor.err;
    EXPECT_TRUE(has(poor.out, "popup: Popup_PERK_TOKENS")) << poor.out;
    EXPECT_EQ(coins(), 500) << "nothing is charged";
}

// The lines "pad MOVE: focus CONTROL (tier N)" a walk printed, in order.
std::vector<std::string> padLines(const std::string& out) {
    // rfind with position 0 tries the match only at the start of the line, so it works as a
    // "begins with" test. getline removes the line ends, which is why the expected texts have
    // none.
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("pad ", 0) == 0) lines.push_back(line);
    return lines;
}

TEST_F(StoreMenuCommandTest, APadMovesTheFocusOverTheStoresTiersAndAlongTheCarousel) {
    wallet(0);
    // From the weapons tab's carousel (tier 1): up to the open tab's button, up to more coins,
    // down to the tab buttons, down into the carousel at the item it rests on, down to back, up
    // into the carousel again; along it both ways, then up to the open tab.
    const AppResult r =
        padWalk("WEAPONS", {"up", "up", "down", "down", "down", "up", "left", "left", "right", "up"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The first "down" from the top tier lands on the first tab button, not on the open tab's.
    // Landing there does not open that tab, since the next "down" goes back into the weapons
    // carousel. Going up from the carousel, by contrast, reaches the open tab's button.
    const std::vector<std::string> expected = {
        "pad up: focus tabs/Tab_WEAPONS (tier 2)",
        "pad up: focus buttons/MoreCoinsButton (tier 3)",
        "pad down: focus tabs/Tab_SPECIAL_WEAPONS (tier 2)",
        "pad down: focus lists/WEAPONS/AllWeapons/BuyButton (tier 1)",
        "pad down: focus buttons/BackButton (tier 0)",
        "pad up: focus lists/WEAPONS/AllWeapons/BuyButton (tier 1)",
        "pad left: focus lists/WEAPONS/promo_weapon_pack/buttonNode/PurchaseButton (tier 1)",
        "pad left: focus lists/WEAPONS/concrete_cutter/buttonNode/PurchaseButton (tier 1)",
        "pad right: focus lists/WEAPONS/promo_weapon_pack/buttonNode/PurchaseButton (tier 1)",
        "pad up: focus tabs/Tab_WEAPONS (tier 2)",
    };
    EXPECT_EQ(padLines(r.out), expected) << r.out;
    // The tab stays open under the focus, the carousel where the pad left it.
    EXPECT_TRUE(has(r.out, "button tabs/Tab_WEAPONS  OVER")) << r.out;
    // The two moves left and one right, starting from AllWeapons, leave the carousel one item to
    // the left of where it began.
    EXPECT_TRUE(has(r.out, "  list   lists/WEAPONS  at promo_weapon_pack\n")) << r.out;

    // A weapon and its upgrade are two stops; moving along the tab buttons opens each tab.
    std::vector<std::string> moves(8, "left");
    // The finished list is down, up, eight times left, up, right, which makes twelve moves. Their
    // lines sit at 0 and 1, 2 to 9, 10 and 11, so indices 8 and 9 below are the seventh and eighth
    // moves left.
    moves.insert(moves.begin(), {"down", "up"});
    moves.insert(moves.end(), {"up", "right"});
    const AppResult pair = padWalk("WEAPONS", moves);
    ASSERT_EQ(pair.status, 0) << pair.out << pair.err;
    const std::vector<std::string> told = padLines(pair.out);
    // This has to be an ASSERT, because the lines below index into the list and would read past
    // its end if a move had printed nothing.
    ASSERT_EQ(told.size(), 12u) << pair.out;
    EXPECT_EQ(told[8],
              "pad left: focus lists/WEAPONS/assault_rifle/upgrade/buttonNode/UpgradeButton (tier 1)");
    EXPECT_EQ(told[9],
              "pad left: focus lists/WEAPONS/assault_rifle/weapon/buttonNode/FastUnlockButton (tier 1)");
    // The move right goes from the open weapons tab to its neighbour and opens it at once, with no
    // confirm. The checks below look for the dogs list in place of the weapons list.
    EXPECT_EQ(told[11], "pad right: focus tabs/Tab_DOGS (tier 2)");
    EXPECT_TRUE(has(pair.out, "button tabs/Tab_DOGS  OVER")) << pair.out;
    EXPECT_TRUE(has(pair.out, "  list   lists/DOGS  at ")) << pair.out;
    EXPECT_FALSE(has(pair.out, "  list   lists/WEAPONS")) << "one tab shows at a time\n" << pair.out;
}

TEST_F(StoreMenuCommandTest, APadConfirmBuysWhatTheFocusIsOnAndAWrongMoveIsRefused) {
    wallet(3000);
    // Three moves right take the focus from the carousel's resting item to the shotgun, and the
    // confirm then acts as a press on its buy button. The 500 coins left match the purchase made
    // with a press.
    const AppResult r = padWalk("WEAPONS", {"right", "right", "right", "confirm"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out,
                    "pad right: focus lists/WEAPONS/shotgun/buttonNode/FastUnlockButton (tier 1)\n"
                    "pad confirm: "))
        << r.out;
    EXPECT_TRUE(has(r.out, "lists/WEAPONS/shotgun/unlocked_grp/TXT_OWNED  \"Owned\"")) << r.out;
    EXPECT_EQ(coins(), 500);

    const AppResult wrong = padWalk("WEAPONS", {"sideways"});
    // An unknown move is a mistake in the command line, so it gives status 2, where a press on a
    // missing control gives 1. The empty stdout shows that the two presses before it were not
    // carried out either.
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(has(wrong.err,
                    "--pad takes up, down, left, right, confirm, back, tab-left or tab-right, not "
                    "'sideways'"))
        << wrong.err;
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(coins(), 500) << "nothing ran";
}

TEST_F(StoreMenuCommandTest, ASessionPlayerWithCoinsToSpareBuysTheNextLadderWeaponInTheArmoury) {
    wallet(20000);
    // There is no menu command here: the program plays two runs by itself, and the purchase is
    // made by its own player and not by scripted presses.
    const AppResult r = app({"--runs", "2"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;  // the session's own wallet check included
    // The line breaks on both sides tie the match to one complete line, so a longer line with
    // other text after the price would not pass.
    EXPECT_TRUE(has(r.out, "\n  armoury: bought shotgun for 2,500 coins\n")) << r.out;
    // A separate start confirms that the session saved its purchase, beyond having reported it.
    const AppResult shown = app({"menu", "--press", "armory/StoreButton", "--press", "tabs/Tab_WEAPONS"});
    ASSERT_EQ(shown.status, 0) << shown.out << shown.err;
    EXPECT_TRUE(has(shown.out, "lists/WEAPONS/shotgun/unlocked_grp/TXT_OWNED")) << shown.out;
}

}  // namespace
