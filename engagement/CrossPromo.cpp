#include "engagement/CrossPromo.h"

#include "engine/StaticRegistry.h"

namespace {
bool s_paused = false;
}

HF_STATIC_RESET(crossPromoPaused) {
    s_paused = false;
}

namespace Tavlin::CrossPromo {
void CrossPromo::Pause() {
    s_paused = true;
}
void CrossPromo::Resume() {
    s_paused = false;
}
bool CrossPromo::IsPaused() {
    return s_paused;
}
}  // namespace Tavlin::CrossPromo
