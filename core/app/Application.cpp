#include "core/app/Application.h"

#include "engine/Engine.h"
#include "engine/StaticRegistry.h"

namespace Tavlin::Core {
namespace {

// Never destroyed, so an unsubscribe during process exit stays safe. Clearing keeps the token
// counter: a token from an earlier engine never matches a later subscriber.
engine::Event<bool>& pausedEvent() {
    static auto* event = new engine::Event<bool>();
    return *event;
}

}  // namespace

HF_STATIC_RESET(coreApplication) {
    pausedEvent().clear();
}

engine::Event<bool>& Application::ApplicationPaused() {
    Instance();
    return pausedEvent();
}

std::function<void()> Application::SubscribeScoped(PausedHandler handler) {
    engine::EventToken token = ApplicationPaused().add(std::move(handler));
    return [token] { pausedEvent().remove(token); };
}

void Application::onApplicationPause(bool paused) {
    // A replaced instance that is still waiting for its destruction stays silent.
    if (s_instance.get() != this) return;
    pausedEvent().invoke(paused);
}

}  // namespace Tavlin::Core
