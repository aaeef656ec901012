#pragma once
// The run's pause menu (panel "PauseMenu" beside the HUD): resume, leave for the front end,
// restart, language, pressure steering, sound and music, and two tabs: the current missions and
// the controls (touch schemes, or the connected game controller's layout). Driven by a
// controller through its BaseMenu grid.
#include <string>
#include <string_view>
#include <vector>

#include "ui/BaseMenu.h"

namespace engine {
class SpriteText;
class SpriteToggle;
}  // namespace engine

class ForceTouchToggle;
class MicroGoalBar;
class script_HUDMenu;
class script_microgoalManager;
class script_musicLoader;

class script_pauseMenu : public BaseMenu {
    HF_BEHAVIOUR(script_pauseMenu, BaseMenu)
    HF_METHODS(HF_METHOD(UnPause), HF_METHOD(Quit), HF_METHOD(Reset), HF_METHOD(SetTilt), HF_METHOD(SetTouch),
               HF_METHOD(SetVirtualRight), HF_METHOD(SetVirtualLeft), HF_METHOD(ToggleSound),
               HF_METHOD(ToggleMusic), HF_METHOD(ToggleLanguages), HF_METHOD(OnMicroGoalPressed),
               HF_METHOD(OnControlsPressed))

    void start() override;
    void update() override;
    void onApplicationPause(bool paused) override;

    // Set-up at every pause: tabs, grid, stored scheme, toggles from the profile.
    void Init();
    // Resumes the run.
    void UnPause();
    // Leaves the run for the front end's main menu.
    void Quit();
    // Restarts the run: the run scene is loaded again.
    void Reset();

    void SetTilt() { SetControlScheme(0); }
    void SetTouch() { SetControlScheme(1); }
    void SetVirtualRight() { SetControlScheme(2); }
    void SetVirtualLeft() { SetControlScheme(3); }
    // Stores the scheme (KEYBOARD off the phones), saves, and lays the steering out again.
    void SetControlScheme(int num);
    void ToggleSound();
    void ToggleMusic();
    void ToggleLanguages();
    void OnMicroGoalPressed();
    void OnControlsPressed();
    void RefreshTabs();
    void RefreshTabButtons() {}
    void SetMicrogoals();
    void SetControls();
    void PopulateMicrogoals();
    void SetControllerInfoHidden(bool hidden);
    void HideMogaControllerInfo(bool hidden);
    void HideGojiControllerInfo(bool hidden);
    void HideKeyboard(bool hidden);
    void HideOdie(bool hidden);
    static void SetHiddenRecursively(engine::GameObject* node, bool hidden);

    // ---- the sound and music toggles' four looks
    static void ToggleState(engine::SpriteToggle& toggle);
    static bool IsStateSelected(const engine::SpriteToggle& toggle);
    static void UpdateButtonState(engine::SpriteToggle* toggle, bool highlight);
    void UpdateButtonState(engine::SpriteToggle* toggle, int previousIndex, int newIndex);

    // ---- controller navigation
    void NextButton() override;
    void PreviousButton() override;
    void TabLeft() override { RefreshTabs(); }
    void TabRight() override { RefreshTabs(); }
    void MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton,
                     bool usePrevTierButton) override;
    void MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton,
                       bool usePrevTierButton) override;

    // ---- editor references
    engine::Ref<engine::SpriteToggle> soundToggle, musicToggle;
    engine::Ref<engine::UIButton> musicButton, soundButton;
    engine::Ref<engine::UIButton> controlButton;
    engine::Ref<engine::GameObject> controlButtonObj;
    engine::Ref<engine::GameObject> controlGroup;
    std::vector<engine::Ref<engine::UIButton>> controlButtons;  // by scheme value
    std::vector<engine::Ref<engine::GameObject>> controlButtonsImages;
    engine::Ref<engine::UIButton> microgoalButton;
    engine::Ref<engine::GameObject> microgoalButtonObj;
    engine::Ref<engine::GameObject> microgoalGroup;
    engine::Ref<ForceTouchToggle> forceTouchToggle;
    engine::Ref<script_HUDMenu> hud;
    engine::Ref<engine::GameObject> exitButton;
    engine::Ref<script_musicLoader> musicLoader;
    engine::Ref<script_microgoalManager> microgoals;
    std::vector<engine::Ref<MicroGoalBar>> bars;  // one per goal slot
    engine::Ref<engine::SpriteText> missionCounter;  // the mission number
    engine::Ref<engine::SpriteText> rewardValue;
    engine::Ref<engine::UIButton> playButton;
    bool showingControls = false;
    engine::Ref<engine::GameObject> mogaPro, mogaPocket, goji, keyboard, odie;
    engine::Ref<engine::UIButton> langaugeToggle;
    std::string languageOnEnter;
    int previousState = -1;

  private:
    void restoreScheme();
    static engine::GameObject* childOf(engine::GameObject* node, std::string_view name);
    std::int64_t openedAtFrame_ = -1;
};
