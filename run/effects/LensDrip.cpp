/*
 * Starts and fades blood on the lens. start sets up the particles or the picture once; the caller
 * then runs fade with a timer it owns, beginning at zero, until fade returns true.
 */
#include "run/effects/LensDrip.h"

#include "engine/Animation.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Rendering.h"

namespace hf::run::effects {

void LensDrip::show(engine::GameObject* overlay, bool on) {
    if (!overlay) return;
    if (auto* r = overlay->getComponent<engine::Renderer>()) r->setEnabled(on);
}

void LensDrip::start() const {
    if (fastDevice) {
        if (screenBlood) {
            screenBlood->clear();
            screenBlood->simulate(1.0f);
            screenBlood->play();
        }
    } else if (overlay) {
        auto* r = overlay->getComponent<engine::Renderer>();
        if (r && bloodFrames && !bloodFrames->empty()) {
            const int i = engine::Random::range(0, int(bloodFrames->size()));
            r->material()->setMainTexture((*bloodFrames)[std::size_t(i)]);
        }
        show(overlay, true);
    }
    if (overlay)
        if (auto* a = overlay->getComponent<engine::Animation>()) a->play("dripping");
}

bool LensDrip::fade(engine::GameObject* overlay, float& timer, float duration, float dt) {
    // Alpha comes from the timer before it advances, so a fully clear step is applied before the
    // end: duration 1 and dt 0.5 give alpha 1, 0.5, 0, and the third call returns true.
    const float a = 1.0f - engine::math::clamp(timer, 0.0f, 1.0f);
    if (overlay)
        if (auto* r = overlay->getComponent<engine::Renderer>(); r && r->sharedMaterial())
            r->material()->setColor({0.5f, 0.5f, 0.5f, a});
    // A duration of 0 (or less) ends the drip on the next step.
    timer += duration > 0.0f ? dt / duration : 1.0f;
    return a == 0.0f;
}

}  // namespace hf::run::effects
