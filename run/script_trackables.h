#pragma once
// The run and lifetime statistics on the scene object "trackables": lifetime numbers kept in
// the profile, per-run counters filled while a run goes on (here every frame and by the run
// controller, the world, zombies, weapons, the dog and the pickups), and the per-mode bests.
// At the end of a run it folds the run into the lifetime numbers, saves them, sends the
// end-of-run event and reports the scores to the game-services and backend leaderboards.
#include <array>
#include <functional>
#include <map>
#include <string>

#include "core/GameMode.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/DateTime.h"
#include "engine/Enum.h"
#include "run/script_restartable.h"

class script_moveAction;
class script_weaponAction;

class script_trackables : public script_restartable {
    HF_BEHAVIOUR(script_trackables, script_restartable)

    // What produced the kills waiting to be counted.
    HF_NESTED_ENUM(KillType, int, WEAPON, COMPANION, BARREL, NONE)

    // Run counters of one weapon trackable id; never saved.
    class WeaponTrackables {
      public:
        int GetCurrentKills() const { return currentKills; }
        int GetCurrentPickups() const { return currentPickedUps; }
        void IncrementKills(int amount) { currentKills += amount; }
        void IncrementPickup() { ++currentPickedUps; }
        void Reset() { currentKills = currentPickedUps = 0; }

        int currentKills = 0;
        int currentPickedUps = 0;
    };

    static script_trackables* GetInstance() { return s_instance.get(); }

    void awake() override { s_instance = this; }
    void start() override;
    void update() override;
    void onDestroy() override;
    void Init() override;

    // The counters of that weapon row's trackable id; null for a row outside the table or
    // without a trackable id.
    WeaponTrackables* GetWeaponTrackableData(int weaponIndex);
    // Reads the lifetime numbers from the profile; also run whenever the profile is replaced.
    void LoadProfileData();
    // Queues kills of one kind for the next frame step; kinds are kept apart, so several kinds
    // in one frame all count under their own kind.
    void AddKill(KillType kind, int count = 1);
    // Counts one glance off a zombie or an object, on the right or the left.
    void AddGlance(bool zombie, bool right);
    // The end-of-run fold into the lifetime statistics; called once per death.
    void Save();
    // The leaderboard reports of the run; called after Save.
    void ReportScores();
    void StartCheckingAchievements();
    void StopCheckingAchievements();
    // Whether this run matched or beat the current mode's best.
    bool HighScoreSet() const;
    int GetBestScore(hf::core::GAME_MODE mode) const;
    bool HasPlayedMode() const;
    bool HasPlayedMode(hf::core::GAME_MODE mode) const;
    // Writes the mode unlock states 1..3 and saves the profile with upload.
    void SaveModeUnlocks();

    std::map<std::string, WeaponTrackables> weaponTrackables;  // by weapon trackable id

    // ---- lifetime
    int timesStarted = 0, timesFinished = 0, timesPlayed = 0;
    int deathInGrass = 0, deathInGrass2Corn = 0, deathInCorn = 0, deathInCorn2Grass = 0,
        deathInGrass2Spruce = 0, deathInSpruce = 0, deathInSpruce2Grass = 0;
    int deathJumping = 0, deathGlancing = 0;
    int noShotFiredRuns = 0, noShotFiredStreak = 0;
    int noGlancesRuns = 0, noGlancesStreak = 0;
    int under300Runs = 0, under300Streak = 0;
    int over1000Runs = 0, over1000Streak = 0;
    int over2000Runs = 0, over2000Streak = 0;
    int lastDistance = 0, bestDistance = 0;
    int lastDistanceMassacre = 0, bestDistanceMassacre = 0;
    int lastDistanceHardcore = 0, bestDistanceHardcore = 0;
    int lastDistanceFlashlight = 0, bestDistanceFlashlight = 0;
    int totalDistance = 0, totalTime = 0;
    int bestKills = 0, bestKillsMassacre = 0, bestKillsHardcore = 0;
    int totalKills = 0;
    int ZombiesGonePassed = 0;
    int WeaponsPickedUp = 0, GravesPickedUp = 0;
    int ZombieGlanceLeft = 0, ZombieGlanceRight = 0, ZombieGlances = 0;
    int ThingsJumped = 0;
    int ObjectGlanceLeft = 0, ObjectGlanceRight = 0, ObjectGlances = 0;
    int SkipAheadsUsed = 0, StartingWeaponsUsed = 0, AmmoBoostsUsed = 0, DropBoostsUsed = 0,
        BarrelsPerkUsed = 0, DogPerkUsed = 0, batteryBoostPerksUsed = 0, headStartPerksUsed = 0,
        brighterLightPerksUsed = 0, moreLightningPerksUsed = 0;
    int CornfieldsExited = 0, ForestsExited = 0;
    int FailRuns = 0;  // consecutive runs that ended below 200

