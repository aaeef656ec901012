/*
 * Plays the far side of the game services in memory: each request settles or queues its result,
 * and platformPhase delivers the callbacks on a later frame in the order they were queued. A
 * sign-in can succeed only after InitializeInstance, and it takes effect when its queued function
 * runs; reports check that state as soon as they are called.
 */
#include "platform/GameServices.h"

#include <algorithm>

#include "engine/Recorded.h"

namespace hf::platform {

void GameServices::InitializeInstance(const GameServicesClientConfiguration& config) {
    configuration = config;
    initialized = true;
}

void GameServices::Authenticate(std::function<void(bool)> callback, bool silent) {
    ++(silent ? silentSignIns : interactiveSignIns);
    bool result = silent ? silentSignInSucceeds : interactiveSignInSucceeds;
    // A scripted result is used up even when the services aren't initialized and the attempt is
    // then forced to fail.
    if (!scriptedSignIns.empty()) {
        result = scriptedSignIns.front();
        scriptedSignIns.pop_front();
    }
    if (!initialized) result = false;
    // Signing in takes effect here, on delivery, so a report made right after Authenticate in the
    // same frame is still refused.
    queued_.push_back([this, result, cb = std::move(callback)] {
        // A player once signed in stays signed in; a failed attempt does not sign them out.
        authenticated = authenticated || result;
        if (cb) cb(result);
    });
}

void GameServices::LoadAchievements(std::function<void(std::vector<GameServicesAchievement>)> callback) {
    ++achievementLoads;
    queued_.push_back([this, cb = std::move(callback)] {
        std::vector<GameServicesAchievement> list;
        // Checked on delivery, so a load queued behind a successful sign-in in the same frame gets
        // the list.
        if (authenticated && !failAchievementLoad) list = playerAchievements;
        if (cb) cb(std::move(list));
    });
}

void GameServices::LoadAchievementDescriptions(
    std::function<void(std::vector<GameServicesAchievementDescription>)> callback) {
    queued_.push_back([this, cb = std::move(callback)] {
        if (cb) cb(authenticated ? descriptions : std::vector<GameServicesAchievementDescription>{});
    });
}

bool GameServices::nextReportResult() {
    if (scriptedReports.empty()) return true;
    const bool r = scriptedReports.front();
    scriptedReports.pop_front();
    return r;
}

void GameServices::ReportProgress(const std::string& achievementId, double progress,
                                  std::function<void(bool)> callback) {
    // The short circuit keeps a signed-out report from using up a scripted result.
    const bool ok = authenticated && nextReportResult();
    engine::keepRecord(progressReports, ProgressReport{achievementId, progress, ok});
    // Only completion is stored: 99.5 is recorded as a report but leaves playerAchievements
    // unchanged.
    if (ok && progress >= 100.0) {
        auto it = std::find_if(playerAchievements.begin(), playerAchievements.end(),
                               [&](const GameServicesAchievement& a) { return a.id == achievementId; });
        // A first completion adds the entry; a repeat finds it and adds no duplicate.
        if (it == playerAchievements.end())
            it = playerAchievements.insert(it, GameServicesAchievement{achievementId});
        it->completed = true;
        it->percentCompleted = 100.0;
    }
    queued_.push_back([ok, cb = std::move(callback)] {
        if (cb) cb(ok);
    });
}

void GameServices::ReportScore(std::int64_t score, const std::string& boardId,
                               std::function<void(bool)> callback) {
    const bool ok = authenticated && nextReportResult();
    engine::keepRecord(scoreReports, ScoreReport{boardId, score, ok});
    queued_.push_back([ok, cb = std::move(callback)] {
        if (cb) cb(ok);
    });
}

void GameServices::ShowAchievementsUI() {
    if (authenticated) ++achievementsShown;
}

void GameServices::ShowLeaderboardUI() {
    if (authenticated) ++leaderboardsShown;
}

void GameServices::platformPhase() {
    // Callbacks may ask again: those wait for the next frame.
    std::vector<std::function<void()>> due = std::move(queued_);
    // A moved-from vector has no guaranteed contents, so it is emptied before callbacks add to it.
    queued_.clear();
    for (auto& fn : due) fn();
}

}  // namespace hf::platform
