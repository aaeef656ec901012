/*
 * Counts updates and requests nextScene once, by default on the third.
 */
#include "core/loading/BootHandOff.h"

#include "engine/Engine.h"

void BootHandOff::update() {
    if (asked_ || ++frames_ < minimumFrames) return;
    asked_ = true;
    engine::Engine::current().loadScene(nextScene);
}
