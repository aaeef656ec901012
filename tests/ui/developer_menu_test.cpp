// The developer menu: reachable only in a build with the developer menu option, acting only in a
// debug build, and through the calls the game itself makes.
#include <gtest/gtest.h>

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engine/AppInfo.h"
#include "store/SpecialsData.h"
#include "ui/FrontEndFixture.h"
#include "ui/script_menuTransition.h"
#include "weapons/script_weaponAction.h"
#ifdef HF_DEVELOPER_MENU
#include "ui/frontend/script_debugMenu.h"
#endif

using PP = PlayerProfile;

namespace {

class DeveloperMenuTest : public hftest::FrontEndFixture {
  protected:
    // A returning player on an engine with the debug flag as given.
    void bootDebug(bool debugBuild) {
        engine::EngineConfig cfg = defaultConfig();
        cfg.debugBuild = debugBuild;
        restart(cfg);
        PP::SetInt(PP::CloudId::PLAYTHROUGHS, 1);
        PP::SetInt(PP::CloudId::NUM_WEAPONS_UNLOCKED, 1);
        PP::SaveToDevice();
        engine::Prefs::save();
        restart(cfg);
        ASSERT_TRUE(bootTo("UI"));
        ASSERT_TRUE(runUntil([&] { return panel() == "MainMenu" && !transitioning(); }, 400));
    }
    std::string text(const std::string& path) { return ui::text(eng(), "GUICamera/Menus/" + path); }
};

#ifdef HF_DEVELOPER_MENU

TEST_F(DeveloperMenuTest, ItsTogglesChangeTheDeveloperKeysAndShowThem) {
    bootDebug(true);
    ASSERT_TRUE(ui::isShown(eng(), "GUICamera/Menus/MainMenu/DebugButton"));
    ASSERT_TRUE(press("MainMenu/DebugButton"));
    ASSERT_EQ(panel(), "DebugMenu");
    EXPECT_EQ(text("DebugMenu/HUDButton/value_label"), "HUD ON");
    EXPECT_EQ(text("DebugMenu/InvincibleButton/value_label"), "MORTAL");
    EXPECT_EQ(text("DebugMenu/LanguageButton/value_label"), "English en-US");
    ASSERT_TRUE(press("DebugMenu/HUDButton"));
    ASSERT_TRUE(press("DebugMenu/InvincibleButton"));
    ASSERT_TRUE(press("DebugMenu/InfiniteAmmoButton"));
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::HUD_OFF), 1);
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::INVINCIBLE), 1);
    EXPECT_TRUE(script_weaponAction::InfiniteAmmo);
    EXPECT_EQ(text("DebugMenu/HUDButton/value_label"), "HUD OFF");
    EXPECT_EQ(text("DebugMenu/InvincibleButton/value_label"), "INVINCIBLE");
    EXPECT_EQ(text("DebugMenu/InfiniteAmmoButton/value_label"), "Infinite Ammo:True");
    ASSERT_TRUE(press("DebugMenu/HUDButton"));
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::HUD_OFF), 0);
    // Without a language change the back button returns to the main menu.
    ASSERT_TRUE(press("DebugMenu/BackButton"));
    EXPECT_EQ(panel(), "MainMenu");
}

TEST_F(DeveloperMenuTest, LeavingAfterALanguageChangeReloadsTheFrontEnd) {
    bootDebug(true);
    ASSERT_TRUE(press("MainMenu/DebugButton"));
    ASSERT_TRUE(press("DebugMenu/LanguageButton"));
    EXPECT_EQ(text("DebugMenu/LanguageButton/value_label"), "French fr-FR");
    const engine::GameObject* menus = ui::find(eng(), "GUICamera/Menus");
    ASSERT_TRUE(ui::tap(eng(), "GUICamera/Menus/DebugMenu/BackButton"));
    ASSERT_TRUE(runUntil([&] { return ui::find(eng(), "GUICamera/Menus") != menus; }, 20));
    runFrames(2);
    EXPECT_EQ(panel(), "SplashPanel");
    EXPECT_EQ(text("SplashPanel/DefaultSplash/TXT_SPLASH_SUBTITLE"), "COURS. TIRE. SURVIS.");
}

TEST_F(DeveloperMenuTest, TheRareSetOverrideStepsThroughTheTableInDisplayOrder) {
    bootDebug(true);
    SpecialsData::Instance().rows = {{"set_a", "", ""}, {"set_b", "", ""}, {"set_c", "", ""}};
    ASSERT_TRUE(press("MainMenu/DebugButton"));
    struct Case {
        const char* override;
        const char* next;
    };
    for (const Case& c :
         {Case{"", "set_a"}, Case{"set_a", "set_b"}, Case{"set_c", "set_a"}, Case{"no such set", "set_a"}}) {
        Hollowfield::Instance()->weaponSpecialOverride = c.override;
        ASSERT_TRUE(press("DebugMenu/RareSetButton"));
        EXPECT_EQ(Hollowfield::Instance()->weaponSpecialOverride, c.next) << c.override;
        EXPECT_EQ(text("DebugMenu/RareSetButton/value_label"), std::string("RareSet Override: ") + c.next);
    }
}

TEST_F(DeveloperMenuTest, ResetProgressStartsTheProfileOver) {
    bootDebug(true);
    PP::SetInt(PP::CloudId::totalDistance, 900);
    ASSERT_TRUE(press("MainMenu/DebugButton"));
    ASSERT_TRUE(press("DebugMenu/ResetProgressButton"));
    EXPECT_EQ(PP::GetInt(PP::CloudId::totalDistance), 0);
    EXPECT_EQ(Hollowfield::Instance()->GetPlaythroughs(), 0);
    EXPECT_FALSE(Hollowfield::Instance()->HasCompleteFirstGameRun());
}

TEST_F(DeveloperMenuTest, OutsideADebugBuildItsDebugHandlersLeaveTheProfileAlone) {
    bootDebug(false);
    EXPECT_FALSE(ui::isShown(eng(), "GUICamera/Menus/MainMenu/DebugButton"));
    auto* menu = ui::find(eng(), "GUICamera/Menus/DebugMenu")->getComponent<script_debugMenu>();
    ASSERT_NE(menu, nullptr);
    PP::SetInt(PP::CloudId::totalDistance, 900);
    PP::SetInt(PP::CloudId::DC_NUM_CHALLENGES_COMPLETE, 3);
    menu->ToggleHUD();
    menu->Invincible();
    menu->ClearNumOfDCAchieved();
    menu->ResetProgress();
    menu->ResetAchievements();
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::HUD_OFF), 0);
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::INVINCIBLE), 0);
    EXPECT_EQ(PP::GetInt(PP::CloudId::DC_NUM_CHALLENGES_COMPLETE), 3);
    EXPECT_EQ(PP::GetInt(PP::CloudId::totalDistance), 900);
    EXPECT_EQ(menu->achievementResets, 0);
}

#else

// Built without the option (the release build): no developer panel and no button to it, even on
// an engine that reports a debug build.
TEST_F(DeveloperMenuTest, ABuildWithoutTheOptionCannotReachTheDeveloperMenu) {
    bootDebug(true);
    EXPECT_EQ(ui::find(eng(), "GUICamera/Menus/DebugMenu"), nullptr);
    EXPECT_EQ(ui::find(eng(), "GUICamera/Menus/MainMenu/DebugButton"), nullptr);
    auto* switcher = ui::find(eng(), "GUICamera/Menus")->getComponent<script_menuTransition>();
    ASSERT_NE(switcher, nullptr);
    EXPECT_EQ(switcher->debugPanel.get(), nullptr);
}

#endif

}  // namespace
