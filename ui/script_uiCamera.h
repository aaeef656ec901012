#pragma once
// The UI camera ("GUICamera"): pixel-true, resolution-independent scaling of the whole UI tree,
// the screen placements scaled along, one translation pass, a black first frame, an input lock
// for a moment after the scene starts, the drag threshold from the screen density, clearing
// when no run is drawn beneath, and fog while the UI renders.
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class script_uiCamera : public engine::Behaviour {
    HF_BEHAVIOUR(script_uiCamera, engine::Behaviour)

    bool enableFog = false;
    float disableInputTimer = 0.0f;  // seconds of real time
    float dragDistance = 0.1f;       // inches
    bool previousFogState = false;
    float scale = 1.0f;

    // The camera of the scene's UI (the last one woken).
    static script_uiCamera* Instance() { return s_instance.get(); }

    void CalculateScale();
    float GetScale() const { return scale; }
    // Gives an object made at run time the UI scale and updates its placements (once per object).
    void ScaleUIObject(engine::GameObject& object);
    // Multiplies every screen placement's x and y below the node by the scale and repositions it.
    // Each call multiplies again: every tree passes through it exactly once.
    void RecursiveScreenPlacementUpdate(engine::Transform& node);
    void TranslateUI();
    engine::Routine EnableInput();
    engine::Routine ClearToBlack();
    void AdjustDragThreshold();
    // The UI kit's input lock is held by this camera's start-up delay.
    bool holdsInputLock() const { return holdsLock_; }

    void awake() override;
    void start() override;
    void update() override;
    void onPreRender() override;
    void onPostRender() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    void releaseLock();
    engine::Camera* camera() const;
    bool holdsLock_ = false;
    bool blackFrame_ = false;
    static inline engine::Ref<script_uiCamera> s_instance;
};
