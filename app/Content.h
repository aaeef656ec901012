#pragma once
// Registers every subsystem's content with an engine.
namespace engine {
class Engine;
}
namespace hf::app {
// Every subsystem's scenes, templates and execution order.
void registerAllContent(engine::Engine& e);
}  // namespace hf::app
