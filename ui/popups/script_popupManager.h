#pragma once
// Popups and the single popup manager. The manager holds one popup object per kind, made once
// from the "PopupManager" template and kept across scenes, and shows them on a last-in-first-out
// stack: a new popup covers the one below, dismissing the top one brings the one below back.
// Around the stack it plays the in and out clips, shows the input blocker or hides the current
// menu panel, pauses a running game for pausing popups, takes the back key and shows a few
// follow-up messages 0.8 s after a dismissal.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Animator.h"
#include "engine/Enum.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "ui/BaseMenu.h"

namespace engine {
class SpriteText;
class SpritePanel;
}  // namespace engine

class script_popup : public BaseMenu {
    HF_BEHAVIOUR(script_popup, BaseMenu)
    HF_METHODS(HF_METHOD(Dismiss), HF_METHOD(Cancel))

    // Default set-up: every kit button under the button group in tier 0, navigation after 0.75 s.
    virtual void Init();
    // Popups that take a text override it.
    virtual void Init(const std::string& text) { (void)text; }
    // Asks the manager to dismiss the top popup; a second call while dismissing does nothing.
    virtual void Dismiss();
    // The popup is on top again / another popup covers it.
    virtual void OnNodeReactivated();
    virtual void OnNodeDeactivated();
    // The back key on the popup.
    virtual void Cancel() { Dismiss(); }
    // The controller's back goes to the popup manager.
    void DismissButton() override;

    // Input on or off for every active kit button under the popup.
    void EnableButtons(bool on);
    // The input delay is over.
    bool Ready() const { return !isBeingDelayed; }
    void DisableInputDelay();
    // Restarts the input delay (no delay with a controller connected).
    void StartInputDelay();
    // Raises the dismissal event and clears the dismissing flag.
    void Dismissed();
    bool MecanimControlled() const { return m_mecanimControlled; }
    void SetMecanimControlled(bool on) { m_mecanimControlled = on; }

    void awake() override;
    void start() override;
    void update() override;

    // Raised after the popup has been dismissed and deactivated.
    engine::Event<> onDismissed;
    bool tapToDimiss = false;
    bool disablesHUD = false;
    bool pauseGame = false;
    float inputDelay = 0.0f;  // seconds of real time
    bool replaceCurrentMenu = false;
    std::string name;
    engine::Ref<engine::GameObject> buttonGroup;  // else the child "buttons"
    float startTime = 0.0f;
    bool isBeingDelayed = false;
    bool isBeingDismissed = false;
    std::string popupPrefix = "Popup_";
    bool m_mecanimControlled = false;
};

// The one-message popup.
class GenericPopup : public script_popup {
    HF_BEHAVIOUR(GenericPopup, script_popup)

    void Init() override;
    // Shows the text upper-cased as the message.
    void SetText(std::string_view text);
    // Shows the text upper-cased on the OK label, when there is one.
    void SetOkText(std::string_view text);
    // Hides the OK button and moves the message to height 0.
    void DisableAndHideButton();
    const std::string& message() const { return message_; }

    engine::Ref<engine::SpriteText> textContainer;
    engine::Ref<engine::SpriteText> okText;
    engine::Ref<engine::UIButton> okButton;

  private:
    std::string message_;
};

