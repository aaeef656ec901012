#pragma once
// Popups and the single popup manager. This first form shows and dismisses registered popups on a
// stack and keeps controller input in step; the popup set, transitions and HUD links join with
// the menu framework.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Enum.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "ui/BaseMenu.h"

namespace engine {
class SpriteText;
}

class script_popup : public BaseMenu {
    HF_BEHAVIOUR(script_popup, BaseMenu)

    // Prepares the popup's buttons and marks it a popup.
    virtual void Init() { isPopup = true; }
    // Asks the manager to dismiss the current popup; a second call while dismissing does nothing.
    virtual void Dismiss();
    void Cancel() { Dismiss(); }
    // The back key goes to the popup manager.
    void DismissButton() override;

    bool isBeingDismissed = false;
    // Raised once per dismissal, after the manager has closed the popup.
    engine::Event<> onDismissed;
};

// The one-message popup.
class GenericPopup : public script_popup {
    HF_BEHAVIOUR(GenericPopup, script_popup)

    // Shows the text upper-cased as the message.
    void SetText(std::string_view text);
    const std::string& message() const { return message_; }

    engine::Ref<engine::SpriteText> textContainer;

  private:
    std::string message_;
};

class script_popupManager : public engine::Behaviour {
    HF_BEHAVIOUR(script_popupManager, engine::Behaviour)

    HF_NESTED_ENUM(POPUPS, int, GENERIC = 8)

    // The single manager; made on first use.
    static script_popupManager* Instance();
    static script_popupManager* GetInstance() { return Instance(); }
    // The manager when one exists; never makes one.
    static script_popupManager* Find() { return s_instance.get(); }
    // A popup is shown. False while no manager exists.
    static bool PopupsActive();

    void awake() override;
    void onDestroy() override;

    // Shows the popup registered for the kind on top of the stack and switches controller input to
    // POPUP; none (with an error line) for a kind without a popup.
    script_popup* LaunchPopup(POPUPS kind, bool init);
    // Closes the top popup; the one below comes back, or controller input returns to MENU.
    void DismissPopup();
    // False when no popup shows; otherwise the top popup is cancelled.
    bool HandleBackButton();

    std::vector<engine::Ref<script_popup>> popups;  // by kind
    engine::Ref<script_popup> currentPopup;

  private:
    std::vector<engine::Ref<script_popup>> stack_;
    static inline engine::Ref<script_popupManager> s_instance;
};
