#pragma once
// The in-run HUD. This first form records what the run tells it.
#include <string>

#include "engine/Object.h"

class InGamePopupManager;

class script_HUDMenu : public engine::Behaviour {
    HF_BEHAVIOUR(script_HUDMenu, engine::Behaviour)

    static script_HUDMenu* instance() { return s_instance.get(); }

    void awake() override { s_instance = this; }
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }

    // The run is on: the HUD panel comes in.
    void Enable() {
        runActive = true;
        ++enables;
    }
    // The run is over: the pause button hides and the HUD's run ends.
    void PlayerDied() {
        if (pauseButton) pauseButton->setActive(false);
        runActive = false;
        ++deaths;
    }
    // Plays the armour counter's animations.
    void ArmourPop() { ++armourPops; }
    // Stops time, pauses audio, disables the touch controls and gives controller input to the
    // pause menu; refused (with a log line) while a popup is up unless ignorePopups.
    void Pause(bool ignorePopups = false);
    // Gives controller input back to the run; time, audio and the paused flag are the caller's.
    void UnPause();
    // A popup that hid parts of the HUD was dismissed: the HUD shows them again.
    void OnPopupClose() { ++popupCloses; }
    int popupCloses = 0;
    int pauses = 0;
    int unpauses = 0;
    // The weapon type the ammunition display shows ("NONE" for the empty hand).
    void SetWeaponType(const std::string& type, bool warning) {
        weaponType = type;
        weaponWarning = warning;
        ++weaponTypeSets;
    }
    std::string weaponType = "NONE";
    bool weaponWarning = false;
    int weaponTypeSets = 0;
    engine::Ref<engine::GameObject> bayonetIcon;  // shown while a bayonet is armed
    // The ammunition display: the count shown, the low-ammunition flash and the pick-up pop.
    void SetAmmoCount(int count) { SetAmmoCount(float(count)); }
    void SetAmmoCount(float count) {
        ammoCount = count;
        ++ammoCountSets;
    }
    void AmmoWarning() {
        ammoFlashing = true;
        ++ammoWarnings;
    }
    void StopAmmoWarning() { ammoFlashing = false; }
    void AmmoPop() { ++ammoPops; }
    float ammoCount = 0.0f;
    int ammoCountSets = 0;
    bool ammoFlashing = false;
    int ammoWarnings = 0;
    int ammoPops = 0;

    engine::Ref<engine::GameObject> pauseButton;
    engine::Ref<InGamePopupManager> inGamePopupMgr;  // the in-run popup queue
    engine::Ref<engine::GameObject> armorCounter;    // shown when the body armour is picked up
    bool runActive = false;
    int enables = 0;
    int deaths = 0;
    int armourPops = 0;

  private:
    static inline engine::Ref<script_HUDMenu> s_instance;
};
