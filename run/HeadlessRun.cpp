#include "run/HeadlessRun.h"

#include <cstring>

#include "core/content/ZombiePackContent.h"
#include "core/content/script_cacheManager.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/BrandIntegrationManager.h"
#include "engine/Engine.h"
#include "engine/Rendering.h"
#include "progression/script_achievements.h"
#include "progression/script_microgoalManager.h"
#include "progression/script_perkManager.h"
#include "progression/script_unlockManager.h"
#include "run/PlayerDeath.h"
#include "run/RunStarter.h"
#include "run/effects/script_camAction.h"
#include "run/script_moveAction.h"
#include "run/script_restarter.h"
#include "run/script_trackables.h"

namespace hf::run {

Hollowfield& ensureAppRoot() {
    if (Hollowfield* existing = Hollowfield::Instance()) {
        if (!existing->restartManager)
            existing->restartManager = &existing->gameObject().addComponent<script_restarter>();
        return *existing;
    }
    engine::GameObject& g = engine::GameObject::create("Hollowfield");
    g.dontDestroyOnLoad();
    auto& root = g.addComponent<Hollowfield>();
    root.restartManager = &g.addComponent<script_restarter>();
    auto& packs = g.addComponent<script_cacheManager>();
    packs.defaultBundlePath = std::string(hf::core::kDefaultPackPath);
    packs.footballBundlePath = std::string(hf::core::kFootballPackPath);
    packs.WW2BundlePath = std::string(hf::core::kWW2PackPath);
    root.cacheManager = &packs;
    root.perkManager = &g.addComponent<script_perkManager>();
    root.achievements = &g.addComponent<script_achievements>();
    root.unlockManager = &g.addComponent<script_unlockManager>();
    root.microgoalManager = &g.addComponent<script_microgoalManager>();
    g.addComponent<BrandIntegrationManager>();
    root.playthroughs = PlayerProfile::GetInt(PlayerProfile::CloudId::PLAYTHROUGHS);
    return root;
}

void RunTrace::add(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash_ ^= p[i];
        hash_ *= 1099511628211ull;
    }
}

void RunTrace::addFrame() {
    script_moveAction* move = script_moveAction::Instance();
    if (!move) return;
    const engine::Vec3 p = move->transform().position();
    const int state = int(move->currentState);
    // The camera roll follows the steering.
    float roll = 0.0f;
    if (engine::Camera* cam = engine::Camera::main())
        if (auto* camAction = cam->gameObject().getComponent<script_camAction>())
            roll = camAction->CurrentRoll();
    const float values[] = {
        p.x, p.y, p.z, move->distanceCount, move->forwardSpeed, move->steering, move->glancePower, roll};
    add(&state, sizeof state);
    add(&move->resetTick, sizeof move->resetTick);
    add(values, sizeof values);
    ++frames_;
}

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
    const bool stopped = stop && stop() && !report.handedOff;
    report.died = deathAt >= 0;
    report.duration = (report.died ? deathAt : e.time().time) - start;
    if (script_trackables* stats = script_trackables::GetInstance()) {
        report.distance = stats->currentDistance;
        report.kills = stats->currentKills;
        report.fencesJumped = stats->currentThingsJumped;
    }
    if (report.died) {
        script_moveAction* move = script_moveAction::Instance();
        engine::GameObject* killer =
            move && move->deathScript ? move->deathScript->playerKillerActual.get() : nullptr;
        engine::Transform* node = killer ? killer->transform().parent() : nullptr;
        report.cause = node ? "caught head-on by " + node->gameObject().name() : "caught head-on";
    } else {
        report.cause = stopped ? "interrupted" : "time limit";
    }
    report.traceHash = trace.hash();
    report.frames = trace.frames();
    return report;
}

}  // namespace hf::run
