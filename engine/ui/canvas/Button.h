#pragma once
// A canvas UI button: its onClick list runs on a click.
#include "engine/Event.h"
#include "engine/ui/canvas/Selectable.h"

namespace engine::canvas {

class Button : public Selectable {
    HF_BEHAVIOUR(Button, Selectable)

    Event<> onClick;
    std::string_view kind() const override { return "canvas button"; }
};

// Clicks like a finger: every group above must be interactable and take input, and the button
// interactable, enabled and active. False (nothing runs) otherwise.
bool click(Button& button);
// Active in the hierarchy, and every group above with opacity above 0.
bool isShown(const GameObject& g);

}  // namespace engine::canvas
