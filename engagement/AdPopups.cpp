/*
 * Drives the wait overlay, the no-video popup and the results-screen state around rewarded videos,
 * and builds the two popups. The overlay and the animation state don't call each other: a cancel
 * is passed on through the static InterstitialManager::videoCancelled. The animation state starts
 * its video on entry, then turns the watched event and the polled finish into animator triggers.
 * Buttons reach their handlers by method name, so the names given to the builder must match those
 * registered in the classes.
 */
#include "engagement/AdPopups.h"

#include "engagement/AdManager.h"
#include "engagement/InterstitialManager.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "store/WatchVideoHelpers.h"
#include "ui/popups/PopupBuilders.h"

// ---- Darkenator ---------------------------------------------------------------------------------

void Darkenator::Init() {
    script_popup::Init();
    // Cleared on every Init, so an overlay that is shown again doesn't start out marked as being
    // dismissed.
    isBeingDismissed = false;
}

void Darkenator::SetAllowCancel(bool allowCancel) {
    if (cancelButton) cancelButton->setActive(allowCancel);
}

void Darkenator::start() {
    script_popup::start();
    engine::Log::info("Darkenator Launched.");
}

void Darkenator::update() {
    script_popup::update();
    // Six steps a second at 30 degrees each make a full turn in two seconds.
    rotation += 6.0f * engine::Time::deltaTime();
    // A long frame is caught up in one go: 0.5 s adds 3.0, which gives three steps, or 90 degrees.
    // The fraction left over carries into the next frame.
    while (rotation >= 1.0f) {
        if (spinnerObject) spinnerObject->transform().rotate({0.0f, 0.0f, -30.0f});
        rotation -= 1.0f;
    }
}

void Darkenator::RemoveDarkenator() {
    engine::Log::info("Darkenator Cancelled");
    Dismiss();
}

void Darkenator::Cancel() {
    engine::Log::info("Cancel video playing");
    // Set before Dismiss, so code that runs on the dismissal already sees the cancel.
    // RemoveDarkenator closes the same overlay without setting it.
    InterstitialManager::videoCancelled = true;
    Dismiss();
}

// ---- NoVideoPopup -------------------------------------------------------------------------------

void NoVideoPopup::FreeDealOnClick() {
    if (engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable) {
        AdManager::ShowOfferWall();
        return;
    }
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->LaunchInternetConnectionPopup();
}

// ---- WaitingForVideoAnimBehavior ---------------------------------------------------------------

void WaitingForVideoAnimBehavior::onStateEnter(engine::Animator& a, const engine::AnimatorStateInfo&, int) {
    animator = &a;
    // Entering again without an exit must not add a second handler, which would overwrite the
    // token needed to remove the first.
    if (!listening_) {
        watched_ = InterstitialManager::OnVideoWatched().add([this] { OnVideoWatched(); });
        listening_ = true;
    }
    // Started after the handler is in place, so a video that completes at once is still noticed.
    WatchVideoHelpers::WatchVideo(InterstitialManager::IVIOrigin::RESULTS,
                                  InterstitialManager::Reward::MULTIPLIER);
}

void WaitingForVideoAnimBehavior::onStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&, int) {
    // Polled on each update of the state, so the closed trigger can be set more than once before
    // the animator leaves it.
    if (InterstitialManager::IsAdFinished()) OnVideoClosed();
}

void WaitingForVideoAnimBehavior::onStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) {
    if (listening_) InterstitialManager::OnVideoWatched().remove(watched_);
    listening_ = false;
}

void WaitingForVideoAnimBehavior::OnVideoWatched() {
    if (animator) animator->setTrigger("video_complete");
}

void WaitingForVideoAnimBehavior::OnVideoClosed() {
    if (animator) animator->setTrigger("video_closed");
}

// ---- templates ----------------------------------------------------------------------------------

namespace hf::engagement {

script_popup* buildAdPopup(engine::GameObject& root, script_popupManager::POPUPS kind) {
    using POPUPS = script_popupManager::POPUPS;
    using namespace hf::ui;
    if (kind == POPUPS::DARKENATOR) {
        auto& p = popupObject<Darkenator>(root, "DARKENATOR");
        // Kept on the popup because update turns the spinner and SetAllowCancel shows or hides the
        // button; both skip a reference that is unset.
        p.spinnerObject = &child(p.gameObject(), "Spinner");
        engine::UIButton& cancel = button(p.gameObject(), "ButtonCancel", p, "Cancel");
        p.cancelButton = &cancel.gameObject();
        return &p;
    }
    if (kind == POPUPS::NO_MORE_VIDEOS) {
        auto& p = popupObject<NoVideoPopup>(root, "NO_MORE_VIDEOS");
        label(p.gameObject(), "txt_NO_MORE_VIDEOS");
        button(p.gameObject(), "ButtonFreeDeal", p, "FreeDealOnClick");
        button(p.gameObject(), "ButtonClose", p, "Dismiss");
        return &p;
    }
    return nullptr;
}

}  // namespace hf::engagement
