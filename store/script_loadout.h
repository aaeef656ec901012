#pragma once
// A three-slot loadout list hooked to a scroll list's selection.
#include <array>

#include "engine/Object.h"

class script_loadout : public engine::Behaviour {
    HF_BEHAVIOUR(script_loadout, engine::Behaviour)
    HF_METHODS(HF_METHOD(ListItemSelected))

    // The selection asks for the first open slot; nothing changes.
    void ListItemSelected() { (void)GetOpenSlot(); }
    // The first slot holding -1, or -1 when all three are taken.
    int GetOpenSlot() const;

    void start() override;

    engine::Ref<engine::GameObject> loadoutPanel;
    engine::Ref<engine::GameObject> itemList;
    std::array<int, 3> selectedItems{-1, -1, -1};
};
