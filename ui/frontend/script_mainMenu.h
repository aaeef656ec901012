#pragma once
// The title panel of the front end: play, achievements, leaderboards, settings, the web links,
// the maker's button, the lifetime totals and, in debug builds, the developer menu button. On TV
// devices the play button is its TV variant and the merchandise and leaderboards buttons are
// hidden. Controllers drive it through a grid: tier 0 the small buttons, tier 1 play, tier 2
// merchandise and the debug button.
#include <string>

#include "core/profile/PlayerProfile.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteText.h"
#include "ui/BaseMenu.h"

class script_mainMenu : public BaseMenu {
    HF_BEHAVIOUR(script_mainMenu, BaseMenu)
    HF_METHODS(HF_METHOD(LaunchAchievements), HF_METHOD(Leaderboards), HF_METHOD(LaunchMoreGames),
               HF_METHOD(Facebook), HF_METHOD(Twitter), HF_METHOD(Youtube), HF_METHOD(Homepage),
               HF_METHOD(Merchandise), HF_METHOD(FillScores))

    engine::Ref<engine::SpritePanelManager> panelManager;
    engine::Ref<Button> playButton, playButtonTV, leaderboardsButton;
    // The game-services achievements button (absent on devices without game services).
    engine::Ref<Button> achievementsButton;
    engine::Ref<Button> settingsButton, merchButton, debugButton;
    // The mode select (the panel switcher's Modes).
    engine::Ref<Button> modesButton;
    engine::Ref<engine::GameObject> tavlinButton;
    engine::Ref<engine::GameObject> debugMenuButton;
    engine::Ref<engine::GameObject> ButtonsMobile_Group, ButtonsFacebook_Group;
    engine::Ref<engine::GameObject> StoreBadgeButtons;
    engine::Ref<engine::SpriteText> totalDistance, totalKills;
    bool hidingSocialButtons = false;

    // Web addresses (settings).
    std::string linkBase = "https://hollowfield.example";
    std::string homepageUrl = "https://hollowfield.example";

    Button* UsedPlayButton() const;

    void Init();
    void FillScores();
    void LoadProfileValues() { FillScores(); }
    void LaunchAchievements();
    void Leaderboards();
    void LaunchMoreGames();
    void Facebook();
    void Twitter();
    void Youtube();
    void Homepage();
    void Merchandise();
    // True when the key is absent or its integer is not 0.
    static bool ProfileKeyInvalidOrTrue(PlayerProfile::CloudId id);
    static void SetEnabledRecursive(engine::GameObject& node, bool enabled);
    static void SetHiddenRecursive(engine::GameObject& node, bool hide);

    void NextButton() override;
    void PreviousButton() override;
    // The controller's back never quits.
    void DismissButton() override {}
    void MoveUpATier(bool startAtEnd, int specificTier, int specificButton, bool usePrevTierButton) override;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // Showings of the achievements (no game services here).
    int achievementsShown = 0;

  private:
    PlayerProfile::ReloaderToken reloader_{};
    bool hasReloader_ = false;
};
