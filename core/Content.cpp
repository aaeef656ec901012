#include "core/Content.h"

#include "engine/Engine.h"

namespace hf::core {
void registerContent(engine::Engine& e) {
    e.registerScene("boot", 0, [] { engine::GameObject::create("boot"); });
}
}  // namespace hf::core
