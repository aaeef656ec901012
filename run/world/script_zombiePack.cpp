#include "run/world/script_zombiePack.h"

#include "engine/Engine.h"

engine::GameObject* script_zombiePack::GetDeathZombie(int index) {
    if (index < 0 || std::size_t(index) >= deathZombies.size()) return nullptr;
    return engine::Engine::current().instantiate(deathZombies[std::size_t(index)]);
}
