#include "progression/boards/SocialManager.h"

#include <algorithm>

#include "core/Hollowfield.h"
#include "engine/AppInfo.h"
#include "engine/Log.h"

using hf::platform::GameServices;

namespace {
const char* truth(bool b) {
    return b ? "True" : "False";
}

void debugLog(const std::string& line) {
    if (engine::AppInfo::current().isDebugBuild()) engine::Log::info(line);
}
}  // namespace

// ---- achievements

void SocialAchievements::LoadAchievements() {
    GameServices& gs = GameServices::current();
    if (!gs.IsAuthenticated()) return;
    // The bridge lives inside its manager: answers for a destroyed manager are dropped.
    gs.LoadAchievements([this, alive = owner](auto list) {
        if (alive) HandleAchievementsLoaded(std::move(list));
    });
    gs.LoadAchievementDescriptions([this, alive = owner](auto list) {
        if (alive) HandleAchievementDescriptionsLoaded(std::move(list));
    });
}

void SocialAchievements::HandleAchievementsLoaded(std::vector<hf::platform::GameServicesAchievement> list) {
    achievements = std::move(list);
    loaded = true;
}

void SocialAchievements::ReportProgress(const std::string& achievementId, double progress) {
    GameServices& gs = GameServices::current();
    if (!gs.IsAuthenticated()) return;
    gs.ReportProgress(achievementId, progress, [](bool ok) {
        debugLog(std::string("*** HandleProgressReported: success = ") + truth(ok));
    });
}

void SocialAchievements::HandleProgressReported(bool success) {
    debugLog(std::string("*** HandleProgressReported: success = ") + truth(success));
}

void SocialAchievements::ShowAchievements() {
    GameServices& gs = GameServices::current();
    if (gs.IsAuthenticated()) {
        gs.ShowAchievementsUI();
    } else if (SocialManager* m = owner ? owner.get() : SocialManager::Instance()) {
        m->Login();
    }
}

bool SocialAchievements::GetAchievementCompleted(const std::string& id) const {
    for (const auto& a : achievements)
        if (a.id == id) return a.completed;
    return false;
}

void SocialAchievements::ResetCallback(bool result) {
    engine::Log::info(std::string("Reset Callback: ") + truth(result));
}

// ---- boards

std::string SocialLeaderBoards::GetLeaderBoardID(int type) const {
    for (const LeaderboardInfo& row : leaderBoardEntries)
        if (int(row.type) == type) return row.playServiceID;
    return {};
}

std::string SocialLeaderBoards::GetLeaderBoardName(int type) const {
    for (const LeaderboardInfo& row : leaderBoardEntries)
        if (int(row.type) == type) return row.gameCenterId;
    return {};
}

void SocialLeaderBoards::ReportScore(int leaderboardType, std::int64_t score) {
    GameServices& gs = GameServices::current();
    if (!gs.IsAuthenticated()) return;
    gs.ReportScore(score, GetLeaderBoardID(leaderboardType),
                   [](bool ok) { debugLog(std::string("*** HandleScoreReported: success = ") + truth(ok)); });
}

void SocialLeaderBoards::HandleScoreReported(bool success) {
    debugLog(std::string("*** HandleScoreReported: success = ") + truth(success));
}

void SocialLeaderBoards::ShowLeaderboard() {
    GameServices& gs = GameServices::current();
    if (gs.IsAuthenticated()) {
        gs.ShowLeaderboardUI();
    } else if (SocialManager* m = owner ? owner.get() : SocialManager::Instance()) {
        m->Login();
    }
}

// ---- the manager

SocialManager* SocialManager::Instance() {
    Hollowfield* root = Hollowfield::Instance();
    return root ? root->socialManager.get() : nullptr;
}

void SocialManager::awake() {
    achievements.owner = this;
    leaderboards.owner = this;
    gameObject().dontDestroyOnLoad();
    GameServices& gs = GameServices::current();
    gs.InitializeInstance(hf::platform::GameServicesClientConfiguration::DefaultConfiguration());
    gs.SetDebugLogEnabled(true);
    gs.Activate();
    gs.Authenticate(
        [self = engine::Ref<SocialManager>(this)](bool ok) {
            if (self) self->HandleAuthenticated(ok);
        },
        true);
}

void SocialManager::Login() {
    ++logins;
    GameServices::current().Authenticate(
        [self = engine::Ref<SocialManager>(this)](bool ok) {
            if (self) self->HandleAuthenticated(ok);
        },
        false);
}

void SocialManager::HandleAuthenticated(bool success) {
    engine::Log::info(std::string("*** HandleAuthenticated: success = ") + truth(success));
    if (!success || authenticated) return;
    achievements.LoadAchievements();
    authenticated = true;
}

namespace hf::progression {
std::vector<SocialLeaderBoards::LeaderboardInfo> defaultLeaderboardRows() {
    using T = SocialLeaderBoards::LEADBOARD_TYPE;
    return {{T::MASSACRE, "kills", "kills"},
            {T::CLASSIC, "distance", "distance"},
            {T::HARDCORE, "hardcore", "hardcore"},
            {T::PITCHBLACK, "flashlight", "flashlight"},
            {T::TOTALDISTANCE, "totaldistance", "totaldistance"},
            {T::TOTALKILLS, "totalkills", "totalkills"}};
}
}  // namespace hf::progression
