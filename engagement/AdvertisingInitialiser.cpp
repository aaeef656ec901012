/*
 * Runs the ad start-up as one routine: initialise the facade, wait for a login or the timeout,
 * settle tracking consent, then open the session. The login handler and the consent callback run
 * outside the routine and only set flags that it polls once a frame. A static reference names the
 * live instance. The login handler stays registered after the wait, so a late login still sets the
 * user ids.
 */
#include "engagement/AdvertisingInitialiser.h"

#include <string>

#include "backend/Zentro.h"
#include "core/app/Managers.h"
#include "engagement/analytics/Analytics.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/Advertising.h"

namespace Tavlin::Advertising {
namespace {
// The app root's backend client; a scene without a root may have one of its own.
Zentro* backendClient() {
    if (Zentro* z = hf::core::manager<Zentro>()) return z;
    return engine::Engine::current().findObjectOfType<Zentro>();
}

engine::Ref<AdvertisingInitialiser>& running() {
    static engine::Ref<AdvertisingInitialiser> s;
    return s;
}
}  // namespace

AdvertisingInitialiser* AdvertisingInitialiser::_instance() {
    return running().get();
}

void AdvertisingInitialiser::start() {
    gameObject().dontDestroyOnLoad();
    running() = this;
    startRoutine(StartUp(), "StartUp");
}

void AdvertisingInitialiser::onDestroy() {
    if (listening_)
        if (Zentro* zentro = backendClient()) zentro->onLoggedIn.remove(login_);
    listening_ = false;
    // Cleared only by its current holder; an older component that goes away must not erase a newer
    // one.
    if (running().get() == this) running() = nullptr;
}

void AdvertisingInitialiser::OnLoggedIn(std::int64_t id) {
    Tavlin::Analytics::Analytics::SetUserID(id);
    Advertising::SetUserId(std::to_string(id));
    // The flag goes to the live instance, since that is the one whose routine may be waiting.
    if (AdvertisingInitialiser* live = _instance()) live->_isUserLoginDone = true;
    engine::Log::info("[AdvertisingInitialiser] Ombrel Id set: " + std::to_string(id));
}

bool AdvertisingInitialiser::WaitingForLogin() const {
    // Either condition ends the wait: a finished login, or a remaining time of zero or less.
    return !_isUserLoginDone && _timeoutSeconds > 0.0f;
}

engine::Routine AdvertisingInitialiser::StartUp() {
    if (Advertising* ads = Advertising::Instance()) ads->Initialise();
    if (Zentro* zentro = backendClient()) {
        engine::Ref<AdvertisingInitialiser> self(this);
        login_ = zentro->onLoggedIn.add([self](std::int64_t id) {
            if (self) self->OnLoggedIn(id);
        });
        listening_ = true;
    }
    // Unscaled time keeps the countdown running while the game's own time is paused or slowed. A
    // frame that takes 2 s lowers 30 to 28.
    double last = engine::Time::unscaledTime();
    while (WaitingForLogin()) {
        co_await engine::nextFrame();
        const double now = engine::Time::unscaledTime();
        _timeoutSeconds -= float(now - last);
        last = now;
        if (_timeoutSeconds < 0.0f)
            engine::Log::info("[AdvertisingInitialiser] timed out " + std::to_string(_timeoutSeconds));
    }
    using ATTManager::ATTrackingManager;
    using Status = ATTManager::AuthorizationTrackingStatus;
    // Remembers that the status was still open before the request, so a conversion is reported
    // only together with an impression from this same run. A player who had already agreed counts
    // as neither.
    bool prompted = false;
    if (ATTrackingManager::GetAuthorizationTrackingStatus() == Status::NOT_DETERMINED) {
        engine::Log::info("[AdvertisingInitialiser] CtaImpression");
        ATTrackingManager::CtaImpression();
        prompted = true;
    }
    // The answer may arrive after this component is gone, so the callback holds a checked
    // reference.
    engine::Ref<AdvertisingInitialiser> self(this);
    ATTrackingManager::RequestAuthorizationTracking([self](Status status) {
        if (!self) return;
        self->_isAuthCheckDone = true;
        engine::Log::info("[AdvertisingInitialiser] RequestAuthorizationTracking done: " +
                          engine::name(status));
    });
    while (WaitingForConsent()) co_await engine::nextFrame();
    if (prompted && ATTrackingManager::GetAuthorizationTrackingStatus() == Status::AUTHORIZED) {
        engine::Log::info("[AdvertisingInitialiser] CtaConversion");
        ATTrackingManager::CtaConversion();
    }
    // Set before the session starts, so code that runs during StartSession already finds the flag
    // true.
    Advertising::IsInitialised = true;
    Advertising::StartSession();
}

}  // namespace Tavlin::Advertising
