/*
 * Counts what happens in a run and folds it into the lifetime numbers of the player profile. The
 * lifetime members are loaded at start and again through a registered reloader. Init clears the
 * run's counters; update then samples distance, time, motion, ground tile and waiting kills on
 * each frame in play, while AddKill and AddGlance take events in between. Save closes the run by
 * adding its counters to the lifetime members and writing them out, and ReportScores sends the
 * results. The totals include the run only after Save, so the order is Init, updates, Save,
 * ReportScores.
 */
#include "run/script_trackables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "backend/Zentro.h"
#include "core/app/Application.h"
#include "core/util/QXDateHelpers.h"
#include "engagement/AnalyticsHelper.h"
#include "engagement/BrandIntegrationManager.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engine/Animation.h"
#include "engine/AppInfo.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "progression/boards/SocialManager.h"
#include "progression/boards/script_achievements.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "run/script_moveAction.h"
#include "weapons/script_weaponAction.h"
#include "weapons/tables/WeaponData.h"

namespace {
using Id = PlayerProfile::CloudId;
using GAME_MODE = Hollowfield::GAME_MODE;
using T = script_trackables;

// The lifetime numbers read by the load step, each with its profile key.
struct Stored {
    Id key;
    // Pointer to member, so a single loop can fill all the listed fields of the object being
    // loaded.
    int T::*field;
};
// A running total that Save writes back needs a row here. Without one, Save would overwrite the
// stored number with a count that began at the member's own initial value. Key and member names
// can differ, as with BarrelPerkUsed and BarrelsPerkUsed.
constexpr Stored kLoaded[] = {
    {Id::timesStarted, &T::timesStarted},
    {Id::timesFinished, &T::timesFinished},
    {Id::timesPlayed, &T::timesPlayed},
    {Id::deathInGrass, &T::deathInGrass},
    {Id::deathInGrass2Corn, &T::deathInGrass2Corn},
    {Id::deathInCorn, &T::deathInCorn},
    {Id::deathInCorn2Grass, &T::deathInCorn2Grass},
    {Id::deathInGrass2Spruce, &T::deathInGrass2Spruce},
    {Id::deathInSpruce, &T::deathInSpruce},
    {Id::deathInSpruce2Grass, &T::deathInSpruce2Grass},
    {Id::deathJumping, &T::deathJumping},
    {Id::deathGlancing, &T::deathGlancing},
    {Id::noShotFiredRuns, &T::noShotFiredRuns},
    {Id::noShotFiredStreak, &T::noShotFiredStreak},
    {Id::noGlancesRuns, &T::noGlancesRuns},
    {Id::noGlancesStreak, &T::noGlancesStreak},
    {Id::under300Runs, &T::under300Runs},
    {Id::under300Streak, &T::under300Streak},
    {Id::over1000Runs, &T::over1000Runs},
    {Id::over1000Streak, &T::over1000Streak},
    {Id::over2000Runs, &T::over2000Runs},
    {Id::over2000Streak, &T::over2000Streak},
    {Id::lastDistance, &T::lastDistance},
    {Id::bestDistance, &T::bestDistance},
    {Id::lastDistanceMassacre, &T::lastDistanceMassacre},
    {Id::bestDistanceMassacre, &T::bestDistanceMassacre},
    {Id::lastDistanceHardcore, &T::lastDistanceHardcore},
    {Id::bestDistanceHardcore, &T::bestDistanceHardcore},
    {Id::lastDistanceFlashlight, &T::lastDistanceFlashlight},
    {Id::bestDistanceFlashlight, &T::bestDistanceFlashlight},
    {Id::totalDistance, &T::totalDistance},
    {Id::totalTime, &T::totalTime},
    {Id::bestKills, &T::bestKills},
    {Id::bestKillsMassacre, &T::bestKillsMassacre},
    {Id::bestKillsHardcore, &T::bestKillsHardcore},
    {Id::totalKills, &T::totalKills},
    {Id::ZombiesGonePassed, &T::ZombiesGonePassed},
    {Id::WeaponsPickedUp, &T::WeaponsPickedUp},
    {Id::GravesPickedUp, &T::GravesPickedUp},
    {Id::ZombieGlanceLeft, &T::ZombieGlanceLeft},
    {Id::ZombieGlanceRight, &T::ZombieGlanceRight},
    {Id::ZombieGlances, &T::ZombieGlances},
    {Id::ThingsJumped, &T::ThingsJumped},
    {Id::ObjectGlanceLeft, &T::ObjectGlanceLeft},
    {Id::ObjectGlanceRight, &T::ObjectGlanceRight},
    {Id::ObjectGlances, &T::ObjectGlances},
    {Id::SkipAheadsUsed, &T::SkipAheadsUsed},
    {Id::StartingWeaponsUsed, &T::StartingWeaponsUsed},
    {Id::AmmoBoostsUsed, &T::AmmoBoostsUsed},
    {Id::DropBoostsUsed, &T::DropBoostsUsed},
    {Id::BarrelPerkUsed, &T::BarrelsPerkUsed},
    {Id::DogPerkUsed, &T::DogPerkUsed},
    {Id::batteryBoostUsed, &T::batteryBoostPerksUsed},
    {Id::headStartUsed, &T::headStartPerksUsed},
    {Id::brighterLightUsed, &T::brighterLightPerksUsed},
    {Id::moreLightningUsed, &T::moreLightningPerksUsed},
    {Id::CornfieldsExited, &T::CornfieldsExited},
    {Id::ForestsExited, &T::ForestsExited},
    {Id::FailRuns, &T::FailRuns},
    {Id::BarrelsShot, &T::TotalNumBarrelsShot},
    {Id::BarrelKills, &T::TotalNumBarrelKills},
    {Id::DogKills, &T::TotalNumDogKills},
    {Id::WeaponEverFired, &T::weaponEverFired},
    {Id::STORE_VISITED, &T::StoreVisited},
};

// The mode's name for the level events; "" for a mode without a board.
std::string modeText(GAME_MODE m) {
    switch (m) {
        case GAME_MODE::CLASSIC:
        case GAME_MODE::HARDCORE:
        case GAME_MODE::MASSACRE:
        case GAME_MODE::PITCHBLACK:
            return engine::name(m);
        default:
            return {};
    }
}

// Local time rather than UTC, so the day compared in dateCheck changes at the player's own
// midnight.
hf::DateTime localNow() {
    const engine::CivilTime c = engine::Clock::localNow();
    return hf::DateTime{c.year, c.month, c.day, c.hour, c.minute, c.second};
}

// Sets the value in the profile only. Callers set a batch and a profile save follows it, so a new
// caller has to see to that save as well.
void put(Id key, int value) {
    PlayerProfile::SetInt(key, value);
}

// A missing animation counts as not playing, so callers need no null check of their own.
bool playing(const engine::Animation* a, std::string_view clip) {
    return a && a->isPlaying(clip);
}

void sendSessionEvent(const char* name) {
    AnalyticExtensions::CreateEvent(std::string(name)).Send();
}

void countSession() {
    PlayerProfile::SetInt(Id::sessionCount, PlayerProfile::GetInt(Id::sessionCount) + 1);
    sendSessionEvent("Session Start");
}
}  // namespace

