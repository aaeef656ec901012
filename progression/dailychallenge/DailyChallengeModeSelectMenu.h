#pragma once
// The mode-select screen "DailyChallengeMenu": one tile per game mode with its lock line, best
// score, play button and, on the tile of today's challenge mode, the challenge (its trial item and
// the time left) or the completed line; above them the challenge banner and the day-challenge
// panel. A tile's play sets the run's mode and starts the run (hardcore: the loadout screen
// first); a mode's first play shows its information popup first.
#include <array>
#include <string_view>
#include <vector>

#include "core/GameMode.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "progression/NumberCounterAnimator.h"
#include "progression/dailychallenge/DailyChallengeData.h"
#include "ui/BaseMenu.h"

class CTAStateButton;
class DailyChallengeProgressPanel;
class DayChallengePanel;
class ModeInfoPopup;
class script_ImageLoader;
class script_menuTransition;
namespace engine {
class SpriteText;
class SpriteToggle;
}  // namespace engine

class DailyChallengeModeItem : public engine::Behaviour {
    HF_BEHAVIOUR(DailyChallengeModeItem, engine::Behaviour)
    HF_METHODS(HF_METHOD(PlayOnClicked), HF_METHOD(InfoOnClick))

    static constexpr std::string_view kTemplate = "daily_challenge/dc_mode_panel";
    // Art states and text ids by game mode.
    static constexpr std::array<std::string_view, 4> ModeTypes{"CLASSIC", "HARDCORE", "MASSACRE",
                                                               "FLASHLIGHT"};

    struct InfoGroupDefinition {
        engine::Ref<engine::GameObject> groupBase;
        engine::Ref<engine::SpriteText> value;
    };
    struct ChallengeDefinition {
        // Shows the trial item of today's challenge and whether the player lacks it.
        void Init(bool active);
        engine::Ref<engine::GameObject> challengeGroup;
        engine::Ref<script_ImageLoader> imageLoader;
        engine::Ref<engine::GameObject> trailNode;  // shown when the trial item is not owned
    };
    struct ChallengeCompleteDefinition {
        void Init(hf::core::GAME_MODE mode, bool active);
        engine::Ref<engine::GameObject> groupBase;
        InfoGroupDefinition distance;
        InfoGroupDefinition kills;
    };
    struct ScoreGroupDefinition {
        void Init(hf::core::GAME_MODE mode, bool active);
        engine::Ref<engine::GameObject> scoreGroupNode;
        SplitDigitCounter distanceCounter;
        SplitDigitCounter killsCounter;
    };
    struct TimerDefinition {
        // The time until the next challenge, in two units.
        void UpdateTimer();
        engine::Ref<engine::GameObject> groupBase;
        engine::Ref<engine::SpriteText> TimerText;
    };

    void Init(hf::core::GAME_MODE _mode, script_menuTransition* _transitions);
    // The play button: locked tiles do nothing; a mode never played shows its information first.
    void PlayOnClicked();
    void InfoOnClick() { LaunchModeInfoPopup(); }
    ModeInfoPopup* LaunchModeInfoPopup();
    // The play button's shown button while unlocked; else null.
    engine::UIButton* GetActiveButton() const;
    bool IsUnlocked() const { return isUnlocked; }
    bool IsDailyChallenge() const { return isCurrentChallenge; }

    void update() override;

    engine::Ref<engine::SpriteToggle> titlePanel;
    engine::Ref<engine::UIButton> titlePanelBtn;
    engine::Ref<engine::SpriteToggle> backgroundPanel;
    engine::Ref<engine::SpriteToggle> highLightPanel;
    engine::Ref<engine::GameObject> activeGroup;
    engine::Ref<engine::GameObject> trialNode;
    ChallengeDefinition challenge;
    ChallengeCompleteDefinition challengeComplete;
    InfoGroupDefinition lockedGroup;
    TimerDefinition timer;
    ScoreGroupDefinition scoreGroup;
    engine::Ref<CTAStateButton> playBtn;
    engine::Ref<script_menuTransition> transitions;
    hf::core::GAME_MODE mode = hf::core::GAME_MODE::CLASSIC;
    bool isUnlocked = false;
    bool isCurrentChallenge = false;

  private:
    engine::Routine PlayAfterInfo(engine::Ref<ModeInfoPopup> popup);
    void OnPlay();
};

class DailyChallengeModeSelectMenu : public BaseMenu {
    HF_BEHAVIOUR(DailyChallengeModeSelectMenu, BaseMenu)
    HF_METHODS(HF_METHOD(PurchaseDCItem), HF_METHOD(OpenCoinStore))

    struct ModeDefinition {
        // Makes the tile from its template under nodeGroup.
        void InitPrefab();
        // Fills the tile and translates its texts.
        void Init(script_menuTransition* transitions);
        DailyChallengeModeItem* ModeItem() const { return modeItem.get(); }

        hf::core::GAME_MODE mode = hf::core::GAME_MODE::CLASSIC;
        engine::Ref<engine::GameObject> nodeGroup;
        engine::Ref<DailyChallengeModeItem> modeItem;
    };

    void PreviousButton() override;
    void MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton,
                     bool usePrevTierButton) override;
    void MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton,
                       bool usePrevTierButton) override;
    void OnFocus() override { SetupBanner(); }

    // First activation: the tiles and the challenge subscription.
    void awake() override;
    void onDestroy() override;
    void update() override;

    // Builds the screen; the panel switcher calls it each time the panel is shown.
    void Init();
    void CheckPopups();
    void SetupBanner();
    void PurchaseDCItem();
    void OnDailyChallengeUpdated(const DailyChallengeData::Data& data);

    std::vector<ModeDefinition> modeNodes;
    engine::Ref<engine::UIButton> backBtn;
    engine::Ref<engine::UIButton> coinsBtn;
    // The coins button: the coin store popup, as the perks screen opens it.
    void OpenCoinStore();
    engine::Ref<engine::GameObject> armoryNode;
    engine::Ref<engine::UIButton> dayTrialBtn;
    engine::Ref<script_menuTransition> transitions;
    engine::Ref<DailyChallengeProgressPanel> banner;
    engine::Ref<DayChallengePanel> DayChallanege;
    int inits = 0;  // builds so far

  private:
    script_menuTransition* switcher() const;
    engine::EventToken subscription_ = 0;
    engine::Ref<engine::Behaviour> subscribedTo_;
};
