/*
 * Runs the pop-ups that offer a social login and builds them from code. buildSocialPopup() creates
 * the objects and wires buttons to methods by name; Init() then finds the leaderboards screen and
 * sets up controller navigation. Connect() closes the offer and starts the login through
 * FacebookPlugin, whose bind callback refreshes whichever board screen is showing. Cancel() closes
 * it and tells the leaderboards screen, if one was found.
 */
#include "engagement/FacebookPopups.h"

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/localisation/StringExtensions.h"
#include "core/localisation/StringTable.h"
#include "engagement/AdManager.h"
#include "engagement/FacebookPlugin.h"
#include "engagement/InviteFriendsSelector.h"
#include "engagement/script_orvekExtras.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "progression/boards/script_leaderboardsMenu.h"
#include "progression/results/LeaderBoardMenu.h"
#include "run/input/ControllerInputManager.h"
#include "ui/popups/PopupBuilders.h"

namespace {
bool online() {
    // Every state other than NotReachable counts as online, so this does not prove that a server
    // can be reached.
    return engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
}
}  // namespace

void FacebookPopup::onEnable() {
    script_popup::onEnable();
    // The base runs on every enable, but the manager is looked up only on the first.
    if (found_) return;
    found_ = true;
    extras = hf::core::manager<script_orvekExtras>();
}

void FacebookPopup::FindLeaderboardsMenu() {
    // The popups live under the popup manager, not under the screen that opened them: the
    // leaderboards screen is the one showing in the scene when the offer opens.
    engine::Transform* parent = transform().parent();
    // A menu found under the grandparent is preferred, and the scene is searched only if there is
    // none. The result may still be null, so users of m_leaderboardsMenu must test it.
    engine::Transform* grandparent = parent ? parent->parent() : nullptr;
    m_leaderboardsMenu =
        grandparent ? grandparent->getComponentInChildren<script_leaderboardsMenu>(true) : nullptr;
    if (!m_leaderboardsMenu)
        if (auto* shown = engine::Engine::current().findObjectOfType<script_leaderboardsMenu>())
            m_leaderboardsMenu = shown;
    if (!m_leaderboardsMenu)
        engine::Log::info("[FacebookSync] Could not find leaderboards menu or results menu.");
}

void FacebookPopup::Init() {
    FindLeaderboardsMenu();
    StringExtensions::TranslateRecursively(gameObject());
    ResetBaseMenu();
    // Both buttons must already be set, as buildSocialPopup() does. Connect takes index 0 and
    // cancel index 1, after the reset has cleared the base menu.
    AddBaseMenuButton(connectButton.get(), 0, false, false);
    AddBaseMenuButton(cancelButton.get(), 1, false, false);
    ControllerInputManager::SetPopupDelegate(this, 0.0f);
    SetIsPopup(true);
}

void FacebookPopup::NextButton() {
    // Only tier 1 is special here; elsewhere the base class moves the selection. PreviousButton()
    // treats tier 0 in the same way.
    if (GetCurrentTierNumber() == 1)
        MoveDownATier(false, -1, -1, false);
    else
        script_popup::NextButton();
}

void FacebookPopup::PreviousButton() {
    if (GetCurrentTierNumber() != 0)
        script_popup::PreviousButton();
    else
        MoveUpATier(false, -1, -1, false);
}

void FacebookPopup::Connect() {
    if (isBeingDismissed) return;
    script_popupManager* popups = script_popupManager::Instance();
    // When offline this pop-up stays open under the connection notice, so the player can try
    // again.
    if (!online()) {
        if (popups) popups->LaunchInternetConnectionPopup();
        return;
    }
    AdManager::HideBannerAds();
    Dismiss();
    FacebookPlugin* social = hf::core::manager<FacebookPlugin>();
    // The pop-up is already dismissed by now, so without a ready plugin the press simply closes
    // the offer.
    if (!social || !social->IsInitialised()) return;
    // Captured in place of "this", because the pop-up is being dismissed and may be gone before
    // the login finishes.
    engine::Ref<script_leaderboardsMenu> boards = m_leaderboardsMenu;
    // The null argument is the result callback, so a failed or cancelled login is not reported
    // here. The function given is the bind callback, which the plugin hands to the backend client
    // after a successful login.
    social->FBLogin(nullptr, [boards] {
        // The screen may have been closed or hidden during the login; the results board, if there
        // is one, is then told instead.
        if (boards && boards->gameObject().activeInHierarchy()) {
            boards->OnFacebookLoggedIn();
            return;
        }
        if (auto* menu = engine::Engine::current().findObjectOfType<LeaderBoardMenu>())
            menu->OnFacebookLoggedIn();
    });
}

void FacebookPopup::Cancel() {
    // Through the base, so a second press while the popup goes does not close the one below.
    if (isBeingDismissed) return;
    Dismiss();
    if (m_leaderboardsMenu) m_leaderboardsMenu->FacebookCancelled();
}

void FacebookLoginPopup::awake() {
    script_popup::awake();
    Hollowfield* root = Hollowfield::Instance();
    // With no label or no string table the heading keeps the text it has.
    if (m_txtFacebookLogin && root && root->strings)
        m_txtFacebookLogin->setText(root->strings->Translate("TXT_FACEBOOKCONNECT"));
}

namespace hf::engagement {

// Gives null for a kind it does not build. Handlers are named by strings such as "Connect", which
// the compiler does not check against the methods, so a renamed method must be changed here too.
script_popup* buildSocialPopup(engine::GameObject& root, script_popupManager::POPUPS kind) {
    using POPUPS = script_popupManager::POPUPS;
    using hf::ui::button;
    using hf::ui::label;
    if (kind == POPUPS::DIVIZAVIDO) {
        auto& p = hf::ui::popupObject<FacebookPopup>(root, "FacebookConnect");
        label(p.gameObject(), "TXT_FACEBOOKCONNECT");
        // Both buttons are kept in the pop-up because Init() adds them to the controller menu.
        p.connectButton = &button(p.gameObject(), "ButtonConnect", p, "Connect");
        label(p.connectButton->gameObject(), "TXT_CONNECT");
        p.cancelButton = &button(p.gameObject(), "ButtonCancel", p, "Cancel");
        label(p.cancelButton->gameObject(), "TXT_NO_THANKS");
        return &p;
    }
    if (kind == POPUPS::CONNECT_TO_FACEBOOK) {
        auto& p = hf::ui::popupObject<FacebookLoginPopup>(root, "FacebookLogin");
        p.m_txtFacebookLogin = &label(p.gameObject(), "TXT_FACEBOOKCONNECT");
        label(button(p.gameObject(), "ButtonClose", p, "Dismiss").gameObject(), "TXT_NO_THANKS");
        return &p;
    }
    if (kind == POPUPS::FRIENDS_SELECTOR_POPUP) return &buildFriendsSelector(root);
    return nullptr;
}

}  // namespace hf::engagement
