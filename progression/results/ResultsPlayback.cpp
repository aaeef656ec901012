#include "progression/results/ResultsPlayback.h"

#include "engagement/SocialUpsellPopup.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/StaticRegistry.h"
#include "engine/ui/Driver.h"
#include "engine/ui/UIButton.h"
#include "progression/results/LeaderBoardMenu.h"
#include "progression/results/PostGameScoreAnim.h"
#include "progression/results/ResultsManager.h"
#include "progression/results/ResultsReport.h"
#include "ui/popups/script_popupManager.h"

namespace hf::progression {

namespace {
void printStep(std::ostream& out, const ResultsLog::Step& s) {
    out << "  results: " << engine::name(s.kind);
    if (s.kind == ResultsKind::SCORE)
        out << ", coins shown " << s.coinsShown << ", coins paid " << s.coinsPaid;
    if (s.rank >= 0) out << ", rank " << s.rank << (s.backendRank ? " on the backend's board" : "");
    if (!s.achievements.empty()) {
        out << ", achievements unlocked";
        for (std::size_t i = 0; i < s.achievements.size(); ++i) out << (i ? ", " : " ") << s.achievements[i];
    }
    if (!s.detail.empty()) out << ", " << s.detail;
    out << "\n";
}

bool s_acceptRateGame = false;
bool s_watchVideo = false;
HF_STATIC_RESET(resultsPlaybackAnswers) {
    s_acceptRateGame = false;
    s_watchVideo = false;
}

// The player answers the top popup as the back key does, once it takes input; the rate request
// with its rate button when asked to.
void answerPopup() {
    script_popupManager* popups = script_popupManager::Find();
    script_popup* top = popups ? popups->GetActivePopup() : nullptr;
    if (!top || !top->Ready() || top->isBeingDismissed) return;
    if (s_acceptRateGame && popups->KindOf(top) == script_popupManager::POPUPS::RATE_GAME)
        if (engine::Transform* t = top->transform().find("buttons/ButtonRate"))
            if (auto* rate = t->gameObject().getComponent<engine::UIButton>(); rate && engine::ui::tap(*rate))
                return;
    // The sponsor's popup leaves only through its own buttons: the player declines.
    if (popups->KindOf(top) == script_popupManager::POPUPS::BRAND_RESULTS_POPUP)
        if (engine::Transform* t = top->transform().find("buttons/ButtonCancel"))
            if (auto* no = t->gameObject().getComponent<engine::UIButton>(); no && engine::ui::tap(*no))
                return;
    top->Cancel();
}

// The board screen waits for the backend's reply, which comes in real time, not in frames.
bool boardWaitsForTheNetwork(ResultsManager& flow, engine::Engine& e) {
    const ResultsSlot* slot = flow.CurrentSlot();
    if (!slot || slot->currentTask != ResultsKind::LEADERBOARDS) return false;
    const LeaderBoardMenu* menu = flow.transform().getComponentInChildren<LeaderBoardMenu>(true);
    if (!menu || !menu->populator || menu->populator->listComplete) return false;
    const engine::HttpService* http = e.findService<engine::HttpService>();
    return http && http->inFlight() > 0;
}

// The last step is still open while its kind plays: its figures are not final yet.
bool lastStepOpen() {
    if (ResultsLog::steps.empty() || !ResultsSelector::IsResultsActive()) return false;
    const ResultsSlot* slot = ResultsSelector::Results()->CurrentSlot();
    return slot && slot->currentTask == ResultsLog::steps.back().kind;
}
}  // namespace

void setAcceptRateGame(bool accept) {
    s_acceptRateGame = accept;
}

void setWatchResultsVideo(bool watch) {
    s_watchVideo = watch;
}

bool playResults(engine::Engine& e, std::ostream& out, int maxFrames) {
    std::size_t printed = 0;
    const auto print = [&](bool all) {
        const std::size_t ready = ResultsLog::steps.size() - (!all && lastStepOpen() ? 1 : 0);
        for (; printed < ready; ++printed) printStep(out, ResultsLog::steps[printed]);
    };
    int frames = 0;
    // Frames spent waiting on the network do not count, up to 16 s of them (past the request's
    // 15 s time-out): other transfers in flight must not hold the results for ever.
    const int maxWaitFrames = int(16.0f / e.config().frameDelta);
    int waitedFrames = 0;
    while (ResultsSelector::IsResultsActive() && frames < maxFrames) {
        ResultsManager* flow = ResultsSelector::Results();
        // The player taps on: the score screen once it waits, and each popup once it takes input.
        if (ResultsSlot* slot = flow->CurrentSlot(); slot && slot->currentTask == ResultsKind::SCORE)
            if (auto* screen = flow->transform().getComponentInChildren<PostGameScoreAnim>(true))
                if (screen->stage == PostGameScoreAnim::Stage::Waiting) {
                    if (s_watchVideo && screen->videosAvailable)
                        screen->OnMultiplyClick();
                    else
                        screen->OnContinueClick();
                }
        answerPopup();
        // The friend's weapon offer is declined with its own button once it takes input.
        if (ResultsSlot* slot = flow->CurrentSlot(); slot && slot->currentTask == ResultsKind::SOCIAL_UPSELL)
            if (auto* offer = flow->transform().getComponentInChildren<SocialUpsellPopup>(true);
                offer && offer->Offering() && offer->ButtonCancel.button)
                engine::ui::tap(*offer->ButtonCancel.button);
        advanceLeaderboardScreen(*flow);
        const bool waiting = waitedFrames < maxWaitFrames && boardWaitsForTheNetwork(*flow, e);
        if (waiting) {
            e.service<engine::HttpService>().waitForActivity(10);
            ++waitedFrames;
        }
        e.step();
        if (!waiting) ++frames;
        print(false);
    }
    print(true);
    if (waitedFrames > 0)
        engine::Log::info("results: the board waited " + std::to_string(waitedFrames) +
                          " frames on the network" + (waitedFrames >= maxWaitFrames ? " (its bound)" : ""));
    return !ResultsSelector::IsResultsActive();
}

}  // namespace hf::progression
