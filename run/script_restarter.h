#pragma once
// The restart registry: re-initialises every registered component in registration order.
// It lives on the app root and outlives the run scene, so it is emptied whenever the run
// scene goes (see script_gameGUI) and skips any entry whose component is already gone.
#include <cstddef>
#include <vector>

#include "engine/Object.h"

class script_restartable;

class script_restarter : public engine::Behaviour {
    HF_BEHAVIOUR(script_restarter, engine::Behaviour)

    // The registry of the app root, or null when there is none.
    static script_restarter* AppRegistry();

    void awake() override { objects.reserve(100); }

    // Duplicates are not checked.
    void AddObject(script_restartable& obj);
    // Calls Restart on every entry, first registered first. An exception from one entry's
    // Init ends the walk and reaches the caller.
    void Restart();
    void Clear() { objects.clear(); }
    std::size_t Count() const { return objects.size(); }

    std::vector<engine::Ref<script_restartable>> objects;
};