// ---------------------------------------------------------------- lifecycle

void script_trackables::start() {
    // Joining the registry is what gets Init called on a restart; start itself does not reset the
    // run counters.
    AddToRestartList();
    buildWeaponTrackables();
    LoadProfileData();
    // The callback holds a Ref and tests it instead of using a bare this, so a reload that arrives
    // after the component is gone does nothing.
    reloader_ = PlayerProfile::AddReloader([self = engine::Ref<script_trackables>(this)] {
        if (self) self->LoadProfileData();
    });
    hasReloader_ = true;
    if (trackingObject) {
        const Hollowfield* root = Hollowfield::Instance();
        startSequencePlayed = !(root && root->introShown);
        if (auto* move = trackingObject->getComponent<script_moveAction>())
            startSequenceTime = move->sequenceLength;
    }
    s_instance = this;
    countSession();
    // A pause ends the session and a resume opens another. Launch, pause and resume together raise
    // sessionCount by two and send two start events and one end event.
    unsubscribePause_ = Tavlin::Core::Application::SubscribeScoped([](bool paused) {
        if (paused)
            sendSessionEvent("Session End");
        else
            countSession();
    });
    // Written only while the key is absent, so later launches keep the time of the first one.
    if (!PlayerProfile::HasKey(Id::firstBoot)) {
        const hf::DateTime t = localNow();
        char text[48];
        std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                      t.minute, t.second);
        PlayerProfile::SetString(Id::firstBoot, text);
    }
    if (Hollowfield* root = Hollowfield::Instance()) root->AnalyticsSendPlayerData();
}

void script_trackables::onDestroy() {
    // The flag is set in start, so a component destroyed before its start has no reloader handle
    // to remove.
    if (hasReloader_) PlayerProfile::RemoveReloader(reloader_);
    hasReloader_ = false;
    if (unsubscribePause_) unsubscribePause_();
    unsubscribePause_ = nullptr;
    // Cleared only while it still points here; if another instance has started since, that one
    // stays current.
    if (s_instance.get() == this) s_instance.reset();
}

// Rows without a trackableID get no counters, and rows that share an id share one set, because
// try_emplace leaves an existing entry alone.
void script_trackables::buildWeaponTrackables() {
    weaponTrackables.clear();
    for (const auto& row : WeaponData::Instance().Info())
        if (!row->trackableID.empty()) weaponTrackables.try_emplace(row->trackableID);
}