    // ---- this run
    int currentDistance = 0;  // whole units
    int currentTime = 0;      // whole seconds of run time
    int currentKills = 0;
    int currentZombiesGonePassed = 0;
    int currentWeaponsPickedUp = 0, currentGravesPickedUp = 0;
    int currentZombieGlanceLeft = 0, currentZombieGlanceRight = 0, currentZombieGlances = 0;
    int currentThingsJumped = 0;
    int currentObjectGlanceLeft = 0, currentObjectGlanceRight = 0, currentObjectGlances = 0;
    int currentMultiKill = 0;
    int currentCornfieldsEntered = 0, currentCornfieldsExited = 0, currentForestsEntered = 0,
        currentForestsExited = 0;
    int currentLastKillDistance = 0, currentMaxKillDistance = 0;
    int currentLastGlanceDistance = 0, currentMaxGlanceDistance = 0;
    int currentMaxQuickZombieGlances = 0, currentQuickZombieGlances = 0, currentLastZombieGlanceTime = 0;
    int quickZombieGlanceTime = 3;  // s between a chain's start and a glance that extends it
    int currentMidAirZombiesSawed = 0;
    int weaponEverFired = 0;
    int TotalNumBarrelsShot = 0, TotalNumBarrelKills = 0;
    int CurrentNumBarrelsShot = 0, CurrentNumBarrelKills = 0;
    hf::DateTime currentStartTime;  // local time of the run start
    int TotalNumDogKills = 0, CurrentNumDogKills = 0;
    bool inTheGrass = false, inTheGrass2Corn = false, inTheCorn = false, inTheCorn2Grass = false,
         inTheGrass2Spruce = false, inTheSpruce = false, inTheSpruce2Grass = false;
    bool isJumping = false, isGlancing = false;
    bool noShotFired = true, noGlances = true;
    engine::Ref<engine::GameObject> incomingTile;  // the tile just entered, written by the world

    // Kills waiting to be counted, written by the hitters: add to the count, then name the kind.
    KillType imcomingKillType = KillType::NONE;
    int incomingKill = 0;

    engine::Ref<engine::GameObject> trackingObject;  // the player object
    engine::Ref<engine::GameObject> cameraGlances;   // plays "rightGlance", "leftGlance", "cameraJump"
    // Tile templates in the world's kind order: 0 corn, 1 corn-to-grass, 2 grass, 3 grass-to-corn,
    // 4 and 5 grass-to-spruce, 6 spruce, 7 spruce-to-grass.
    std::array<engine::Ref<engine::GameObject>, 8> EnvTileList;
    int StoreVisited = 0;
    int DaysPlayedConsecutively = 0;  // refreshed by the date check of every end-of-run save
    engine::Ref<script_moveAction> moveAction;
    engine::Ref<script_weaponAction> weaponAction;
    std::array<int, 4> modeUnlockStates{1, 0, 0, 0};  // classic, massacre, hardcore, pitch black
    bool startSequencePlayed = false;                 // the intro plays in this scene load
    float startSequenceTime = 0.0f;                   // the intro's length, s
    engine::Ref<engine::GameObject> lastGroundTile;
    int deathWeapon = 0;  // weapon row held at death (0 when out of ammunition)
    float deathAmmo = 0.0f;
    bool BeatOwnHighScore = false;  // this run beat an earlier, non-zero best of its mode
    bool CollectedBrandUpsellArmor = false;

  private:
    void buildWeaponTrackables();
    void trackTiles();
    void takeKills();
    void dateCheck();
    // The streak rule: a qualifying run adds to both, any other breaks the streak.
    static void streak(bool qualifies, int& runs, int& run);

    double runTime_ = 0;                 // seconds in GAME since the run started
    std::array<int, 3> pendingKills_{};  // by kind, from AddKill
    PlayerProfile::ReloaderToken reloader_ = 0;
    bool hasReloader_ = false;
    std::function<void()> unsubscribePause_;
    static inline engine::Ref<script_trackables> s_instance;
};
