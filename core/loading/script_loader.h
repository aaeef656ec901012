#pragma once
// The boot loader of the scene "boot": prepares the main thread (invariant number formats,
// automatic screen rotation) and creates the persistent objects of its list that are missing.
#include <string>
#include <vector>

#include "engine/Object.h"

class script_loader : public engine::Behaviour {
    HF_BEHAVIOUR(script_loader, engine::Behaviour)

    // Names of the persistent objects that must exist, and the template for the name at the same
    // index. Names past the end of the templates are ignored.
    std::vector<std::string> objects;
    std::vector<std::string> prefabs;

    void awake() override;

    // The storage-permission check asked at boot: storage is always allowed here.
    static bool HasStoragePermission() { return true; }
};
