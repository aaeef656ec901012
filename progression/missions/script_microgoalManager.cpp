/*
 * Runs the mission ladder, a list of missions with three goals each, and keeps the goals now in
 * play as pointers into that list. Loading restores the level, the done goals and the slots from
 * the player profile, in that order. During a run a routine checks the slots in turn against the
 * trackables, and a last check can follow when monitoring stops. CompleteMission pays the reward,
 * raises the level, refills the slots and saves. Below the end of the ladder slots are filled by
 * mission number; past it, by random draws from goals not yet achieved.
 */
#include "progression/missions/script_microgoalManager.h"

#include <algorithm>
#include <string_view>

#include "core/app/Managers.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engagement/analytics/Analytics.h"
#include "engagement/analytics/FunnelEventManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "progression/missions/MicroGoalPopup.h"
#include "progression/perks/script_perkManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/script_trackables.h"
#include "ui/hud/InGamePopupManager.h"
#include "ui/hud/script_HUDMenu.h"
#include "ui/popups/script_popupManager.h"

namespace {
using Id = PlayerProfile::CloudId;
// A digit's position in this string is its value, so find() decodes and indexing encodes. Only
// lower case counts as valid in a saved record.
constexpr std::string_view kHexDigits = "0123456789abcdef";

// Prefers the component on the scene object named "trackables" and falls back to the shared
// instance. The result can be null, so callers test it.
script_trackables* sceneTrackables() {
    if (engine::GameObject* go = engine::GameObject::find("trackables"))
        if (auto* t = go->getComponent<script_trackables>()) return t;
    return script_trackables::GetInstance();
}
}  // namespace

// Visits goals by reference in ladder order, so the callback can change them in place.
template <typename F>
void script_microgoalManager::ForEachGoal(F f) {
    for (Mission& m : missions)
        for (script_microgoals* g : {&m.goal1, &m.goal2, &m.goal3}) f(*g);
}

// The first manager to wake stays the shared instance. maxMissions is taken after LoadXML because
// it decides between ladder goals and random ones from then on.
void script_microgoalManager::awake() {
    if (!s_instance) s_instance = this;
    LoadXML();
    maxMissions = int(missions.size());
}

// The goals are loaded once here, and again through the reloader whenever the profile calls it.
// This relies on awake having built the mission list.
void script_microgoalManager::start() {
    reloader_ = PlayerProfile::AddReloader([this] { LoadGoalData(); });
    LoadGoalData();
    // A save whose level passed a mode's mission before modes were stored with the mission has
    // it stored now. A profile adopted later is left as it came (adopting it must not change it):
    // its modes are stored at its next mission or mode screen.
    if (script_unlockManager* unlock = hf::core::manager<script_unlockManager>()) unlock->CheckModeUnlocks();
}

// The reloader's lambda captures this, so it has to be removed before the object goes away.
void script_microgoalManager::onDestroy() {
    if (reloader_) PlayerProfile::RemoveReloader(reloader_);
    reloader_ = 0;
    if (s_instance.get() == this) s_instance.reset();
}

// Each three consecutive table rows become one mission, so row order in the table decides both the
// mission and the slot.
void script_microgoalManager::LoadXML() {
    goalData = &MicroGoalData::Instance();
    const auto rows = goalData->Info();
    missions.clear();
    missions.reserve(rows.size() / 3);
    const auto make = [](const MicroGoalData::Data& row) {
        script_microgoals g;
        g.goal = row.goal;
        g.category = row.category;
        g.name = row.name;
        g.target = row.target;
        g.restriction = row.restriction;
        return g;
    };
    // The bound k + 2 admits complete triples only. With 7 rows, k takes 0 and 3, and the seventh
    // row is left out.
    for (std::size_t k = 0; k + 2 < rows.size(); k += 3)
        missions.push_back({make(*rows[k]), make(*rows[k + 1]), make(*rows[k + 2])});
    activeGoals.clear();  // the old slots pointed into the old list
}

// Once the level reaches the end of the ladder, goals of the excluded types are marked achieved,
// which keeps them out of later random draws.
void script_microgoalManager::LoadGoalData() {
    LoadActiveGoals();
    if (microgoalLevel >= maxMissions) RemoveNonRestartables();
}

