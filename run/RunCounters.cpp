/*
 * Turns run values into digit-strip offsets and text. The distance and kill counters each compute
 * a value per frame, skip the frame if it equals the one last drawn, and otherwise pass it to the
 * odometer, which skips single digits in the same way. Their start must run first, since it marks
 * every digit as unknown. The time counter instead samples the statistics' clock and rewrites its
 * text digits.
 */
#include "run/RunCounters.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Hollowfield.h"
#include "core/localisation/StringTable.h"
#include "engine/Engine.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/canvas/Text.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "ui/hud/HUDDigits.h"

namespace hf::run {

void renderOdometer(const std::vector<engine::Ref<engine::Renderer>>& digits, float v, bool alwaysShowUnits,
                    engine::GameObject* comma, std::vector<float>* drawn) {
    // Real offsets are finite, so infinity cannot be mistaken for one.
    constexpr float kHidden = INFINITY;
    // NaN equals nothing, itself included, so after this reset each digit is written once whatever
    // it needs.
    if (drawn && drawn->size() != digits.size()) drawn->assign(digits.size(), NAN);
    // True when digit i already has what (an offset, or kHidden); else it is noted as given.
    auto has = [&](std::size_t i, float what) {
        if (!drawn) return false;
        if ((*drawn)[i] == what) return true;
        (*drawn)[i] = what;
        return false;
    };
    float place = 1.0f, carry = 0.0f;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const float x = v / place;
        const bool shown = std::floor(x) > 0.0f || (alwaysShowUnits && i == 0);
        if (!shown) {
            if (!has(i, kHidden))
                if (engine::Renderer* r = digits[i].get()) r->setEnabled(false);
            continue;
        }
        const float f = std::fmod(x, 10.0f);
        // Only the units digit keeps its fraction; higher digits stand still until the carry moves
        // them. With v = 19.5 the units give d = 9.5 and carry 0.5, so the tens show 1 + 0.5 = 1.5
        // at offset 0.75, and the hundreds (0.195) hide.
        const float d = i == 0 ? f : carry + std::floor(f);
        carry = std::clamp(d - 9.0f, 0.0f, 1.0f);
        const float offset = digitOffset(d);
        if (!has(i, offset))
            if (engine::Renderer* r = digits[i].get()) {
                r->material()->setMainTextureOffset({0.0f, offset});
                r->setEnabled(true);
            }
        place *= 10.0f;
    }
    if (comma) comma->setActive(v > 1000.0f);
}

}  // namespace hf::run

void script_distanceCounter::start() {
    // Forgetting the drawn value forces a full redraw on the first update, even if the number is
    // unchanged.
    drawn_ = NAN;
    digitsDrawn_.assign(digits.size(), NAN);
    hf::ui::ownDigitMaterials(digits);
    if (trackingObject) moveActionScript = trackingObject->getComponent<script_moveAction>();
    if (comma)
        if (auto* label = comma->getComponent<engine::SpriteText>())
            if (const Hollowfield* root = Hollowfield::Instance(); root && root->strings)
                label->setText(root->strings->GetLocalIntergerSpacingCharacter());
}

void script_distanceCounter::update() {
    if (!moveActionScript) return;
    const float v = moveActionScript->distanceCount / distanceDivision;
    if (v == drawn_) return;
    hf::run::renderOdometer(digits, v, false, comma.get(), &digitsDrawn_);
    drawn_ = v;
}

void script_killCounter::start() {
    lastCount = 0.0f;
    drawn_ = NAN;
    digitsDrawn_.assign(digits.size(), NAN);
    hf::ui::ownDigitMaterials(digits);
}

void script_killCounter::update() {
    const float kills = tracker ? float(tracker->currentKills) : 0.0f;
    // The display climbs by at most counterSpeed per second: at 10 and a 0.02 s frame it gains
    // 0.2, so 25 new kills take about 2.5 s. When the tracker's count falls, min takes the lower
    // value at once.
    const float m = std::min(kills, lastCount + counterSpeed * engine::Time::deltaTime());
    lastCount = m;
    if (m == drawn_) return;
    hf::run::renderOdometer(digits, m, true, comma.get(), &digitsDrawn_);
    drawn_ = m;
}

namespace {
void show(const engine::Ref<engine::GameObject>& g, const std::string& text) {
    if (auto* t = g ? g->getComponent<engine::canvas::Text>() : nullptr) t->setText(text);
}
}  // namespace

void script_timeCount::awake() {
    if (trackables) trackerScript = trackables->getComponent<script_trackables>();
}

void script_timeCount::update() {
    if (!trackerScript) return;
    const float now = float(trackerScript->currentTime);
    // A new run in the same scene restarts the statistics' clock: so does the display.
    if (now < timeCounter) timeCounter = 0.0f;
    // Readings less than about 0.1 s apart are ignored, which spares rebuilding the strings every
    // frame.
    if (!(timeCounter + 0.1f < now)) return;
    // The digits come from the previous reading, not from now. For s = 125 they are 5, 0, "2:" and
    // 0, read as 02:05.
    const int s = int(std::floor(timeCounter));
    if (script_moveAction::gameGoing()) {
        const std::string secondsUnits = std::to_string((s % 60) % 10);
        const std::string secondsTens = std::to_string((s % 60) / 10);
        const std::string minutesUnits = std::to_string((s / 60) % 10) + ":";
        const std::string minutesTens = std::to_string((s / 600) % 10);
        show(timeCounters[1], secondsUnits);
        show(timeCounters[2], secondsTens);
        show(timeCounters[3], minutesUnits);
        show(timeCounters[4], minutesTens);
        show(debugTimeCounter, minutesTens + minutesUnits + secondsTens + secondsUnits);
    }
    // Taken even while the game is not going, so the clock keeps pace although the text stays
    // frozen.
    timeCounter = now;
}
