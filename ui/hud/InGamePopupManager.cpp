/*
 * Runs notifications one after another. QueueUpPopups appends to the queue, update launches the
 * front entry and sets isPopupPlaying, and the notification's end comes back through one static
 * event that clears the flag. The next entry therefore starts in a later update, not inside the
 * event.
 */
#include "ui/hud/InGamePopupManager.h"

#include "engine/Animation.h"
#include "engine/StaticRegistry.h"

namespace {
engine::Event<>& finishedEvent() {
    static engine::Event<> event;
    return event;
}
}  // namespace

HF_STATIC_RESET(inGamePopupFinished) {
    finishedEvent().clear();
}

void InGamePopup::OnPopupFinished() {
    InGamePopupManager::popupFinished().invoke();
}

void InGamePopup::Finish() {
    // Switched off before reporting, so listeners find the notification already gone.
    gameObject().setActive(false);
    OnPopupFinished();
}

void InGamePopup::PlayClip() {
    auto* anim = getComponent<engine::Animation>();
    if (!anim) return;
    anim->stop();
    anim->rewind();
    anim->play();
}

void InGameNotification::LaunchPopup() {
    gameObject().setActive(true);
    PlayClip();
}

engine::Event<>& InGamePopupManager::popupFinished() {
    return finishedEvent();
}

void InGamePopupManager::awake() {
    finishedToken_ = popupFinished().add([this] { OnPopupFinished(); });
}

void InGamePopupManager::onDestroy() {
    // The listener captures this, so it must not outlive the manager.
    popupFinished().remove(finishedToken_);
}

void InGamePopupManager::Init() {
    isPopupPlaying = false;
    queuedUpPopup.clear();
    queueMade_ = true;
    DeactivateAllPopups();
}

InGamePopup* InGamePopupManager::QueueUpPopups(InGamePopupType type) {
    for (const InGamePopupPair& pair : popups) {
        // A pair with an empty reference is passed over, so a later pair of the same kind can
        // still serve. Repeated requests queue the same notification again.
        if (pair.popupType != type || !pair.popup) continue;
        if (queueMade_) queuedUpPopup.push_back(pair.popup);
        return pair.popup.get();
    }
    return nullptr;
}

void InGamePopupManager::DeactivateAllPopups() {
    bool cutOff = false;
    for (const InGamePopupPair& pair : popups) {
        if (!pair.popup) continue;
        // Read before the object is switched off, since afterwards activeSelf would be false for
        // all of them.
        cutOff = cutOff || pair.popup->gameObject().activeSelf();
        pair.popup->gameObject().setActive(false);
    }
    if (cutOff) isPopupPlaying = false;
}

void InGamePopupManager::update() {
    if (isPopupPlaying || queuedUpPopup.empty()) return;
    engine::Ref<InGamePopup> next = queuedUpPopup.front();
    // Removed before the null test, so a notification that no longer exists cannot block the
    // queue.
    queuedUpPopup.pop_front();
    if (!next) return;
    // Playing before it launches: a popup with nothing to play reports its end at once.
    isPopupPlaying = true;
    next->gameObject().setActive(true);
    next->LaunchPopup();
}
