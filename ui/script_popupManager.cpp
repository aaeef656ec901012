/*
 * Keeps the open popups as a stack that closes from the top. LaunchPopup pushes and shows an entry
 * of popups, and currentPopup mirrors the top of stack_. DismissButton goes to HandleBackButton,
 * which cancels the top popup; its virtual Dismiss then calls back into DismissPopup to pop the
 * stack and raises onDismissed. The input mode follows: POPUP on each launch, MENU once the stack
 * is empty.
 */
#include "ui/script_popupManager.h"

#include <cctype>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/SpriteText.h"
#include "run/input/ControllerInputManager.h"
#include "run/script_moveAction.h"

void script_popup::Dismiss() {
    engine::Log::info("script_popup Dismiss Called");
    if (isBeingDismissed) return;
    isBeingDismissed = true;
    if (script_popupManager* manager = script_popupManager::Instance()) manager->DismissPopup();
    // The flag drops before onDismissed runs, so a handler that relaunches this popup can also
    // dismiss it again.
    isBeingDismissed = false;
    onDismissed.invoke();
    if (ControllerInputManager::IsControllerConnected() && script_moveAction::gameGoing())
        ControllerInputManager::AllowGamePausing(true);
}

void script_popup::DismissButton() {
    if (script_popupManager* manager = script_popupManager::Instance()) manager->HandleBackButton();
}

void GenericPopup::SetText(std::string_view text) {
    message_.assign(text);
    for (char& c : message_) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (textContainer) textContainer->setText(message_);
}

script_popupManager* script_popupManager::Instance() {
    if (!s_instance) {
        // A manager found in the scene is stored here, while a new one registers itself in awake,
        // which must have run before the return below.
        if (auto* found = engine::Engine::current().findObjectOfType<script_popupManager>(true))
            s_instance = found;
        else
            engine::GameObject::create("PopupManager").addComponent<script_popupManager>();
    }
    return s_instance.get();
}

bool script_popupManager::PopupsActive() {
    return s_instance && s_instance->currentPopup;
}

void script_popupManager::awake() {
    if (!s_instance) s_instance = this;
}

void script_popupManager::onDestroy() {
    if (s_instance.get() == this) s_instance.reset();
}

script_popup* script_popupManager::LaunchPopup(POPUPS kind, bool init) {
    const int index = int(kind);
    // GENERIC is 8, so popups needs at least nine entries for it to pass this check.
    if (index < 0 || index >= int(popups.size())) {
        engine::Log::error("ERROR: Accessing popups array out of bounds. Popups length=" +
                           std::to_string(popups.size()) + " Index used=" + std::to_string(index));
        return nullptr;
    }
    script_popup* popup = popups[std::size_t(index)].get();
    if (!popup) {
        engine::Log::error(
            "ERROR: Popup NOT found! Check the array Popups in PopupManager found in the scene, you may be "
            "missing a link to a valid popup - " +
            engine::name(kind));
        return nullptr;
    }
    popup->gameObject().setActive(true);
    stack_.push_back(popup);
    currentPopup = popup;
    ControllerInputManager::SwitchInputMode(INPUT_MODE::POPUP);
    if (init) popup->Init();
    return popup;
}

void script_popupManager::DismissPopup() {
    if (!currentPopup) return;
    currentPopup->gameObject().setActive(false);
    if (!stack_.empty()) stack_.pop_back();
    while (!stack_.empty() && !stack_.back()) stack_.pop_back();
    // With A below B, dismissing B makes A current and input stays in POPUP; dismissing A empties
    // the stack. Launching B did not hide A, so A needs no new setActive. Entries that have become
    // null were dropped above.
    currentPopup = stack_.empty() ? nullptr : stack_.back().get();
    if (!currentPopup) ControllerInputManager::SwitchInputMode(INPUT_MODE::MENU);
}

bool script_popupManager::HandleBackButton() {
    if (!currentPopup) return false;
    currentPopup->Cancel();
    return true;
}
