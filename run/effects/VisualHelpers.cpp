/*
 * Drives small visual effects on the objects that carry them: random turns, spinning, tinting,
 * scrolling textures, triggered particles and chained animations. The behaviours are independent
 * and keep their own state. Some act once in start, awake or onEnable; others work each frame from
 * input, time or an animation's state.
 */
#include "run/effects/VisualHelpers.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "engine/ui/SpriteText.h"
#include "run/RunUtil.h"

void RandomStartRotation::start() {
    engine::Vec3 e = transform().eulerAngles();
    e.y = engine::Random::range(0.0f, 360.0f);
    transform().setEulerAngles(e);
}

void SetAnimationLoopState::onEnable() {
    if (auto* a = getComponent<engine::Animation>()) a->setWrapMode(m_wrapMode);
}

void ModelSpin::update() {
    if (engine::Input::touchCount() == 1) {
        touchSpinActive = true;
        const engine::Touch& t = engine::Input::getTouch(0);
        switch (t.phase) {
            case engine::TouchPhase::Moved:
                staticTouchCount = 0;
                rotationSpeedX = (t.position.x - lastTouchPos.x) * rotationRate;
                rotationSpeedY = (t.position.y - lastTouchPos.y) * rotationRate;
                lastTouchPos = t.position;
                break;
            case engine::TouchPhase::Began:
                // Sets the base so the first move is not measured from where the previous touch
                // ended.
                lastTouchPos = t.position;
                break;
            case engine::TouchPhase::Stationary:
                // One still frame is tolerated, the second without a move between ends the spin.
                // Lifting after even one still frame also ends it, so only a finger lifted while
                // moving leaves a flick.
                if (++staticTouchCount > 1) {
                    touchSpinActive = false;
                    return;
                }
                break;
            case engine::TouchPhase::Ended:
                if (staticTouchCount > 0) {
                    staticTouchCount = 0;
                    touchSpinActive = false;
                    return;
                }
                break;
            default:
                break;
        }
    }
    if (!touchSpinActive) return;
    // Finger travel across turns about y and travel up or down about x: 20 pixels at rate 0.2 give
    // 4 degrees this frame.
    transform().rotate(engine::Vec3(rotationSpeedY, rotationSpeedX, 0.0f), engine::Space::World);
    rotationSpeedX *= rotationDampening;
    rotationSpeedY *= rotationDampening;
    // Squares drop the sign, so each axis counts as stopped below about 0.22 degrees per frame; at
    // a factor of 0.95 a speed of 10 gets there after 75 frames.
    if (rotationSpeedX * rotationSpeedX < 0.05f && rotationSpeedY * rotationSpeedY < 0.05f)
        touchSpinActive = false;
}

void InstanceMaterial::awake() {
    auto* r = getComponent<engine::Renderer>();
    if (!r || !r->sharedMaterial()) return;
    _color = r->material()->color();
    r->material()->setColor(_color);
}

void effectPlayVolume::update() {
    if (!armed || !effectToPlay || !engine::Input::getKeyDown(engine::KeyCode::Space)) return;
    if (effectToPlay->isPlaying()) effectToPlay->clear();
    effectToPlay->play();
}

void effectSpawnVolume::update() {
    if (!armed || !engine::Input::getKeyDown(engine::KeyCode::Space)) return;
    auto& e = engine::Engine::current();
    if (!e.hasTemplate(effectToSpawn)) return;
    e.instantiate(effectToSpawn, transform().position() + spawnPosition,
                  engine::math::fromEuler(spawnRotation));
}

void script_lookAt::update() {
    if (!lookAtTarget) return;
    const float now = engine::Time::timeSinceLevelLoad();
    // lastLookat starts at 0, so the first turn waits until lookAtTimer seconds after the level
    // loaded.
    if (!(now > lastLookat + lookAtTimer)) return;
    const engine::Vec3 own = transform().position();
    const engine::Vec3 target = lookAtTarget->transform().position();
    // Measured from target to object with height ignored; a target 5 units along +z gives 180
    // degrees when angleFactor is 1.
    const float yaw = std::atan2(own.x - target.x, own.z - target.z) * 57.29578f * angleFactor;
    transform().setRotation(engine::math::fromEuler({0.0f, yaw, 0.0f}));
    lastLookat = now;
}

void ColourAnimator::apply() {
    if (auto* r = getComponent<engine::Renderer>(); r && r->sharedMaterial()) r->material()->setColor(colour);
    if (auto* text = getComponent<engine::SpriteText>()) text->setColor(colour);
}

void script_playAndDestroy::update() {
    auto* a = getComponent<engine::Animation>();
    // An object without an animation is destroyed on its first update.
    if (!a || !a->isPlaying()) engine::destroy(&gameObject());
}

void script_smokePlume::lateUpdate() {
    uvOffset += uvAnimationRate * engine::Time::deltaTime();
    auto* r = getComponent<engine::Renderer>();
    if (!r || !r->enabled() || materialIndex < 0) return;
    const auto& mats = r->materials();
    if (std::size_t(materialIndex) >= mats.size() || !mats[std::size_t(materialIndex)]) return;
    mats[std::size_t(materialIndex)]->setTextureOffset(textureName, uvOffset);
}

void script_cascadeAnimator::start() {
    childNum = -1;
    numChildren = int(transform().childCount());
}

void script_cascadeAnimator::update() {
    auto childAt = [this](int i) -> engine::GameObject* {
        engine::Transform* c = transform().child(std::size_t(i));
        return c ? &c->gameObject() : nullptr;
    };
    if (childNum == -1 && numChildren > 0) {
        childNum = 0;
        for (int i = 1; i < numChildren; ++i)
            if (engine::GameObject* c = childAt(i)) hf::run::setActiveRecursively(*c, false);
        if (engine::GameObject* c = childAt(0)) {
            hf::run::setActiveRecursively(*c, true);
            currentAnim = c->getComponent<engine::Animation>();
        }
    }
    // childNum is -1 before the first step, then the index of the child being played, and
    // numChildren once done. A child without a playing animation counts as finished, so the
    // sequence moves past it instead of stalling.
    if (childNum >= 0 && childNum < numChildren && !(currentAnim && currentAnim->isPlaying())) {
        ++childNum;
        if (childNum < numChildren)
            if (engine::GameObject* c = childAt(childNum)) {
                hf::run::setActiveRecursively(*c, true);
                currentAnim = c->getComponent<engine::Animation>();
            }
    }
}
