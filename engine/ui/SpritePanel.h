#pragma once
// A two-state panel of the sprite UI kit: showing or hidden. Bringing it in activates its object
// and plays the bring-in transition; dismissing plays the dismiss transition and then deactivates
// the object. Transitions run on real time; their completions come in the routine phase.
#include <array>
#include <functional>
#include <vector>

#include "engine/Enum.h"
#include "engine/ui/Transition.h"

namespace engine {

class SpritePanel : public Behaviour {
    HF_COMPONENT(SpritePanel, Behaviour)

    HF_NESTED_ENUM(TRANSITIONS, int, BRING_IN_FORWARD, BRING_IN_BACK, DISMISS_FORWARD, DISMISS_BACK)

    std::array<SpriteTransition, 4> transitions;
    // A dismissed panel's object goes inactive at the end of its transition.
    bool deactivateAllOnDismiss = true;

    bool isShowing() const { return showing_; }
    bool isTransitioning() const { return running_ > 0; }

    // Plays the mode's transition (or jumps to its end without one) and calls done when it ends.
    // The transition runs on the host when given and active, else on the panel itself.
    void StartTransition(TRANSITIONS mode, bool withTransition = true, std::function<void()> done = {},
                         Behaviour* host = nullptr);
    void BringIn(bool forward = true, bool withTransition = true, std::function<void()> done = {}) {
        StartTransition(forward ? TRANSITIONS::BRING_IN_FORWARD : TRANSITIONS::BRING_IN_BACK, withTransition,
                        std::move(done));
    }
    void Dismiss(bool forward = true, bool withTransition = true, std::function<void()> done = {}) {
        StartTransition(forward ? TRANSITIONS::DISMISS_FORWARD : TRANSITIONS::DISMISS_BACK, withTransition,
                        std::move(done));
    }

  private:
    friend class SpritePanelManager;
    void finish(bool bringIn, std::uint64_t generation);
    bool showing_ = false;
    int running_ = 0;
    std::uint64_t generation_ = 0;  // a newer transition supersedes an older one's ending
};

}  // namespace engine
