// hollowfield backend ping: boots the game, lets the connection manager handshake with the
// backend of the settings and prints the address it was given and the round trip, or why not.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/Commands.h"
#include "app/Content.h"
#include "app/Session.h"
#include "backend/BackendSettings.h"
#include "backend/OmbrelManager.h"
#include "core/Hollowfield.h"
#include "core/bridges/DevicePlatform.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Log.h"

namespace hf::app {
namespace {

// Longer than one request's time-out, so a hung handshake reports its own time-out.
constexpr double kPingLimitSeconds = 20.0;

int fail(const std::string& message) {
    std::cerr << "hollowfield backend ping: " << message << "\n";
    return kExitFailed;
}

int ping(const Options& opts) {
    engine::Log::setVerbose(false);
    engine::EngineConfig cfg;
    if (int status = prepareGame(opts, cfg)) return status;
    if (!hf::backend::BackendSettings::Current())
        return fail("no backend settings (give --backend-config FILE or put " +
                    std::string(hf::backend::kSettingsFileName) + " in the data dir); the game is offline");
    engine::Engine eng(cfg);
    hf::core::installDevicePlugins();
    registerAllContent(eng);
    eng.loadSceneNow("boot");
    eng.step();
    ::Hollowfield* root = ::Hollowfield::Instance();
    Tavlin::Ombrel::OmbrelManager* manager = root ? root->ombrelManager.get() : nullptr;
    if (!manager) return fail("the game booted without its connection manager");

    float roundTrip = -1.0f;
    manager->ReadyStateChanged.add([&](Tavlin::Ombrel::OmbrelManager& m, bool ready) {
        if (ready && m.HandshakeRequest()) roundTrip = m.HandshakeRequest()->RunTime();
    });
    auto& http = engine::HttpService::current();
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // The first answer decides: ready, or the first failed attempt.
    while (!manager->IsReady() && manager->LastHandshakeFailure().empty() && elapsed() < kPingLimitSeconds &&
           !interrupted()) {
        eng.step();
        http.waitForActivity(int(cfg.frameDelta * 1000.0f));
    }
    if (interrupted()) return kExitInterrupted;
    if (!manager->IsReady()) {
        if (!manager->LastHandshakeFailure().empty())
            return fail("handshake failed: " + manager->LastHandshakeFailure());
        if (manager->HandshakeAttempts() == 0)
            return fail("no handshake was started (the network is offline)");
        return fail("no answer within " + std::to_string(int(kPingLimitSeconds)) + " s");
    }
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f", double(roundTrip) * 1000.0);
    std::cout << "backend: ready\n";
    std::cout << "address: " << manager->m_connectionConfig->ServerURL << "\n";
    std::cout << "round trip: " << ms << " ms\n";
    return 0;
}

const CommandRegistration reg({"backend ping",
                               "handshake with the backend of the settings; prints the address given and the "
                               "round trip",
                               {},
                               {},
                               ping});

}  // namespace
}  // namespace hf::app