// Null when the index has no row or the row's id has no counters, so callers must test the result.
// Do not keep the pointer across buildWeaponTrackables, which clears the map.
script_trackables::WeaponTrackables* script_trackables::GetWeaponTrackableData(int weaponIndex) {
    const WeaponData::Data* row = WeaponData::Instance().Get(weaponIndex);
    if (!row) return nullptr;
    auto it = weaponTrackables.find(row->trackableID);
    return it == weaponTrackables.end() ? nullptr : &it->second;
}

// Replaces the lifetime members with the profile's values and leaves the run's own counters
// untouched, so it can run again when the profile reloads. Slot 0 of modeUnlockStates is fixed at
// 1 and has no key; slots 1 to 3 must match the order used in SaveModeUnlocks.
void script_trackables::LoadProfileData() {
    for (const Stored& s : kLoaded) this->*s.field = PlayerProfile::GetInt(s.key);
    modeUnlockStates[0] = 1;
    modeUnlockStates[1] = PlayerProfile::GetInt(Id::MODE_UNLOCKED_MASSACRE);
    modeUnlockStates[2] = PlayerProfile::GetInt(Id::MODE_UNLOCKED_HARDCORE);
    modeUnlockStates[3] = PlayerProfile::GetInt(Id::MODE_UNLOCKED_FLASHLIGHT);
}

// Per-run reset, called through the restart registry. Any new run counter has to be cleared here,
// or it carries over into the next run and Save adds it to the lifetime total again.
void script_trackables::Init() {
    for (auto& [id, counters] : weaponTrackables) counters.Reset();
    // Counted and saved at once, not at the end of the run, so a run that never reaches Save still
    // shows as started but not finished.
    ++timesStarted;
    put(Id::timesStarted, timesStarted);
    PlayerProfile::Save();
    // Wall-clock start, used in Save for the time sent with the level end event. It is separate
    // from runTime_, which currentTime is measured from.
    currentStartTime = localNow();
    runTime_ = -1;  // starts with the run's first frame in play
    auto start = AnalyticExtensions::CreateEvent(std::string("Level Start"));
    start.AddString("Mode", modeText(Hollowfield::CurrentMode()));
    start.Send();

    currentDistance = currentTime = currentKills = 0;
    currentZombiesGonePassed = 0;
    currentWeaponsPickedUp = currentGravesPickedUp = 0;
    currentZombieGlanceLeft = currentZombieGlanceRight = currentZombieGlances = 0;
    currentThingsJumped = 0;
    currentObjectGlanceLeft = currentObjectGlanceRight = currentObjectGlances = 0;
    currentMultiKill = 0;
    currentCornfieldsEntered = currentCornfieldsExited = currentForestsEntered = currentForestsExited = 0;
    currentLastKillDistance = currentMaxKillDistance = 0;
    currentLastGlanceDistance = currentMaxGlanceDistance = 0;
    currentMaxQuickZombieGlances = currentQuickZombieGlances = currentLastZombieGlanceTime = 0;
    currentMidAirZombiesSawed = 0;
    CurrentNumBarrelsShot = CurrentNumBarrelKills = CurrentNumDogKills = 0;
    inTheGrass = inTheGrass2Corn = inTheCorn = inTheCorn2Grass = inTheGrass2Spruce = inTheSpruce =
        inTheSpruce2Grass = false;
    isJumping = isGlancing = false;
    noShotFired = noGlances = true;
    // With both tiles null, the first tile of the new run counts as an entry, and no exit is
    // counted for the tile the previous run ended on.
    incomingTile.reset();
    lastGroundTile.reset();
    // Kills still waiting from the previous run are dropped here; otherwise the first update would
    // credit them to the new run.
    imcomingKillType = KillType::NONE;
    incomingKill = 0;
    pendingKills_.fill(0);
    BeatOwnHighScore = CollectedBrandUpsellArmor = false;
    deathWeapon = 0;
    deathAmmo = 0.0f;
}

// ---------------------------------------------------------------- frame step

