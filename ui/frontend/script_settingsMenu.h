#pragma once
// The settings panel of the front end: the touch steering scheme (or the connected controller's
// layout), sound and music, the language, pressure steering, the detail level (through a popup),
// customer support and the credits. Leaving it through its back button after a language change
// reloads the whole front end in the new language.
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "run/input/ControllerInputManager.h"
#include "ui/BaseMenu.h"

class ForceTouchToggle;
class StringTable;

class script_settingsMenu : public BaseMenu {
    HF_BEHAVIOUR(script_settingsMenu, BaseMenu)
    HF_METHODS(HF_METHOD(ReturnToMainMenu), HF_METHOD(SetTilt), HF_METHOD(SetTouch),
               HF_METHOD(SetVirtualRight), HF_METHOD(SetVirtualLeft), HF_METHOD(ToggleSound),
               HF_METHOD(ToggleMusic), HF_METHOD(ToggleLanguages), HF_METHOD(GraphicsPopup),
               HF_METHOD(Support), HF_METHOD(DeleteData), HF_METHOD(ToggleKiip),
               HF_METHOD(SetEnabledToggleState), HF_METHOD(OpenCredits))

    engine::Ref<engine::SpriteToggle> kiipToggle, musicToggle, soundToggle;
    engine::Ref<engine::GameObject> graphicsButton;
    // By scheme value: 0 tilt, 1 touch, 2 stick left, 3 stick right.
    std::vector<engine::Ref<Button>> controlButtons;
    std::vector<engine::Ref<engine::GameObject>> controlButtonsImages;
    engine::Ref<engine::AudioSource> musicTrack;
    engine::Ref<Button> backButton, creditsButton, contactUsButton, musicButton, soundButton, langaugeBtn;
    engine::Ref<engine::SpriteText> chooseASchemeText, weaponOnlyText;
    engine::Ref<engine::GameObject> mogaPro, mogaPocket, goji, keyboard, odie;
    engine::Ref<engine::GameObject> coinDoublerIcon;
    engine::Ref<ForceTouchToggle> forceTouchToggle;
    engine::Ref<engine::SpriteText> langaugeText;
    engine::Ref<StringTable> strings;
    std::string languageOnEnter;
    int previousState = -1;

    void Init();
    void ReturnToMainMenu();
    void SetTilt() { SetControlScheme(0); }
    void SetTouch() { SetControlScheme(1); }
    void SetVirtualRight() { SetControlScheme(2); }
    void SetVirtualLeft() { SetControlScheme(3); }
    void SetControlScheme(int num);
    void ControlsChanged(engine::SpriteToggle& control);
    void ToggleSound();
    void ToggleMusic();
    void ToggleLanguages();
    void GraphicsPopup();
    void Support();
    void DeleteData();
    // The credits button: the panel switcher shows the credits.
    void OpenCredits();
    // The connected controller's layout, or the touch schemes (or the keyboard) without one.
    void SwapToControllerScheme(bool showControllerInfo);
    // The same for a controller of the given type.
    void SwapToControllerScheme(bool showControllerInfo, CONTROLLER_TYPE type);
    void ShowKeyboardController(bool show);
    void ShowMogaControllerInfo(bool show);
    void ShowMogaControllerInfo(bool show, CONTROLLER_TYPE type);
    void ShowGojiController(bool show);
    void ShowOdieController(bool show);
    void ShowTouchControllerInfo(bool show);
    static void ToggleState(engine::SpriteToggle& toggle);
    static bool IsStateSelected(const engine::SpriteToggle& toggle);
    void UpdateButtonState(engine::SpriteToggle* toggle, int previousIndex, int newIndex);
    void ToggleKiip() {}
    void SetEnabledToggleState() {}

    void NextButton() override;
    void PreviousButton() override;

    // The panel's first activation, before its first Init.
    void awake() override;
    void update() override;

    // Front-end reloads asked by a language change (the scene load itself is asynchronous).
    int frontEndReloads = 0;

  private:
    void applyScheme(int n);
};

// The credits panel's own part: the player's support id line and the back key to the settings.
class script_creditsMenu : public engine::Behaviour {
    HF_BEHAVIOUR(script_creditsMenu, engine::Behaviour)

    engine::Ref<engine::SpriteText> zentroID;

    void Init();
    void awake() override;
    void update() override;
};
