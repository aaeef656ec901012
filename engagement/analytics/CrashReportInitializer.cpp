/*
 * Passes uncaught exceptions and logged exceptions to the crash reporter once its dependency check
 * has succeeded. The first instance to wake claims the static slot and starts the check, whose
 * callback registers a terminate handler for the process and a log listener for the instance. The
 * handler reaches the reporter's state only through s_live, which teardown and the static reset
 * clear.
 */
#include "engagement/analytics/CrashReportInitializer.h"

#include <cstdlib>

#include "engine/Engine.h"
#include "engine/StaticRegistry.h"

namespace {
// The terminate handler outlives engines: it forwards only while a registered reporter lives.
std::terminate_handler s_previousTerminate = nullptr;
bool s_terminateInstalled = false;
CrashReportInitializer* s_live = nullptr;

// Termination can come without an active exception, and then nothing is reported. The earlier
// handler runs next, and the abort covers there being none or its returning.
[[noreturn]] void onTerminate() {
    if (s_live && engine::Engine::hasCurrent()) {
        if (std::exception_ptr current = std::current_exception())
            CrashReportInitializer::HandleException(current);
    }
    if (s_previousTerminate) s_previousTerminate();
    std::abort();
}
}  // namespace

// s_terminateInstalled is left set, because the handler itself stays installed in the process.
HF_STATIC_RESET(crashReporter) {
    s_live = nullptr;
}

void CrashReportInitializer::awake() {
    if (_instance) return;  // the newcomer stays inert
    gameObject().dontDestroyOnLoad();
    _instance = this;
    // The callback holds a Ref instead of this and tests it, since the answer may come after the
    // component is gone.
    engine::Ref<CrashReportInitializer> self(this);
    hf::platform::CrashReporterSdk::current().CheckAndFixDependenciesAsync(
        [self](hf::platform::CrashDependencyStatus status) {
            if (self) self->OnDependencies(status);
        });
}

void CrashReportInitializer::OnDependencies(hf::platform::CrashDependencyStatus status) {
    if (status == hf::platform::CrashDependencyStatus::Available) {
        engine::Log::info("[CrashReporter] initialised");
        hf::platform::CrashReporterSdk::current().DefaultInstance();
        RegisterExceptionHandlers();
    } else {
        engine::Log::error("[CrashReporter] Could not resolve all crash reporter dependencies: " +
                           engine::name(status));
    }
}

void CrashReportInitializer::RegisterExceptionHandlers() {
    // A second pass would add another listener, report each logged exception twice and lose the
    // first token.
    if (handlersRegistered) return;
    handlersRegistered = true;
    s_live = this;
    // Installing twice would store onTerminate as its own predecessor, and it would then call
    // itself without end.
    if (!s_terminateInstalled) {
        s_previousTerminate = std::set_terminate(onTerminate);
        s_terminateInstalled = true;
    }
    logToken_ = engine::Log::addListener([this](const std::string& message, const std::string& stack,
                                                engine::LogType type) { HandleLog(message, stack, type); });
}

CrashReportInitializer::~CrashReportInitializer() {
    if (logToken_) engine::Log::removeListener(logToken_);
    // An instance that never registered must not clear the pointer of the one that did.
    if (s_live == this) s_live = nullptr;
}

void CrashReportInitializer::onDestroy() {
    if (logToken_) engine::Log::removeListener(logToken_);
    // Zeroing the token keeps the destructor from removing the same listener again.
    logToken_ = 0;
    if (s_live == this) s_live = nullptr;
    // Only the holder frees the slot, so destroying an inert duplicate leaves the first instance
    // in place.
    if (_instance.get() == this) _instance.reset();
}

void CrashReportInitializer::HandleException(std::exception_ptr exception) {
    std::string message = "unknown exception";
    // Rethrowing is how the text is got out of an exception_ptr; a thrown type outside
    // std::exception keeps the default message.
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    auto& sdk = hf::platform::CrashReporterSdk::current();
    sdk.LogException(message);
    // The process ends next: what the back ends would send must reach the disk now.
    hf::platform::AnalyticsOutbox::current().flush();
}

void CrashReportInitializer::HandleLog(const std::string& message, const std::string& stackTraceString,
                                       engine::LogType type) {
    if (type != engine::LogType::Exception) return;
    hf::platform::CrashReporterSdk::current().LogException(message + "\n" + stackTraceString);
}
