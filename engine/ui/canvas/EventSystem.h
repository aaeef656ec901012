#pragma once
// The canvas UI's event system: the selected object.
#include "engine/Engine.h"
#include "engine/Object.h"

namespace engine::canvas {

class EventSystem : public Service {
  public:
    static EventSystem& current() { return Engine::current().service<EventSystem>(); }

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* g) { selected_ = g; }
    void ClearSelection() { selected_.reset(); }

  private:
    Ref<GameObject> selected_;
};

}  // namespace engine::canvas
