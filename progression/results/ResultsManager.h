#pragma once
// The post-run results flow: a fixed row of slots, each showing the first result kind of its
// priority list that can launch and waiting until that kind is done before the next slot.
#include <string>
#include <vector>

#include "core/util/TaskPriorityQueue.h"
#include "engine/Enum.h"
#include "engine/Object.h"
#include "ui/popups/script_popupManager.h"

HF_ENUM(ResultsKind, int, DC_REWARD, DC_PROGRESS, BRAND_UPSELL, SOCIAL_UPSELL, INTERSTITAL,
        CONNECT_TO_FACEBOOK, FRIENDS_SELECTOR, NEW_HIGH_SCORE, LEADERBOARDS, MISSIONS, RATE_GAME,
        FIRST_WEAPON_UNLOCK, SCORE, KIIP, GOOGLE_PLAY_SERVICE)

// What the flow did, for the play command's report; one step per launched kind, in order.
struct ResultsLog {
    struct Step {
        ResultsKind kind = ResultsKind::SCORE;
        int coinsShown = 0;        // SCORE: the run coins the screen showed
        int coinsPaid = 0;         // SCORE: the coins it paid
        int rank = -1;             // LEADERBOARDS: the player's rank on the board shown; -1 when none
        bool backendRank = false;  // LEADERBOARDS: the rank is the backend's, on the whole board
        std::vector<std::string> achievements;  // unlocked by the run, reported with its step
        std::string detail;                     // what else the step did, in words
    };
    static inline std::vector<Step> steps;
};

class ResultsSlot : public engine::Behaviour, public TaskPriorityQueue<ResultsKind> {
    HF_BEHAVIOUR(ResultsSlot, engine::Behaviour)

  public:
    using RESULTS_TYPES = ResultsKind;

    ResultsSlot();

    // Returns NextFlow and clears it: one outside trigger ends one wait.
    bool WaitForOutsideTrigger();
    bool PopupFinished();
    static bool IsDCActive();
    static bool IsDCCurrent();
    static int DCRewardStatus();

    bool DCReward();
    bool DCProgress();
    bool BrandUpsell();
    bool SocialUpsell();
    bool Interstitial();
    bool ConnectToFacebook();
    bool FriendsSelector();
    bool NewHighScore();
    bool Leaderboards();
    bool Missions();
    bool RateGame();
    bool FirstUnlock();
    bool ScoreAnim();
    bool Kiip() { return false; }
    bool GooglePlayService();
    bool IsInterstitalFinished();
    bool IsKiipFinished() { return true; }

    bool NextFlow = false;

  private:
    using POPUPS = script_popupManager::POPUPS;
    static script_popup* LaunchPopup(POPUPS kind);
    static ResultsLog::Step& log(ResultsKind kind);
};

class ResultsManager : public engine::Behaviour {
    HF_BEHAVIOUR(ResultsManager, engine::Behaviour)

  public:
    // Switches input to the menus and plays the first slot that launches; false when none did.
    bool StartResultsFlow();
    // Ends the current slot's wait for a screen; nothing when no flow plays.
    void TaskFinished();
    ResultsSlot* CurrentSlot() const;
    bool PlayNextSlot();
    bool PlayCurrentSlot();
    bool IsSlotFinished() const;
    void update() override;

    std::vector<engine::Ref<ResultsSlot>> resultsSlots;
    int currentIndex = -1;
    int flowsStarted = 0;
};

class ResultsSelector {
  public:
    static constexpr const char* resultsNormal = "ResultsFlow/ResultsFlow";
    static constexpr const char* resultsDC = "ResultsFlow/ResultsFlowDC";
    static constexpr const char* resultsAndroidTV = "ResultsFlow/ResultsFlowAndroidTV";
    static constexpr const char* resultsAndroidTVDC = "ResultsFlow/ResultsFlowAndroidTVDC";

    // The live flow of the scene, created from the fitting template on first use.
    static ResultsManager* Results();
    // True while a live flow plays a slot; never creates the flow.
    static bool IsResultsActive();
    static ResultsManager* CreateNewResults();
    static std::string GetRegularResults();
    static std::string GetDCResults();
    // Test and start-up seam: whether the device is a TV device.
    static inline bool tvDevice = false;
};
