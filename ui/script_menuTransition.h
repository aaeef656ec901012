#pragma once
// The front end's panel switcher, on the panel manager's object of the scene "UI": the only
// thing that switches the full-screen panels. It dismisses the current panel forwards, brings
// the next one in when that transition has finished and initialises the new panel's screen. It
// also restores the panel another scene asked for (local key SHOW_PANEL), offers the social
// connect popup when the scene opens, and starts a run (Play).
#include <string_view>

#include "engine/Routine.h"
#include "engine/ui/SpritePanel.h"
#include "engine/ui/SpritePanelManager.h"
#include "ui/BaseMenu.h"

class script_menuTransition : public BaseMenu {
    HF_BEHAVIOUR(script_menuTransition, BaseMenu)
    HF_METHODS(HF_METHOD(Main), HF_METHOD(Settings), HF_METHOD(Credits), HF_METHOD(Perks),
               HF_METHOD(Leaderboards), HF_METHOD(Modes), HF_METHOD(Hardcore), HF_METHOD(DebugPanel),
               HF_METHOD(Play), HF_METHOD(DismissCurrent))

    using Panel = engine::SpritePanel;

    // Child names of the panels.
    static constexpr std::string_view kMain = "MainMenu", kSettings = "SettingsMenu",
                                      kCredits = "CreditsMenu", kPerks = "PerksMenu",
                                      kLeaderboards = "LeaderboardsMenu", kModes = "DailyChallengeMenu",
                                      kHardcore = "HardcoreMenu", kDebug = "DebugMenu";
    static constexpr const char* kCreditsBackButton = "CreditsMenu/BackButton";

    void Main();
    void Settings();
    void Credits();
    void Perks();
    void Leaderboards();
    void Modes();
    void Hardcore();
    void DebugPanel();
    void Play();
    void DismissCurrent();
    // Initialises the screen of the panel; nothing for null.
    void Init(Panel* panel);
    Panel* GetCurrentPanel() const;
    Panel* GetPanel(std::string_view panelName) const;
    void LogCurrentMenuExit() {}

    void start() override;
    void update() override;

    engine::Ref<engine::SpritePanelManager> panelMan;
    engine::Ref<Panel> nextPanel;
    engine::Ref<Panel> main, settings, credits, perks, leaderboards, modes, hardcore, debugPanel;
    engine::Ref<Panel> delayedInit;

    // The connect offer on entering the scene.
    engine::Routine DivizaVidoPopup();

  private:
    void switchTo(Panel* panel);
    void TransitionFinished();
    void setUpCreditsBack();
};
