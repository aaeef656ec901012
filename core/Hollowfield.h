#pragma once
// The app root: one per application run, kept across scene loads; holds the long-lived managers
// (core's own as fields, the later subsystems' by type through core/app/Managers.h).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/GameMode.h"
#include "engine/Enum.h"
#include "engine/Event.h"
#include "engine/Object.h"

class Hollowfield;
class LocalizedFontManager;
class script_cacheManager;
class StringTable;
namespace engine {
class SpritePanelManager;
}
namespace hf::core::detail {
engine::Behaviour* findManager(const Hollowfield* root, const void* key);
void addManager(Hollowfield& root, const void* key, engine::Behaviour& manager);
void removeManager(Hollowfield& root, const void* key);
}  // namespace hf::core::detail

class Hollowfield : public engine::Behaviour {
    HF_BEHAVIOUR(Hollowfield, engine::Behaviour)

    // The live app root, or null before one has woken (or after it was destroyed).
    static Hollowfield* Instance();
    static Hollowfield* GetInstance() { return Instance(); }

    // Keeps its object across scene loads. The first root becomes the instance and starts the
    // application (storage, device facts, InitialSetup, weapon table, purchases, ad check); a later
    // one destroys its own object and does nothing else.
    void awake() override;
    // The first time the instance becomes active: frame-rate target 60, intro not yet shown,
    // interstitials initialised.
    void onEnable() override;

    // The start-up of the single instance: play-through count (the profile's first use), string
    // table, fog shader globals, device tier, zombie pack, controller input, leaderboards and
    // notifications.
    void InitialSetup();

    // Set on the app root object: the data tables load their non-premium variants.
    bool deactivateFreemiumFeatures = false;
    // Set on the app root object: in a debug build the device is taken as a television.
    bool AndroidTVDebugOverride = false;
    // The string table; every translation goes through it.
    engine::Ref<StringTable> strings;
    // The per-language font swap.
    engine::Ref<LocalizedFontManager> fontManager;
    // The zombie pack loader.
    engine::Ref<script_cacheManager> cacheManager;
    // Application version text, sent to the backend and to analytics.
    std::string version;
    // In a debug build, when not empty, the rare weapon set used instead of the scheduled one.
    std::string weaponSpecialOverride;
    // False once the backend names a newer application version than this one.
    bool IsValidVersion = true;

    // The brand armour spawner's hook, run by ShowArmor.
    using ShowArmorDelegate = std::function<void()>;
    engine::Event<> showBrandArmor;
    // Raised by SetZombiePack with the new name, before the name is stored.
    engine::Event<const std::string&> OnZombiePackChanged;

    // ---- what a run reads and changes
    using GAME_MODE = hf::core::GAME_MODE;

    int RecentlyUnlockedEffectTurns = 3;  // turns a newly unlocked weapon stays marked as recent
    int maxNumOfWeaponsToLoad = 6;        // most weapons the run's crate bag may hold

    GAME_MODE mode = GAME_MODE::CLASSIC;
    std::string nextScene;
    std::string zombiePack = "Default";
    int playthroughs = 0;     // copy of the profile's PLAYTHROUGHS
    bool introShown = false;  // the run intro was shown since the application started
    static bool deviceFast;   // false on slow devices
    int storeMenu = 0;        // store tab to open next (a store category; 6 from the start-up)
    int leaderBoard = 0;      // board the leaderboards menu opens on
    std::string currentMenu;  // the last front-end menu entered

    void SetMode(GAME_MODE m) { mode = m; }
    GAME_MODE GetMode() const { return mode; }
    // The live root's mode; CLASSIC when no app root exists (a scene entered directly, tests).
    static GAME_MODE CurrentMode() { return Instance() ? Instance()->mode : GAME_MODE::CLASSIC; }
    void SetNextScene(std::string scene) { nextScene = std::move(scene); }
    const std::string& GetNextScene() const { return nextScene; }
    const std::string& GetZombiePack() const { return zombiePack; }
    // A different name raises OnZombiePackChanged first; the name is kept here and under the
    // local key ZOMBIE_PACK_CURRENT.
    void SetZombiePack(const std::string& name);
    void SetStoreMenuTab(int tab) { storeMenu = tab; }
    int GetStoreMenuTab() const { return storeMenu; }
    void SetLeaderBoard(int board) { leaderBoard = board; }
    int GetLeaderBoard() const { return leaderBoard; }
    void SetCurrentMenu(std::string menu) { currentMenu = std::move(menu); }
    const std::string& GetCurrentMenu() const { return currentMenu; }
    // Takes the Google Play manager of the root object, destroys the social network's one, and
    // enables the Google Play one (which starts its billing set-up); the store's Purchases() runs
    // it on first use.
    void SetupPurchases();
    void ShowArmor() { showBrandArmor.invoke(); }
    // The loaded scene is the front end "UI".
    static bool InFrontEnd();
    // Stores the tier under HIGH_DETAIL (1 or 0) and caps the level of detail on slow devices.
    void SetDeviceFast(bool fast);
    // False while the UI kit blocks input; otherwise the popup manager may take the back key first,
    // and true only when it did not.
    bool CanHitBack();
    // The name of the UI kit's current panel; none without a panel manager or current panel.
    std::optional<std::string> GetCurrentMenuPanelName();
    // The developer menu's progress reset.
    void Reset();
    void OnFacebookProfileLoad();
    int GetPlaythroughs() const { return playthroughs; }
    // Adds one to PLAYTHROUGHS in the profile and in playthroughs.
    void PlaythroughFinished();
    // A play-through is counted and weapon 1 is unlocked.
    bool HasCompleteFirstGameRun() const;
    bool HasSeenIntroSequence() const { return introShown; }
    bool ShouldShowIntroSequence() const { return !introShown; }
    void IntroSequenceShown() { introShown = true; }
    static bool isDeviceFast() { return deviceFast; }
    // Sends the analytics event "User_Info_Report" with the device facts.
    void AnalyticsSendPlayerData();

  private:
    void DecideDeviceTier();
    void RestoreZombiePack();

    friend engine::Behaviour* hf::core::detail::findManager(const Hollowfield*, const void*);
    friend void hf::core::detail::addManager(Hollowfield&, const void*, engine::Behaviour&);
    friend void hf::core::detail::removeManager(Hollowfield&, const void*);

    struct Manager {
        const void* key;
        engine::Ref<engine::Behaviour> ref;
    };
    std::vector<Manager> managers_;
    engine::Ref<engine::SpritePanelManager> panelManager_;
    bool firstActiveDone_ = false;
};
