#pragma once
namespace engine {
class Engine;
}
namespace hf::core {
// Scenes and templates of the core services.
void registerContent(engine::Engine& e);
}  // namespace hf::core
