/*
 * Keeps an estimate of the server's clock as an offset from the device's clock, along with a level
 * telling how far it can be relied on. Start subscribes to pause and network events, which lower
 * that level or ask for a new synchronisation. A good reply stores the server time and offset and
 * restores the level; either outcome is announced through the Synchronised event.
 */
#include "backend/TimeService.h"

#include <cmath>

#include "backend/Helpers.h"
#include "core/app/Application.h"
#include "core/bridges/NetworkState.h"
#include "engine/Clock.h"

namespace Tavlin::Ombrel {

void TimeService::Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) {
    OnlineService::Start(requestManager, serviceManager);
    LastServerTimeRaw = 0;
    LocalToServerOffsetRaw = 0;
    // A repeated Start resets the times but must not subscribe again, or each event would be
    // handled twice.
    if (m_subscribed) return;
    m_subscribed = true;
    Core::Application::ApplicationPaused().add([this](bool paused) { OnApplicationPaused(paused); },
                                               Lifetime());
    Core::NetworkState::NetworkStateChanged().add(
        [this](Core::NetworkStatus s) { OnNetworkStateChanged(s == Core::NetworkStatus::Online); },
        Lifetime());
}

void TimeService::Synchronise(bool force) {
    // An unforced call does nothing while the time is reliable, so the event handlers can call it
    // freely.
    if (!force && ServerTimeReliability == Reliability::TimeReliable) return;
    if (!m_requestManager) return;
    auto request = std::make_shared<Request>("/time");
    request->SetRequiresSession(false);
    std::weak_ptr<const void> alive = Lifetime();
    request->SetCompleteCallback([this, alive](Request& r) {
        if (!alive.expired()) OnSyncCompleted(r);
    });
    m_requestManager->SendRequest(request);
}

void TimeService::OnSyncCompleted(Request& request) {
    std::int64_t utc = 0;
    const hf::Variant* value = request.ResponseData() ? request.ResponseData()->find("utc") : nullptr;
    if (request.IsSuccessful() && value && value->isNumber() &&
        Helpers::TryGetTypedValue<std::int64_t>(*request.ResponseData(), "utc", utc)) {
        LastServerTimeRaw = utc;
        // Against the device's time with its fraction, truncated toward zero.
        LocalToServerOffsetRaw = std::int64_t(std::trunc(double(utc) - engine::Clock::utcSeconds()));
        ServerTimeReliability = Reliability::TimeReliable;
        Synchronised.invoke(true, LastServerTimeRaw);
        return;
    }
    // The last server time and offset are kept, so the computed time goes on from the previous
    // synchronisation.
    DropTo(Reliability::TimeUnreliableDisconnected);
    Synchronised.invoke(false, 0);
}

void TimeService::OnApplicationPaused(bool paused) {
    if (paused) {
        // Leaving the reliable level is what lets the unforced call on resume send a request.
        if (ServerTimeReliability == Reliability::TimeReliable)
            ServerTimeReliability = Reliability::TimeUnreliableLostFocus;
    } else {
        Synchronise(false);
    }
}

void TimeService::OnNetworkStateChanged(bool online) {
    if (online)
        Synchronise(false);
    else
        DropTo(Reliability::TimeUnreliableDisconnected);
}

void TimeService::DropTo(Reliability level) {
    // Lowers the level but never raises it; only a good reply does that.
    if (ServerTimeReliability > level) ServerTimeReliability = level;
}

hf::DateTime TimeService::LastServerTime() const {
    return Helpers::EpochTimeToUTCTime(LastServerTimeRaw);
}

std::int64_t TimeService::ComputedCurrentServerTimeRaw() const {
    // Continuing the example, device time 1010.7 with offset -5 gives 1005. Before the first good
    // reply the offset is 0, so this is the device's own time.
    return std::int64_t(std::trunc(engine::Clock::utcSeconds() + double(LocalToServerOffsetRaw)));
}

hf::DateTime TimeService::ComputedCurrentServerTime() const {
    return Helpers::EpochTimeToUTCTime(ComputedCurrentServerTimeRaw());
}

}  // namespace Tavlin::Ombrel
