// hollowfield backend ping: boots the game, lets the connection manager handshake with the
// backend of the settings and prints the address it was given and the round trip, or why not.
// hollowfield backend services: boots the same way and reaches the backend's services one after
// the other, printing what each one got; offline it prints the configuration the game kept.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/Commands.h"
#include "app/Content.h"
#include "app/Session.h"
#include "backend/BackendSettings.h"
#include "backend/DeviceService.h"
#include "backend/MessagingService.h"
#include "backend/OmbrelManager.h"
#include "backend/PrivateUserStateService.h"
#include "backend/RemoteConfigService.h"
#include "backend/TimeService.h"
#include "backend/UserLoginTasks.h"
#include "backend/UserService.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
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

std::string noSettingsMessage() {
    return "no backend settings (give --backend-config FILE or put " +
           std::string(hf::backend::kSettingsFileName) + " in the data dir); the game is offline";
}

// Boots the game and gives its connection manager (none when the boot made none).
Tavlin::Ombrel::OmbrelManager* bootForBackend(engine::Engine& eng) {
    // Plugins and content are registered before the boot scene loads, and one frame runs before
    // the manager is looked up.
    hf::core::installDevicePlugins();
    registerAllContent(eng);
    eng.loadSceneNow("boot");
    eng.step();
    return hf::core::manager<Tavlin::Ombrel::OmbrelManager>();
}

// Steps the game until the handshake is settled, then sorts out why the loop ended. Results go to
// stdout and failures to stderr.
int ping(const Options& opts) {
    engine::Log::setVerbose(false);
    engine::EngineConfig cfg;
    // A non-zero status is handed on as the exit status. The engine is built from cfg, so it has
    // to come after this call.
    if (int status = prepareGame(opts, cfg)) return status;
    // Tested before the engine is built, so a run without settings ends without booting the game.
    if (!hf::backend::BackendSettings::Current()) return fail(noSettingsMessage());
    engine::Engine eng(cfg);
    Tavlin::Ombrel::OmbrelManager* manager = bootForBackend(eng);
    if (!manager) return fail("the game booted without its connection manager");

    float roundTrip = -1.0f;
    // Added before the loop steps the engine, so a change to ready during the loop is heard while
    // the request that brought it can still be asked for its run time.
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
        // The frame length in whole milliseconds, cut and not rounded: a delta of 1/60 s gives 16.
        // Waiting on the network here keeps the loop from spinning.
        http.waitForActivity(int(cfg.frameDelta * 1000.0f));
    }
    // Comes before the other results, so an interrupt decides the exit status even when the
    // handshake succeeded in the same frame.
    if (interrupted()) return kExitInterrupted;
    if (!manager->IsReady()) {
        // The causes are tested from the most telling to the least: a failure with its own text,
        // then no attempt at all, and what remains is an attempt still unanswered at the limit.
        if (!manager->LastHandshakeFailure().empty())
            return fail("handshake failed: " + manager->LastHandshakeFailure());
        if (manager->HandshakeAttempts() == 0)
            return fail("no handshake was started (the network is offline)");
        return fail("no answer within " + std::to_string(int(kPingLimitSeconds)) + " s");
    }
    char ms[32];
    // Seconds become milliseconds with one decimal: 0.25 prints as 250.0.
    std::snprintf(ms, sizeof ms, "%.1f", double(roundTrip) * 1000.0);
    std::cout << "backend: ready\n";
    std::cout << "address: " << manager->m_connectionConfig->ServerURL << "\n";
    std::cout << "round trip: " << ms << " ms\n";
    return 0;
}

// ---- services

using namespace Tavlin::Ombrel;

// Longer than a request's own time-out, so a hung reply reports its time-out.
constexpr double kStepLimitSeconds = 20.0;

// Holds what the two waits share, the engine and the frame length. It keeps a reference, so the
// engine must outlive it.
class ServicesRun {
  public:
    ServicesRun(engine::Engine& eng, float frameDelta) : eng_(eng), frameMs_(int(frameDelta * 1000.0f)) {}

