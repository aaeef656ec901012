#include "engagement/FacebookPlugin.h"

void FacebookPlugin::Init(std::function<void()> onInitComplete) {
    ++initCalls;
    if (holdInitialisation) return;
    initialized = true;
    if (onInitComplete) onInitComplete();
}
