#pragma once
// The run scene's GUI helper: carries the process-wide game-paused flag, keeps the screen
// awake on phones, and offers the developer keys of the run scene in debug builds.
#include "engine/Object.h"

class script_gameGUI : public engine::Behaviour {
    HF_BEHAVIOUR(script_gameGUI, engine::Behaviour)

    // True from program start until the first run starts.
    static inline bool gamePaused = true;

    void start() override;
    void lateUpdate() override;
    void onDestroy() override;

    engine::Ref<engine::GameObject> debugOverlay;  // developer overlay object
    bool overlayAtOrigin = true;
    bool debugScreenRes = true;
};
