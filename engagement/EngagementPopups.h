#pragma once
// The two engagement prompts: turning the re-engagement notifications on, and rating the game in
// the store. Each choice counts a showing of its popup rule and sends one analytics event.
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "ui/popups/script_popupManager.h"

class EnableNotificationsPopup : public script_popup {
    HF_BEHAVIOUR(EnableNotificationsPopup, script_popup)
    HF_METHODS(HF_METHOD(EnableNotifications), HF_METHOD(Dismiss), HF_METHOD(Cancel))

    static constexpr const char* kRule = "ENABLE_NOTIFICATIONS";

    // Accept: notifications on, push registration, the two notifications queued, then closed.
    void EnableNotifications();
    // Decline (and the back key).
    void Dismiss() override;
    void PlaySoundEffect(const std::string& clipName);

    std::vector<engine::AudioClipRef> clips;
};

class RateGamePopup : public script_popup {
    HF_BEHAVIOUR(RateGamePopup, script_popup)
    HF_METHODS(HF_METHOD(RateGame), HF_METHOD(Dismiss), HF_METHOD(Cancel))

    static constexpr const char* kRule = "RATE_GAME";

    // Accept: opens the store page; the game counts as rated only when the page opened.
    void RateGame();
    // Decline (and the back key): the rating stays as it was.
    void Dismiss() override;
    void update() override;
    void PlaySoundEffect(const std::string& clipName);
    // The store page: the link service's rate link unless the template sets another.
    std::string RateGameLink() const;

    std::vector<engine::AudioClipRef> clips;
    std::string rateGameLink;
};

namespace hf::engagement {
// The engagement popups of the popup manager's template; null for other kinds.
script_popup* buildEngagementPopup(engine::GameObject& root, script_popupManager::POPUPS kind);
}  // namespace hf::engagement
