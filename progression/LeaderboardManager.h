#pragma once
// The leaderboards of the modes, added to the app root object at start. This first form only
// marks that it exists; the platform and backend boards join with the leaderboard screens.
#include "engine/Object.h"

class LeaderboardManager : public engine::Behaviour {
    HF_BEHAVIOUR(LeaderboardManager, engine::Behaviour)

    // Asks the boards for the score to beat in the mode; counted until the boards exist.
    void FindTargetScore(int mode) {
        ++targetScoreRequests;
        lastTargetMode = mode;
    }
    int targetScoreRequests = 0;
    int lastTargetMode = -1;
};