    // Steps frames until the predicate holds; false after the limit or an interrupt.
    template <typename Pred>
    bool until(Pred pred) {
        // The clock starts afresh with each call, so a slow step does not eat into the time of the
        // next one.
        const auto start = std::chrono::steady_clock::now();
        auto& http = engine::HttpService::current();
        // The predicate comes before the limit: one that already holds costs no frame, and an
        // answer that arrives in the last step counts even if the limit has passed meanwhile.
        while (!pred()) {
            if (interrupted() ||
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >
                    kStepLimitSeconds)
                return false;
            eng_.step();
            http.waitForActivity(frameMs_);
        }
        return true;
    }

    // At most n frames, fewer once the predicate holds.
    template <typename Pred>
    void frames(int n, Pred pred) {
        // Counts frames, not seconds, and does not report whether the predicate came to hold. That
        // suits something optional, which the caller asks about again afterwards.
        for (int i = 0; i < n && !pred(); ++i) {
            eng_.step();
            engine::HttpService::current().waitForActivity(frameMs_);
        }
    }

  private:
    engine::Engine& eng_;
    int frameMs_;
};

// The status number is added only from 400 up: a 503 gives the error's name followed by ", HTTP
// status 503". An empty status means the request got no reply to describe.
std::string statusText(const std::optional<RequestStatus>& status) {
    if (!status) return "no answer";
    std::string text = engine::name(status->OmbrelError);
    if (status->HttpStatusCode >= 400) text += ", HTTP status " + std::to_string(status->HttpStatusCode);
    return text;
}

void printResources(const RemoteConfigService& config, const char* from) {
    std::cout << "configuration: " << config.Resources().size() << " resource"
              << (config.Resources().size() == 1 ? "" : "s") << " " << from;
    // The first separator is a colon and the later ones commas, so two resources read "2 resources
    // fetched: a 1, b 2" and an empty list ends after "fetched".
    const char* sep = ": ";
    for (const auto& r : config.Resources()) {
        std::cout << sep << r->Name() << " " << r->Version();
        sep = ", ";
    }
    std::cout << "\n";
}