// Rebuilds the slots from the profile. A stored name that is empty or unknown, or a set newGoals
// flag, gets the slot a fresh goal instead of the saved one.
void script_microgoalManager::LoadActiveGoals() {
    microgoalLevel = std::max(PlayerProfile::GetInt(Id::MICROGOAL_LEVEL), 0);
    missionRepeatCount = PlayerProfile::GetInt(Id::missionLoopCount);
    // Before the slots: a slot refilled past the ladder draws from the goals not yet done.
    RestoreDoneGoals();
    // All slots are emptied first and then filled in order, so a random draw for a later slot
    // sees, through InSlot, the goals already placed in earlier ones.
    activeGoals.assign(NUM_ACTIVE_GOALS, nullptr);
    for (int i = 0; i < NUM_ACTIVE_GOALS; ++i) {
        const std::string stored = PlayerProfile::GetIndexedString(Id::ACTIVE_GOAL, i);
        script_microgoals* goal = stored.empty() ? nullptr : GetGoalByName(stored);
        if (!goal || newGoals) {
            activeGoals[std::size_t(i)] =
                microgoalLevel < maxMissions ? GetGoalByMission(i, microgoalLevel) : GetRandomMission();
            continue;
        }
        activeGoals[std::size_t(i)] = goal;
        // The profile stores no key for a zero (an absent key reads 0): a goal saved in this slot
        // with nothing done yet has no keys, and that is its saved state, not a missing one.
        if (!goal->Load(i) && !goal->LoadByName()) {
            // This also overrides an achieved state that RestoreDoneGoals may just have given the
            // goal.
            goal->progress = goal->previous = 0;
            goal->achieved = goal->previouslyAchieved = false;
        }
    }
    newGoals = false;
    // A restored mission whose goals are all achieved waits for the mission screen, which pays
    // it and levels up; levelling up here as well would skip the next mission unpaid.
}

// An empty slot is stored as an empty name, which LoadActiveGoals reads as a slot to refill. The
// device and cloud save comes last so that it covers all the values set above it.
void script_microgoalManager::SaveActiveGoals() {
    for (int i = 0; i < NUM_ACTIVE_GOALS; ++i) {
        script_microgoals* goal = GetActiveGoal(i);
        PlayerProfile::SetIndexedString(Id::ACTIVE_GOAL, i, goal ? goal->name : std::string());
        if (goal) goal->Save(i);
    }
    PlayerProfile::SetString(Id::MISSION_GOALS_DONE, DoneGoalsRecord());
    PlayerProfile::SetInt(Id::missionLoopCount, missionRepeatCount);
    PlayerProfile::SetInt(Id::MICROGOAL_LEVEL, microgoalLevel);
    PlayerProfile::SaveToDeviceAndiCloud(false);
}

// Writes "<goal count>:<hex digits>", four goals to a digit, the earliest goal in the highest bit.
// With 6 goals of which the first, second and fifth are achieved, the digits are 8 + 4 = c and 8,
// giving "6:c8".
std::string script_microgoalManager::DoneGoalsRecord() const {
    const int goals = GetNumGoals();
    // The digit count is rounded up, so 6 goals take (6 + 3) / 4 = 2 digits and the unused low
    // bits of the last one stay zero.
    std::string hex(std::size_t((goals + 3) / 4), '0');
    int i = 0;
    for (const Mission& m : missions)
        for (const script_microgoals* g : {&m.goal1, &m.goal2, &m.goal3}) {
            char& digit = hex[std::size_t(i / 4)];
            if (g->achieved) digit = kHexDigits[kHexDigits.find(digit) | (8u >> (i % 4))];
            ++i;
        }
    return std::to_string(goals) + ":" + hex;
}