void script_trackables::update() {
    // Once the game is no longer going, this step stops and leaves the distance and the tile and
    // motion flags as they were on the last frame in play. Save reads those flags to decide how
    // the run ended.
    if (!moveAction || !script_moveAction::gameGoing()) return;
    if (engine::AppInfo::current().isDebugBuild() && engine::Input::getKeyUp(engine::KeyCode::Y)) {
        engine::Log::info("Pressed Y! Profile deleted!");
        PlayerProfile::DeleteAll();
    }
    currentDistance = int(std::floor(moveAction->distanceCount));
    // The longest stretch without a kill, in distance. It is raised on each frame, so an
    // unfinished stretch counts too: with the last kill at 120 and the player now at 300, the
    // value is at least 180.
    currentMaxKillDistance = std::max(currentMaxKillDistance, currentDistance - currentLastKillDistance);

    // Run time counts from the run's first frame in play, whatever the scene load hosted before.
    const double now = engine::Engine::current().time().timeSinceLevelLoad;
    // The frame's own length is subtracted so that the first frame counts as played time. If it
    // ends at 12.5 s after 0.02 s, runTime_ is 12.48, and at 15.5 s currentTime is floor(3.02) =
    // 3. The negative value left by Init marks a run not yet begun.
    if (runTime_ < 0) runTime_ = now - engine::Time::deltaTime();
    currentTime = int(std::floor(now - runTime_));

    const engine::GameObject* glances = cameraGlances.get();
    const auto* glance = glances ? glances->getComponent<engine::Animation>() : nullptr;
    isGlancing = playing(glance, "rightGlance") || playing(glance, "leftGlance");
    // The same measure for zombie glances: AddGlance moves the starting point up to the current
    // distance, and object glances leave it alone.
    currentMaxGlanceDistance =
        std::max(currentMaxGlanceDistance, currentDistance - currentLastGlanceDistance);
    isJumping = playing(glance, "cameraJump");

    trackTiles();
    // Comes last because it reads this frame's currentDistance and isJumping.
    takeKills();
}

// Turns a change of ground tile into the terrain flags and the entry and exit counts. Nothing
// happens while the tile stays the same, so a field is counted once however many frames the player
// spends on it.
void script_trackables::trackTiles() {
    engine::GameObject* in = incomingTile.get();
    if (in == lastGroundTile.get()) return;
    // Compares object identity with a fixed slot of EnvTileList, so the order of that list
    // matters: 0 corn, 1 corn to grass, 2 grass, 3 grass to corn, 4 and 5 grass to spruce, 6
    // spruce, 7 spruce to grass. A null tile matches no slot and clears all the flags.
    auto is = [&](std::size_t i) { return in && EnvTileList[i].get() == in; };
    inTheCorn = is(0);
    if (inTheCorn) ++currentCornfieldsEntered;
    inTheCorn2Grass = is(1);
    inTheGrass = is(2);
    inTheGrass2Corn = is(3);
    inTheGrass2Spruce = is(4) || is(5);
    inTheSpruce = is(6);
    if (inTheSpruce) ++currentForestsEntered;
    inTheSpruce2Grass = is(7);
    engine::GameObject* last = lastGroundTile.get();
    // An exit is judged by the tile being left. Going from slot 0 to slot 1 sets inTheCorn2Grass
    // and adds one to currentCornfieldsExited. At the start of a run there is no last tile, so no
    // exit is counted.
    if (last && last == EnvTileList[0].get()) ++currentCornfieldsExited;
    if (last && last == EnvTileList[6].get()) ++currentForestsExited;
    lastGroundTile = incomingTile;
}

// Adds to a sum for each kind, so several reports between two updates are all kept until
// takeKills. NONE and counts of zero or less are ignored.
void script_trackables::AddKill(KillType kind, int count) {
    if (kind == KillType::NONE || count <= 0) return;
    pendingKills_[std::size_t(kind)] += count;
}

// Empties the waiting kills into the run's counters. Two weapon kills, one dog kill and three
// barrel kills in one frame add 6 to currentKills, 1 to CurrentNumBarrelsShot and 3 to
// CurrentNumBarrelKills, and offer 5 to currentMultiKill.
void script_trackables::takeKills() {
    // The two fields hold the kills of the kind named last.
    if (imcomingKillType != KillType::NONE) {
        // Moved into the same sums as AddKill's and then cleared, so kills reported either way are
        // handled alike and are not taken twice.
        AddKill(imcomingKillType, incomingKill);
        imcomingKillType = KillType::NONE;
        incomingKill = 0;
    }
    const int weapon = pendingKills_[std::size_t(KillType::WEAPON)];
    const int dog = pendingKills_[std::size_t(KillType::COMPANION)];
    const int barrel = pendingKills_[std::size_t(KillType::BARREL)];
    pendingKills_.fill(0);
    if (weapon + dog + barrel == 0) return;
    currentLastKillDistance = currentDistance;
    AnalyticsHelper* analytics = AnalyticsHelper::GetInstance();
    if (weapon > 0) {
        // Kills are credited to the weapon held when they are taken, or to index 0 when there is
        // no weaponAction.
        const int held = weaponAction ? weaponAction->activeWeapon : 0;
        if (WeaponTrackables* w = GetWeaponTrackableData(held)) w->IncrementKills(weapon);
        const WeaponData::Data* row = WeaponData::Instance().Get(held);
        if (row && row->trackableID == "chainsaw" && isJumping) currentMidAirZombiesSawed += weapon;
        currentKills += weapon;
        // Only weapon kills clear this; kills by the dog or by barrels leave the run eligible for
        // the streak without shots.
        noShotFired = false;
        weaponEverFired = 1;
        if (analytics) {
            analytics->KilledZombie();
            analytics->FiredWeapon();
        }
    }
    if (dog > 0) {
        CurrentNumDogKills += dog;
        currentKills += dog;
    }
    if (barrel > 0) {
        // One frame's barrel kills count as a single barrel, however many zombies it took.
        ++CurrentNumBarrelsShot;
        CurrentNumBarrelKills += barrel;
        currentKills += barrel;
    }
    // Best single-frame total; the dog's kills are left out of it.
    currentMultiKill = std::max(currentMultiKill, weapon + barrel);
}

