/*
 * Holds one shared pause event, built on first use and emptied of subscribers by the static reset.
 */
#include "run/PlayStateManager.h"

#include "engine/StaticRegistry.h"

engine::Event<>& PlayStateManager::OnGamePaused() {
    static engine::Event<> e;
    return e;
}

HF_STATIC_RESET(playStatePaused) {
    PlayStateManager::OnGamePaused().clear();
}

void PlayStateManager::GamePaused() {
    if (!OnGamePaused().empty()) OnGamePaused().invoke();
}
