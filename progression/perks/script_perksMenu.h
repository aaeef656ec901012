#pragma once
// The perks menu on the sprite UI kit: the panel "PerksMenu" of the run scene's panel manager,
// under the canvas perks screen. It keeps the controller navigation and the back key, chooses
// which perks the current mode shows and lays their buttons out in one centred row, and has a
// play route of its own. Its back and canvas play actions go to the canvas screen. On a player's
// very first launch it starts the first run once the scene has been drawn.
#include <string>
#include <vector>

#include "core/Hollowfield.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/UIButton.h"
#include "progression/perks/script_perkManager.h"
#include "ui/BaseMenu.h"

class CTAStateButton;
class PerksCanvasManager;
class StringTable;
class script_HUDMenu;
class script_popup;

class script_perksMenu : public BaseMenu {
    HF_BEHAVIOUR(script_perksMenu, BaseMenu)
    HF_METHODS(HF_METHOD(Forward), HF_METHOD(Back), HF_METHOD(WatchVideo), HF_METHOD(NavToPlayingGameAttempt),
               HF_METHOD(OnReplayButtonPressed), HF_METHOD(CantAffordPerksPopup))

    using PERK = script_perkManager::PERK;

    struct ModePerksDefinition {
        Hollowfield::GAME_MODE mode = Hollowfield::GAME_MODE::CLASSIC;
        std::vector<PERK> perks;
        bool ContainsPerk(PERK perk) const;
    };

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void Init();
    void Back();
    void Forward();
    void Play();
    void NavToPlayingGameAttempt();
    void ReturnToMenu(const std::string& panelName);
    const ModePerksDefinition* GetCurrentPerks() const;
    void SwapPerksBasedOnMode();
    void UpdatePerkPositioning(const ModePerksDefinition& currentPerks);
    void UpdateSelectedPerks();
    void UpdatePerkCount();
    void UpdateCTAButton();
    void UpdateWatchVideoState(bool overrideWatchState);
    void UpdateWatchVideoRewardValue();
    void SetupReplayKitButton();
    void SetupReplayToggle();
    void OnReplayButtonPressed();
    void ToggleButton(engine::UIButton* btn, bool state);
    void FreeLabel(engine::UIButton* btn);
    void UnequipLabel(engine::UIButton* btn);
    void EquipLabel(engine::UIButton* btn);
    void PerkToggled(engine::UIButton* control);
    void SetInputEnabled(bool enabled) { preventPlayInput = !enabled; }
    void WatchVideo();
    engine::Routine DelayInput();
    engine::Routine LaunchCantAffordPerksPopup();
    void CantAffordPerksPopup();
    void OnPerksPopupDissmissed(script_popup* popup);
    void PrecacheCallback();
    void OnVideoReady() { UpdateWatchVideoState(true); }
    void OnVideoWatched();
    void OnVideoRewarded() { UpdateSelectedPerks(); }
    void MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton,
                     bool usePrevTierButton) override;
    void MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton,
                       bool usePrevTierButton) override;

    // The x position of the i-th of n buttons in the centred row, for spacing and toggle scale s.
    static float RowPosition(float perkSpacing, float s, int i, int n);

    std::vector<ModePerksDefinition> perkDefinitions;
    float perkSpacing = 1.0f;
    engine::Ref<engine::SpriteText> perkTokensLabel;
    engine::Ref<engine::SpriteText> perkCostLabel;
    std::vector<engine::Ref<engine::UIButton>> perkButtons;  // element p is perk p
    engine::Ref<script_HUDMenu> hudMenu;
    engine::Ref<engine::UIButton> blackOverlay;
    engine::Ref<CTAStateButton> playButton;
    engine::Ref<engine::GameObject> watchVideoButton;
    engine::Ref<engine::GameObject> watchVideoInActive;
    std::vector<engine::Ref<engine::SpriteText>> videoRewardValueTextNodes;
    engine::Ref<engine::GameObject> ReplayButton;
    int runs = 0;
    engine::Ref<script_perkManager> perkManager;
    engine::Ref<StringTable> strings;
    bool leavingScreen = false;
    bool perksEquipedOnEnteringMenu = false;
    engine::Ref<::PerksCanvasManager> PerksCanvasManager;
    bool preventPlayInput = false;

  private:
    int ButtonIndex(const engine::UIButton* control) const;
    std::string Translate(const std::string& id) const;
    bool replayRecording_ = false;
    std::vector<engine::EventToken> buttonTokens_;
    engine::EventToken watchedToken_ = 0, readyToken_ = 0, rewardedToken_ = 0;
    engine::EventToken popupToken_ = 0;
    engine::Ref<script_popup> popupHeard_;
};