void script_trackables::AddGlance(bool zombie, bool right) {
    if (zombie) {
        currentLastGlanceDistance = currentDistance;
        // Quick glances are counted in a window that opens with its first glance, and later ones
        // do not extend it. With a limit of 2, glances at seconds 10, 11 and 12 count 1, 2 and 3,
        // and one at 13 opens a new window at 1.
        if (currentTime - currentLastZombieGlanceTime > quickZombieGlanceTime) {
            currentQuickZombieGlances = 1;
            currentLastZombieGlanceTime = currentTime;
        } else {
            ++currentQuickZombieGlances;
        }
        currentMaxQuickZombieGlances = std::max(currentMaxQuickZombieGlances, currentQuickZombieGlances);
        ++currentZombieGlances;
        ++(right ? currentZombieGlanceRight : currentZombieGlanceLeft);
    } else {
        ++currentObjectGlances;
        ++(right ? currentObjectGlanceRight : currentObjectGlanceLeft);
    }
    // A glance of either kind ends the run's claim to the streak without glances.
    noGlances = false;
}

// ---------------------------------------------------------------- end of run

void script_trackables::streak(bool qualifies, int& runs, int& run) {
    // `runs` is the lifetime count of qualifying runs and only grows; `run` is the current streak
    // and falls to 0 at the first run that does not qualify.
    if (qualifies) {
        ++runs;
        ++run;
    } else {
        run = 0;
    }
}

