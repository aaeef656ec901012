/*
 * Shows the canvas manager's offer button once this component starts and hides it again on
 * disable; without a manager neither does anything.
 */
#include "ui/CanvasUI_Manager.h"

#include "engine/Engine.h"

void EnableCanvasOfferButton::start() {
    if (auto* manager = engine::Engine::current().findObjectOfType<CanvasUI_Manager>())
        manager->ShowOfferButton(true);
}

void EnableCanvasOfferButton::onDisable() {
    // A component disabled before its start has shown nothing to undo.
    if (!started()) return;
    if (auto* manager = engine::Engine::current().findObjectOfType<CanvasUI_Manager>())
        manager->ShowOfferButton(false);
}
