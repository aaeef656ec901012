#pragma once
// The run's tutorial scheduler: at each run start it picks, in its priority order, the first
// tutorial whose condition holds (movement controls on the very first run, firing until a
// zombie has been killed, the pressure-touch introduction) and shows it after a delay.
#include <array>
#include <map>
#include <string_view>

#include "core/util/TaskPriorityQueue.h"
#include "engine/Enum.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "run/input/ControllerInputManager.h"
#include "ui/popups/script_popupManager.h"

HF_ENUM(GameInfoPopupType, int, CONTROLS_MOVEMENT, CONTROLS_FIRING, MODE_INFO, FORCE_TOUCH_INTRO)

class GameInfoPopupManager : public engine::Behaviour, public TaskPriorityQueue<GameInfoPopupType> {
    HF_BEHAVIOUR(GameInfoPopupManager, engine::Behaviour)

    using POPUP_TYPES = GameInfoPopupType;
    using TaskPriorityQueue<GameInfoPopupType>::DoTask;

    static constexpr std::array<std::string_view, 4> ModeTypes = {"CLASSIC", "HARDCORE", "MASSACRE",
                                                                  "FLASHLIGHT"};

    GameInfoPopupManager();

    // ---- launch predicates: true when the tutorial claims this run
    bool ControlMovementPopup();
    bool ControlFiringPopup();
    bool ModeInfoPopup();
    bool ForceTouchInfo();

    // ---- the routines that show them
    engine::Routine LaunchControlsPopup();
    engine::Routine LaunchFiringInfoPopup();
    engine::Routine LaunchForceTouch();
    engine::Routine LaunchModeInfoPopup();

    // The controls tutorial of a connected controller type; none for types without a layout.
    bool MappedPopup(CONTROLLER_TYPE type, script_popupManager::POPUPS& kind) const;

    float popupDelay = 1.0f;  // seconds of game time from the start of play
    std::map<CONTROLLER_TYPE, script_popupManager::POPUPS> popupType;
};