// Takes the services in a fixed order and waits for each before starting the next. The first step
// that does not succeed ends the command with its message; the lines printed before it stand as
// the record of what worked.
int services(const Options& opts) {
    setLogLevel(opts);
    engine::EngineConfig cfg;
    if (int status = prepareGame(opts, cfg)) return status;
    auto failed = [](const std::string& m) {
        std::cerr << "hollowfield backend services: " << m << "\n";
        return kExitFailed;
    };
    if (!hf::backend::BackendSettings::Current()) return failed(noSettingsMessage());
    engine::Engine eng(cfg);
    OmbrelManager* manager = bootForBackend(eng);
    if (!manager) return failed("the game booted without its connection manager");
    auto config = manager->GetService<RemoteConfigService>();
    auto time = manager->GetService<TimeService>();
    auto users = manager->GetService<UserService>();
    auto state = manager->GetService<PrivateUserStateService>();
    auto inbox = manager->GetService<MessagingService>();
    auto device = manager->GetService<DeviceService>();
    // One test for the whole set, so the steps below use the services without asking again.
    if (!config || !time || !users || !state || !inbox || !device)
        return failed("the connection manager has not got its services");
    std::cout << "services: " << manager->Services().size() << " started\n";
    ServicesRun run(eng, cfg.frameDelta);

    // The wait ends on the first answer of either kind; the second IsReady tells success from a
    // failed handshake.
    const bool ready = run.until([&] {
        return manager->IsReady() || !manager->LastHandshakeFailure().empty();
    }) && manager->IsReady();
    if (interrupted()) return kExitInterrupted;
    if (!ready) {
        // What the game keeps for offline play.
        printResources(*config, "kept from the last fetch");
        // The failure text is empty when the limit ran out before the manager recorded one.
        const std::string why = manager->LastHandshakeFailure().empty() ? std::string("no answer")
                                                                        : manager->LastHandshakeFailure();
        return failed("the backend was not reached (" + why + "); the game plays offline");
    }
    std::cout << "backend: ready\n";

    bool synced = false, syncOk = false;
    // Added before Synchronise is called, so an answer given within the call itself is not missed.
    // Two flags are needed because an answer may also be a refusal.
    time->Synchronised.add([&](bool ok, std::int64_t) {
        synced = true;
        syncOk = ok;
    });
    time->Synchronise(true);
    if (!run.until([&] { return synced; }) || !syncOk) return failed("the time was not synchronised");
    std::cout << "time: synchronised, offset " << time->LocalToServerOffset() << " s\n";

    auto fetched = config->RequestLatestConfig(true, nullptr);
    // A request can complete without a result, so completion ends the wait and Data decides. The
    // order matters: Data is looked at only once the request is complete.
    if (!run.until([&] { return fetched->IsComplete; }) || !fetched->Data)
        return failed("the configuration was not fetched");
    printResources(*config, "fetched");

    auto login = Tasks::UserLoginTaskMachineFactory::CreateAutoLogin();
    bool loginDone = false;
    // The callback tells only that the task machine has finished; whether it logged in is read
    // from TaskResult, and only after the wait succeeded.
    login->Begin([&](Tasks::ServerTaskMachine&) { loginDone = true; }, std::nullopt, true);
    if (!run.until([&] { return loginDone; }) ||
        login->TaskResult() != Tasks::ServerTaskMachine::Result::Success)
        return failed("the login failed (" + statusText(login->RelevantRequestStatus()) + ")");
    const auto& user = users->CurrentUser();
    std::cout << "user: logged in, backend id " << user->OmbrelID
              << (user->IsAnonymous() ? ", anonymous" : "") << "\n";

    // No request is made here: the device service attaches while the frames run, and this only
    // waits for it.
    if (!run.until([&] { return device->AttachedToPushService(); }))
        return failed("the device was not registered");
    // The push token follows within a few frames when the device has one.
    run.frames(30, [&] { return device->PushTokenSent(); });
    // A missing push token is no failure; it only shortens this line.
    std::cout << "device: registered" << (device->PushTokenSent() ? ", push token sent" : "") << "\n";

    auto synchronised = state->Synchronise(nullptr, false);
    // Three things have to hold in this order: the request finished in time, it brought data, and
    // the data reports success. The test of Data guards the read of Success.
    if (!run.until([&] { return synchronised->IsComplete; }) || !synchronised->Data ||
        !synchronised->Data->Success)
        return failed("the user state was not synchronised");
    std::cout << "user state: " << engine::name(state->CurrentSyncState) << ", " << state->LocalData().size()
              << " keys\n";

    auto refreshed = inbox->RefreshMessages(nullptr);
    // An empty inbox passes: only a request without data fails, and zero is then printed as "0
    // messages".
    if (!run.until([&] { return refreshed->IsComplete; }) || !refreshed->Data)
        return failed("the inbox was not read");
    std::cout << "inbox: " << inbox->Messages().size() << " message"
              << (inbox->Messages().size() == 1 ? "" : "s") << "\n";
    return 0;
}

// Built during static initialisation, which puts the command in the table before the command line
// is read. The empty second string makes --debug a switch that takes no value.
const CommandRegistration servicesReg(
    {"backend services",
     "boots, handshakes and reaches the backend's services: time, configuration, "
     "login, device, user state and inbox",
     {{"--debug", ""}},
     {},
     services,
     "--debug          the game's own log lines on stderr"});

// Both names begin with the word "backend", so that word alone is answered with a list naming
// them. The empty operand list makes any extra word an error.
const CommandRegistration reg({"backend ping",
                               "handshake with the backend of the settings; prints the address given and the "
                               "round trip",
                               {},
                               {},
                               ping});

}  // namespace
}  // namespace hf::app
