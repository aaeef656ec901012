#include "backend/Zentro.h"

#include "core/profile/PlayerProfile.h"
#include "engine/Log.h"
#include "ui/ProfileConflictPopup.h"
#include "ui/script_popupManager.h"

void Zentro::AsyncProfileSave(std::shared_ptr<ProfileTable> table) {
    profileSaves.push_back(std::move(table));
}

engine::Routine Zentro::LaunchConflictPopup(std::string version, std::shared_ptr<ProfileTable> table) {
    conflictLaunches.push_back(ConflictLaunch{version, table});
    co_await engine::until([] { return !script_popupManager::PopupsActive(); });
    script_popupManager* manager = script_popupManager::Instance();
    auto* popup = dynamic_cast<ProfileConflictPopup*>(
        manager ? manager->LaunchPopup(script_popupManager::POPUPS::PROFILE_CONFLICT, true) : nullptr);
    if (popup)
        popup->Populate(PlayerProfile::GetCloudData(), PlayerProfile::GetZentroProfileVersion(),
                        std::move(table), std::move(version));
}

void Zentro::AsyncProfileResolve(std::shared_ptr<ProfileTable> keep, std::string version, bool isLocal) {
    if (!IsLoggedIn()) {
        engine::Log::warning("Zentro: not logged in, the profile resolve request is dropped");
        return;
    }
    resolveRequests.push_back(ResolveRequest{std::move(keep), std::move(version), isLocal});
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
