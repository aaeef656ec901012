/*
 * Builds one analytics event per funnel step and hands it straight to the analytics sender. The
 * popup controller subscribes to its own object's popup in awake, keeps the subscription as a
 * token, and gives it back in onDestroy.
 */
#include "engagement/analytics/FunnelEventManager.h"

#include "core/util/Log.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "ui/popups/script_popupManager.h"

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
    script_popup* popup = gameObject().getComponent<script_popup>();
    if (!popup) {
        setEnabled(false);
        return;
    }
    token_ = popup->onDismissed.add([this] { OnDismissed(); });
}

void PopupFunnelEventController::onDestroy() {
    // Still zero when awake found no popup, so there is no subscription to remove.
    if (!token_) return;
    if (script_popup* popup = gameObject().getComponent<script_popup>()) popup->onDismissed.remove(token_);
    token_ = 0;
}

void PopupFunnelEventController::OnDismissed() {
    // The default step of -99 fails this test, so a controller left unconfigured sends nothing.
    if (m_funnelProgression > 0) FunnelEventManager::SendFunnelEvent(m_eventType, m_funnelProgression);
}
