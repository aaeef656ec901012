/*
 * Reports the empty hand to the HUD once per swap: update consumes swapActive, so later frames
 * leave the display alone.
 */
#include "weapons/script_weaponNone.h"

#include "run/script_moveAction.h"
#include "ui/hud/script_HUDMenu.h"

void script_weaponNone::start() {
    hud = script_HUDMenu::instance();
}

void script_weaponNone::update() {
    if (!script_moveAction::gameGoing() || !weaponActive || !swapActive) return;
    if (!hud) hud = script_HUDMenu::instance();
    if (hud) hud->SetWeaponType("NONE", false);
    swapActive = false;
}
