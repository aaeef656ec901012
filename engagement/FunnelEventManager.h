#pragma once
// Funnel steps, reported as analytics events "funnel." + the funnel's name.
#include "engine/Enum.h"

class FunnelEventManager {
  public:
    HF_NESTED_ENUM(EventType, int, nuf, PlayerProgress)

    static void SendFunnelEvent(EventType type, int index);
};
