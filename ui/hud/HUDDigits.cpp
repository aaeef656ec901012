/*
 * Turns a number into digits by moving the texture offset of one renderer per place. Both counters
 * scale their value, store the scaled form and pass it to showDigits. Their setters skip a value
 * equal to the stored one, and Hide leaves that value in place, so Refresh has to force the
 * redraw.
 */
#include "ui/hud/HUDDigits.h"

#include <algorithm>
#include <cmath>

#include "engine/Animator.h"
#include "engine/Material.h"
#include "engine/Rendering.h"

namespace hf::ui {
namespace {
// Caps the display at three places: 1234 becomes 999.9 and shows 999, and at p = 1000 the quotient
// 0.9999 floors to 0, so a fourth digit stays off.
constexpr float kMaxShown = 999.9f;
constexpr float kNearZero = 1e-4f;

void showCell(engine::Renderer& r, float d) {
    // Digit 0 sits at offset 0.9 and each higher digit 0.1 lower, so 7 gives 0.2.
    r.material()->setMainTextureOffset({0.0f, 0.9f - 0.1f * d});
    r.setEnabled(true);
}
}  // namespace

void showDigits(const std::vector<engine::Ref<engine::Renderer>>& digits, float x, bool hasDecimal) {
    x = std::min(x, kMaxShown);
    float p = 1.0f;
    bool ended = false;
    for (const auto& ref : digits) {
        engine::Renderer* r = ref.get();
        // 42 shows 2 at p = 1 and 4 at p = 10; at p = 100, 0.42 floors to 0 and ends the number. A
        // null renderer still uses up its place.
        if (!ended && (p < 10.0f || std::floor(x / p) > 0.0f)) {
            if (r) showCell(*r, std::floor(std::fmod(x / p, 10.0f)));
            p *= 10.0f;
        } else if (!ended && p == 10.0f && hasDecimal) {
            // A scaled 7 stands for 0.7, so the units place needs this 0.
            if (r) showCell(*r, 0.0f);
            p = 100.0f;
        } else {
            ended = true;
            if (r) r->setEnabled(false);
        }
    }
}

void ownDigitMaterials(const std::vector<engine::Ref<engine::Renderer>>& digits) {
    // The strip offset is stored now too, so the first showing adds no entry to the material.
    for (const auto& d : digits)
        if (engine::Renderer* r = d.get()) {
            const engine::MaterialRef m = r->material();
            m->setMainTextureOffset(m->mainTextureOffset());
        }
}

void hideDigits(const std::vector<engine::Ref<engine::Renderer>>& digits) {
    for (const auto& r : digits)
        if (r) r->setEnabled(false);
}
}  // namespace hf::ui

void script_ammoMeter::SetAmmo(float count, bool forceRefresh) {
    const float x = isFloat ? count * 10.0f : count;
    if (x == ammo && !forceRefresh) return;
    ammo = x;
    hf::ui::showDigits(digits, x, isFloat);
    if (decimalPoint) decimalPoint->setActive(isFloat);
}

void script_ammoMeter::Refresh() {
    if (std::fabs(ammo) < hf::ui::kNearZero)
        Hide();
    else
        SetAmmo(isFloat ? ammo * 0.1f : ammo, true);
}

void script_ammoMeter::Hide() {
    hf::ui::hideDigits(digits);
    if (decimalPoint) decimalPoint->setActive(false);
}

void script_armorCounter::SetArmor(float count, bool forceRefresh) {
    // Tested before the unchanged-value return, so a repeated count can still start the flash; the
    // state check avoids triggering it again while it runs.
    if (count <= 5.0f && flashingRedAnimation &&
        !flashingRedAnimation->currentState(0).isName("anim_immortalityIconFlash"))
        flashingRedAnimation->setTrigger("Flash");
    const float x = count * 10.0f;
    if (x == armor && !forceRefresh) return;
    armor = x;
    hf::ui::showDigits(digits, x, true);
    if (decimalPoint) decimalPoint->setActive(true);
}

void script_armorCounter::Refresh() {
    if (std::fabs(armor) < hf::ui::kNearZero)
        Hide();
    else
        SetArmor(armor * 0.1f, true);
}

void script_armorCounter::Hide() {
    hf::ui::hideDigits(digits);
    if (decimalPoint) decimalPoint->setActive(false);
}
