/*
 * Plays a run by stepping the engine in a loop and reports how it ended. playRun starts the run,
 * hashes each frame through RunTrace and watches the run state: DEAD marks the time of death, and
 * INACTIVE after it the hand-off. FollowLateDeath completes the same report when the player dies
 * after playRun has stopped. Both read the figures from the live statistics, so call them while
 * the run's objects still exist.
 */
#include "run/HeadlessRun.h"

#include <cstring>

#include "core/Content.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Engine.h"
#include "engine/Rendering.h"
#include "run/PlayerDeath.h"
#include "run/RunStarter.h"
#include "run/effects/script_camAction.h"
#include "run/script_moveAction.h"
#include "run/script_restarter.h"
#include "run/script_trackables.h"

namespace hf::run {

Hollowfield& ensureAppRoot() {
    if (Hollowfield* existing = Hollowfield::Instance()) {
        // A root made earlier may lack the restart registry; it is added once and found on later
        // calls.
        if (!hf::core::manager<script_restarter>(*existing))
            hf::core::addManager(*existing, existing->gameObject().addComponent<script_restarter>());
        return *existing;
    }
    return hf::core::makeAppRoot(engine::Engine::current());
}

void RunTrace::add(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    // The hash carries on across calls, so 8 bytes added at once or as 4 and 4 give the same
    // value, but the order of the bytes matters.
    for (std::size_t i = 0; i < size; ++i) {
        hash_ ^= p[i];
        hash_ *= 1099511628211ull;
    }
}

void RunTrace::addFrame() {
    script_moveAction* move = script_moveAction::Instance();
    // Without a run controller the frame is neither hashed nor counted.
    if (!move) return;
    const engine::Vec3 p = move->transform().position();
    const int state = int(move->currentState);
    // The camera roll follows the steering.
    float roll = 0.0f;
    if (engine::Camera* cam = engine::Camera::main())
        if (auto* camAction = cam->gameObject().getComponent<script_camAction>())
            roll = camAction->CurrentRoll();
    // The raw float bytes are hashed, so even 0.0 and -0.0 differ. Adding, dropping or reordering
    // a value makes new hashes incomparable with earlier ones.
    const float values[] = {
        p.x, p.y, p.z, move->distanceCount, move->forwardSpeed, move->steering, move->glancePower, roll};
    add(&state, sizeof state);
    add(&move->resetTick, sizeof move->resetTick);
    add(values, sizeof values);
    ++frames_;
}

namespace {

std::string deathCause() {
    script_moveAction* move = script_moveAction::Instance();
    engine::GameObject* killer =
        move && move->deathScript ? move->deathScript->playerKillerActual.get() : nullptr;
    engine::Transform* node = killer ? killer->transform().parent() : nullptr;
    return node ? "caught head-on by " + node->gameObject().name() : "caught head-on";
}

// The run's distance, kills and fences as the statistics hold them now.
void readRunFigures(RunReport& report) {
    if (const script_trackables* stats = script_trackables::GetInstance()) {
        report.distance = stats->currentDistance;
        report.kills = stats->currentKills;
        report.fencesJumped = stats->currentThingsJumped;
    }
}

}  // namespace

RunReport playRun(engine::Engine& e, double maxSeconds, bool (*stop)()) {
    RunReport report;
    if (Hollowfield* root = Hollowfield::Instance()) report.mode = root->GetMode();
    if (!RunStarter::StartRun()) {
        report.cause = "the run did not start";
        return report;
    }
    using State = script_moveAction::GameState;
    RunTrace trace;
    const double start = e.time().time;
    report.startedAt = start;
    // -1 means that no death has been seen yet.
    double deathAt = -1;
    // The hand-off comes a few seconds after death; the bound covers it.
    const double hardLimit = maxSeconds + 30.0;
    while (e.time().time - start < hardLimit) {
        e.step();
        trace.addFrame();
        const State s = script_moveAction::CurrentState();
        if (s == State::DEAD && deathAt < 0) deathAt = e.time().time;
        if (deathAt >= 0 && s == State::INACTIVE) {
            report.handedOff = true;
            break;
        }
        if (deathAt < 0 && e.time().time - start >= maxSeconds) break;
        if (stop && stop()) break;
    }
    // stop is asked again here, so it must keep answering true once it has. A death outranks an
    // interruption as the cause.
    const bool stopped = stop && stop() && !report.handedOff;
    report.died = deathAt >= 0;
    report.duration = (report.died ? deathAt : e.time().time) - start;
    readRunFigures(report);
    if (report.died) {
        report.cause = deathCause();
    } else {
        report.cause = stopped ? "interrupted" : "time limit";
    }
    report.traceHash = trace.hash();
    report.frames = trace.frames();
    return report;
}

bool FollowLateDeath(engine::Engine& e, RunReport& report) {
    using State = script_moveAction::GameState;
    if (report.died || script_moveAction::CurrentState() != State::DEAD) return false;
    // This is the clock at the call, so the duration includes frames stepped since playRun
    // returned. The frames below are not traced: traceHash and frames keep playRun's values.
    const double deathAt = e.time().time;
    for (const double until = deathAt + 30.0; e.time().time < until;) {
        e.step();
        if (script_moveAction::CurrentState() == State::INACTIVE) {
            report.handedOff = true;
            break;
        }
    }
    report.died = true;
    report.duration = deathAt - report.startedAt;
    readRunFigures(report);
    report.cause = deathCause();
    return true;
}

}  // namespace hf::run
