/*
 * Makes the first instance to wake the shared one, and looks under GUICamera for a HUD menu if
 * none is assigned.
 */
#include "run/PlayerInGameAttributes.h"

#include "engine/Engine.h"
#include "ui/hud/script_HUDMenu.h"

void PlayerInGameAttributes::awake() {
    if (!s_instance) s_instance = this;
    if (HUDMenu) return;
    if (engine::GameObject* gui = engine::GameObject::find("GUICamera"))
        HUDMenu = gui->getComponentInChildren<script_HUDMenu>(true);
}
