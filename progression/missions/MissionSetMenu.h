#pragma once
// The mission screen (panel "MissionSets" of the run scene's UI): mission number, reward, one
// goal bar per slot and the next-unlock panel. Its animator fills the bars and, once every goal
// is achieved, plays the mission-complete state, which runs the completion road (reward booked,
// level-up, new goals, save, unlock checks) and shows one after-mission popup that pays the
// reward.
//
// What a player (or a UI driver) presses on it, under "GUICamera/UIRoot/MissionSets":
//   "buttons/ButtonNext"   OnNextClicked: on to the perks panel "PerksMenu"
//   "buttons/ButtonBack"   OnModeClicked: back to the front end
//   "bars/bar<N>/ButtonSkip"  MicroGoalBar::SkipGoal of slot N (N = 0, 1, 2)
//   "unlocks/<panel>/ButtonBuy"  UnlockWeaponInfo::FastUnlockWeapon on a weapon panel
// and, on the after-mission popup (under the popup manager, "Popup_<kind>"), "buttons/ButtonClose".
#include <string>
#include <string_view>
#include <vector>

#include "core/util/TaskPriorityQueue.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Enum.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "progression/NumberCounterAnimator.h"
#include "progression/missions/MissionDisplay.h"
#include "ui/BaseMenu.h"
#include "ui/InputControlBehaviour.h"
#include "ui/popups/script_popupManager.h"

class MenuInputRegister;
class UnlockInfoPanelManager;
class MissionCompletePopupManager;
class script_ImageLoader;
class script_perksMenu;
namespace engine {
class Camera;
class SpritePanelManager;
class SpriteText;
class SpriteToggle;
}  // namespace engine

class MissionSetMenu : public BaseMenu {
    HF_BEHAVIOUR(MissionSetMenu, BaseMenu)
    HF_METHODS(HF_METHOD(OnNextClicked), HF_METHOD(OnModeClicked))

    static constexpr std::string_view kPanel = "MissionSets";
    static constexpr std::string_view kMenuName = "MissionSetMenu";

    // The panel manager brings "MissionSets" in and the screen on it is initialised; the results
    // flow opens it with animate true, the perks screen with false. Null when the scene has no
    // such panel.
    static MissionSetMenu* Open(bool animate);

    int MAX_BUTTON_TIERS() const override { return 6; }
    void MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton,
                     bool usePrevTierButton) override;
    void MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton,
                       bool usePrevTierButton) override;
    void OnFocus() override;

    void start() override;
    void update() override;
    void onDestroy() override;

    void Init(bool animate);
    void RefreshUI();
    void UpdateMissionInfo();
    void CheckGoals();
    void OnGoalSkipped();
    // The completion road; the animator's mission-complete state runs it.
    void OnAllGoalsComplete();
    void OnModeClicked();
    void ReturnToMenu(const std::string& panelName);
    void OnNextClicked();
    // Next and Back take presses (a finished mission's road runs without them).
    void SetLeaveButtonsEnabled(bool on);
    // Leaving for the perks screen: the offer to turn notifications on, by its popup rule.
    void OfferNotifications();
    // The road goes on to the front end (the daily challenge's intro): neither button leaves.
    bool ReturnPending() const;

    std::vector<engine::Ref<MicroGoalBar>> bars;
    SplitDigitCounter missionCounter;
    engine::Ref<engine::SpriteText> rewardValue;
    engine::Ref<UnlockInfoPanelManager> panelManager;
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<MissionCompletePopupManager> missionCompletePopupManager;
    engine::Ref<engine::Animator> animator;
    engine::Ref<MenuInputRegister> inputManager;
    engine::Ref<engine::GameObject> armoryNode;
    engine::Ref<engine::SpritePanelManager> panelMan;
    engine::Ref<script_perksMenu> nextMenu;

    int completionRoads = 0;  // completion roads run on this screen

  private:
    std::vector<engine::EventToken> skipTokens_;
    bool subscribed_ = false;
    bool initialised_ = false;
};

// On the idle state: the screen takes input, but not while a finished mission waits for its
// completion road (the state moves on to it a frame later).
class MissionIdleBehaviour : public InputControlBehaviour {
  public:
    void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};

// On the mission-complete state: runs the road on entry, closes the state once no popup is up.
class MissionCompleteBehaviour : public engine::StateMachineBehaviour {
  public:
    void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void onStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                       int layer) override;
    void DismissState(engine::Animator& animator);

    bool dismised = false;
};

