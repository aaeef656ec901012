#include "progression/boards/LeaderboardManager.h"

#include "backend/OmbrelLeaderboard.h"
#include "backend/Zentro.h"
#include "core/Hollowfield.h"
#include "progression/boards/script_leaderboard.h"

void LeaderboardManager::InitLeaderboards() {
    if (ombrelleaderboards) return;
    globalLeaderboards = std::make_shared<script_leaderboard>();
    friendsLeaderboards = std::make_shared<script_friendsLeaderboard>();
    ombrelleaderboards = std::make_shared<OmbrelLeaderboard>();
}

const char* LeaderboardManager::BoardName(int mode) {
    using Mode = Hollowfield::GAME_MODE;
    switch (Mode(mode)) {
        case Mode::HARDCORE:
            return "hardcore";
        case Mode::MASSACRE:
            return "kills";
        case Mode::PITCHBLACK:
            return "flashlight";
        default:
            return "distance";
    }
}

void LeaderboardManager::FindTargetScore() {
    InitLeaderboards();
    ombrelleaderboards->Init(BoardName(int(Hollowfield::CurrentMode())), 1, 2);
    Hollowfield* root = Hollowfield::Instance();
    if (Zentro* z = root ? root->zentro.get() : nullptr) z->QueryLeaderboard(ombrelleaderboards);
}

int LeaderboardManager::GetPlayerScore() const {
    return ombrelleaderboards ? ombrelleaderboards->GetPlayerScore() : -1;
}

long long LeaderboardManager::GetTargetScore() const {
    return ombrelleaderboards ? ombrelleaderboards->GetTargetScore() : -1;
}

std::string LeaderboardManager::GetTargetName() const {
    return ombrelleaderboards ? ombrelleaderboards->GetTargetName() : std::string();
}

std::string LeaderboardManager::GetTargetID() const {
    return ombrelleaderboards ? ombrelleaderboards->GetTargetID() : std::string();
}

bool LeaderboardManager::IsTargetReady() const {
    return ombrelleaderboards && ombrelleaderboards->resultsFilled;
}

bool LeaderboardManager::BeatTargetScore(int score) const {
    const long long target = GetTargetScore();
    return target != -1 && target < score;
}
