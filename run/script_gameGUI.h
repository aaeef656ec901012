#pragma once
// The run scene's GUI helper: carries the process-wide game-paused flag and the one pause switch,
// keeps the screen awake on phones, and offers the developer keys of the run scene in debug builds.
#include "engine/Object.h"

class script_gameGUI : public engine::Behaviour {
    HF_BEHAVIOUR(script_gameGUI, engine::Behaviour)

    // True from program start until the first run starts.
    static inline bool gamePaused = true;

    // What a pause (or its end) switches besides gamePaused, by who asks.
    enum class PauseKind {
        Menu,      // the pause menu: the time scale and the audio pause
        DebugKey,  // the developer key: the time scale and the listener volume
        RunStart,  // a run starts, the scene reloads or the run scene is left: the time scale
        Death,     // the player died: the flag only, the death fade keeps running
        Freeze,    // the controller's freeze button: the time scale only, not the flag
    };
    // The one pause switch: the paused flag, the time scale (0 paused, 1 not) and the audio.
    static void SetPaused(bool paused, PauseKind kind);

    void start() override;
    void lateUpdate() override;
    void onDestroy() override;

    engine::Ref<engine::GameObject> debugOverlay;  // developer overlay object
    bool overlayAtOrigin = true;
    bool debugScreenRes = true;
};
