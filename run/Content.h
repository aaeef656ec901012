#pragma once
// The run's content: the run scene, its templates and the run's execution order.
namespace engine {
class Engine;
}
namespace hf::run {
// Blood splats of the weapons' blood-shot pool ("bloodShotPool"); each splat and its flip-book
// join the restart registry.
inline constexpr int kBloodShotSplats = 8;
// The run scene "fenmarch_dynamic" (build index 2) and the run's execution order.
void registerContent(engine::Engine& e);
// Number of zombie nodes the run scene's pool holds in the app root's current mode (a world
// table value).
int zombiePoolSize();
}  // namespace hf::run
