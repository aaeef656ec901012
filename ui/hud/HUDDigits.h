#pragma once
// The HUD's two digit displays: the ammunition meter of the weapon icon and the armour
// (invincibility) counter. Each digit is a renderer showing one cell of a vertical strip of
// the ten digits, least significant first; renderers are touched only when the value changes.
#include <vector>

#include "engine/Object.h"

namespace engine {
class Animator;
class Renderer;
}  // namespace engine

namespace hf::ui {
// Shows x (already scaled to whole display units) on the digits: p = 1, 10, 100 ... shows
// floor(x / p) mod 10 while p < 10 or x / p reaches 1; with a decimal place the tens digit shows
// a leading 0 for values below 1; every digit after the first unshown one is off.
void showDigits(const std::vector<engine::Ref<engine::Renderer>>& digits, float x, bool hasDecimal);
// Gives each digit its own material, strip offset included, now (at set-up) rather than at its
// first showing mid-run.
void ownDigitMaterials(const std::vector<engine::Ref<engine::Renderer>>& digits);
// Every digit renderer off.
void hideDigits(const std::vector<engine::Ref<engine::Renderer>>& digits);
}  // namespace hf::ui

class script_ammoMeter : public engine::Behaviour {
    HF_BEHAVIOUR(script_ammoMeter, engine::Behaviour)

    void awake() override { isFloat = false; }
    void start() override { hf::ui::ownDigitMaterials(digits); }

    // Shows the count (one decimal place in fractional mode); nothing changes when the value is
    // the one on display unless forceRefresh.
    void SetAmmo(float count, bool forceRefresh);
    // Shows the stored value again; hides the meter when it is 0.
    void Refresh();
    void Hide();
    void SetIsFloat(bool on) { isFloat = on; }

    std::vector<engine::Ref<engine::Renderer>> digits;
    engine::Ref<engine::GameObject> decimalPoint;
    float ammo = 0.0f;  // the count, or ten times it in fractional mode
    bool isFloat = false;
};

class script_armorCounter : public engine::Behaviour {
    HF_BEHAVIOUR(script_armorCounter, engine::Behaviour)

    void start() override { hf::ui::ownDigitMaterials(digits); }

    // Shows the remaining seconds with one decimal place; at 5 s or less it starts the flash.
    void SetArmor(float count, bool forceRefresh);
    void Refresh();
    void Hide();

    std::vector<engine::Ref<engine::Renderer>> digits;
    engine::Ref<engine::GameObject> decimalPoint;
    engine::Ref<engine::Animator> flashingRedAnimation;
    float armor = 0.0f;  // ten times the remaining seconds
};
