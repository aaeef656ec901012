#pragma once
// The boot scene's decision where the game goes after start-up: the front end "UI" for a player
// with a completed first run, the run scene "fenmarch_dynamic" straight away for a new one.
// Before that it reports the first funnel step, starts the social SDK when online, waits for
// the weapon content pack when asked to, prepares the cross-promotion and lasts at least
// minFrames frames.
#include "engine/Event.h"
#include "engine/Object.h"

class script_firstBootMenu : public engine::Behaviour {
    HF_BEHAVIOUR(script_firstBootMenu, engine::Behaviour)

    static constexpr const char* kFrontEndScene = "UI";
    static constexpr const char* kRunScene = "fenmarch_dynamic";

    // Asked by the boot loader before it makes the persistent objects.
    static bool PermissionsAllowed() { return true; }

    void PrepGame();
    // The weapon content pack is ready.
    void WeaponDLCFinished();

    void awake() override;
    void update() override;
    void onDestroy() override;

    bool downloadWeapons = false;  // wait for the weapon content pack before leaving
    int frames = 0;
    int minFrames = 1;
    bool waitingOnDLC = false;

  private:
    void subscribe();
    void unsubscribe();
    engine::EventToken dlcToken_ = 0;
    bool left_ = false;
};
