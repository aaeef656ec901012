#pragma once
// Small popups of the menus: the detail-level choice, the update request, the warning before a
// screen a controller cannot drive, and the weapon-pack download progress.
#include <string>

#include "ui/popups/script_popupManager.h"

class WeaponDLCManager;

// Starts on the button of the current detail level: 0 low, 1 high.
class GraphicsPopup : public script_popup {
    HF_BEHAVIOUR(GraphicsPopup, script_popup)
    HF_METHODS(HF_METHOD(High), HF_METHOD(Low), HF_METHOD(Dismiss))

    void Init() override;
    void High();
    void Low();
};

class UpgradeMessagePopup : public script_popup {
    HF_BEHAVIOUR(UpgradeMessagePopup, script_popup)
    HF_METHODS(HF_METHOD(OnUpgradePressed), HF_METHOD(Dismiss))

    // Opens the store page (not on TV devices), then closes.
    void OnUpgradePressed();
    std::string storePageUrl;  // a setting of the template
};

class NonControllerAreaPopup : public script_popup {
    HF_BEHAVIOUR(NonControllerAreaPopup, script_popup)
    HF_METHODS(HF_METHOD(Cancel), HF_METHOD(Continue))

    void Init() override;
    void Cancel() override { script_popup::Dismiss(); }
    // Replays the saved menu press, then closes.
    void Continue();
};

class DownloadingPopup : public script_popup {
    HF_BEHAVIOUR(DownloadingPopup, script_popup)

    void start() override;
    void Init() override;
    void update() override;
    void SetText(const std::string& text);
    // The download failed: closes the popup only when it is still the top one.
    static void DismissIfOnTop();

    engine::Ref<engine::SpriteText> textContainer;
    engine::Ref<WeaponDLCManager> weaponDLCManager;
    float rotation = 0.0f;
    engine::Ref<engine::GameObject> spinner;
    float spinRate = 8.0f;   // steps per second
    float segments = 12.0f;  // steps per turn
    std::string downloadText;
};