// Call it once per run. It adds the run counters to the lifetime members without clearing them, so
// a second call before Init would count the same run twice.
void script_trackables::Save() {
    const std::int64_t elapsed = localNow().secondsSinceEpoch() - currentStartTime.secondsSinceEpoch();
    const GAME_MODE mode = Hollowfield::CurrentMode();

    put(Id::timesFinished, ++timesFinished);
    put(Id::timesPlayed, ++timesPlayed);

    const std::pair<bool, std::pair<Id, int T::*>> deaths[] = {
        {inTheGrass, {Id::deathInGrass, &T::deathInGrass}},
        {inTheGrass2Corn, {Id::deathInGrass2Corn, &T::deathInGrass2Corn}},
        {inTheCorn, {Id::deathInCorn, &T::deathInCorn}},
        {inTheCorn2Grass, {Id::deathInCorn2Grass, &T::deathInCorn2Grass}},
        {inTheGrass2Spruce, {Id::deathInGrass2Spruce, &T::deathInGrass2Spruce}},
        {inTheSpruce, {Id::deathInSpruce, &T::deathInSpruce}},
        {inTheSpruce2Grass, {Id::deathInSpruce2Grass, &T::deathInSpruce2Grass}},
        {isJumping, {Id::deathJumping, &T::deathJumping}},
        {isGlancing, {Id::deathGlancing, &T::deathGlancing}},
    };
    // One death can raise several counts: dying in mid-jump on a corn tile raises both deathInCorn
    // and deathJumping. Each count is written, whether raised or not.
    for (const auto& [flag, stored] : deaths) {
        if (flag) ++(this->*stored.second);
        put(stored.first, this->*stored.second);
    }

    streak(noShotFired, noShotFiredRuns, noShotFiredStreak);
    streak(noGlances, noGlancesRuns, noGlancesStreak);
    // The limits are strict and the two upper ones overlap. A run of 2500 raises both the 1000 and
    // the 2000 counts, while a run of exactly 300 or 1000 raises none of the three and resets
    // their streaks.
    streak(currentDistance < 300, under300Runs, under300Streak);
    streak(currentDistance > 1000, over1000Runs, over1000Streak);
    streak(currentDistance > 2000, over2000Runs, over2000Streak);
    put(Id::noShotFiredRuns, noShotFiredRuns);
    put(Id::noShotFiredStreak, noShotFiredStreak);
    put(Id::noGlancesRuns, noGlancesRuns);
    put(Id::noGlancesStreak, noGlancesStreak);
    put(Id::under300Runs, under300Runs);
    put(Id::under300Streak, under300Streak);
    put(Id::over1000Runs, over1000Runs);
    put(Id::over1000Streak, over1000Streak);
    put(Id::over2000Runs, over2000Runs);
    put(Id::over2000Streak, over2000Streak);

    put(Id::ZombiesGonePassed, ZombiesGonePassed += currentZombiesGonePassed);
    put(Id::WeaponsPickedUp, WeaponsPickedUp += currentWeaponsPickedUp);
    put(Id::GravesPickedUp, GravesPickedUp += currentGravesPickedUp);

    deathWeapon = weaponAction ? weaponAction->activeWeapon : 0;
    deathAmmo = weaponAction ? weaponAction->activeAmmo : 0.0f;
    // A weapon with no ammo left is recorded as index 0. The tolerance is there because the ammo
    // is a float.
    if (std::fabs(deathAmmo) < 1e-6f) deathWeapon = 0;

    // A best beaten over an earlier non-zero one marks the high score when `beat` is given.
    auto best = [&](int value, int& bestValue, Id key, bool markBeat) {
        // A tie is not a new best, so the stored weapon and ammo of the earlier run stay.
        if (value <= bestValue) return false;
        // Must be tested before bestValue is overwritten. From a best of 500, a run of 620 sets
        // the mark; from a best of 0 it is stored without the mark, since there was no earlier
        // score to beat.
        if (markBeat && bestValue > 0) BeatOwnHighScore = true;
        bestValue = value;
        put(key, bestValue);
        return true;
    };
    auto deathPair = [&](Id weaponKey, Id ammoKey) {
        put(weaponKey, deathWeapon);
        PlayerProfile::SetFloat(ammoKey, deathAmmo);
    };
    int score = 0;
    // Each mode has its own bests, so a run touches only those of the mode it was played in.
    // `score` is the number later sent with the level end event.
    switch (mode) {
        case GAME_MODE::CLASSIC:
            if (best(currentDistance, bestDistance, Id::bestDistance, true))
                deathPair(Id::WEAPON_BEST, Id::AMMO_BEST);
            best(currentKills, bestKills, Id::bestKills, false);
            put(Id::lastDistance, lastDistance = currentDistance);
            deathPair(Id::WEAPON_LAST, Id::AMMO_LAST);
            score = currentDistance;
            break;
        case GAME_MODE::HARDCORE:
            if (best(currentDistance, bestDistanceHardcore, Id::bestDistanceHardcore, true))
                deathPair(Id::WEAPON_BEST_HARDCORE, Id::AMMO_BEST_HARDCORE);
            best(currentKills, bestKillsHardcore, Id::bestKillsHardcore, false);
            put(Id::lastDistanceHardcore, lastDistanceHardcore = currentDistance);
            deathPair(Id::WEAPON_LAST_HARDCORE, Id::AMMO_LAST_HARDCORE);
            score = currentDistance;
            break;
        case GAME_MODE::MASSACRE:
            // In this mode the kills are the score, so beating the distance best does not mark a
            // high score. The stored best weapon and ammo still go with the best distance, not
            // with the most kills.
            if (best(currentDistance, bestDistanceMassacre, Id::bestDistanceMassacre, false))
                deathPair(Id::WEAPON_BEST_MASSACRE, Id::AMMO_BEST_MASSACRE);
            best(currentKills, bestKillsMassacre, Id::bestKillsMassacre, true);
            put(Id::lastDistanceMassacre, lastDistanceMassacre = currentDistance);
            deathPair(Id::WEAPON_LAST_MASSACRE, Id::AMMO_LAST_MASSACRE);
            score = currentKills;
            break;
        case GAME_MODE::PITCHBLACK:
            // This mode keeps no weapon and ammo pair and no kill best.
            best(currentDistance, bestDistanceFlashlight, Id::bestDistanceFlashlight, true);
            put(Id::lastDistanceFlashlight, lastDistanceFlashlight = currentDistance);
            score = currentDistance;
            break;
        default:
            break;
    }

    // The assignment inside the call raises the member and passes on the new total, so memory and
    // profile stay equal. The lines below use the same form.
    put(Id::totalDistance, totalDistance += currentDistance);
    // The hook can be unset, hence the test. It receives this run's distance, not the lifetime
    // total.
    if (DailyChallengeManager::UpdatingDistance) DailyChallengeManager::UpdatingDistance(currentDistance);
    put(Id::totalTime, totalTime += currentTime);
    put(Id::totalKills, totalKills += currentKills);
    if (DailyChallengeManager::UpdatingKills) DailyChallengeManager::UpdatingKills(currentKills);

    put(Id::ZombieGlanceLeft, ZombieGlanceLeft += currentZombieGlanceLeft);
    put(Id::ZombieGlanceRight, ZombieGlanceRight += currentZombieGlanceRight);
    put(Id::ZombieGlances, ZombieGlances += currentZombieGlances);
    put(Id::ObjectGlanceLeft, ObjectGlanceLeft += currentObjectGlanceLeft);
    put(Id::ObjectGlanceRight, ObjectGlanceRight += currentObjectGlanceRight);
    put(Id::ObjectGlances, ObjectGlances += currentObjectGlances);
    put(Id::ThingsJumped, ThingsJumped += currentThingsJumped);

    put(Id::CornfieldsExited, CornfieldsExited += currentCornfieldsExited);
    put(Id::ForestsExited, ForestsExited += currentForestsExited);
    // Counts short runs in a row: three runs of 150 give 3, and a following run of 200 or more
    // sets it back to 0.
    FailRuns = currentDistance < 200 ? FailRuns + 1 : 0;
    put(Id::FailRuns, FailRuns);
    put(Id::BarrelsShot, TotalNumBarrelsShot += CurrentNumBarrelsShot);
    put(Id::BarrelKills, TotalNumBarrelKills += CurrentNumBarrelKills);
    put(Id::DogKills, TotalNumDogKills += CurrentNumDogKills);
    // These counts are not raised here; Save only writes back the values the members hold now.
    const std::pair<Id, int> perkUses[] = {
        {Id::SkipAheadsUsed, SkipAheadsUsed},
        {Id::StartingWeaponsUsed, StartingWeaponsUsed},
        {Id::AmmoBoostsUsed, AmmoBoostsUsed},
        {Id::DropBoostsUsed, DropBoostsUsed},
        {Id::BarrelPerkUsed, BarrelsPerkUsed},
        {Id::DogPerkUsed, DogPerkUsed},
        {Id::batteryBoostUsed, batteryBoostPerksUsed},
        {Id::headStartUsed, headStartPerksUsed},
        {Id::brighterLightUsed, brighterLightPerksUsed},
        {Id::moreLightningUsed, moreLightningPerksUsed},
    };
    for (const auto& [key, value] : perkUses) put(key, value);
    put(Id::WeaponEverFired, weaponEverFired);

    if (BrandIntegrationManager* brand = BrandIntegrationManager::Instance())
        brand->AddNumOfRunToNextArmourSpawn();
    dateCheck();
    // Placed after the last put and after dateCheck, so one save covers all the numbers of the
    // run.
    PlayerProfile::SaveToDeviceAndiCloud(false);

    auto end = AnalyticExtensions::CreateEvent(std::string("Level End"));
    end.AddString("Mode", modeText(mode));
    end.AddInt("Score", score);
    end.AddInt("Time", int(elapsed));
    // 2 when the run beat an earlier non-zero best, else 0. A first score in a mode therefore
    // reports 0.
    end.AddInt("Result", BeatOwnHighScore ? 2 : 0);
    end.Send();
}