// Sets every goal of the ladder to either achieved or reset, so no state from an earlier load
// survives. The bit order must match DoneGoalsRecord.
void script_microgoalManager::RestoreDoneGoals() {
    const int goals = GetNumGoals();
    const std::string record = PlayerProfile::GetString(Id::MISSION_GOALS_DONE);
    const std::string prefix = std::to_string(goals) + ":";
    // The count, the length and the digits must all fit. For 6 goals the record has to start with
    // "6:" and be 4 characters long; a ladder with another number of goals makes the record
    // unusable.
    const bool usable = record.size() == prefix.size() + std::size_t((goals + 3) / 4) &&
                        record.compare(0, prefix.size(), prefix) == 0 &&
                        record.find_first_not_of(kHexDigits, prefix.size()) == std::string::npos;
    if (!record.empty() && !usable)
        engine::Log::warning("[script_microgoalManager] the saved done goals do not fit the " +
                             std::to_string(goals) + " goals of the ladder; they follow the mission level");
    // Without a record: the ladder's first round has every mission below the level done.
    const int doneMissions = missionRepeatCount == 0 && microgoalLevel < maxMissions ? microgoalLevel : 0;
    int i = 0;
    for (std::size_t k = 0; k < missions.size(); ++k)
        for (script_microgoals* g : {&missions[k].goal1, &missions[k].goal2, &missions[k].goal3}) {
            // In the fallback a whole mission is done or open. At level 4 in the first round,
            // missions 0 to 3 are done and mission 4 onwards is open; in later rounds, or past the
            // ladder, every goal starts open.
            const bool done =
                usable ? (kHexDigits.find(record[prefix.size() + std::size_t(i / 4)]) & (8u >> (i % 4))) != 0
                       : int(k) < doneMissions;
            if (done)
                g->SetAchieved();
            else
                g->Reset();
            ++i;
        }
}

// A goal without a name is taken out of its slot first. The loop variable is a reference to the
// pointer, so the slot itself becomes null.
void script_microgoalManager::StartMonitoringGoals() {
    for (script_microgoals*& goal : activeGoals)
        if (goal && goal->name.empty()) goal = nullptr;
    checkGoals = true;
    startRoutine(GoalChecker(), "GoalChecker");
}

// Stops every routine of this behaviour, not just the checker. The optional last check runs at
// once for all slots and shows no popup.
void script_microgoalManager::StopMonitoringGoals(bool finalCheck) {
    checkGoals = false;
    stopAllRoutines();
    if (finalCheck) {
        ++finalChecks;
        CheckGoals();
    }
}

// Looks at one slot per sleep, so a given slot is revisited after NUM_ACTIVE_GOALS sleeps. An
// empty or achieved slot still uses up its turn. The tracker is looked up once, before the first
// wait.
engine::Routine script_microgoalManager::GoalChecker() {
    engine::Ref<script_trackables> tracker = sceneTrackables();
    co_await engine::seconds(goalCheckInitialSleep);
    while (checkGoals) {
        co_await engine::seconds(goalCheckSleep);
        // The flag may have been cleared during the wait, and then no further check should run.
        if (!checkGoals) break;
        script_microgoals* goal = GetActiveGoal(indexToCheck);
        if (!goal || goal->achieved)
            indexToCheck = (indexToCheck + 1) % NUM_ACTIVE_GOALS;
        else
            CheckGoal(goal, tracker.get());
    }
}

// Checks all open slots in one pass and ignores the results, so unlike CheckGoal it queues no
// popup and sends no funnel event.
void script_microgoalManager::CheckGoals() {
    script_trackables* tracker = sceneTrackables();
    if (!tracker) return;
    for (script_microgoals* goal : activeGoals)
        if (goal && !goal->achieved) goal->Check(*tracker);
}

// Checks one goal and announces it if the check succeeds. Without a HUD or a free popup the goal
// still counts and the event is still sent.
void script_microgoalManager::CheckGoal(script_microgoals* goal, script_trackables* tracker) {
    if (goal && !goal->achieved && tracker && goal->Check(*tracker)) {
        InGamePopupManager* queue = hud ? hud->inGamePopupMgr.get() : nullptr;
        InGamePopup* popup =
            queue ? queue->QueueUpPopups(InGamePopupManager::InGamePopupType::MICRO_GOAL) : nullptr;
        if (auto* announce = dynamic_cast<MicroGoalPopup*>(popup)) announce->MicrogoalAchieved(*goal);
        FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::PlayerProgress, GetGoalIndex());
    }
    // The index moves on whatever the outcome, otherwise an unfinished goal would hold up the
    // other slots.
    indexToCheck = (indexToCheck + 1) % NUM_ACTIVE_GOALS;
}

