#pragma once
// The in-run developer panel, built only with the developer menu option and shown only in a
// debug build: a frame-rate readout, weapon cycling, the death switch and a game-over button.
#ifdef HF_DEVELOPER_MENU
#include <string>

#include "engine/Object.h"
#include "engine/Rendering.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"

class script_moveAction;
class script_weaponAction;

class DebugGame : public engine::Behaviour {
    HF_BEHAVIOUR(DebugGame, engine::Behaviour)
    HF_METHODS(HF_METHOD(WeaponCycle), HF_METHOD(WeaponCycleBack), HF_METHOD(ImmortalToggle),
               HF_METHOD(GameOver))

    engine::Ref<engine::TextMesh> labelWeaponName, labelFPS;
    std::string display = "{0} FPS";  // "{0}" takes the whole frame rate
    float timer = 0.0f;               // s left of the averaging countdown
    float refresh = 0.0f;             // s the countdown restarts from
    float avgFramerate = 0.0f;
    float timeToRefrsh = 0.0f;  // s until the next readout
    engine::Ref<engine::UIButton> weaponCycle, gameOverButton;
    engine::Ref<engine::SpriteToggle> immortalToggle;  // "Normal" (death on) or "Active" (off)
    engine::Ref<script_moveAction> moveAction;
    engine::Ref<script_weaponAction> weaponAction;
    bool deathOn = true;  // the death state last shown

    void awake() override;
    void update() override;

    void WeaponCycle();
    void WeaponCycleBack();
    void ImmortalToggle();
    void GameOver();
    void RefreshImmortalToggle();

  private:
    void weaponChanged();
    bool runDeathOn() const;
};

namespace engine {
class GameObject;
}
namespace hf::run {
// The developer overlay of the run scene under the UI root: the in-run panel, the frame-rate and
// tilt readouts and the run controller's death and speed labels, each shown only in a debug build.
engine::GameObject& buildDeveloperOverlay(engine::GameObject& uiRoot, script_moveAction& move,
                                          script_weaponAction& weapons);
}  // namespace hf::run
#endif
