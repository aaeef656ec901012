#pragma once
// The popups that offer the social-network connection: the connect offer (popup kind
// DIVIZAVIDO) and a one-label connect prompt.
#include "engine/ui/SpriteText.h"
#include "engine/ui/UIButton.h"
#include "ui/popups/script_popupManager.h"

class script_leaderboardsMenu;
class script_orvekExtras;

class FacebookPopup : public script_popup {
    HF_BEHAVIOUR(FacebookPopup, script_popup)
    HF_METHODS(HF_METHOD(Connect), HF_METHOD(Cancel), HF_METHOD(Dismiss))

    engine::Ref<script_leaderboardsMenu> m_leaderboardsMenu;
    engine::Ref<script_orvekExtras> extras;
    engine::Ref<engine::UIButton> connectButton;
    engine::Ref<engine::UIButton> cancelButton;

    void onEnable() override;
    void NextButton() override;
    void PreviousButton() override;
    void Init() override;
    // Offline: the internet-connection popup over this one. Otherwise banners hidden, this popup
    // closed and, with the SDK ready, the login; its bind refreshes the boards.
    void Connect();
    void Cancel() override;

  private:
    void FindLeaderboardsMenu();
    bool found_ = false;
};

class FacebookLoginPopup : public script_popup {
    HF_BEHAVIOUR(FacebookLoginPopup, script_popup)

    engine::Ref<engine::SpriteText> m_txtFacebookLogin;
    void awake() override;
};

namespace hf::engagement {
// The social popups' templates under the popup manager's root; null for other kinds.
script_popup* buildSocialPopup(engine::GameObject& root, script_popupManager::POPUPS kind);
}  // namespace hf::engagement
