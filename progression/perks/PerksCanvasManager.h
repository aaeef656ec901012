#pragma once
// The perks screen drawn with the canvas UI, between the mission screen and the run: one panel
// per perk with its switch and boost button, the price of the switched-on perks, the free-perks
// video, the coin store, the armoury, the way back to the missions and the play button. The sprite
// perks menu under it (script_perksMenu) forwards its back and play actions here.
//
// Buttons a driver presses, under the screen's object "PerksCanvas": "PlayButton", "BackButton",
// "CoinStoreButton", "ArmoryButton", "FreePerksButton", and per perk
// "Panels/Perk Panel - SKIP_AHEAD/Toggle" and ".../BoostButton".
#include <string>
#include <vector>

#include "core/Hollowfield.h"
#include "engine/Animator.h"
#include "engine/Enum.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/canvas/Button.h"
#include "engine/ui/canvas/CanvasGroup.h"
#include "engine/ui/canvas/Image.h"
#include "engine/ui/canvas/Text.h"
#include "engine/ui/canvas/Toggle.h"
#include "progression/perks/script_perkManager.h"
#include "run/script_restartable.h"

class PerkBoostManager;
class PerkUIPanel;
class PerksTotalCost;
class script_HUDMenu;
class script_popup;
namespace engine {
class SpritePanelManager;
}

class PerksCanvasManager : public engine::Behaviour {
    HF_BEHAVIOUR(PerksCanvasManager, engine::Behaviour)
    HF_METHODS(HF_METHOD(NavToMissionsAction), HF_METHOD(EnableInteractionsWithCanvas),
               HF_METHOD(NavToMissionsMenu), HF_METHOD(NavToPlayingGameAttempt),
               HF_METHOD(NavToCoinStorePopup), HF_METHOD(NavToArmory),
               HF_METHOD(AttemptToWatchVideoForFreePerks))

    HF_NESTED_ENUM(UIMode, int, Canvas, Original)

    // The screen in the loaded scene; null when there is none.
    static PerksCanvasManager* Find();

    void onEnable() override;
    void onDisable() override;

    void SetUIMode(UIMode activeMode);
    UIMode CurrentUIMode() const { return mode_; }
    void FixRed();
    void NavToMissionsMenu();
    void NavToMissionsAction();
    void OpenMissions();
    void NavToPlayingGameAttempt();
    void OpenGameplay();
    void OpenNotEnoughCoinsPopup();
    void NavToCoinStorePopup();
    void OpenCoinStore();
    void NavToArmory();
    void OpenArmory();
    void AttemptToWatchVideoForFreePerks();
    void AttemptToWatchVideoForBoost(PerkUIPanel* perkPanelOfPerkForBoosting);
    bool ShowVideoIfAvailable(PerkUIPanel* panel);
    bool OpenNoConnectionPopup();
    void OpenNoVideosPopup();
    void SetPerksFree(bool status);
    void OnRewardedVideoRewarded_CanvasManager(const std::string& placementId, const std::string& reward,
                                               int quantity);
    void HandleButtonSelectionState();
    void EnableInteractionsWithCanvas();
    void OnPopupDissmissed(script_popup* popup);

    // The mission screen's way here: the screen shown, the sprite panel "PerksMenu" brought in
    // and its menu initialised. False (with an error line) when the loaded scene has no screen.
    static bool OpenFromMissions();

    engine::Ref<script_HUDMenu> hudMenu;
    engine::Ref<engine::SpritePanelManager> panelMan;
    engine::Ref<engine::canvas::Text> totalCoinDisplay;
    engine::Ref<engine::canvas::CanvasGroup> perksCanvasObject;
    engine::Ref<PerksTotalCost> perksTotalCost;
    std::vector<engine::Ref<PerkUIPanel>> perkUiPanels;
    engine::Ref<PerkBoostManager> perkBoostManager;
    engine::Ref<engine::canvas::Button> freePerksForIviButton;
    engine::Ref<engine::GameObject> UIToSelectByDefault;
    engine::Ref<PerkUIPanel> perkPanelToBoostAfterIVI;

