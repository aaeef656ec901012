#pragma once
// The app root: one per application run, kept across scene loads; holds the long-lived managers.
#include <string>

#include "engine/Enum.h"
#include "engine/Object.h"

class LocalizedFontManager;
class PerkBoostManager;
class script_achievements;
class script_microgoalManager;
class script_perkManager;
class script_restarter;
class script_unlockManager;
class StringTable;
class Zentro;

class Hollowfield : public engine::Behaviour {
    HF_BEHAVIOUR(Hollowfield, engine::Behaviour)

    // The live app root, or null before one has woken (or after it was destroyed).
    static Hollowfield* Instance();

    void awake() override;

    // Set on the app root object: the data tables load their non-premium variants.
    bool deactivateFreemiumFeatures = false;
    // Set on the app root object: in a debug build the device is taken as a television.
    bool AndroidTVDebugOverride = false;
    // The backend client; null until it exists.
    engine::Ref<Zentro> zentro;
    // The string table; every translation goes through it.
    engine::Ref<StringTable> strings;
    // The per-language font swap.
    engine::Ref<LocalizedFontManager> fontManager;

    // ---- what a run reads and changes
    HF_NESTED_ENUM(GAME_MODE, int, CLASSIC, HARDCORE, MASSACRE, PITCHBLACK, NUM_MODES)

    engine::Ref<script_restarter> restartManager;
    engine::Ref<script_perkManager> perkManager;
    engine::Ref<script_achievements> achievements;
    engine::Ref<script_unlockManager> unlockManager;
    engine::Ref<script_microgoalManager> microgoalManager;

    GAME_MODE mode = GAME_MODE::CLASSIC;
    std::string nextScene;
    std::string zombiePack = "Default";
    int playthroughs = 0;     // copy of the profile's PLAYTHROUGHS
    bool introShown = false;  // the run intro was shown since the application started
    static bool deviceFast;   // false on slow devices

    void SetMode(GAME_MODE m) { mode = m; }
    GAME_MODE GetMode() const { return mode; }
    void SetNextScene(std::string scene) { nextScene = std::move(scene); }
    const std::string& GetNextScene() const { return nextScene; }
    const std::string& GetZombiePack() const { return zombiePack; }
    int GetPlaythroughs() const { return playthroughs; }
    // Adds one to PLAYTHROUGHS in the profile and in playthroughs.
    void PlaythroughFinished();
    // A play-through is counted and weapon 1 is unlocked.
    bool HasCompleteFirstGameRun() const;
    bool HasSeenIntroSequence() const { return introShown; }
    bool ShouldShowIntroSequence() const { return !introShown; }
    void IntroSequenceShown() { introShown = true; }
    static bool isDeviceFast() { return deviceFast; }
    // The cached perk-boost manager, or the one found in the loaded scenes (may be null).
    PerkBoostManager* GetPerkBoostManager();

  private:
    engine::Ref<PerkBoostManager> perkBoostManager_;
};
