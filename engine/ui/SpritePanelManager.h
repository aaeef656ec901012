#pragma once
// The sprite UI kit's panels and their manager. This first form knows the current panel only;
// transitions and bringing panels in join with the kit's menus.
#include "engine/Object.h"

namespace engine {

class SpritePanel : public Behaviour {
    HF_COMPONENT(SpritePanel, Behaviour)
};

class SpritePanelManager : public Behaviour {
    HF_COMPONENT(SpritePanelManager, Behaviour)

    // Null when no panel is current.
    SpritePanel* currentPanel() const { return current_.get(); }
    void setCurrentPanel(SpritePanel* panel) { current_ = panel; }

  private:
    Ref<SpritePanel> current_;
};

}  // namespace engine
