/*
 * Shifts a pool of grass pieces along z on request, one back and the rest forward, with the
 * backward turn rotating through the pool.
 */
#include "run/world/MoveGrass.h"

#include "core/Hollowfield.h"

void MoveGrass::start() {
    indexPosition = 0;
    const Hollowfield* root = Hollowfield::Instance();
    const bool pitchBlack = root && root->GetMode() == Hollowfield::GAME_MODE::PITCHBLACK;
    highGrass = Hollowfield::isDeviceFast() && !pitchBlack;
    if (!highGrass)
        for (auto& piece : grassPool)
            if (piece) piece->setActive(false);
}

void MoveGrass::MoveGrassForward() {
    if (!highGrass || grassPool.empty()) return;
    for (std::size_t i = 0; i < grassPool.size(); ++i) {
        engine::GameObject* piece = grassPool[i].get();
        if (!piece) continue;
        engine::Vec3 p = piece->transform().position();
        // With two pieces, two calls cancel out: -100 and +100, then +100 and -100.
        p.z += int(i) == indexPosition ? -100.0f : 100.0f;
        piece->transform().setPosition(p);
    }
    // An empty slot moves nothing but still takes its turn.
    indexPosition = (indexPosition + 1) % int(grassPool.size());
    ++moves;
}
