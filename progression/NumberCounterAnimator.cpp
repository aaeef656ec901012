/*
 * Drives number labels in three ways: a count that runs from one value to another, a scramble of
 * random digits that ends in a fixed text, and a number spread over one label per digit. The first
 * two advance in their per-frame update and write to their label if it has one. The third has no
 * clock here and changes only when SetCount is called.
 */
#include "progression/NumberCounterAnimator.h"

#include <algorithm>
#include <cstdint>

#include "core/Hollowfield.h"
#include "core/localisation/StringExtensions.h"
#include "core/localisation/StringTable.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/ui/SpriteText.h"

int NumberCounterAnimator::CurrentValue() const {
    // The update can step percent past 1, so it is clamped here and the count ends exactly on
    // maxValue.
    const double t = std::clamp(double(percent), 0.0, 1.0);
    // Subtracting in 64 bits avoids overflow when the two ends lie further apart than an int can
    // hold. The result is cut towards zero: 0 to 10 at 0.25 gives 2.
    const double span = double(std::int64_t(maxValue) - std::int64_t(minValue));
    // Double precision keeps every int exact at both ends.
    return int(double(minValue) + span * t);
}

std::string NumberCounterAnimator::FormatValue(int value, Format format) {
    switch (format) {
        case Format::INTERGER:
            return StringExtensions::FormatInterger(value);
        case Format::CURRENCY:
            return StringExtensions::FormatCurrency(value);
        case Format::DISTANCE:
            return StringExtensions::FormatDistance(value);
        case Format::NONE:
            break;
    }
    return std::to_string(value);
}

void NumberCounterAnimator::update() {
    if (engine::SpriteText* label = text.get()) {
        // A count that stands still (or a screen left showing it) formats nothing new.
        const int value = CurrentValue();
        const Hollowfield* root = Hollowfield::Instance();
        const StringTable* table = root ? root->strings.get() : nullptr;
        const std::string_view culture =
            table ? std::string_view(table->CurrentLangaugeDefinition().cultureID) : "";
        // The culture is compared as well as the table, since the same table may change language
        // and the same value would then need other text.
        if (!shownValid_ || value != shownValue_ || textFormat != shownFormat_ || table != shownTable_ ||
            culture != shownCulture_) {
            shownText_ = FormatValue(value, textFormat);
            shownValue_ = value;
            shownFormat_ = textFormat;
            shownTable_ = table;
            shownCulture_.assign(culture);
            shownValid_ = true;
        }
        label->setText(shownText_);
    }
    // Advances after the label is written, so the final value appears on the update after percent
    // reaches 1. A full count takes about one second.
    if (percent < 1.0f) percent += engine::Time::deltaTime();
}

// Calling this during a run restarts the full length and replaces the text shown at the end.
void RandomNumberAnimator::Activate(const std::string& newText) {
    active = true;
    defaultText = newText;
    animationTimer = animationLength;
}

void RandomNumberAnimator::ResetString() {
    if (engine::SpriteText* label = text.get()) label->setText(defaultText);
}

void RandomNumberAnimator::UpdateAnim() {
    const float now = engine::Time::realtimeSinceStartup();
    // Swaps are paced by real time, while the length of the run is counted in delta time.
    if (now - lastTime < changeRate) return;
    UpdateString();
    lastTime = now;
}

void RandomNumberAnimator::UpdateString() {
    std::int64_t number = 0;
    // More digits than an int holds would overflow the number; the text stops at nine.
    const int n = std::clamp(digits, 0, 9);
    for (int i = 0; i < n; ++i) number = number * 10 + engine::Random::range(1, 10);
    if (engine::SpriteText* label = text.get()) label->setText(StringExtensions::FormatInterger(int(number)));
}

void RandomNumberAnimator::update() {
    if (active) {
        UpdateAnim();
        if (animationTimer > 0.0f)
            animationTimer -= engine::Time::deltaTime();
        else
            active = false;
    } else {
        // Runs on every idle update, so text written to the label from elsewhere is replaced by
        // defaultText.
        ResetString();
    }
    previouslyActive = active;
}

// Collects digits lowest first, so index 0 is the units. Digits beyond the number of nodes are
// dropped: 1234 on three nodes keeps 4, 3, 2.
void SplitDigitCounter::SetCount(int count) {
    std::vector<int> digitList;
    const int places = int(numberNode.size());
    std::int64_t rest = count;
    std::int64_t place = 1;
    // An int has at most ten digits: past them the place value stops growing.
    for (int i = 0; i < places; ++i, place = i < 11 ? place * 10 : place) {
        if (rest > 0) {
            const std::int64_t upper = place * 10;
            // For 305 the passes give 5, 0 and 3, with rest going 305, 300, 300, 0. The middle
            // zero is kept because rest is still above 0.
            digitList.push_back(int((rest % upper) / place));
            rest -= rest % upper;
        } else if (rest < 0) {
            // A negative rest is never reduced, so every node gets a 0.
            digitList.push_back(0);
        } else if (alwaysDisplayDigits || (alwaysDisplayDigitNumber != -1 && i < alwaysDisplayDigitNumber)) {
            // Pads with leading zeros: 7 with a minimum of three digits yields 7, 0, 0. Without
            // padding, a count of 0 leaves the list empty and hides all nodes.
            digitList.push_back(0);
        } else {
            break;
        }
    }
    const int used = int(digitList.size());
    for (int j = 0; j < places; ++j) {
        // With five nodes and three digits, alignLeft puts the units on node 2 and hides nodes 0
        // and 1; otherwise the units sit on node 0 and nodes 3 and 4 are hidden.
        const int d = alignLeft ? j + (used - places) : j;
        const bool shown = d >= 0 && d < used;
        InfoGroupDefinition& node = numberNode[std::size_t(j)];
        if (engine::GameObject* base = node.groupBase.get()) base->setActive(shown);
        if (shown)
            if (engine::SpriteText* label = node.value.get())
                label->setText(std::to_string(digitList[std::size_t(d)]));
    }
}
