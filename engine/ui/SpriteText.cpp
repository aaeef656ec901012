#include "engine/ui/SpriteText.h"

#include "engine/StaticRegistry.h"

namespace engine {
namespace {
Event<SpriteText&> s_woke;
}  // namespace

HF_STATIC_RESET(spriteTextWoke) {
    s_woke.clear();
}

Event<SpriteText&>& SpriteText::Woke() {
    return s_woke;
}

void SpriteText::awake() {
    finishedWaking_ = true;
    s_woke.invoke(*this);
}

}  // namespace engine