  private:
    void ListenForDismissal(script_popup* popup);
    PerkBoostManager* Boosts() const;

    UIMode mode_ = UIMode::Original;
    engine::EventToken rewardedToken_ = 0;
    bool rewardedListening_ = false;
    // The popups this screen listens to, with their tokens.
    struct Listening {
        engine::Ref<script_popup> popup;
        engine::EventToken token = 0;
    };
    std::vector<Listening> listening_;
};

class PerkUIPanel : public engine::Behaviour {
    HF_BEHAVIOUR(PerkUIPanel, engine::Behaviour)
    HF_METHODS(HF_METHOD(SetUIBasedOnBoostStatusBeingTrue), HF_METHOD(WatchVideoToBoostThisPerk))

    using PERK = script_perkManager::PERK;

    PERK GetPerkType() const { return perkType; }
    // The panel's switch; the first among its children when none was set, kept once found.
    engine::canvas::Toggle* Toggle();
    void SetupPerkPanelUIWhenOpeningCanvas();
    void HideThisPerk();
    void SetupIndividualPerkQualities();
    void DetermineIntialToggleStatus();
    void ToggleGameplayStatusForPerk(bool active);
    std::string GetTranslationFor(const std::string& stringKey) const;
    void SetPerkFree(bool status);
    void SetToggleToStateFromPlayersLastSelection();
    void AnimatePerkToBoostedStatusInUI();
    void SetUIBasedOnBoostStatusBeingTrue() { SetUIBasedOnBoostStatus(true); }
    void SetUIBasedOnBoostStatus(bool boostActive);
    void WatchVideoToBoostThisPerk();
    void TemporarilyFreezePerkToggle() {}
    void EnableToggle();
    // The current mode is one of applicableModes.
    bool OfferedInCurrentMode() const;

    PERK perkType = PERK::STARTING_WEAPON;
    std::vector<Hollowfield::GAME_MODE> applicableModes;
    std::string inactiveSprite;
    engine::Ref<engine::canvas::Image> inactiveImage;
    std::string activeSprite;
    engine::Ref<engine::canvas::Image> activeImage;
    engine::Color highlightColor{1.0f, 0.8f, 0.2f, 1.0f};
    std::string perkHeaderStringKey;
    engine::Ref<engine::canvas::Text> perkHeaderText;
    std::string UnboostedValueStringKey;
    engine::Ref<engine::canvas::Text> PerkValueText;
    std::string BoostToStringKey;
    engine::Ref<engine::canvas::Text> ButtonBoostToText;
    std::string BoostedValueStringKey;
    engine::Ref<engine::canvas::Text> ButtonValueText;
    engine::Ref<engine::GameObject> boostButton;
    engine::Ref<engine::GameObject> timerDisplay;
    engine::Ref<engine::Animator> animationIntoBoostedState;
    engine::Ref<PerksCanvasManager> perksCanvasManager;
    engine::Ref<PerkBoostManager> perkBoostManager;
    engine::Ref<PerksTotalCost> perksTotalCost;
    engine::Ref<engine::canvas::Toggle> toggle;
};

class PerksTotalCost : public engine::Behaviour {
    HF_BEHAVIOUR(PerksTotalCost, engine::Behaviour)

    // Recomputes and shows the price of the switched-on perks. A perk the run gives free (the
    // daily challenge's dog) is not counted: the run start does not charge it either.
    void ToggleUpdated();
    void SetPerksAreFree(bool status);
    int GetTotalCost() const { return TotalCost; }
    void SetTotalCost(int cost) { TotalCost = cost; }

    int TotalCost = 0;
    std::vector<engine::Ref<engine::canvas::Toggle>> _PerkToggles;
    engine::Ref<engine::canvas::Text> _TotalCostText;
    int SinglePerkCost = 100;
    bool perksAreFree = false;
};

// Beside the screen: every run start, by whichever route, hides the screen, so a run never
// plays under it.
class PerksScreenRunStart : public script_restartable {
    HF_BEHAVIOUR(PerksScreenRunStart, script_restartable)

    void start() override { AddToRestartList(); }
    void Init() override;

    engine::Ref<PerksCanvasManager> screen;
};
