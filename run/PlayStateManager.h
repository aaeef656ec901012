#pragma once
// The static pause event. The developer pause key raises it; the pausing popups and the pause
// menu of the menus subsystem raise it through GamePaused as well.
#include "engine/Event.h"

class PlayStateManager {
  public:
    static engine::Event<>& OnGamePaused();
    // Raises OnGamePaused when it has subscribers.
    static void GamePaused();
};
