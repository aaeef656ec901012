#pragma once
// The results flow's leaderboard screen (panel "Leaderboard"): the run's totals counting up, the
// mode's name and a friends list of the mode's backend board, or the rows that stand in for it
// on a TV device, offline, or when the player is not logged in to the social network.
#include <string>

#include "backend/Zentro.h"
#include "engine/Animator.h"
#include "engine/Enum.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "progression/NumberCounterAnimator.h"
#include "progression/boards/SocialManager.h"
#include "ui/BaseMenu.h"
#include "ui/MenuInputRegister.h"

class OmbrelLeaderboard;

class LeaderBoardEntryPopulator : public engine::Behaviour {
    HF_BEHAVIOUR(LeaderBoardEntryPopulator, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnConnectNowPressed), HF_METHOD(FacebookInvite))

  public:
    // Translates every text under the row.
    void awake() override;

    void PopulateOfflineUserNode(int placement);
    void PopulateFriendNode(int placement, Zentro::LeaderboardEntry info, bool isUser);
    void PopulateButtonNode(int placement);
    void PopulateCompeteAgainstFriendsNode(int placement);
    void PopulatePadding(int placement);
    void PopulateOfflineMessage(int placement);
    void SetBarActice(bool active);
    void OnConnectNowPressed();
    void FacebookInvite();

    engine::Ref<engine::SpriteText> placementValue, name, distance, kills;
    engine::Ref<engine::SpriteRenderer> img;
    engine::Ref<engine::GameObject> ConnectNow, CompeteAgainstFriends, NotSignedIn, SignedIn, offlineMsg;
    engine::Ref<engine::SpriteToggle> bar;

  private:
    void SetPlacement(int placement);
    // The mode's score text (kills in massacre, distance otherwise), shown with its group.
    void ShowScore(std::int64_t score);
};

class LeaderBoardPopulator : public engine::Behaviour {
    HF_BEHAVIOUR(LeaderBoardPopulator, engine::Behaviour)

  public:
    HF_NESTED_ENUM(LeaderBoardState, int, NOT_SIGNED_IN, LOGGED_IN, OFFLINE, TV)
    static inline LeaderBoardState state = LeaderBoardState::NOT_SIGNED_IN;

    void GenerateOmbrelFriendsLeaderboard();
    void PopulateScrollList();
    void PopulateTV();
    void PopulateOffline();
    void PopulateloggedIn();
    void PopulateNotSignedIn();
    engine::Routine WaitForLeaderboardToFillAndPopulate();

    std::string EntryPrefab = "Results/LeaderboardEntry";  // the row template
    engine::Ref<engine::SpriteScrollList> scrollList;
    int numLeaderboardEntries = 30;
    std::shared_ptr<OmbrelLeaderboard> leaderboard;

    // The player's own line of the last friends list (0 when absent).
    int playerLine = 0;
    // Every row of the last build is in the list (the friends rows once the reply was shown).
    bool listComplete = false;
    // The placement of the highlighted row (the player's own); 0 when none is highlighted.
    // The friend rows shown, as ": name (picture <sprite>), ...".
    std::string DescribeFriends() const;
    int PlayerPlacement() const;

  private:
    LeaderBoardEntryPopulator* AddRow();
    // The friends routine of the last build; a new build stops it so rows are never added twice.
    engine::RoutineId friendsRoutine_ = 0;
};

class LeaderBoardMenu : public BaseMenu {
    HF_BEHAVIOUR(LeaderBoardMenu, BaseMenu)
    HF_METHODS(HF_METHOD(OnNextClicked), HF_METHOD(LaunchLeaderboards), HF_METHOD(ShareRecording))

  public:
    void Init();
    void OnNextClicked();
    void OnFacebookLoggedIn();
    void LaunchLeaderboards();
    // No screen recorder on this platform.
    void ShareRecording() {}

    engine::Ref<NumberCounterAnimator> coinsText, distanceTotal, KillsTotal;
    engine::Ref<engine::SpriteText> mode;
    engine::Ref<LeaderBoardPopulator> populator;
    engine::Ref<MenuInputRegister> inputManager;
    engine::Ref<engine::UIButton> sharebutton;
    SocialButtonGroup socialBtn;
};

class LeaderBoardMenuBehaviour : public engine::StateMachineBehaviour {
  public:
    void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;

    std::string distanceTrigger = "trigger_distance";
    std::string killsTrigger = "trigger_kills";
    std::string highscoreBool = "highscore";
};

class leaderboard_events : public engine::Behaviour {
    HF_BEHAVIOUR(leaderboard_events, engine::Behaviour)
    HF_METHODS(HF_METHOD(cameraShake), HF_METHOD(startLeaderboard), HF_METHOD(selectUnlockType))

  public:
    void cameraShake();
    void startLeaderboard() {}
    void selectUnlockType() {}
};

namespace hf::progression {
// Builds the panel "Leaderboard" (inactive) under the parent, and registers the row template.
engine::GameObject& buildLeaderboardPanel(engine::GameObject& parent);
void registerLeaderboardTemplates(engine::Engine& e);
}  // namespace hf::progression
