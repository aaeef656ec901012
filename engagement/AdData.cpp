/*
 * Tracks the AdData component that woke first, and creates a carrier object when the manager
 * look-up finds none.
 */
#include "engagement/AdData.h"

#include "core/app/Managers.h"

namespace {
engine::Ref<AdData>& live() {
    static engine::Ref<AdData> s;
    return s;
}
}  // namespace

AdData* AdData::instance() {
    return live().get();
}

AdData& AdData::Get() {
    if (AdData* data = hf::core::manager<AdData>()) return *data;
    engine::GameObject& object = engine::GameObject::create("AdData");
    object.dontDestroyOnLoad();
    return object.addComponent<AdData>();
}

void AdData::awake() {
    if (!live()) live() = this;
}

void AdData::onDestroy() {
    // Another copy being destroyed must not unregister the live one.
    if (live().get() == this) live() = nullptr;
}
