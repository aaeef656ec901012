#pragma once
// A picture of the sprite UI kit, as recorded state: texture (by name), colour, size in pixels,
// and the hidden flag.
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class SpriteImage : public Behaviour {
    HF_BEHAVIOUR(SpriteImage, Behaviour)

    std::string textureName;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    Vec2 size{0.0f};

    void SetTexture(std::string name) { textureName = std::move(name); }
    void SetColor(const Color& c) { color = c; }
    void Hide(bool hide) { hidden_ = hide; }
    bool IsHidden() const { return hidden_; }

  private:
    bool hidden_ = false;
};

}  // namespace engine
