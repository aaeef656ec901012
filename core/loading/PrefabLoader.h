#pragma once
// Creates one instance of its template under its own object, once; again after the instance
// was destroyed, when asked for it.
#include <string>

#include "engine/Object.h"

class PrefabLoader : public engine::Behaviour {
    HF_BEHAVIOUR(PrefabLoader, engine::Behaviour)

    std::string node;  // the template
    bool maintainParentsTranslation = true;
    bool maintainParentsScale = true;
    bool maintainParentsRotation = true;
    bool multiplyParentScale = false;
    engine::Ref<engine::GameObject> localInstance;

    void awake() override;
    // A new instance attached under this object; null when the template is missing.
    engine::GameObject* SetPrefabToParent();
    engine::GameObject* GetNode();
};
