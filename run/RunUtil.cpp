/*
 * Null-tolerant shortcuts over the engine's objects, renderers and animations. Most take a pointer
 * and do nothing, or return a neutral value, when the object or component is absent, so callers
 * can pass unset scene references.
 */
#include "run/RunUtil.h"

#include <cmath>

#include "engine/Animation.h"
#include "engine/Engine.h"
#include "engine/Rendering.h"

namespace hf::run {

void setActiveRecursively(engine::GameObject& g, bool on) {
    g.setActive(on);
    // Descendants lose their individual active states: each one ends up equal to on.
    for (engine::Transform* c : g.transform().children()) setActiveRecursively(c->gameObject(), on);
}

void showOverlay(engine::GameObject* overlay, bool on) {
    if (overlay) overlay->setActive(on);
}

void setOverlayAlpha(engine::GameObject* overlay, float alpha) {
    if (!overlay) return;
    if (auto* r = overlay->getComponent<engine::Renderer>())
        r->material()->setColor({1.0f, 1.0f, 1.0f, alpha});
}

float overlayAlpha(const engine::GameObject* overlay) {
    if (!overlay) return 0.0f;
    // Reads the shared material, whereas setOverlayAlpha writes through material(). A missing
    // renderer or material reads as 0, the same as fully transparent.
    auto* r = overlay->getComponent<engine::Renderer>();
    return r && r->sharedMaterial() ? r->sharedMaterial()->color().a : 0.0f;
}

engine::Vec3 normalised(const engine::Vec3& v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Keeps the division away from zero. A vector (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
    if (len < 1e-5f) return engine::Vec3(0.0f);
    return v / len;
}

engine::GameObject* findTagged(std::string_view tag) {
    // Walks the whole object list, so the cost grows with the scene. Objects awaiting destruction
    // are passed over.
    for (engine::GameObject* g : engine::Engine::current().objects())
        if (!g->destroyPending() && g->compareTag(tag)) return g;
    return nullptr;
}

void crossFadeNow(engine::GameObject* g, std::string_view clip, float fade) {
    if (!g) return;
    if (auto* a = g->getComponent<engine::Animation>())
        a->crossFadeQueued(clip, fade, engine::QueueMode::PlayNow);
}

void crossFade(engine::GameObject* g, std::string_view clip, float fade) {
    if (!g) return;
    if (auto* a = g->getComponent<engine::Animation>()) a->crossFade(clip, fade);
}

void playClip(engine::GameObject* g, std::string_view clip) {
    if (!g) return;
    if (auto* a = g->getComponent<engine::Animation>()) a->play(clip);
}

float clipTime(engine::GameObject* g, std::string_view clip) {
    if (!g) return -1.0f;
    auto* a = g->getComponent<engine::Animation>();
    const engine::AnimationState* s = a ? a->state(clip) : nullptr;
    // A clip at its very start gives 0, so -1 stays distinct as the sign of no clip.
    return s ? s->time() : -1.0f;
}

}  // namespace hf::run
