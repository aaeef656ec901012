#pragma once
// Funnel steps, reported as analytics events "funnel." + the funnel's name, and the popup
// component that reports a step when its popup is dismissed.
#include "engine/Enum.h"
#include "engine/Event.h"
#include "engine/Object.h"

class FunnelEventManager {
  public:
    HF_NESTED_ENUM(EventType, int, nuf, PlayerProgress)

    // Without the mandatory attributes: the backend user id, the funnel version and the step.
    static void SendFunnelEvent(EventType type, int index);
};

class PopupFunnelEventController : public engine::Behaviour {
    HF_BEHAVIOUR(PopupFunnelEventController, engine::Behaviour)

    void awake() override;
    void onDestroy() override;

    // Only steps above 0 are reported.
    int m_funnelProgression = -99;
    FunnelEventManager::EventType m_eventType = FunnelEventManager::EventType::nuf;

  private:
    void OnDismissed();
    engine::EventToken token_ = 0;
};
