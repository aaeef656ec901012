/*
 * Sends one analytics event per funnel step, with the step's index as its progression.
 */
#include "engagement/FunnelEventManager.h"

#include "engagement/AnalyticExtensions.h"

void FunnelEventManager::SendFunnelEvent(EventType type, int index) {
    auto e = AnalyticExtensions::CreateEvent("funnel." + engine::name(type));
    e.AddInt("Version", 1);
    e.AddInt("Progression", index);
    e.Send();
}