class script_popupManager : public engine::Behaviour {
    HF_BEHAVIOUR(script_popupManager, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnInputBlocker), HF_METHOD(DismissPopup), HF_METHOD(ResetPopupButtons),
               HF_METHOD(OnPopupCloseToGameplay), HF_METHOD(OnPopupCloseToMenu))

    // clang-format off
    HF_NESTED_ENUM(POPUPS, int,
        WEAPON_UNLOCKED, CONTROLS, SHOOTING, FIRST_WEAPON_UNLOCK, PERK_TOKENS, ERASE_STATS,
        CONNECTION_MISSING, APPSTORE_UNREACHABLE, GENERIC, MODE_UNLOCK, KIIP_ENABLE, ZOMBIE_PACK,
        UNLOCK_WEAPONS, GRAPHICS_POPUP, CONNECT_TO_FACEBOOK, NON_CONTROLLER_AREA, MOGA_POCKET, MOGA_PRO,
        GOJI, BEAT_SCORE, FACEBOOK_WEB, DIVIZAVIDO, KEYBOARD_CONTROLS, PROFILE_CONFLICT,
        PROFILE_CONFLICT_CONFIRM, COINSTORE_POPUP, FB_PAYER_PROMO, DOWNLOADING_POPUP,
        FRIENDS_SELECTOR_POPUP, DC_COIN_REWARD_POPUP, MODE_INFO_POPUP, DC_UPSELL, DC_PROGRESS_POPUP,
        DARKENATOR, BRAND_RESULTS_POPUP, DAILY_CHALLENGE_INTRO, NO_MORE_VIDEOS, STORE,
        DAY_CHALLENGE_INFO, DAY_CHALLENGE_COMPLETE, MISSION_COMPLETED, MILESTONE_COMPLETED,
        MISSION_WEAPON_COMPLETED, ODIE_CONTROLS, ENABLE_NOTIFICATIONS, RATE_GAME, NEW_HIGH_SCORE,
        FORCE_TOUCH_NUF, UPGRADE_MESSAGE, NUM_GAME_POPUPS)
    // clang-format on

    static constexpr std::string_view kTemplate = "PopupManager";

    // The single manager; made on first use from the "PopupManager" template (a bare manager
    // without popups when the template is not registered).
    static script_popupManager* Instance();
    static script_popupManager* GetInstance() { return Instance(); }
    static script_popupManager* Spawn();
    // The manager when one exists; never makes one.
    static script_popupManager* Find() { return s_instance.get(); }
    // A popup is shown. False while no manager exists.
    static bool PopupsActive();

    void awake() override;
    void update() override;
    void onDestroy() override;

    // Shows the popup of the kind on top of the stack; null (with an error line) for a kind out of
    // range or an empty slot.
    script_popup* LaunchPopup(POPUPS pop, bool init);
    // Dismisses the top popup; nothing while a pause is pending or when no popup is up.
    void DismissPopup();
    // The popup the request dismissed; null when it was ignored.
    script_popup* DismissTop();
    // The back key: false when no popup is up; otherwise consumed.
    bool HandleBackButton();
    void OnInputBlocker();

    bool IsPopupActive(POPUPS pop) const;
    bool IsPopupLaunched(POPUPS pop) const;
    script_popup* GetPopupOfType(POPUPS pop) const;
    script_popup* GetActivePopup() const { return currentPopup.get(); }
    int GetActivePopupCount() const { return int(activePopups.size()); }
    // The shown popups, bottom first.
    const std::vector<engine::Ref<script_popup>>& stack() const { return activePopups; }
    // The kind whose slot holds the popup; NUM_GAME_POPUPS when none.
    POPUPS KindOf(const script_popup* popup) const;
    bool pausePending() const { return pausePending_; }

    void PauseGame();
    void UnPauseGame();
    void ResetPopupButtons();
    void OnPopupCloseToGameplay();
    void OnPopupCloseToMenu();
    static std::string GetInAnimName() { return "anim_popup_in"; }
    static std::string GetOutAnimName() { return "anim_popup_out"; }
    void SetConnectionError(bool on) { launchInternetConnectionPopup = on; }
    void LaunchKiipPopupAfterNextPopup(bool on) { shouldLaunchKiipPopup = on; }
    void CheckNotificationsPopup() {}

    // ---- launch operations
    GenericPopup* LaunchGenericPopup(const std::string& msgId);
    void LaunchInternetConnectionPopup();
    void LauncNoCoinsPopup(const std::string& description);
    void LaunchDarkenator(bool allowCancel);
    void DismissDarkenator();
    bool IsDarkenatorActive() const { return IsPopupActive(POPUPS::DARKENATOR); }
    void LaunchFacebookConnectPopup();
    void ForceLaunchFacebookConnectPopup();
    void LaunchNoVideoAdsPopup();
    // These wait 0.8 s of game time, then show their message.
    void LaunchDownloadErrorPopup();
    void LaunchIncompatibleDLCPopup();
    void LaunchAllowKiipRewardsPopup();
    void NoWifiPopup();
    void LaunchNoWifiPopup() { LaunchGenericPopup("TXT_VIDEO_ADS_WIFI"); }

    engine::Ref<engine::GameObject> inputBlocker;
    std::vector<engine::Ref<script_popup>> popups;  // by kind
    engine::Ref<script_popup> currentPopup;
    std::vector<engine::Ref<script_popup>> activePopups;  // bottom first
    bool paused = false;
    std::string animPrefix = "anim_pop_", animPostfixIn = "_In", animPostfixOut = "_Out";
    bool localPopups = false;
    bool launchInternetConnectionPopup = false;
    bool shouldLaunchKiipPopup = false;
    POPUPS TestPopup = POPUPS::NUM_GAME_POPUPS;

    static constexpr float kFollowUpDelay = 0.8f;

  private:
    void ShowPopup(script_popup& popup, bool init);
    // The blocker behind the popups: its panel brought in or dismissed with it.
    void ShowBlocker(bool on);
    void DeactivatePopup(script_popup* popup);
    engine::Routine DelayedDeactivate(engine::Ref<script_popup> popup, float seconds);
    engine::Routine DelayedPause(float seconds);
    engine::Routine DelayedGeneric(std::string msgId, float seconds);
    engine::Routine LaunchVideoAdsUnavailablePopup(float seconds);
    std::string translate(const std::string& id) const;
    bool pausePending_ = false;
    engine::Ref<engine::SpritePanel> hiddenPanel_;
    static inline engine::Ref<script_popupManager> s_instance;
};

// The full-screen blocker behind the popups: its button takes taps only while its panel shows.
class script_inputblocker : public engine::Behaviour {
    HF_BEHAVIOUR(script_inputblocker, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnTap))

    void start() override;
    void update() override;
    void OnTap();

    engine::Ref<engine::UIButton> background;
    engine::Ref<engine::SpritePanel> bspanel;
    static constexpr float kBlockerDepth = 1000.0f;
};

// While enabled, the UI kit's global input block is set.
class OldUIBlocker : public engine::Behaviour {
    HF_BEHAVIOUR(OldUIBlocker, engine::Behaviour)

    void onEnable() override;
    void onDisable() override;
    void update() override;
};

// On an animator state: leaving the state dismisses the popup on the animator's object.
class DismissPopupAnimBehaviour : public engine::StateMachineBehaviour {
  public:
    void onStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};
