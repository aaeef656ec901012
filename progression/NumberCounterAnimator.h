#pragma once
// Number displays of the results, mission, unlock and pause screens: a number counting from one
// value to another, a rolling random number, and a number shown one digit per node.
#include <string>
#include <vector>

#include "engine/Enum.h"
#include "engine/Object.h"

namespace engine {
class SpriteText;
}
class StringTable;

// Writes the value at `percent` between minValue and maxValue every frame; left to itself the
// percent advances by the scaled frame time, so the count takes one second of game time.
class NumberCounterAnimator : public engine::Behaviour {
    HF_BEHAVIOUR(NumberCounterAnimator, engine::Behaviour)

    HF_NESTED_ENUM(Format, int, INTERGER, CURRENCY, DISTANCE, NONE)

    void update() override;

    // The value at the current percent (clamped to 0..1), truncated towards zero.
    int CurrentValue() const;
    // The value written in the text format.
    static std::string FormatValue(int value, Format format);

    engine::Ref<engine::SpriteText> text;
    Format textFormat = Format::INTERGER;
    float percent = 0.0f;
    int minValue = 0;
    int maxValue = 0;

  private:
    // The last text written and what it was made from.
    std::string shownText_;
    std::string shownCulture_;
    const StringTable* shownTable_ = nullptr;
    int shownValue_ = 0;
    Format shownFormat_ = Format::NONE;
    bool shownValid_ = false;
};

// While active, shows a new random number of `digits` digits (1 to 9 each) every changeRate
// seconds of real time, for animationLength seconds of game time after Activate; otherwise
// shows defaultText.
class RandomNumberAnimator : public engine::Behaviour {
    HF_BEHAVIOUR(RandomNumberAnimator, engine::Behaviour)

    void Activate(const std::string& newText);
    void ResetString();
    void UpdateAnim();
    void UpdateString();
    void update() override;

    engine::Ref<engine::SpriteText> text;
    bool active = false;
    int digits = 3;
    float changeRate = 0.05f;  // seconds of real time between numbers
    std::string defaultText;
    float animationLength = 1.0f;  // seconds of game time
    float animationTimer = 0.0f;
    float lastTime = 0.0f;  // real time of the last number
    bool previouslyActive = false;
};

// A number shown one digit per node, node 0 the units place.
struct SplitDigitCounter {
    struct InfoGroupDefinition {
        engine::Ref<engine::GameObject> groupBase;
        engine::Ref<engine::SpriteText> value;
    };

    // Shows the count's digits on the nodes (a negative count as zeros); a number with more
    // digits than nodes shows its lowest digits.
    void SetCount(int count);

    std::vector<InfoGroupDefinition> numberNode;
    bool alwaysDisplayDigits = false;   // zeros on every node past the number's digits
    bool alignLeft = false;             // the digits on the last nodes instead of the first
    int alwaysDisplayDigitNumber = -1;  // least number of places shown; -1 for no minimum
};
