#pragma once
// The run's tutorial popups: the controls tutorial (a touch steering choice, or the connected
// game controller's layout) and the firing tutorial. Both pause the run and cover the HUD's
// play overlay while they are up.
#include <vector>

#include "run/input/ControllerInputManager.h"
#include "ui/popups/script_popupManager.h"

namespace engine {
class SpriteToggle;
}

class InGameControlsPopup : public script_popup {
    HF_BEHAVIOUR(InGameControlsPopup, script_popup)
    HF_METHODS(HF_METHOD(Dismiss), HF_METHOD(Cancel), HF_METHOD(SetTilt), HF_METHOD(SetTouch),
               HF_METHOD(SetVirtualRight), HF_METHOD(SetVirtualLeft))

    void Init() override;
    void update() override;
    // Any key dismisses it while a controller of no known type is connected.
    void Enable();
    // Shows the layout of the controller type: movement, or firing with showShootingInfo.
    void InitPopupForControllerType(CONTROLLER_TYPE type, bool showShootingInfo);
    void ShowKeyboardControls(bool showShootingInfo);
    void ShowMogaControls(bool showShootingInfo);
    void ShowGojiControls(bool showShootingInfo);

    // The scheme buttons; nothing during the input delay.
    void SetTilt() { pickScheme(0); }
    void SetTouch() { pickScheme(1); }
    void SetVirtualRight() { pickScheme(2); }
    void SetVirtualLeft() { pickScheme(3); }
    void SetControlScheme(int num);

    // Controller confirm and back: the touch scheme is stored and the tutorial goes.
    void SelectButton() override;
    void DismissButton() override;
    void Dismiss() override;

    engine::Ref<engine::GameObject> fireGroup;
    engine::Ref<engine::GameObject> moveGroup;

  private:
    void pickScheme(int num) {
        if (Ready()) SetControlScheme(num);
    }
    void closeToTouch(bool hideLayoutFirst);
    bool firstShown_ = false;
};

class ShootingPopup : public script_popup {
    HF_BEHAVIOUR(ShootingPopup, script_popup)

    void Init() override;
    // Shows the label of the stored scheme.
    void Enable();
    void SelectButton() override;
    void DismissButton() override;
    void Dismiss() override;

    engine::Ref<engine::SpriteToggle> controls;  // state number = the scheme
    std::vector<engine::Ref<engine::GameObject>> labels;

  private:
    // Reports the funnel step once per dismissal, however the popup went.
    engine::EventToken dismissedToken_ = 0;
    bool firstShown_ = false;
};
