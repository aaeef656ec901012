#pragma once
// A texture flipbook: steps the main texture offset through a sheet of picsPerX x picsPerY
// frames, left to right, top row first (rows go down through negative v offsets). A late frame
// catches up every step it missed. `flipOn` starts and stops it; a restart brings back the
// scene's playing state and the first frame.
#include "engine/Math.h"
#include "run/script_restartable.h"

class script_flipbookTexture : public script_restartable {
    HF_BEHAVIOUR(script_flipbookTexture, script_restartable)

    int picsPerX = 1;
    int picsPerY = 1;
    float framesPerFlip = 0.1f;  // seconds per frame
    bool flipLoop = false;       // start over after the last frame
    bool flipOn = false;         // playing
    bool initialFlipOn = false;  // flipOn as the scene set it
    float lastFlip = 0.0f;       // scene time of the last frame step, s
    int rowCnt = 0;              // the next frame
    int colCnt = 0;
    engine::Vec2 uvs{0.0f};  // the texture offset applied

    // The playing state as the scene set it is taken when the object wakes, so a flipbook
    // started by its owner right after it is first shown still restarts stopped.
    void awake() override { initialFlipOn = flipOn; }
    void start() override;
    void update() override;
    void Init() override;
};
