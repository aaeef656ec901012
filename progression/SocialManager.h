#pragma once
// The game-services sign-in holder on the app root and its leaderboards. No platform game
// services exist here; while signed in, the reports are recorded.
#include <cstdint>
#include <vector>

#include "engine/Enum.h"
#include "engine/Object.h"

class SocialLeaderBoards {
  public:
    HF_NESTED_ENUM(LEADBOARD_TYPE, int, MASSACRE, CLASSIC, HARDCORE, PITCHBLACK, TOTALDISTANCE, TOTALKILLS)

    struct Report {
        LEADBOARD_TYPE board = LEADBOARD_TYPE::CLASSIC;
        std::int64_t score = 0;
        friend bool operator==(const Report&, const Report&) = default;
    };

    // Reports the score to the board of that type; nothing unless signed in.
    void ReportScore(LEADBOARD_TYPE board, std::int64_t score) {
        if (signedIn) reports.push_back(Report{board, score});
    }

    bool signedIn = false;
    std::vector<Report> reports;
};

class SocialManager : public engine::Behaviour {
    HF_BEHAVIOUR(SocialManager, engine::Behaviour)

    SocialLeaderBoards leaderBoards;
};
