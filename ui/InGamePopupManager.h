#pragma once
// The HUD's in-run popups: a base for each popup and a first-in-first-out queue of the ones
// waiting to show. This first form only keeps the queue; showing them joins with the HUD.
#include <deque>
#include <map>

#include "engine/Enum.h"
#include "engine/Object.h"

class InGamePopup : public engine::Behaviour {
    HF_BEHAVIOUR(InGamePopup, engine::Behaviour)

    // Shows the popup; run by the queue when it is this popup's turn.
    virtual void LaunchPopup() { gameObject().setActive(true); }
};

class InGamePopupManager : public engine::Behaviour {
    HF_BEHAVIOUR(InGamePopupManager, engine::Behaviour)

    HF_NESTED_ENUM(InGamePopupType, int, SOCIAL_UPSELL_GRAVE, MICRO_GOAL, BRAND_INTEGRATION, DC_COMPLETE)

    // Appends the popup registered for the type to the queue and returns it; null when none is
    // registered.
    InGamePopup* QueueUpPopups(InGamePopupType type) {
        auto it = popups.find(type);
        if (it == popups.end() || !it->second) return nullptr;
        queue.push_back(it->second);
        return it->second.get();
    }

    std::map<InGamePopupType, engine::Ref<InGamePopup>> popups;  // registered per type
    std::deque<engine::Ref<InGamePopup>> queue;                  // waiting, oldest first
};
