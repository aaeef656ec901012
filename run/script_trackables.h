#pragma once
// The run and lifetime statistics on the scene object "trackables". This first form keeps the
// counters the run core writes and reads (distance, time, kills, glances, fences, perk uses),
// folds a run into the lifetime totals and per-mode bests, and keeps them in the profile.
// Tile tracking, streaks, per-weapon counters and score reports join with the statistics issue.
#include "engine/Enum.h"
#include "run/script_restartable.h"

class script_moveAction;
class script_weaponAction;

class script_trackables : public script_restartable {
    HF_BEHAVIOUR(script_trackables, script_restartable)

    HF_NESTED_ENUM(KillType, int, WEAPON, COMPANION, BARREL, NONE)

    static script_trackables* GetInstance() { return s_instance.get(); }

    void awake() override { s_instance = this; }
    void start() override;
    void update() override;
    void onDestroy() override;
    void Init() override;

    void LoadProfileData();
    // Counts one glance off a zombie or an object, on the right or the left.
    void AddGlance(bool zombie, bool right);
    // The end-of-run fold into the lifetime statistics; called once per death.
    void Save();
    void ReportScores() { ++scoreReports; }
    void StartCheckingAchievements();
    void StopCheckingAchievements();

    // ---- lifetime
    int timesStarted = 0, timesFinished = 0, timesPlayed = 0;
    int lastDistance = 0, bestDistance = 0;
    int lastDistanceMassacre = 0, bestDistanceMassacre = 0;
    int lastDistanceHardcore = 0, bestDistanceHardcore = 0;
    int lastDistanceFlashlight = 0, bestDistanceFlashlight = 0;
    int totalDistance = 0, totalTime = 0;
    int bestKills = 0, bestKillsMassacre = 0, bestKillsHardcore = 0, totalKills = 0;
    int ZombieGlanceLeft = 0, ZombieGlanceRight = 0, ZombieGlances = 0;
    int ObjectGlanceLeft = 0, ObjectGlanceRight = 0, ObjectGlances = 0;
    int ThingsJumped = 0;
    int SkipAheadsUsed = 0, StartingWeaponsUsed = 0, AmmoBoostsUsed = 0, DropBoostsUsed = 0,
        BarrelsPerkUsed = 0, DogPerkUsed = 0, batteryBoostPerksUsed = 0, headStartPerksUsed = 0,
        brighterLightPerksUsed = 0, moreLightningPerksUsed = 0;

    // ---- this run
    int currentDistance = 0;  // whole units
    int currentTime = 0;      // whole seconds since the run started
    int currentKills = 0;
    int currentZombieGlanceLeft = 0, currentZombieGlanceRight = 0, currentZombieGlances = 0;
    int currentThingsJumped = 0;
    int currentObjectGlanceLeft = 0, currentObjectGlanceRight = 0, currentObjectGlances = 0;
    int CurrentNumBarrelKills = 0, CurrentNumDogKills = 0;
    bool noGlances = true;
    bool BeatOwnHighScore = false;

    // Kills waiting to be counted, written by the hitters.
    KillType imcomingKillType = KillType::NONE;
    int incomingKill = 0;

    engine::Ref<script_moveAction> moveAction;
    engine::Ref<script_weaponAction> weaponAction;
    int scoreReports = 0;

  private:
    double runStartTime_ = 0;  // scene time of the run start
    static inline engine::Ref<script_trackables> s_instance;
};
