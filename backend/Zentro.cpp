#include "backend/Zentro.h"

#include "core/profile/PlayerProfile.h"

void Zentro::AsyncProfileSave(std::shared_ptr<ProfileTable> table) {
    profileSaves.push_back(std::move(table));
}

engine::Routine Zentro::LaunchConflictPopup(std::string version, std::shared_ptr<ProfileTable> table) {
    conflictLaunches.push_back(ConflictLaunch{std::move(version), std::move(table)});
    co_return;
}

void Zentro::PostLeaderboardScore(const std::string& board, int score) {
    scorePosts.push_back(ScorePost{board, score});
}

void Zentro::ResubmitBestScores() {
    using Id = PlayerProfile::CloudId;
    ++resubmissions;
    const std::pair<Id, const char*> bests[] = {
        {Id::bestKillsMassacre, "kills"},       {Id::bestDistance, "distance"},
        {Id::bestDistanceHardcore, "hardcore"}, {Id::bestDistanceFlashlight, "flashlight"},
        {Id::totalDistance, "totaldistance"},   {Id::totalKills, "totalkills"}};
    for (const auto& [key, board] : bests)
        if (const int score = PlayerProfile::GetInt(key); score > 0) PostLeaderboardScore(board, score);
}
