#pragma once
// Transitions of the sprite UI kit: a list of timed steps played one after another on real
// time, so they run while the time scale is 0. A step moves, scales or fades its element (the
// fade reaches every sprite text and image below it), or only waits.
#include <functional>
#include <string>
#include <vector>

#include "engine/Enum.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

struct TransitionStep {
    HF_NESTED_ENUM(Kind, int, Wait, Translate, Scale, Fade)
    Kind kind = Kind::Wait;
    float duration = 0.0f;  // seconds of real time
    Vec3 from{0.0f};        // local position or scale; for a fade, from.x is the alpha
    Vec3 to{0.0f};
};

struct SpriteTransition {
    std::vector<TransitionStep> steps;
    float duration() const;
    bool empty() const { return steps.empty(); }
    // Sets the element to the end of every step.
    void applyEnd(GameObject& element) const;
};

namespace transition {
// Applies one step at t (0..1).
void apply(const TransitionStep& step, GameObject& element, float t);
// Plays the transition on the element, hosted by the host behaviour, then calls done; every wait
// is one frame and time is the frame's unscaled time, so completions come in the routine phase.
Routine play(Ref<GameObject> element, SpriteTransition tr, std::function<void()> done);
// The alpha of every sprite text and image of the tree.
void setAlpha(GameObject& root, float alpha);
}  // namespace transition

}  // namespace engine
