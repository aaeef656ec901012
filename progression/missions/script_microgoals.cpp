/*
 * Tests one mission goal against the statistics of the current run, and keeps its saved state and
 * its text. A test reads the tracker, writes progress and compares it with target. Cumulative
 * kinds start from previous, which of these methods only Save, the loading ones and Reset change,
 * so repeated tests in a run do not add up twice. The tracker has to be set, by Init or by the
 * Check that takes one, before the bare Check can succeed. Save belongs after a run's last test,
 * since it makes the present progress the base of later sums.
 */
#include "progression/missions/script_microgoals.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "core/Hollowfield.h"
#include "core/localisation/StringExtensions.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Log.h"
#include "progression/perks/script_perkManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/PlayerInGameAttributes.h"
#include "run/script_trackables.h"
#include "weapons/tables/WeaponData.h"

namespace {
using T = script_microgoals::MG_TYPE;

bool playerDead() {
    const PlayerInGameAttributes* player = PlayerInGameAttributes::Instance();
    return player && player->isPlayerDead;
}

// The root's manager comes first; the singleton stands in when there is no root or its manager is
// unset. The result can still be null, so callers test it.
script_unlockManager* unlocks() {
    Hollowfield* root = Hollowfield::Instance();
    return root && root->unlockManager ? root->unlockManager.get() : script_unlockManager::instance();
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement containing the token is not
    // expanded again. `from` must not be empty: an empty string is found at every position.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Adds without passing the int range.
int plus(int a, int b) {
    // Added as long long because signed int overflow is undefined: INT_MAX plus 5 stays INT_MAX.
    const long long sum = (long long)a + b;
    return int(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}
}  // namespace

bool script_microgoals::Check() {
    script_trackables* t = tracker.get();
    if (!t) return false;
    const bool dead = playerDead();
    // For kinds to be met within one run, so previous plays no part. Death short of the target
    // clears progress: with target 50, 30 kills count as 30 while alive and as 0 once dead.
    const auto singleRun = [&](int value) {
        progress = value;
        if (dead && progress < target) progress = 0;
        return Reached();
    };
    switch (goal) {
        case T::SINGLE_RUN_KILLS:
            return singleRun(t->currentKills);
        case T::TOTAL_KILLS:
            progress = plus(previous, t->currentKills);
            return Reached();
        case T::WEAPON_KILLS: {
            const script_trackables::WeaponTrackables* w = t->GetWeaponTrackableData(restriction);
            progress = plus(previous, w ? w->currentKills : 0);
            return Reached();
        }
        case T::ONE_SHOT_KILLS:
            // All or nothing: with target 4, a multi-kill of 3 gives 0, not 3.
            progress = t->currentMultiKill >= target ? target : 0;
            return Reached();
        case T::SINGLE_RUN_DISTANCE:
            return singleRun(t->currentDistance);
        case T::TOTAL_DISTANCE:
            progress = plus(previous, t->currentDistance);
            return Reached();
        case T::FENCES_JUMPED:
            progress = plus(previous, t->currentThingsJumped);
            return Reached();
        case T::GRAVES_LOOTED:
            progress = plus(previous, t->currentGravesPickedUp);
            return Reached();
        case T::AREA_ENTERED:
            progress =
                plus(previous, restriction == 1 ? t->currentCornfieldsEntered : t->currentForestsEntered);
            return Reached();
        case T::DISTANCE_FAILED:
            // Nothing is counted before death. With limit 100 and previous 2, dying at 80 gives 3,
            // while dying at 100 gives 0, so the short runs have to follow one another.
            if (dead) progress = t->currentDistance < restriction ? plus(previous, 1) : 0;
            return Reached();
        case T::NO_WEAPON_HIGHSCORES:
            // The step is added to previous, not to progress, so the many tests after the record
            // is passed count it once: 2 becomes 3 and stays 3.
            if (t->bestDistance < t->currentDistance && t->currentKills == 0) progress = plus(previous, 1);
            return Reached();
        case T::GLANCE_ZOMBIES:
            progress = plus(previous, t->currentZombieGlances);
            return Reached();
        case T::GLANCE_TREES:
            progress = plus(previous, t->currentObjectGlances);
            return Reached();
        case T::MID_AIR_CHAINSAW:
            progress = plus(previous, t->currentMidAirZombiesSawed);
            return Reached();
        case T::NO_KILL_DISTANCE:
            return singleRun(t->currentMaxKillDistance);
        case T::THROUGH_AREA:
            progress =
                plus(previous, restriction == 1 ? t->currentCornfieldsExited : t->currentForestsExited);
            return Reached();
        case T::NO_PICKUPS: {
            const script_perkManager* perks = script_perkManager::instance();
            if (perks && perks->IsPerkActive(script_perkManager::PERK::STARTING_WEAPON)) return false;
            // Without pickups progress follows the distance, capped at target. With target 500, a
            // pickup at 300 clears it, while one at 600 keeps the 500 an earlier test stored.
            if (t->currentWeaponsPickedUp == 0 && t->currentGravesPickedUp == 0)
                progress = std::min(t->currentDistance, target);
            else if (t->currentDistance < target)
                progress = 0;
            if (dead && progress < target) progress = 0;
            return Reached();
        }
        case T::NO_CONTACT:
            return singleRun(t->currentMaxGlanceDistance);
        case T::QUICK_GLANCES:
            return singleRun(t->currentMaxQuickZombieGlances);
        case T::UNLOCK_WEAPON: {
            const script_unlockManager* u = unlocks();
            return u && u->IsWeaponUnlocked(restriction);
        }
        case T::USE_PERK: {
            const script_perkManager* perks = script_perkManager::instance();
            if (!perks || perks->NumPerksActive(true) < target) return false;
            progress = target;
            return true;
        }
        case T::VISIT_STORE:
            progress = std::min(t->StoreVisited, target);
            return t->StoreVisited >= target;
        case T::PICK_UP_WEAPON:
            progress = t->currentWeaponsPickedUp;
            if (dead && progress < target) progress = 0;
            return t->currentWeaponsPickedUp >= target;
        case T::NEW_RECORD:
            if (Hollowfield::CurrentMode() != Hollowfield::GAME_MODE::MASSACRE && t->HighScoreSet())
                progress = plus(previous, 1);
            return Reached();
        case T::RETURN_DAILY: {
            const int d = t->DaysPlayedConsecutively;
            // A day count below the baseline means the streak was broken, so counting restarts
            // from 0. With baseline 3, day 5 gives 5 - 3 = 2; a streak back at 1 gives 1 - 0 = 1.
            if (d < extraData) extraData = 0;
            progress = d - extraData;
            return Reached();
        }
    }
    engine::Log::error("Unsupported goal type");
    return false;
}

bool script_microgoals::Check(script_trackables& trackables) {
    tracker = &trackables;
    // Overwrites the flag instead of only raising it, so testing an achieved goal against a fresh
    // run's low counters can turn it false again.
    achieved = Check();
    return achieved;
}

void script_microgoals::Init(script_trackables& trackables) {
    tracker = &trackables;
    if (goal == T::RETURN_DAILY) InitReturnDaily();
}

void script_microgoals::InitReturnDaily() {
    if (script_trackables* t = tracker.get()) extraData = t->DaysPlayedConsecutively;
}

void script_microgoals::Save(int slot) {
    const std::string base = "Goal_" + std::to_string(slot);
    PlayerProfile::SetIntUnsafe(base + "_Progress", progress);
    PlayerProfile::SetIntUnsafe(base + "_Achieved", achieved ? 1 : 0);
    PlayerProfile::SetIntUnsafe(base + "_ExtraData", extraData);
    // With 40 from before and 10 in this run, 50 is saved and becomes the base. Another test on
    // the same counters would then give 60.
    previous = progress;
    previouslyAchieved = achieved;
}

bool script_microgoals::LoadFrom(const std::string& progressKey, const std::string& achievedKey,
                                 const std::string& extraKey) {
    // One key of the three is enough to load. The previous values are set together with the live
    // ones, so a restored goal shows no gain since its save.
    if (!PlayerProfile::HasKey(progressKey) && !PlayerProfile::HasKey(achievedKey) &&
        !PlayerProfile::HasKey(extraKey))
        return false;
    progress = previous = PlayerProfile::GetIntUnsafe(progressKey);
    achieved = previouslyAchieved = PlayerProfile::GetIntUnsafe(achievedKey) > 0;
    extraData = PlayerProfile::GetIntUnsafe(extraKey);
    return true;
}

bool script_microgoals::Load(int slot) {
    const std::string base = "Goal_" + std::to_string(slot);
    return LoadFrom(base + "_Progress", base + "_Achieved", base + "_ExtraData");
}

bool script_microgoals::LoadByName() {
    return LoadFrom("Goal" + name + "Progress", "Goal" + name + "Achieved", "Goal" + name + "ExtraData");
}

void script_microgoals::Reset() {
    progress = previous = 0;
    achieved = previouslyAchieved = false;
}

void script_microgoals::SetAchieved() {
    achieved = true;
    progress = target;
}

float script_microgoals::GetPercentage() const {
    // Comparing first caps the result at 1 and, for progress of 0 or more, keeps a target of 0
    // away from the division.
    return progress >= target ? 1.0f : float(progress) / float(target);
}

float script_microgoals::GetPreviousPercentage() const {
    return previous >= target ? 1.0f : float(previous) / float(target);
}

int script_microgoals::GetRemaining() const {
    // The wide subtraction avoids int overflow, and progress past the target leaves 0, not a
    // negative rest: target 10 with progress 14 gives 0.
    return std::max(int(std::clamp<long long>((long long)target - progress, INT_MIN, INT_MAX)), 0);
}

int script_microgoals::GetPreviousRemaining() const {
    return std::max(int(std::clamp<long long>((long long)target - previous, INT_MIN, INT_MAX)), 0);
}

std::string script_microgoals::CreateDisplayName() const {
    const std::string k0 = "MG_" + engine::name(goal);
    // The key with the amount goes first, so one amount can have its own wording:
    // MG_TOTAL_KILLS_100 before MG_TOTAL_KILLS. Getting the key itself back counts as having no
    // such text.
    const std::string k1 = k0 + "_" + std::to_string(target);
    std::string text = StringExtensions::Localize(k1);
    if (text == k1) text = StringExtensions::Localize(k0);
    replaceAll(text, "{TARGET}", StringExtensions::FormatInterger(target));
    replaceAll(text, "{RESTRICTION}", StringExtensions::FormatInterger(restriction));
    if (text.find("{WEAPON}") != std::string::npos) {
        // Looked up only when the text names a weapon, because restriction is an area or a
        // distance for other kinds. An unknown row puts nothing in the token's place.
        const WeaponData::Data* row = WeaponData::Instance().Get(restriction);
        replaceAll(text, "{WEAPON}",
                   row ? StringExtensions::Localize(row->MenuData.TitleName) : std::string());
    }
    if (text.find("{AREA}") != std::string::npos) {
        const std::string area =
            "MG_AREA_NAME_" + std::to_string(restriction) + (target == 1 ? "_SINGULAR" : "");
        replaceAll(text, "{AREA}", StringExtensions::Localize(area));
    }
    return text;
}

std::string script_microgoals::GetDisplayName() const {
    std::string text = CreateDisplayName();
    // The cast matters: toupper is undefined for negative values other than EOF, which a plain
    // char above 127 can become.
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool script_microgoals::CanSelectGoal() const {
    const script_unlockManager* u = unlocks();
    switch (goal) {
        case T::WEAPON_KILLS: {
            // A weapon goal is offered up to and including the next weapon to unlock: restriction
            // 5 passes when next is 5 but not when it is 4. -1 lets every weapon through, also
            // when there is no manager.
            const int next = u ? u->GetNextLockedWeapon() : -1;
            return next == -1 || next >= restriction;
        }
        case T::ONE_SHOT_KILLS:
            return u && u->IsWeaponUnlocked(3);
        default:
            return true;
    }
}
