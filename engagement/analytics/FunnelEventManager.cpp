#include "engagement/analytics/FunnelEventManager.h"

#include "core/util/Log.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engagement/analytics/AnalyticsHooks.h"

void FunnelEventManager::SendFunnelEvent(EventType type, int index) {
    // The name is put together in the event's own (reused) storage.
    auto e = Tavlin::Analytics::Analytics::Event("funnel.");
    e.Name += engine::name(type);
    Tavlin::Core::Log::Debug("[FUNNEL] logging {0}.{1}", e.Name, index);
    e.AddString("OmbrelID", AnalyticExtensions::OmbrelID());
    e.AddInt("Version", 1);
    e.AddInt("Progression", index);
    Tavlin::Analytics::Analytics::Send(e);
}

void PopupFunnelEventController::awake() {
    engine::Event<>* dismissed = hf::analytics::hooks::popupDismissed(gameObject());
    if (!dismissed) {
        setEnabled(false);
        return;
    }
    token_ = dismissed->add([this] { OnDismissed(); });
}

void PopupFunnelEventController::onDestroy() {
    if (!token_) return;
    if (engine::Event<>* dismissed = hf::analytics::hooks::popupDismissed(gameObject()))
        dismissed->remove(token_);
    token_ = 0;
}

void PopupFunnelEventController::OnDismissed() {
    if (m_funnelProgression > 0) FunnelEventManager::SendFunnelEvent(m_eventType, m_funnelProgression);
}
