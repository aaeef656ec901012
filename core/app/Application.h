#pragma once
// The program's one pause and resume signal. A hidden behaviour that survives scene loads hears
// the engine's pause reports and passes them on to the subscribers, in subscription order.
#include <functional>

#include "core/util/Singleton.h"
#include "engine/Event.h"

namespace Tavlin::Core {

class Application : public SingletonBehaviour<Application> {
    HF_BEHAVIOUR(Application, SingletonBehaviour<Application>)

  public:
    using PausedHandler = std::function<void(bool paused)>;

    // True when the application goes to the background, false when it comes back. Reaching the
    // signal creates the instance. The subscribers outlive the hidden object; a new engine
    // starts with none.
    static engine::Event<bool>& ApplicationPaused();
    // Subscribes and returns the matching unsubscribe call, which may be called any number of
    // times and at any moment (even after the engine is gone).
    static std::function<void()> SubscribeScoped(PausedHandler handler);

    // Instance() (from the base) gives the single instance, on a hidden persistent object named
    // "Application", created on first use and again after the engine destroyed it.
    static bool HasInstance() { return s_instance.get() != nullptr; }

    void onApplicationPause(bool paused) override;
};

}  // namespace Tavlin::Core
