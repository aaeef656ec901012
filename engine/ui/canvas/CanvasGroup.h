#pragma once
// A group of canvas UI controls: opacity, whether it takes input, whether its controls are
// interactable. Groups above a control combine unless one ignores its parents.
#include "engine/Object.h"

namespace engine::canvas {

class CanvasGroup : public Component {
    HF_COMPONENT(CanvasGroup, Component)

    float alpha = 1.0f;
    bool blocksRaycasts = true;  // false: nothing below it takes input
    bool interactable = true;
    bool ignoreParentGroups = false;
};

// The groups from the object up to the first that ignores its parents, combined.
struct GroupState {
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    bool interactable = true;
};
GroupState groupState(const GameObject& g);

}  // namespace engine::canvas