// On the panel-closing state: leaving it brings in the next unlock panel.
class MissionSetCloseBehaviour : public engine::StateMachineBehaviour {
  public:
    void onStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};

HF_ENUM(MissionCompletePopupType, int, WEAPON_UNLOCK, MODE_UNLOCK, MILESTONE_COMPLETE, MISSION_COMPLETE,
        DC_UNLOCKED)

// Chooses the one popup after a completed mission: the first kind of the priority order whose
// test holds.
class MissionCompletePopupManager : public engine::Behaviour,
                                    public TaskPriorityQueue<MissionCompletePopupType> {
    HF_BEHAVIOUR(MissionCompletePopupManager, engine::Behaviour)

    using POPUP_TYPES = MissionCompletePopupType;
    using TaskPriorityQueue<MissionCompletePopupType>::DoTask;

    MissionCompletePopupManager();

    bool WeaponUnlockPopup();
    bool ModeUnlockPopup();
    bool MilstoneCompletePopup();
    bool MissionCompletePopup();
    bool DCUnlockedPopup();
    engine::Routine DelayReturnToMenu(engine::Ref<script_popup> popup);
    // The daily challenge's intro is up or its way to the front end not yet taken: the mission's
    // reward is still to be paid and the screen must not be left meanwhile.
    bool ReturnPending() const { return returnPending_; }

    // The kind of the last popup launched, and how many were.
    script_popupManager::POPUPS lastLaunched = script_popupManager::POPUPS::NUM_GAME_POPUPS;
    int launched = 0;

  private:
    bool launch(script_popupManager::POPUPS kind);
    bool returnPending_ = false;
};

// The after-mission popup: mission number, reward and coin totals, and its parts.
class MissionCompletePopup : public GenericPopup {
    HF_BEHAVIOUR(MissionCompletePopup, GenericPopup)
    HF_METHODS(HF_METHOD(Cancel), HF_METHOD(Dismiss), HF_METHOD(AwardTokens), HF_METHOD(PlaySoundEffect))

    class MissionComponent : public engine::Behaviour {
        HF_BEHAVIOUR(MissionComponent, engine::Behaviour)
        virtual void Init() {}
    };

    void Init() override;
    void SetUpCurrencyNodes();
    void Cancel() override;
    // Pays the pending coins (doubled with the doubler); nothing when none are pending, so the
    // reward of one mission is paid once.
    void AwardTokens();
    void PlaySoundEffect(std::string name);

    SplitDigitCounter missionCounter;
    std::vector<engine::Ref<engine::SpriteText>> rewardCoins;
    std::vector<engine::Ref<engine::SpriteText>> totalCoinsPreReward;
    std::vector<engine::Ref<engine::SpriteText>> totalCoins;
    std::string introAnimName = "anim_mission_complete_in";
    std::string outroAnimName = "anim_mission_complete_out";
    std::vector<engine::Ref<MissionComponent>> components;
    std::vector<engine::AudioClipRef> clips;

    int coinsPaid = 0;  // what this popup's awards paid, since it was last shown

  private:
    engine::Routine DelayExit();
    bool closing_ = false;
};

class ProgresssionMissionComponent : public MissionCompletePopup::MissionComponent {
    HF_BEHAVIOUR(ProgresssionMissionComponent, MissionCompletePopup::MissionComponent)
    void Init() override;
    engine::Ref<RandomNumberAnimator> distanceText;
    engine::Ref<RandomNumberAnimator> killsText;
};

class ModeMissionComponent : public MissionCompletePopup::MissionComponent {
    HF_BEHAVIOUR(ModeMissionComponent, MissionCompletePopup::MissionComponent)
    static constexpr const char* ModeTypes[] = {"", "MASSACRE", "HARDCORE", "FLASHLIGHT"};
    void Init() override;
    engine::Ref<engine::SpriteToggle> titlePanel;
};

class WeaponMissionComponent : public MissionCompletePopup::MissionComponent {
    HF_BEHAVIOUR(WeaponMissionComponent, MissionCompletePopup::MissionComponent)
    void Init() override;
    engine::Ref<script_ImageLoader> imageLoader;
};

namespace hf::progression {
// Back to the front end: the panel to open there, unpaused at time scale 1, the restart registry
// cleared, banners requested, multi-touch off, then "Loading" with "UI" as the next scene.
void LeaveForFrontEnd(const std::string& panelName);
}  // namespace hf::progression
