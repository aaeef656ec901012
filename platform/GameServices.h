#pragma once
// Stand-in for the phone platform's game services as the engine's social interface reaches them:
// sign-in (silent or interactive), achievement loads and progress reports, score reports, and the
// platform's own achievements and leaderboards screens. Nothing leaves the process: the far side
// is the scripted state below. Every callback is delivered on the main thread in the platform
// phase of the next frame, never inside the call that asked for it.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Enum.h"

namespace hf::platform {

HF_ENUM(GameServicesTimeScope, int, Today, Week, AllTime)

struct GameServicesClientConfiguration {
    bool requestEmail = false;
    bool requestServerAuthCode = false;
    static GameServicesClientConfiguration DefaultConfiguration() { return {}; }
};

struct GameServicesAchievement {
    std::string id;
    bool completed = false;
    double percentCompleted = 0.0;
};

struct GameServicesAchievementDescription {
    std::string id;
    std::string title;
};

class GameServices : public engine::Service {
  public:
    static GameServices& current() { return engine::Engine::current().service<GameServices>(); }

    // ---- set-up
    void InitializeInstance(const GameServicesClientConfiguration& config);
    void SetDebugLogEnabled(bool on) { debugLogEnabled = on; }
    // Makes these services the engine's social platform.
    void Activate() { activated = true; }

    // ---- sign-in
    // Silent: succeeds only for a player signed in before (silentSignInSucceeds); interactive:
    // the player picks an account (interactiveSignInSucceeds). Scripted results go first.
    void Authenticate(std::function<void(bool)> callback, bool silent);
    bool IsAuthenticated() const { return authenticated; }

    // ---- achievements and scores; each answers false when not signed in
    void LoadAchievements(std::function<void(std::vector<GameServicesAchievement>)> callback);
    void LoadAchievementDescriptions(
        std::function<void(std::vector<GameServicesAchievementDescription>)> callback);
    // Progress in percent, 0 to 100; 100 completes the achievement on the far side.
    void ReportProgress(const std::string& achievementId, double progress,
                        std::function<void(bool)> callback);
    void ReportScore(std::int64_t score, const std::string& boardId, std::function<void(bool)> callback);
    void ShowAchievementsUI();
    void ShowLeaderboardUI();

    void platformPhase() override;

    // ---- scripting
    bool silentSignInSucceeds = false;
    bool interactiveSignInSucceeds = true;
    // Results of the next sign-ins, in order, before the two flags above apply.
    std::deque<bool> scriptedSignIns;
    // Results of the next progress and score reports, in order; then every report succeeds.
    std::deque<bool> scriptedReports;
    // The achievement load fails (answers an empty list).
    bool failAchievementLoad = false;
    // The signed-in player's achievements as the far side keeps them.
    std::vector<GameServicesAchievement> playerAchievements;
    std::vector<GameServicesAchievementDescription> descriptions;

    // ---- what it saw
    GameServicesClientConfiguration configuration;
    bool initialized = false;
    bool debugLogEnabled = false;
    bool activated = false;
    bool authenticated = false;
    int silentSignIns = 0;
    int interactiveSignIns = 0;
    int achievementLoads = 0;
    struct ProgressReport {
        std::string id;
        double progress = 0.0;
        bool delivered = false;
        friend bool operator==(const ProgressReport&, const ProgressReport&) = default;
    };
    struct ScoreReport {
        std::string boardId;
        std::int64_t score = 0;
        bool delivered = false;
        friend bool operator==(const ScoreReport&, const ScoreReport&) = default;
    };
    std::vector<ProgressReport> progressReports;
    std::vector<ScoreReport> scoreReports;
    int achievementsShown = 0;
    int leaderboardsShown = 0;

  private:
    bool nextReportResult();
    std::vector<std::function<void()>> queued_;
};

}  // namespace hf::platform
