#pragma once
// The sprite UI kit's panel manager: the panels below it, one current panel, bringing panels in
// (by object or name, with or without transition), dismissing the current one, one-time
// completion callbacks, and a "starting up" flag that holds until the initial panel has arrived.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/SpritePanel.h"

namespace engine {

class SpritePanelManager : public Behaviour {
    HF_COMPONENT(SpritePanelManager, Behaviour)

    // The panel brought in when the manager wakes; the others start hidden.
    Ref<SpritePanel> initialPanel;
    bool initialWithTransition = false;

    // Null when no panel is current.
    SpritePanel* currentPanel() const { return current_.get(); }
    SpritePanel* CurrentPanel() const { return currentPanel(); }
    // Makes a panel current without any transition (set-up code).
    void setCurrentPanel(SpritePanel* panel) { current_ = panel; }

    // The manager's panels, in tree order (found when it wakes; AddPanel adds more).
    const std::vector<Ref<SpritePanel>>& panels() const { return panels_; }
    void AddPanel(SpritePanel& panel);
    SpritePanel* FindPanel(std::string_view name) const;

    // The current panel goes out (forwards or back) and this one comes in and becomes current.
    void BringIn(SpritePanel& panel, bool forward = true, bool withTransition = true);
    // By object name; false (with an error line) when the manager has no such panel.
    bool BringIn(std::string_view panelName, bool forward = true, bool withTransition = true);
    void BringInImmediate(SpritePanel& panel) { BringIn(panel, true, false); }
    // Dismisses the current panel; none is current afterwards.
    void Dismiss(bool forward = true, bool withTransition = true);
    void DismissForward() { Dismiss(true, true); }
    // Dismisses every showing panel but the named one and the current one.
    void DismissOthers(std::string_view keepName);

    // Called once, when the next panel transition started by the manager ends.
    void AddTempTransitionDelegate(std::function<void()> fn);
    // True from wake-up until the initial panel has arrived.
    bool startingUp() const { return startingUp_; }
    // Raised when the current panel changes (the new one, or null).
    Event<SpritePanel*> panelChanged;

    void awake() override;
    void start() override;

  private:
    void transitionEnded();
    void setCurrent(SpritePanel* p);
    std::vector<Ref<SpritePanel>> panels_;
    std::vector<std::function<void()>> tempDelegates_;
    Ref<SpritePanel> current_;
    bool startingUp_ = false;
};

}  // namespace engine
