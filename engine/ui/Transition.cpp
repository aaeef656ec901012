/*
 * Applies timed movement, scaling and fading to an element. play is a coroutine that feeds apply
 * the elapsed fraction of one step after another, while applyEnd calls the same apply at 1 to
 * reach the final look at once. Steps are applied in list order, so where two steps of one kind
 * meet, the later one decides the end value.
 */
#include "engine/ui/Transition.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/SpriteImage.h"
#include "engine/ui/SpriteText.h"

namespace engine {

float SpriteTransition::duration() const {
    float d = 0.0f;
    // Negative durations count as zero: 0.5, -1 and 0.25 add up to 0.75.
    for (const TransitionStep& s : steps) d += std::max(0.0f, s.duration);
    return d;
}

void SpriteTransition::applyEnd(GameObject& element) const {
    for (const TransitionStep& s : steps) transition::apply(s, element, 1.0f);
}

namespace transition {

void setAlpha(GameObject& root, float alpha) {
    if (auto* text = root.getComponent<SpriteText>()) {
        Color c = text->color();
        c.a = alpha;
        text->setColor(c);
    }
    if (auto* image = root.getComponent<SpriteImage>()) image->color.a = alpha;
    for (Transform* child : root.transform().children()) setAlpha(child->gameObject(), alpha);
}

void apply(const TransitionStep& step, GameObject& element, float t) {
    t = math::clamp01(t);
    // At the end the target value is set directly, so no interpolation rounding remains.
    const bool end = t >= 1.0f;
    switch (step.kind) {
        case TransitionStep::Kind::Translate:
            element.transform().setLocalPosition(end ? step.to : math::lerp(step.from, step.to, t));
            break;
        case TransitionStep::Kind::Scale:
            element.transform().setLocalScale(end ? step.to : math::lerp(step.from, step.to, t));
            break;
        case TransitionStep::Kind::Fade:
            setAlpha(element, end ? step.to.x : math::lerp(step.from.x, step.to.x, t));
            break;
        case TransitionStep::Kind::Wait:
            break;
    }
}

// The parameters are taken by value because the coroutine outlives the call. The element may be
// destroyed during a wait, so the Ref is asked again after each one.
Routine play(Ref<GameObject> element, SpriteTransition tr, std::function<void()> done) {
    for (const TransitionStep& step : tr.steps) {
        if (GameObject* g = element.get()) apply(step, *g, 0.0f);
        float elapsed = 0.0f;
        // The body runs before the test, so even a step of zero length takes one frame. A step of
        // 0.25 at 0.1 per frame is applied at 0.4, 0.8 and then 1.2, which apply clamps to 1.
        do {
            co_await nextFrame();
            elapsed += Time::unscaledDeltaTime();
            GameObject* g = element.get();
            // Ends this step only. The remaining steps each wait one frame without an element, and
            // done is still called.
            if (!g) break;
            apply(step, *g, step.duration > 0.0f ? elapsed / step.duration : 1.0f);
        } while (elapsed + 1e-4f < step.duration);
        if (GameObject* g = element.get()) apply(step, *g, 1.0f);
    }
    // Even an empty list waits a frame before done is called.
    if (tr.steps.empty()) co_await nextFrame();
    if (done) done();
}

}  // namespace transition
}  // namespace engine
