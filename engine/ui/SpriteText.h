#pragma once
// A text label of the sprite UI kit, as recorded state: content, colour, font (by name, with its
// material) and size and spacing. Every label raises the static Woke event once it has woken.
#include <string>
#include <string_view>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class SpriteText : public Behaviour {
    HF_BEHAVIOUR(SpriteText, Behaviour)

    const std::string& text() const { return text_; }
    void setText(std::string_view t) { text_ = std::string(t); }
    const Color& color() const { return color_; }
    void setColor(const Color& c) { color_ = c; }

    // The font definition's resource name, and the material it is drawn with.
    std::string fontName;
    std::string fontMaterial;
    float characterSize = 1.0f;
    float characterSpacing = 1.0f;
    float lineSpacing = 1.0f;
    // Set on labels that listeners of the wake event must leave alone.
    bool ignoreWakeEvent = false;

    bool finishedWaking() const { return finishedWaking_; }

    void awake() override;

    // Raised at the end of every label's wake-up.
    static Event<SpriteText&>& Woke();

  private:
    std::string text_;
    Color color_{1.0f, 1.0f, 1.0f, 1.0f};
    bool finishedWaking_ = false;
};

}  // namespace engine
