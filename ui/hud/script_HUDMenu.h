#pragma once
// The in-run HUD: distance (or massacre kill) counter with the mode's best-score marker and the
// new-best notifications, the weapon icon with its ammunition meter, the armour counter, the
// pause button, and the host of the in-run popup queue. Every frame it watches the run for a
// new best and today's daily challenge, and turns the back key into a pause.
#include <string>

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Object.h"

namespace engine {
class Animation;
class SpritePanelManager;
class SpriteText;
class SpriteToggle;
class UIButton;
}  // namespace engine

class InGamePopupManager;
class SocialUpsellManager;
class script_ammoMeter;
class script_armorCounter;
class script_microgoalManager;
class script_pauseMenu;
class script_trackables;

class script_HUDMenu : public engine::Behaviour {
    HF_BEHAVIOUR(script_HUDMenu, engine::Behaviour)
    HF_METHODS(HF_METHOD(Pause), HF_METHOD(UnPause))

    static script_HUDMenu* GetInstance() { return s_instance.get(); }
    static script_HUDMenu* instance() { return GetInstance(); }

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;

    // The run is on: the HUD panel comes in through the panel manager, then Init.
    void Enable();
    // Per-run set-up of the displays, the popup queue and the watchers.
    void Init();
    // Stops time, audio and the touch controls and brings in the pause menu; refused (with a
    // log line) while a popup is up unless ignoreActivePopup.
    void Pause(bool ignoreActivePopup = false);
    // Restores the HUD after the pause menu; time, audio and the paused flag are the caller's.
    void UnPause();
    // The run is over: the weapon display clears and the pause button hides.
    void PlayerDied();
    // A popup covers the play field / is gone.
    void OnPopupShow();
    void OnPopupClose();

    // ---- the weapon in hand
    void SetWeaponType(const std::string& type, bool isFloat);
    void SetAmmoCount(int count);
    void SetAmmoCount(float count);
    void AmmoWarning();
    void StopAmmoWarning();
    void AmmoPop();

    // ---- armour and best scores
    void ArmourPop();
    void SetArmorCount();
    void BestDistanceSet();
    void BestKillsSet();
    void RefreshBestDistance();
    void LoadProfileData() { RefreshBestDistance(); }
    void ResetNewRecordPositions();
    // The node and its descendants: renderers and distance counters on or off.
    static void SetRendererRecursive(engine::GameObject& node, bool on);

    // True while the back key would pause: the pause button exists and is not hidden.
    bool PauseButtonShown() const;

    // ---- editor references
    engine::Ref<InGamePopupManager> inGamePopupMgr;
    engine::Ref<script_trackables> trackables;
    engine::Ref<engine::SpriteText> bestDistance;
    engine::Ref<engine::SpriteText> bestKills;
    engine::Ref<script_ammoMeter> ammoMeter;
    engine::Ref<engine::GameObject> ammoNode;
    engine::Ref<engine::GameObject> killCounter;
    engine::Ref<engine::SpriteToggle> weaponIcon;
    engine::Ref<engine::GameObject> bayonetIcon;
    engine::Ref<engine::UIButton> ammoEmpty;
    engine::Ref<engine::UIButton> pauseButton;
    engine::Ref<engine::GameObject> distanceCounter;
    engine::Ref<engine::GameObject> distanceHighlight;
    engine::Ref<engine::GameObject> distanceNotification;
    engine::Ref<engine::GameObject> killsNotification;
    engine::Ref<script_armorCounter> armorCounter;
    engine::Ref<script_pauseMenu> pauseMenu;

    // ---- state
    std::string currentType = "NONE";
    std::string typeAtDeath = "NONE";  // the weapon shown when the player died
    int lastDistance = 0, lastKills = 0;
    bool ammoFlashing = false;
    engine::Ref<script_microgoalManager> microgoalMan;
    SocialUpsellManager* socialUpsellMan = nullptr;
    bool hudOn = true;
    bool gameActive = false;
    Hollowfield::GAME_MODE mode = Hollowfield::GAME_MODE::CLASSIC;
    bool DCInGamePopupNotShownYet = true;
    int DCProgress = 0;

  private:
    // The mode's stored best (distance, or kills in massacre) from before this run.
    int modeBest() const;
    void freezeDistanceAnimations();
    void showPlayCounters();
    engine::SpritePanelManager* panelManager() const;

    static inline engine::Ref<script_HUDMenu> s_instance;
    PlayerProfile::ReloaderToken reloader_ = 0;
    std::int64_t pausedAtFrame_ = -1;
};
