#pragma once
// Base of the canvas UI controls: interactable, and the looks per state (colour tint or sprite
// swap) that the selection uses.
#include <string>

#include "engine/Enum.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::canvas {

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

struct SpriteState {
    std::string highlightedSprite;
    std::string pressedSprite;
    std::string selectedSprite;
    std::string disabledSprite;
};

class Selectable : public Behaviour {
    HF_BEHAVIOUR(Selectable, Behaviour)

    HF_NESTED_ENUM(Transition, int, None, ColorTint, SpriteSwap, Animation)

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;

    // Interactable itself, enabled, active, and every group above it interactable.
    bool IsInteractable() const;
    // Makes it the event system's selected object.
    void Select();
    virtual std::string_view kind() const { return "selectable"; }
    virtual std::string stateText() const { return interactable ? "" : "not interactable"; }
};

}  // namespace engine::canvas
