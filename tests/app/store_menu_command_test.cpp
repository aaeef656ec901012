// The armoury walked through "hollowfield menu" as a player does: from the main menu's store
// button, over every tab, buying with coins and finding the purchase kept at the next start.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "tests/app/AppRunner.h"

namespace {

using hftest::AppResult;
using hftest::has;
using hftest::runApp;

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
        const nlohmann::json cloud = {{"#$&_VERSION", 1}, {"PLAYTHROUGHS", 3}, {"PERK_TOKENS", coins}};
        const nlohmann::json prefs = {
            {"version", 1}, {"values", {{"#$&_CLOUDDATA_1", {{"type", "string"}, {"value", cloud.dump()}}}}}};
        hftest::writeFile(data() / "prefs.json", prefs.dump());
    }
    int coins() {
        const AppResult dump = app({"profile", "dump"});
        EXPECT_EQ(dump.status, 0) << dump.err;
        const nlohmann::json doc = nlohmann::json::parse(dump.out, nullptr, false);
        if (doc.is_discarded() || !doc.contains("#$&_CLOUDDATA_1")) return -1;
        return doc["#$&_CLOUDDATA_1"].value("PERK_TOKENS", -1);
    }
    hftest::TempDir tmp_;
};

TEST_F(StoreMenuCommandTest, TheArmouryOpensOnTheRareSetAndEveryTabIsShownCleanly) {
    wallet(0);
    const AppResult opened = app({"menu", "--press", "armory/StoreButton"});
    ASSERT_EQ(opened.status, 0) << opened.out << opened.err;
    EXPECT_TRUE(has(opened.out, "popup: Popup_STORE")) << opened.out;
    EXPECT_TRUE(has(opened.out, "button tabs/Tab_SPECIAL_WEAPONS  ACTIVE")) << opened.out;
    EXPECT_TRUE(has(opened.out, "lists/SPECIAL_WEAPONS/hunting_rifle/value_name  \"Hunting Rifle\""))
        << opened.out;

    const std::vector<std::pair<std::string, std::string>> tabs = {
        {"WEAPONS", "lists/WEAPONS/shotgun/buttonNode/FastUnlockButton/value_price  \"2,500\""},
        {"DOGS", "lists/DOGS/belgianmalinois/CoinButton/value_unlockPriceSingle  \"3,000\""},
        {"ZOMBIES", "lists/ZOMBIES/ZombiePack_Football/EquipButton/value_purchasePackPrice  \"6,000\""},
        {"COINS", "lists/COINS/hf.doubler/PurchasePackButton"},
        {"FREE_COINS", "lists/FREE_COINS/FreeCoins_video/panel/value_coinReward"},
        {"SPECIAL_WEAPONS", "lists/SPECIAL_WEAPONS/CarrotPanel(Clone)/TXT_MORE_COMING  \"More coming soon\""},
    };
    for (const auto& [tab, shown] : tabs) {
        const AppResult r = app({"menu", "--press", "armory/StoreButton", "--press", "tabs/Tab_" + tab});
        EXPECT_EQ(r.status, 0) << tab << "\n" << r.out << r.err;
        EXPECT_TRUE(has(r.out, "button tabs/Tab_" + tab + "  ACTIVE")) << r.out;
        EXPECT_TRUE(has(r.out, shown)) << tab << "\n" << r.out;
        EXPECT_FALSE(has(r.err, "screen check")) << r.err;
    }
}

TEST_F(StoreMenuCommandTest, ACoinWeaponBoughtInTheArmouryIsOwnedAtTheNextStart) {
    wallet(3000);
    const AppResult bought = app({"menu", "--press", "armory/StoreButton", "--press", "tabs/Tab_WEAPONS",
                                  "--press", "lists/WEAPONS/shotgun/buttonNode/FastUnlockButton"});
    ASSERT_EQ(bought.status, 0) << bought.out << bought.err;
    EXPECT_TRUE(has(bought.out, "lists/WEAPONS/shotgun/unlocked_grp/TXT_OWNED  \"Owned\"")) << bought.out;
    EXPECT_EQ(coins(), 500) << "the shotgun's 2,500 coins, once";

    const AppResult again = app({"menu", "--press", "armory/StoreButton", "--press", "tabs/Tab_WEAPONS"});
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_TRUE(has(again.out, "lists/WEAPONS/shotgun/unlocked_grp/TXT_OWNED  \"Owned\"")) << again.out;
    EXPECT_FALSE(has(again.out, "lists/WEAPONS/shotgun/buttonNode/FastUnlockButton")) << again.out;
    const AppResult gone = app({"menu", "--press", "armory/StoreButton", "--press", "tabs/Tab_WEAPONS",
                                "--press", "lists/WEAPONS/shotgun/buttonNode/FastUnlockButton"});
    EXPECT_EQ(gone.status, 1) << "an owned weapon has no buy button to press\n" << gone.out;
    EXPECT_TRUE(has(gone.err, "no control lists/WEAPONS/shotgun/buttonNode/FastUnlockButton")) << gone.err;
    EXPECT_EQ(coins(), 500);
}

TEST_F(StoreMenuCommandTest, ADogAndAZombiePackBoughtAreEquippedAndTooFewCoinsBuyNothing) {
    wallet(9500);
    const AppResult r = app({"menu", "--press", "armory/StoreButton", "--press", "tabs/Tab_DOGS", "--press",
                             "lists/DOGS/belgianmalinois/CoinButton", "--press", "tabs/Tab_ZOMBIES",
                             "--press", "lists/ZOMBIES/ZombiePack_Football/EquipButton"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "lists/ZOMBIES/ZombiePack_Football/StatusButton/txt_dog_active")) << r.out;
    EXPECT_EQ(coins(), 500);
    const AppResult dogs = app({"menu", "--press", "armory/StoreButton", "--press", "tabs/Tab_DOGS"});
    ASSERT_EQ(dogs.status, 0) << dogs.out << dogs.err;
    EXPECT_TRUE(has(dogs.out, "lists/DOGS/belgianmalinois/StatusButton/txt_current  \"Current\""))
        << dogs.out;
    EXPECT_TRUE(has(dogs.out, "lists/DOGS/shepherd/CoinButton/TXT_EQUIP  \"Equip\"")) << dogs.out;

    const AppResult poor = app({"menu", "--press", "armory/StoreButton", "--press", "tabs/Tab_DOGS",
                                "--press", "lists/DOGS/doberman/CoinButton"});
    ASSERT_EQ(poor.status, 0) << poor.out << poor.err;
    EXPECT_TRUE(has(poor.out, "popup: Popup_PERK_TOKENS")) << poor.out;
    EXPECT_EQ(coins(), 500) << "nothing is charged";
}

TEST_F(StoreMenuCommandTest, ASessionPlayerWithCoinsToSpareBuysTheNextLadderWeaponInTheArmoury) {
    wallet(20000);
    const AppResult r = app({"--runs", "2"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;  // the session's own wallet check included
    EXPECT_TRUE(has(r.out, "\n  armoury: bought shotgun for 2,500 coins\n")) << r.out;
    const AppResult shown = app({"menu", "--press", "armory/StoreButton", "--press", "tabs/Tab_WEAPONS"});
    ASSERT_EQ(shown.status, 0) << shown.out << shown.err;
    EXPECT_TRUE(has(shown.out, "lists/WEAPONS/shotgun/unlocked_grp/TXT_OWNED")) << shown.out;
}

}  // namespace
