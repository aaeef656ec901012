#pragma once
// Measures the offset between the device clock and the backend's ("/time"), and how far it can be
// trusted: synchronised on resume and when the network returns, unless already reliable.
#include <cstdint>
#include <functional>

#include "backend/RequestInterfaces.h"
#include "core/util/DateTime.h"
#include "engine/Enum.h"
#include "engine/Event.h"

namespace Tavlin::Ombrel {

class TimeService : public OnlineService {
  public:
    HF_NESTED_ENUM(Reliability, int, NoTime = 0, TimeUnreliableDisconnected = 1, TimeUnreliableLostFocus = 2,
                   TimeReliable = 3)

    void Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) override;
    // Unless forced, nothing while reliable.
    void Synchronise(bool force);
    void OnSyncCompleted(Request& request);
    void OnApplicationPaused(bool paused);
    void OnNetworkStateChanged(bool online);

    hf::DateTime LastServerTime() const;
    std::int64_t LocalToServerOffset() const { return LocalToServerOffsetRaw; }
    std::int64_t ComputedCurrentServerTimeRaw() const;
    hf::DateTime ComputedCurrentServerTime() const;

    // Whole seconds since 1970-01-01 UTC.
    std::int64_t LastServerTimeRaw = 0;
    Reliability ServerTimeReliability = Reliability::NoTime;
    // Server clock minus device clock, whole seconds.
    std::int64_t LocalToServerOffsetRaw = 0;
    engine::Event<bool, std::int64_t> Synchronised;

  private:
    void DropTo(Reliability level);
    bool m_subscribed = false;
};

}  // namespace Tavlin::Ombrel
