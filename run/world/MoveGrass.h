#pragma once
// The grass tile leap-frogger. This first form counts the leaps; the tiles join with the
// treadmills of the world issue.
#include "engine/Object.h"

class MoveGrass : public engine::Behaviour {
    HF_BEHAVIOUR(MoveGrass, engine::Behaviour)

    void MoveGrassForward() { ++moves; }

    int moves = 0;
};