// Empty slots count as done, so this is also true for an empty list. CompleteMission tests for
// that case itself.
bool script_microgoalManager::GoalsAchieved() const {
    for (const script_microgoals* goal : activeGoals)
        if (goal && !goal->achieved) return false;
    return true;
}

// Raises the level one mission at a time, so each step does its own reset, refill and weapon
// unlock check. Going from 2 to 4 marks the goals of missions 2 and 3 achieved. Unlike
// CompleteMission it adds no mission reward. A level equal to the current one just saves and
// refreshes the unlocks.
bool script_microgoalManager::AdvanceToLevel(int level) {
    if (level < microgoalLevel) {
        engine::Log::warning("script_microgoalManager: the mission level " + std::to_string(microgoalLevel) +
                             " cannot go back to " + std::to_string(level));
        return false;
    }
    script_unlockManager* unlock = hf::core::manager<script_unlockManager>();
    while (microgoalLevel < level) {
        // The current mission counts as done, so the ladder's totals stay whole.
        for (int slot = 0; slot < NUM_ACTIVE_GOALS; ++slot)
            if (script_microgoals* goal = GetActiveGoal(slot)) goal->SetAchieved();
        // The level must rise before ProcessAll, which picks the new goals by the current level.
        IncrementMicrogoalLevel();
        ProcessAll();
        if (unlock) unlock->CheckWeaponUnlocks();
    }
    SaveActiveGoals();
    if (unlock) {
        unlock->GenerateUpsellWeapon();
        unlock->UpdateMissionUnlockStates();
    }
    return true;
}

// Reads the profile only while the level is still 0, so progress already in memory is not
// overwritten.
void script_microgoalManager::RestoreLevel() {
    if (microgoalLevel == 0) microgoalLevel = PlayerProfile::GetInt(Id::MICROGOAL_LEVEL);
}

// Changes the number and its profile key only; the slots keep their goals and no device save is
// requested.
void script_microgoalManager::SetMicrogoalLevel(int level) {
    microgoalLevel = level;
    PlayerProfile::SetInt(Id::MICROGOAL_LEVEL, level);
}

// The event is sent before startedThisSession and the repeat count change, so it reports their
// values from before this step.
void script_microgoalManager::IncrementMicrogoalLevel() {
    ++microgoalLevel;
    auto e = AnalyticExtensions::CreateEvent("Level Up");
    e.AddInt("Level", microgoalLevel);
    e.AddInt("SubjectEvoTier", missionRepeatCount);
    e.AddInt("SubjectAcquiredThisSession", startedThisSession ? 1 : 0);
    e.Send();
    startedThisSession = true;
    // Two goals are too few for a mission of three, so a new round begins. The reset has to happen
    // before ProcessAll, or the random draw could run out of goals.
    if (NumGoalsRemaining() <= 2) {
        ResetGoals();
        ++missionRepeatCount;
    }
}

void script_microgoalManager::ProcessAll() {
    for (int i = 0; i < NUM_ACTIVE_GOALS; ++i) Process(i);
}

// Saves the outgoing goal and puts the next one in its place. The outgoing goal stays in the slot
// while its successor is chosen, so a random draw cannot return it, even right after a reset.
void script_microgoalManager::Process(int slot) {
    if (slot < 0 || slot >= NUM_ACTIVE_GOALS) return;
    if (activeGoals.size() < std::size_t(NUM_ACTIVE_GOALS)) activeGoals.resize(NUM_ACTIVE_GOALS, nullptr);
    script_microgoals* next = GoalCompleted(activeGoals[std::size_t(slot)], slot);
    activeGoals[std::size_t(slot)] = next;
    if (!next) return;
    if (script_trackables* tracker = sceneTrackables()) {
        next->tracker = tracker;
        // A daily-return goal takes the consecutive-day count as it stands on entering the slot.
        if (next->goal == script_microgoals::MG_TYPE::RETURN_DAILY)
            next->extraData = tracker->DaysPlayedConsecutively;
    }
}

// Finds the slot by pointer and stops at the first match; a goal that is in no slot changes
// nothing.
void script_microgoalManager::Process(const script_microgoals* goal) {
    for (int i = 0; i < int(activeGoals.size()); ++i)
        if (goal && activeGoals[std::size_t(i)] == goal) return Process(i);
}

