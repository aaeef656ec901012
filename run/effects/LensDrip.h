#pragma once
// Blood dripping down the lens after a close kill, shared by the run controller's overlay and
// the stand-alone script_bloodDripper: on a fast device a particle burst, on a slow one a random
// blood picture on the overlay; then the overlay's "dripping" animation and a grey fade-out.
#include <vector>

#include "engine/Object.h"
#include "engine/Particles.h"
#include "engine/Texture.h"

namespace hf::run::effects {

struct LensDrip {
    engine::GameObject* overlay = nullptr;          // renderer and animation
    engine::ParticleSystem* screenBlood = nullptr;  // optional
    const std::vector<engine::TextureRef>* bloodFrames = nullptr;
    bool fastDevice = false;

    // Starts the drip; the caller sets its fade flag and zeroes its timer.
    void start() const;
    // One fade step while not paused: alpha 1 - clamp(timer) on a grey overlay, then the timer
    // advances by dt / duration. True once the alpha was 0 (the caller ends the drip).
    static bool fade(engine::GameObject* overlay, float& timer, float duration, float dt);
    static void show(engine::GameObject* overlay, bool on);
};

}  // namespace hf::run::effects
