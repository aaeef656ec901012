#pragma once
// The selected zombie pack: here only the death zombies shown over the dead player.
#include <string>
#include <vector>

#include "engine/Object.h"

class script_zombiePack : public engine::Behaviour {
    HF_BEHAVIOUR(script_zombiePack, engine::Behaviour)

    static script_zombiePack* GetInstance() { return s_instance.get(); }

    void awake() override { s_instance = this; }
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }

    // A new instance of death zombie `index` (0 left, 1 right), or null past the list.
    engine::GameObject* GetDeathZombie(int index);

    std::vector<std::string> deathZombies;  // template paths

  private:
    static inline engine::Ref<script_zombiePack> s_instance;
};
