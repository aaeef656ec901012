#pragma once
// Boots the game from "boot" with every subsystem's content registered, as the program does.
#include <string>

#include "core/Content.h"
#include "core/bridges/DevicePlatform.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/Content.h"
#include "engine/Prefs.h"
#include "engine/ui/SpritePanel.h"
#include "run/Content.h"
#include "support/EngineFixture.h"
#include "ui/Content.h"
#include "ui/Driver.h"
#include "ui/ScreenChecks.h"

namespace hftest {

class FrontEndFixture : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        prepare();
    }
    // Every screen the test shows is checked as the program checks it.
    void TearDown() override {
        std::string failures;
        for (const std::string& f : hf::ui::ScreenChecks::Failures()) failures += f + "\n";
        if (checkScreens) {
            EXPECT_EQ(failures, "");
        }
        EngineFixture::TearDown();
    }
    bool checkScreens = true;
    void restart(engine::EngineConfig cfg) {
        makeEngine(std::move(cfg));
        prepare();
    }
    void restart() { restart(defaultConfig()); }

    // A player who has finished a run: the boot goes to the front end. The engine restarts with cfg.
    void completeFirstRun(engine::EngineConfig cfg) {
        PlayerProfile::SetInt(PlayerProfile::CloudId::PLAYTHROUGHS, 1);
        PlayerProfile::SetInt(PlayerProfile::CloudId::NUM_WEAPONS_UNLOCKED, 1);
        PlayerProfile::SaveToDevice();
        engine::Prefs::save();
        restart(std::move(cfg));
    }
    void completeFirstRun() { completeFirstRun(defaultConfig()); }
    // Boots until the scene is reached; false when it is not within the frames.
    bool bootTo(const std::string& scene, int frames = 60) {
        hf::core::installDevicePlugins();
        eng().loadSceneNow(hf::core::kBootScene);
        return runUntil([&] { return eng().activeSceneName() == scene; }, frames);
    }
    // Boots a returning player to the main menu (the splash moves on by itself).
    void bootToMainMenu(engine::EngineConfig cfg) {
        completeFirstRun(std::move(cfg));
        ASSERT_TRUE(bootTo("UI"));
        ASSERT_TRUE(runUntil([&] { return panel() == "MainMenu" && !transitioning(); }, 400));
    }
    void bootToMainMenu() { bootToMainMenu(defaultConfig()); }
    std::string panel() { return ui::currentPanelName(eng()); }
    bool transitioning() {
        engine::SpritePanel* p = ui::currentPanel(eng());
        return p && p->isTransitioning();
    }
    // Taps a control of the front end ("MainMenu/PlayButton") and lets the panels settle.
    bool press(const std::string& path) {
        const bool ok = ui::tap(eng(), "GUICamera/Menus/" + path);
        settle();
        return ok;
    }
    // Until a panel is current and has arrived.
    void settle() {
        runUntil([&] { return ui::currentPanel(eng()) && !transitioning(); }, 100);
    }

  private:
    void prepare() {
        hf::run::registerContent(eng());
        hf::core::registerContent(eng());
        hf::engagement::registerContent(eng());
        hf::ui::registerContent(eng());
        hf::ui::ScreenChecks::Start(eng());
        engine::Log::clear();
    }
};

}  // namespace hftest
