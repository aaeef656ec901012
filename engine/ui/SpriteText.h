#pragma once
// A text label of the sprite UI kit, as recorded state: content, colour, font (by name, with its
// material), size and spacing, and the hidden flag. The content may carry colour tags "[#rrggbb]"
// (or "[#rrggbbaa]"), which colour the characters after them and take no width. Widths are
// deterministic: characters x size x spacing x the font's advance. Every label raises the static
// Woke event once it has woken.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class SpriteText : public Behaviour {
    HF_BEHAVIOUR(SpriteText, Behaviour)

    const std::string& text() const { return text_; }
    void setText(std::string_view t) { text_.assign(t); }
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

    void Hide(bool hide) { hidden_ = hide; }
    bool IsHidden() const { return hidden_; }

    // The content without colour tags.
    std::string plainText() const { return StripColorTags(text_); }
    // Width of the content's widest line, or of any text in this label's font and size.
    float width() const { return GetWidth(text_); }
    float GetWidth(std::string_view text) const;
    // One run of characters in one colour.
    struct ColorRun {
        Color color;
        std::string text;
    };
    std::vector<ColorRun> colorRuns() const;

    static std::string StripColorTags(std::string_view text);
    // The per-character advance of a font, in units of the character size (0.5 when not set).
    static void SetFontAdvance(std::string_view font, float advance);
    static float FontAdvance(std::string_view font);

    bool finishedWaking() const { return finishedWaking_; }

    void awake() override;

    // Raised at the end of every label's wake-up.
    static Event<SpriteText&>& Woke();

  private:
    std::string text_;
    Color color_{1.0f, 1.0f, 1.0f, 1.0f};
    bool finishedWaking_ = false;
    bool hidden_ = false;
};

}  // namespace engine
