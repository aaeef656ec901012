#pragma once
// A text of the canvas UI, as recorded state: content, colour and font name.
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::canvas {

class Text : public Component {
    HF_COMPONENT(Text, Component)

    const std::string& text() const { return text_; }
    void setText(std::string_view t) { text_ = std::string(t); }
    const Color& color() const { return color_; }
    void setColor(const Color& c) { color_ = c; }
    std::string fontName;

  private:
    std::string text_;
    Color color_{0.2f, 0.2f, 0.2f, 1.0f};
};

}  // namespace engine::canvas
