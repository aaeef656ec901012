#pragma once
// Small scene helpers shared by the run controller, the intro and the death sequence.
#include <cstdint>
#include <string_view>

#include "engine/Math.h"
#include "engine/Object.h"

namespace hf::run {

// Sets the object and every descendant active or inactive.
void setActiveRecursively(engine::GameObject& g, bool on);
// Shows (activates) or hides an overlay; a null overlay is skipped.
void showOverlay(engine::GameObject* overlay, bool on);
// The overlay's own material colour becomes white with that alpha.
void setOverlayAlpha(engine::GameObject* overlay, float alpha);
float overlayAlpha(const engine::GameObject* overlay);
// A unit vector along v, or zero for a vector too short to have a direction.
engine::Vec3 normalised(const engine::Vec3& v);
// The first object with the tag, active or not.
engine::GameObject* findTagged(std::string_view tag);
// Plays a clip of the object's clip-list animation by queued cross-fade that starts at once.
void crossFadeNow(engine::GameObject* g, std::string_view clip, float fade = 0.3f);
void crossFade(engine::GameObject* g, std::string_view clip, float fade = 0.3f);
void playClip(engine::GameObject* g, std::string_view clip);
// Seconds into the clip, or -1 without such a clip.
float clipTime(engine::GameObject* g, std::string_view clip);

// An object's first T, as getComponent<T>() gives it, looked up again only when asked about
// another object or once a component was added or removed anywhere.
template <typename T>
class ComponentCache {
  public:
    T* get(const engine::GameObject* g) const {
        if (g != object_ || version_ != engine::Component::componentVersion()) {
            found_ = g ? g->getComponent<T>() : nullptr;
            object_ = g;
            version_ = engine::Component::componentVersion();
        }
        return found_;
    }

  private:
    mutable const engine::GameObject* object_ = nullptr;
    mutable T* found_ = nullptr;
    mutable std::uint64_t version_ = 0;
};

}  // namespace hf::run
