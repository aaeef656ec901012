#pragma once
// The store screen. This first form counts its rebuilds; the screen joins with the store.
#include "ui/script_popupManager.h"

class script_storeMenu : public script_popup {
    HF_BEHAVIOUR(script_storeMenu, script_popup)

    // Rebuilds the store screen.
    void Init() override {
        script_popup::Init();
        ++inits;
    }
    int inits = 0;
};
