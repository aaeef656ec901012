#pragma once
// This first form of the sprite perks menu holds only what the mission screen asks: being
// initialised when its panel "PerksMenu" comes in.
#include "ui/BaseMenu.h"

class script_perksMenu : public BaseMenu {
    HF_BEHAVIOUR(script_perksMenu, BaseMenu)

    void Init() { ++inits; }

    int inits = 0;
};
