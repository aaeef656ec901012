/*
 * Plays a started results flow without a player, stepping the engine and printing a line for each
 * logged step. Each pass presses Continue or Next where a screen is ready, steps one frame, then
 * prints the entries whose details are known.
 */
#include "progression/ResultsPlayback.h"

#include "engine/Engine.h"
#include "progression/PostGameScoreAnim.h"
#include "progression/ResultsManager.h"
#include "progression/ResultsReport.h"

namespace hf::progression {

// Returns true when the flow ended within maxFrames. At the limit, the last print still writes
// whatever is pending, even if incomplete.
bool playResults(engine::Engine& e, std::ostream& out, int maxFrames) {
    std::size_t printed = 0;
    const auto print = [&] {
        // The printed index carries over between calls, so each entry is written once; the log
        // must not be cleared during playback.
        for (; printed < ResultsLog::steps.size(); ++printed) {
            const ResultsLog::Step& s = ResultsLog::steps[printed];
            out << "  results: " << engine::name(s.kind);
            if (s.kind == ResultsKind::SCORE)
                out << ", coins shown " << s.coinsShown << ", coins paid " << s.coinsPaid;
            if (s.kind == ResultsKind::LEADERBOARDS) out << describeLeaderboardStep();
            out << describeUnlockedAchievements() << "\n";
        }
    };
    int frames = 0;
    while (ResultsSelector::IsResultsActive() && frames < maxFrames) {
        ResultsManager* flow = ResultsSelector::Results();
        if (ResultsSlot* slot = flow->CurrentSlot())
            if (slot->currentTask == ResultsKind::SCORE)
                if (auto* screen = flow->transform().getComponentInChildren<PostGameScoreAnim>(true))
                    if (screen->stage == PostGameScoreAnim::Stage::Waiting) screen->OnContinueClick();
        advanceLeaderboardScreen(*flow);
        e.step();
        ++frames;
        // A step's coins are known once the score screen paid; print what is complete.
        if (!ResultsLog::steps.empty() && ResultsLog::steps.back().kind == ResultsKind::SCORE &&
            ResultsLog::steps.back().coinsPaid == 0 && ResultsSelector::IsResultsActive() &&
            flow->CurrentSlot() && flow->CurrentSlot()->currentTask == ResultsKind::SCORE)
            continue;
        // The leaderboard step's rank is known once its screen was left.
        if (!ResultsLog::steps.empty() && ResultsLog::steps.back().kind == ResultsKind::LEADERBOARDS &&
            ResultsSelector::IsResultsActive() && flow->CurrentSlot() &&
            flow->CurrentSlot()->currentTask == ResultsKind::LEADERBOARDS)
            continue;
        print();
    }
    print();
    return !ResultsSelector::IsResultsActive();
}

}  // namespace hf::progression