// Saves the old goal under its slot and returns the successor without storing it, which is left to
// Process. It does not test whether the old goal was achieved.
script_microgoals* script_microgoalManager::GoalCompleted(script_microgoals* goal, int slot) {
    if (goal) goal->Save(slot);
    engine::Log::info("GoalCompleted, finding new goal");
    return microgoalLevel < maxMissions ? GetGoalByMission(slot, microgoalLevel) : GetRandomMission();
}

// Any slot other than 0 or 1 gives the third goal; a mission outside the list gives null.
script_microgoals* script_microgoalManager::GetGoalByMission(int slot, int mission) {
    if (mission < 0 || mission >= int(missions.size())) return nullptr;
    Mission& m = missions[std::size_t(mission)];
    return slot == 0 ? &m.goal1 : slot == 1 ? &m.goal2 : &m.goal3;
}

// The first match wins, so goal names have to be unique for a saved slot to find its own goal
// again.
script_microgoals* script_microgoalManager::GetGoalByName(const std::string& name) {
    for (Mission& m : missions)
        for (script_microgoals* g : {&m.goal1, &m.goal2, &m.goal3})
            if (g->name == name) return g;
    engine::Log::warning("Failed to find goal: " + name);
    return nullptr;
}

bool script_microgoalManager::InSlot(const script_microgoals* goal) const {
    return std::find(activeGoals.begin(), activeGoals.end(), goal) != activeGoals.end();
}

// Gathers the goals neither achieved nor in a slot and picks one. When none is left it returns
// null, and GoalsAchieved then treats that slot as done.
script_microgoals* script_microgoalManager::GetRandomMission() {
    std::vector<script_microgoals*> eligible;
    ForEachGoal([&](script_microgoals& g) {
        if (!g.achieved && !InSlot(&g)) eligible.push_back(&g);
    });
    if (eligible.empty()) {
        engine::Log::warning("[script_microgoalManager] no goal is left to fill the slot; it stays empty");
        return nullptr;
    }
    return eligible[std::size_t(engine::Random::range(0, int(eligible.size())))];
}

// Payment comes before the goal is marked, so a refused payment leaves it open. The skipped goal
// stays in its slot as achieved until the slots are refilled.
bool script_microgoalManager::SkipGoal(script_microgoals* goal) {
    if (!goal || goal->achieved) return false;
    const int cost = GetSkipCost();
    script_perkManager* perks = script_perkManager::instance();
    if (!perks || perks->GetNumTokens() < cost) {
        engine::Log::info("MICROGOAL: cant afford");
        if (script_popupManager* popups = script_popupManager::Instance())
            popups->LauncNoCoinsPopup("TXT_PERKPOPUPINFO");
        return false;
    }
    if (!perks->PayForSkipGoal(cost, goal->name, microgoalLevel)) return false;
    goal->SetAchieved();
    using A = AnalyticExtensions::Attribute;
    auto e = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::Skip_Goal);
    std::string goalName = goal->name;
    // Works on a copy, because the goal's own name is the key used for saving and lookup.
    std::replace(goalName.begin(), goalName.end(), '_', ' ');
    AnalyticExtensions::SetString(e, A::Goal_Name, goalName, true);
    AnalyticExtensions::SetInt(e, A::Progress, microgoalLevel);
    e.Send();
    // Sent after SetAchieved so that the index already includes the skipped goal.
    FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::PlayerProgress, GetGoalIndex());
    return true;
}

bool script_microgoalManager::SkipGoal(int slot) {
    return SkipGoal(GetActiveGoal(slot));
}

// Counts over the whole ladder, not just the active slots.
int script_microgoalManager::NumGoalsRemaining() const {
    int n = 0;
    for (const Mission& m : missions)
        for (const script_microgoals* g : {&m.goal1, &m.goal2, &m.goal3})
            if (!g->achieved) ++n;
    return n;
}

// Goals of the excluded types keep their achieved state, so once done they do not return in later
// rounds.
void script_microgoalManager::ResetGoals() {
    ForEachGoal([this](script_microgoals& g) {
        if (IsGoalResetable(g)) g.Reset();
    });
}

