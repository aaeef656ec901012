#pragma once
// Starts the ad session: the facade takes its providers, the backend login sets the user ids,
// the wait for the login ends at it or after _timeoutSeconds of real time, the tracking consent
// is asked, then the session starts.
#include <cstdint>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace Tavlin::Advertising {

class AdvertisingInitialiser : public engine::Behaviour {
    HF_BEHAVIOUR(AdvertisingInitialiser, engine::Behaviour)

    static AdvertisingInitialiser* _instance();

    bool _isAuthCheckDone = false;
    bool _isUserLoginDone = false;
    float _timeoutSeconds = 30.0f;

    void start() override;
    void onDestroy() override;
    // What every login does: the analytics and ad user ids.
    void OnLoggedIn(std::int64_t id);

  private:
    engine::Routine StartUp();
    bool WaitingForLogin() const;
    bool WaitingForConsent() const { return !_isAuthCheckDone; }
    engine::EventToken login_ = 0;
    bool listening_ = false;
};

}  // namespace Tavlin::Advertising