void script_trackables::dateCheck() {
    // Read afresh because this number is not among those loaded at start.
    DaysPlayedConsecutively = PlayerProfile::GetInt(Id::DaysPlayedConsecutively);
    const hf::DateTime now = localNow();
    const std::string today = QXDateHelpers::ToQXDateString(now);
    const std::string last = PlayerProfile::GetString(Id::DateLastPlayed);
    // A second run on the same day leaves the streak and the stored date as they are.
    if (last == today) return;
    if (last.empty()) {
        DaysPlayedConsecutively = 1;
    } else {
        const hf::FixedClock clock(now, now);
        const hf::DateTime lastDay = QXDateHelpers::QXDateStringToDateTime(last, clock);
        // Compares whole days, not hours. With a streak of 4 and the last play on day 100, playing
        // on day 101 gives 5, while playing on day 103 starts over at 1.
        DaysPlayedConsecutively =
            lastDay.daysSinceEpoch() == now.daysSinceEpoch() - 1 ? DaysPlayedConsecutively + 1 : 1;
    }
    PlayerProfile::SetString(Id::DateLastPlayed, today);
    put(Id::DaysPlayedConsecutively, DaysPlayedConsecutively);
}

// Sends the run's score and the lifetime totals to the social boards and to the backend, each
// skipped when its object is missing. Massacre reports kills, the other modes with a board report
// distance, and the totals go out in any mode.
void script_trackables::ReportScores() {
    using Board = SocialLeaderBoards::LEADBOARD_TYPE;
    const GAME_MODE mode = Hollowfield::CurrentMode();
    Hollowfield* root = Hollowfield::Instance();
    if (SocialManager* social = root ? root->socialManager.get() : nullptr) {
        SocialLeaderBoards& boards = social->leaderboards;
        switch (mode) {
            case GAME_MODE::MASSACRE:
                boards.ReportScore(Board::MASSACRE, currentKills);
                break;
            case GAME_MODE::CLASSIC:
                boards.ReportScore(Board::CLASSIC, currentDistance);
                break;
            case GAME_MODE::HARDCORE:
                boards.ReportScore(Board::HARDCORE, currentDistance);
                break;
            case GAME_MODE::PITCHBLACK:
                boards.ReportScore(Board::PITCHBLACK, currentDistance);
                break;
            default:
                break;
        }
        boards.ReportScore(Board::TOTALDISTANCE, totalDistance);
        boards.ReportScore(Board::TOTALKILLS, totalKills);
    }

    using Local = PlayerProfile::LocalId;
    const bool online =
        engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
    Zentro* backend = root ? root->zentro.get() : nullptr;
    if (online && backend) {
        switch (mode) {
            case GAME_MODE::MASSACRE:
                backend->PostLeaderboardScore("kills", currentKills);
                break;
            case GAME_MODE::CLASSIC:
                backend->PostLeaderboardScore("distance", currentDistance);
                break;
            case GAME_MODE::HARDCORE:
                backend->PostLeaderboardScore("hardcore", currentDistance);
                break;
            case GAME_MODE::PITCHBLACK:
                backend->PostLeaderboardScore("flashlight", currentDistance);
                break;
            default:
                break;
        }
        backend->PostLeaderboardScore("totaldistance", totalDistance);
        backend->PostLeaderboardScore("totalkills", totalKills);
        // A mark left by an earlier run that could not be posted. The bests are sent again and the
        // mark is cleared and saved, so they are not resubmitted after every run.
        if (PlayerProfile::GetLocalInt(Local::SCORES_SET_OFFLINE) > 0) {
            backend->ResubmitBestScores();
            PlayerProfile::SetLocalInt(Local::SCORES_SET_OFFLINE, 0);
            PlayerProfile::SaveToDevice();
        }
    } else if (PlayerProfile::GetLocalInt(Local::SCORES_SET_OFFLINE) != 1) {
        // Offline, or no backend client to take them: the bests go up again later.
        if (online) engine::Log::warning("[script_trackables] no backend client; scores kept for later");
        // Reached only when the mark is not already 1, which spares a device save after each
        // further offline run.
        PlayerProfile::SetLocalInt(Local::SCORES_SET_OFFLINE, 1);
        PlayerProfile::SaveToDevice();
    }
}