bool script_microgoalManager::IsGoalResetable(const script_microgoals& goal) const {
    return std::find(randomGenerationTypeExludes.begin(), randomGenerationTypeExludes.end(), goal.goal) ==
           randomGenerationTypeExludes.end();
}

// Marking these goals achieved removes them from both the random draw and NumGoalsRemaining.
void script_microgoalManager::RemoveNonRestartables() {
    ForEachGoal([this](script_microgoals& g) {
        if (!IsGoalResetable(g)) g.SetAchieved();
    });
}

script_microgoals* script_microgoalManager::GetActiveGoal(int slot) const {
    if (slot < 0 || std::size_t(slot) >= activeGoals.size()) return nullptr;
    return activeGoals[std::size_t(slot)];
}

// The level counts from 0 and the lookup uses level + 1, so level 0 asks for entry 1. Reward and
// skip cost both follow the current level.
const MicroGoalData::CoinData& script_microgoalManager::CurrentGoalData() const {
    const MicroGoalData& table = goalData ? *goalData : MicroGoalData::Instance();
    return table.GetCoinData(microgoalLevel + 1);
}

int script_microgoalManager::GetTokenValue() const {
    return CurrentGoalData().coinReward;
}

int script_microgoalManager::GetSkipCost() const {
    return CurrentGoalData().skipCost;
}

// Position along the ladder in goals. With three slots, level 4 and two goals achieved, it is 2 +
// 4 * 3 = 14.
int script_microgoalManager::GetGoalIndex() const {
    int achieved = 0;
    for (const script_microgoals* g : activeGoals)
        if (g && g->achieved) ++achieved;
    return achieved + microgoalLevel * NUM_ACTIVE_GOALS;
}

int script_microgoalManager::GetNumGoalsAchieved() const {
    return GetGoalIndex();
}

// Without a HUD goals are still checked and counted, but CheckGoal queues no popup.
void script_microgoalManager::SetHUD(script_HUDMenu* h) {
    hud = h;
}

void script_microgoalManager::Reset() {
    ResetGoals();
    LoadGoalData();
}

// Applies the goal swap if the profile already has flow 1, or if flow is 0 and the player is at
// level 0, in which case 1 is stored. Flow 0 at level 3 changes nothing. The flag matters because
// a second swap would undo the first.
void script_microgoalManager::CheckForNewTutorialFlow() {
    if (switchedMicrogoals || missions.size() < 2) return;
    const int flow = PlayerProfile::GetInt(Id::NewIntroFlow);
    if (flow == 0 && microgoalLevel == 0)
        PlayerProfile::SetInt(Id::NewIntroFlow, 1);
    else if (flow != 1)
        return;
    // The contents are exchanged in place, so a slot pointing at either goal stays valid but now
    // refers to the other goal's data.
    std::swap(missions[0].goal3, missions[1].goal2);
    switchedMicrogoals = true;
}

// Returns false, with nothing changed, while a goal is open or the slots are not loaded. Without a
// perk manager the reward is skipped but the mission still completes.
bool script_microgoalManager::CompleteMission() {
    if (activeGoals.empty() || !GoalsAchieved()) return false;
    if (script_perkManager* perks = script_perkManager::instance()) {
        perks->AddTokensEarned(GetTokenValue(), Money::Origin::Mission_Accomplished);
        perks->AwardTokens();  // as the mission-complete popup
    }
    // Has to follow the payment, since GetTokenValue reads the current level and would otherwise
    // give the next mission's reward.
    IncrementMicrogoalLevel();
    ProcessAll();
    SaveActiveGoals();
    // The unlock checks come after the level has been raised and saved.
    if (script_unlockManager* unlocks = script_unlockManager::instance()) {
        unlocks->CheckWeaponUnlocks();
        unlocks->GenerateUpsellWeapon();
        unlocks->CheckModeUnlocks();
    }
    return true;
}

std::vector<std::string> script_microgoalManager::OpenGoalNames() const {
    std::vector<std::string> names;
    for (const script_microgoals* g : activeGoals)
        if (g && !g->achieved) names.push_back(g->name);
    return names;
}

// A name that is in no slot gives false, the same answer as an achieved goal.
bool script_microgoalManager::IsGoalOpen(const std::string& name) const {
    for (const script_microgoals* g : activeGoals)
        if (g && g->name == name) return !g->achieved;
    return false;
}
