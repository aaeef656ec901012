#pragma once
// The high-detail grass pieces that leap-frog at every floating-origin shift (the run controller
// calls MoveGrassForward). They are only used on fast devices outside the pitch-black mode;
// otherwise they are switched off when the scene starts.
#include <vector>

#include "engine/Object.h"

class MoveGrass : public engine::Behaviour {
    HF_BEHAVIOUR(MoveGrass, engine::Behaviour)

    void start() override;
    // The piece at indexPosition goes back 100 and every other piece forward 100; then the
    // next piece is the one to go back.
    void MoveGrassForward();

    std::vector<engine::Ref<engine::GameObject>> grassPool;
    bool highGrass = false;
    int indexPosition = 0;
    int moves = 0;  // leaps done since the scene started
};
