#pragma once
// The empty hand: the behaviour on the template of weapon row 0. It only tells the HUD that no
// weapon is held, on the first frame of a running game after it was put in hand.
#include "engine/Object.h"

class script_HUDMenu;

class script_weaponNone : public engine::Behaviour {
    HF_BEHAVIOUR(script_weaponNone, engine::Behaviour)

    void start() override;
    void update() override;

    bool weaponActive = false;  // written by the holder
    bool swapActive = false;    // written by the holder
    engine::Ref<script_HUDMenu> hud;
};
