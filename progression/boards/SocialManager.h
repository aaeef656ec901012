#pragma once
// The game-services sign-in holder on the app root, with its board bridge (score reports by board
// kind) and its achievement bridge (the signed-in player's achievements and progress reports).
// Everything goes through the platform's game services; while signed out, reports are dropped.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Enum.h"
#include "engine/Object.h"
#include "engine/ui/UIButton.h"
#include "platform/GameServices.h"

class SocialManager;

class SocialAchievements {
  public:
    void LoadAchievements();
    void HandleAchievementsLoaded(std::vector<hf::platform::GameServicesAchievement> loaded);
    void HandleAchievementDescriptionsLoaded(std::vector<hf::platform::GameServicesAchievementDescription>) {}
    // Progress in percent (0 to 100); nothing is sent while signed out.
    void ReportProgress(const std::string& achievementId, double progress);
    void HandleProgressReported(bool success);
    // The platform's achievements screen, or a sign-in while signed out.
    void ShowAchievements();
    bool AchievementsLoaded() const { return loaded; }
    // False for an id that was not loaded.
    bool GetAchievementCompleted(const std::string& id) const;
    // An empty operation on this platform (the developer menu asks for it); the asks are counted.
    void ResetAchievements() { ++resetRequests; }
    void ResetCallback(bool result);

    std::vector<hf::platform::GameServicesAchievement> achievements;
    bool loaded = false;
    int resetRequests = 0;
    engine::Ref<SocialManager> owner;  // set by the manager holding this bridge
};

class SocialLeaderBoards {
  public:
    HF_NESTED_ENUM(LEADBOARD_TYPE, int, MASSACRE, CLASSIC, HARDCORE, PITCHBLACK, TOTALDISTANCE, TOTALKILLS)

    struct LeaderboardInfo {
        LEADBOARD_TYPE type = LEADBOARD_TYPE::CLASSIC;
        std::string gameCenterId;   // the backend board name and the header's string id
        std::string playServiceID;  // the platform board id
        const std::string& GetID() const { return playServiceID; }
    };

    // The first row of that kind's platform id / backend name; empty when none.
    std::string GetLeaderBoardID(int type) const;
    std::string GetLeaderBoardName(int type) const;
    // Sends the score to the platform board of that kind; nothing while signed out.
    void ReportScore(int leaderboardType, std::int64_t score);
    void ReportScore(LEADBOARD_TYPE type, std::int64_t score) { ReportScore(int(type), score); }
    void HandleScoreReported(bool success);
    // The platform's leaderboards screen, or a sign-in while signed out.
    void ShowLeaderboard();

    std::vector<LeaderboardInfo> leaderBoardEntries;
    engine::Ref<SocialManager> owner;  // set by the manager holding this bridge
};

class SocialManager : public engine::Behaviour {
    HF_BEHAVIOUR(SocialManager, engine::Behaviour)

    // The live app root's manager; null without one.
    static SocialManager* Instance();

    // Sets up the platform client and starts a silent sign-in.
    void awake() override;
    // An interactive sign-in.
    void Login();
    void HandleAuthenticated(bool success);
    bool Authenticated() const { return authenticated; }

    SocialAchievements achievements;
    SocialLeaderBoards leaderboards;
    bool authenticated = false;
    int logins = 0;
};

// A screen's game-services button.
struct SocialButtonGroup {
    engine::Ref<engine::UIButton> GPGSBtn;
    engine::UIButton* GetBtn() const { return GPGSBtn.get(); }
};

namespace hf::progression {
// The platform board rows, by kind in kind order: each kind's backend board name is also its
// platform board id.
std::vector<SocialLeaderBoards::LeaderboardInfo> defaultLeaderboardRows();
}  // namespace hf::progression
