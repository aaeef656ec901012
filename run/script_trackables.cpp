#include "run/script_trackables.h"

#include <cmath>

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Engine.h"
#include "progression/script_achievements.h"
#include "run/script_moveAction.h"

namespace {
using Id = PlayerProfile::CloudId;

// The lifetime counters and the profile key of each, load and save in one table.
struct Stored {
    Id key;
    int script_trackables::*field;
};
constexpr Stored kStored[] = {
    {Id::timesStarted, &script_trackables::timesStarted},
    {Id::timesFinished, &script_trackables::timesFinished},
    {Id::timesPlayed, &script_trackables::timesPlayed},
    {Id::lastDistance, &script_trackables::lastDistance},
    {Id::bestDistance, &script_trackables::bestDistance},
    {Id::lastDistanceMassacre, &script_trackables::lastDistanceMassacre},
    {Id::bestDistanceMassacre, &script_trackables::bestDistanceMassacre},
    {Id::lastDistanceHardcore, &script_trackables::lastDistanceHardcore},
    {Id::bestDistanceHardcore, &script_trackables::bestDistanceHardcore},
    {Id::lastDistanceFlashlight, &script_trackables::lastDistanceFlashlight},
    {Id::bestDistanceFlashlight, &script_trackables::bestDistanceFlashlight},
    {Id::totalDistance, &script_trackables::totalDistance},
    {Id::totalTime, &script_trackables::totalTime},
    {Id::bestKills, &script_trackables::bestKills},
    {Id::bestKillsMassacre, &script_trackables::bestKillsMassacre},
    {Id::bestKillsHardcore, &script_trackables::bestKillsHardcore},
    {Id::totalKills, &script_trackables::totalKills},
    {Id::ZombieGlanceLeft, &script_trackables::ZombieGlanceLeft},
    {Id::ZombieGlanceRight, &script_trackables::ZombieGlanceRight},
    {Id::ZombieGlances, &script_trackables::ZombieGlances},
    {Id::ObjectGlanceLeft, &script_trackables::ObjectGlanceLeft},
    {Id::ObjectGlanceRight, &script_trackables::ObjectGlanceRight},
    {Id::ObjectGlances, &script_trackables::ObjectGlances},
    {Id::ThingsJumped, &script_trackables::ThingsJumped},
    {Id::SkipAheadsUsed, &script_trackables::SkipAheadsUsed},
    {Id::StartingWeaponsUsed, &script_trackables::StartingWeaponsUsed},
    {Id::AmmoBoostsUsed, &script_trackables::AmmoBoostsUsed},
    {Id::DropBoostsUsed, &script_trackables::DropBoostsUsed},
    {Id::BarrelPerkUsed, &script_trackables::BarrelsPerkUsed},
    {Id::DogPerkUsed, &script_trackables::DogPerkUsed},
    {Id::batteryBoostUsed, &script_trackables::batteryBoostPerksUsed},
    {Id::headStartUsed, &script_trackables::headStartPerksUsed},
    {Id::brighterLightUsed, &script_trackables::brighterLightPerksUsed},
    {Id::moreLightningUsed, &script_trackables::moreLightningPerksUsed},
};

Hollowfield::GAME_MODE currentMode() {
    Hollowfield* root = Hollowfield::Instance();
    return root ? root->GetMode() : Hollowfield::GAME_MODE::CLASSIC;
}

// A new best beaten over an earlier non-zero one marks the high score.
void best(int value, int& bestValue, bool* beat) {
    if (value <= bestValue) return;
    if (beat && bestValue > 0) *beat = true;
    bestValue = value;
}
}  // namespace

void script_trackables::start() {
    AddToRestartList();
    LoadProfileData();
}

void script_trackables::onDestroy() {
    if (s_instance.get() == this) s_instance.reset();
}

void script_trackables::LoadProfileData() {
    for (const Stored& s : kStored) this->*s.field = PlayerProfile::GetInt(s.key);
}

void script_trackables::Init() {
    ++timesStarted;
    PlayerProfile::SetInt(Id::timesStarted, timesStarted);
    PlayerProfile::Save();
    runStartTime_ = engine::Time::timeSinceLevelLoad();
    currentDistance = currentTime = currentKills = 0;
    currentZombieGlanceLeft = currentZombieGlanceRight = currentZombieGlances = 0;
    currentThingsJumped = 0;
    currentObjectGlanceLeft = currentObjectGlanceRight = currentObjectGlances = 0;
    CurrentNumBarrelKills = CurrentNumDogKills = 0;
    noGlances = true;
    BeatOwnHighScore = false;
    imcomingKillType = KillType::NONE;
    incomingKill = 0;
}

void script_trackables::update() {
    if (!moveAction || !script_moveAction::gameGoing()) return;
    currentDistance = int(std::floor(moveAction->distanceCount));
    currentTime = int(std::floor(engine::Time::timeSinceLevelLoad() - runStartTime_));
    if (imcomingKillType == KillType::NONE) return;
    currentKills += incomingKill;
    if (imcomingKillType == KillType::COMPANION) CurrentNumDogKills += incomingKill;
    if (imcomingKillType == KillType::BARREL) CurrentNumBarrelKills += incomingKill;
    imcomingKillType = KillType::NONE;
    incomingKill = 0;
}

void script_trackables::AddGlance(bool zombie, bool right) {
    if (zombie) {
        ++currentZombieGlances;
        ++(right ? currentZombieGlanceRight : currentZombieGlanceLeft);
    } else {
        ++currentObjectGlances;
        ++(right ? currentObjectGlanceRight : currentObjectGlanceLeft);
    }
    noGlances = false;
}

void script_trackables::Save() {
    ++timesFinished;
    ++timesPlayed;
    switch (currentMode()) {
        case Hollowfield::GAME_MODE::CLASSIC:
            best(currentDistance, bestDistance, &BeatOwnHighScore);
            best(currentKills, bestKills, nullptr);
            lastDistance = currentDistance;
            break;
        case Hollowfield::GAME_MODE::HARDCORE:
            best(currentDistance, bestDistanceHardcore, &BeatOwnHighScore);
            best(currentKills, bestKillsHardcore, nullptr);
            lastDistanceHardcore = currentDistance;
            break;
        case Hollowfield::GAME_MODE::MASSACRE:
            best(currentDistance, bestDistanceMassacre, nullptr);
            best(currentKills, bestKillsMassacre, &BeatOwnHighScore);
            lastDistanceMassacre = currentDistance;
            break;
        case Hollowfield::GAME_MODE::PITCHBLACK:
            best(currentDistance, bestDistanceFlashlight, &BeatOwnHighScore);
            lastDistanceFlashlight = currentDistance;
            break;
        default:
            break;
    }
    totalDistance += currentDistance;
    totalTime += currentTime;
    totalKills += currentKills;
    ZombieGlanceLeft += currentZombieGlanceLeft;
    ZombieGlanceRight += currentZombieGlanceRight;
    ZombieGlances += currentZombieGlances;
    ObjectGlanceLeft += currentObjectGlanceLeft;
    ObjectGlanceRight += currentObjectGlanceRight;
    ObjectGlances += currentObjectGlances;
    ThingsJumped += currentThingsJumped;
    for (const Stored& s : kStored) PlayerProfile::SetInt(s.key, this->*s.field);
    PlayerProfile::SaveToDevice();
}

void script_trackables::StartCheckingAchievements() {
    if (script_achievements* a = script_achievements::instance()) a->StartCheckingAchievements(*this);
}

void script_trackables::StopCheckingAchievements() {
    if (script_achievements* a = script_achievements::instance()) a->StopCheckingAchievements(true);
}