// ---------------------------------------------------------------- queries

bool script_trackables::HighScoreSet() const {
    // Tests with >= so that the answer holds after Save too, when a new best already equals the
    // current value. A tie with an older best also returns true.
    switch (Hollowfield::CurrentMode()) {
        case GAME_MODE::CLASSIC:
            return currentDistance >= bestDistance;
        case GAME_MODE::HARDCORE:
            return currentDistance >= bestDistanceHardcore;
        case GAME_MODE::PITCHBLACK:
            return currentDistance >= bestDistanceFlashlight;
        case GAME_MODE::MASSACRE:
            // Without the check for kills, a run with none would pass as a high score while the
            // best is still 0.
            return currentKills > 0 && currentKills >= bestKillsMassacre;
        default:
            return false;
    }
}

// Returns kills for Massacre and distance for the others, the same measure that Save uses as the
// score.
int script_trackables::GetBestScore(GAME_MODE mode) const {
    switch (mode) {
        case GAME_MODE::CLASSIC:
            return bestDistance;
        case GAME_MODE::HARDCORE:
            return bestDistanceHardcore;
        case GAME_MODE::MASSACRE:
            return bestKillsMassacre;
        case GAME_MODE::PITCHBLACK:
            return bestDistanceFlashlight;
        default:
            return 0;
    }
}

bool script_trackables::HasPlayedMode() const {
    return HasPlayedMode(Hollowfield::CurrentMode());
}

// Judged by the best distance, even in Massacre, where the score is kills, so a run there without
// a single kill still counts as played. A mode whose runs all ended below one whole unit of
// distance reads as not played.
bool script_trackables::HasPlayedMode(GAME_MODE mode) const {
    switch (mode) {
        case GAME_MODE::MASSACRE:
            return bestDistanceMassacre != 0;
        case GAME_MODE::HARDCORE:
            return bestDistanceHardcore != 0;
        case GAME_MODE::PITCHBLACK:
            return bestDistanceFlashlight != 0;
        case GAME_MODE::CLASSIC:
            return bestDistance != 0;
        default:
            return false;
    }
}

// Slot 0 is not written, since loading always sets it to 1.
void script_trackables::SaveModeUnlocks() {
    put(Id::MODE_UNLOCKED_MASSACRE, modeUnlockStates[1]);
    put(Id::MODE_UNLOCKED_HARDCORE, modeUnlockStates[2]);
    put(Id::MODE_UNLOCKED_FLASHLIGHT, modeUnlockStates[3]);
    PlayerProfile::Save();
}

void script_trackables::StartCheckingAchievements() {
    // Without a script_achievements instance the call does nothing; otherwise the checker is
    // handed this object.
    if (script_achievements* a = script_achievements::instance()) a->StartCheckingAchievements(*this);
}

void script_trackables::StopCheckingAchievements() {
    if (script_achievements* a = script_achievements::instance()) a->StopCheckingAchievements(true);
}
