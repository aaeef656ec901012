#include "progression/boards/script_achievements.h"

#include <algorithm>

#include "core/app/Managers.h"
#include "platform/GameServices.h"
#include "progression/boards/SocialManager.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/perks/script_perkManager.h"
#include "run/script_trackables.h"

using Kind = script_achievements::ACHIEVEMENT_TYPE;

void script_achievements::awake() {
    if (!s_instance) s_instance = this;
}

void script_achievements::onDestroy() {
    if (s_instance.get() == this) s_instance.reset();
}

void script_achievements::start() {
    bridge();
    startRoutine(LoadAchievements(), "LoadAchievements");
}

SocialAchievements* script_achievements::bridge() {
    if (!achievementsManager)
        if (SocialManager* social = SocialManager::Instance()) achievementsManager = &social->achievements;
    return achievementsManager;
}

engine::Routine script_achievements::LoadAchievements() {
    for (;;) {
        co_await engine::seconds(1.0f);
        SocialAchievements* social = bridge();
        if (!social || !social->AchievementsLoaded()) continue;
        for (ACHIEVEMENTS& row : achievements)
            row.achieved = social->GetAchievementCompleted(row.googleGamesID);
        co_return;
    }
}

void script_achievements::StartCheckingAchievements(script_trackables& track) {
    trackables = &track;
    ReserveUnlocked();
    if (checkerRunning_) stopRoutine(checker_);
    checker_ = startRoutine(AchievementChecker(), "AchievementChecker");
    checkerRunning_ = true;
    checking = true;
}

void script_achievements::StopCheckingAchievements(bool finalCheck) {
    if (!checking) return;
    checking = false;
    if (checkerRunning_) stopRoutine(checker_);
    checkerRunning_ = false;
    if (finalCheck)
        for (ACHIEVEMENTS& row : achievements) CheckAchievement(row);
}

engine::Routine script_achievements::AchievementChecker() {
    std::size_t index = 0;
    for (;;) {
        if (!achievements.empty()) {
            if (index >= achievements.size()) index = 0;
            CheckAchievement(achievements[index]);
            index = (index + 1) % achievements.size();
        }
        co_await engine::fixedStep();
    }
}

void script_achievements::EatenByFirstZombie() {
    if (!bridge()) return;
    for (ACHIEVEMENTS& row : achievements) {
        if (row.type != Kind::FIRST_ZOMBIE) continue;
        if (!row.achieved) Complete(row);
        return;
    }
}

// Room for every row to complete during the run: the list and the id texts are made before it.
void script_achievements::ReserveUnlocked() {
    std::size_t longest = 0;
    for (const ACHIEVEMENTS& row : achievements) longest = std::max(longest, row.googleGamesID.size());
    unlocked.reserve(unlocked.size() + achievements.size());
    idStore_.resize(std::max(idStore_.size(), achievements.size()));
    for (std::string& id : idStore_) id.reserve(longest);
}

void script_achievements::Complete(ACHIEVEMENTS& ach) {
    ach.achieved = true;
    std::string id;
    if (!idStore_.empty()) {
        id = std::move(idStore_.back());
        idStore_.pop_back();
    }
    id.assign(ach.googleGamesID);
    unlocked.push_back(Unlocked{std::move(id), hf::platform::GameServices::current().IsAuthenticated()});
    Report(ach, 100.0);
}

void script_achievements::Report(const ACHIEVEMENTS& ach, double progress) {
    if (SocialAchievements* social = bridge()) social->ReportProgress(ach.googleGamesID, progress);
}

std::vector<script_achievements::Unlocked> script_achievements::TakeUnlocked() {
    std::vector<Unlocked> out = std::move(unlocked);
    unlocked.clear();
    return out;
}

void script_achievements::CheckAchievement(ACHIEVEMENTS& ach) {
    if (ach.achieved || ach.checkAtEnd == checking) return;
    // Every kind reads the run statistics; without a run under test nothing can be decided.
    if (!trackables) return;
    switch (ach.type) {
        case Kind::ALL_PERKS:
            CheckAllPerks(ach);
            break;
        case Kind::ALL_GOALS:
            CheckAllGoals(ach);
            break;
        case Kind::HALF_MARATHON:
            CheckHalfMarathon(ach);
            break;
        case Kind::MARATHON:
            CheckMarathon(ach);
            break;
        case Kind::ENTER_CORN:
            CheckEnterCorn(ach);
            break;
        case Kind::ENTER_FOREST:
            CheckEnterForest(ach);
            break;
        case Kind::EPIC_FAIL:
            CheckEpicFail(ach);
            break;
        case Kind::THROUGH_CORN:
            CheckThroughCorn(ach);
            break;
        case Kind::THROUGH_FOREST:
            CheckThroughForest(ach);
            break;
        case Kind::NO_WEAPONS:
            CheckNoWeapons(ach);
            break;
        case Kind::NO_GLANCING:
            CheckNoGlancing(ach);
            break;
        case Kind::EXTRA_GLANCING:
            CheckExtraGlancing(ach);
            break;
        case Kind::DAYS_PLAYED:
            CheckDaysPlayed(ach);
            break;
        case Kind::FIRST_ZOMBIE:
        case Kind::NUM_ACHIEVEMENTS:
            break;
    }
}

namespace {
script_perkManager* perks() {
    return hf::core::manager<script_perkManager>();
}
}  // namespace

void script_achievements::CheckAllPerks(ACHIEVEMENTS& ach) {
    script_perkManager* p = perks();
    if (p && p->NumPerksActive(true) >= 4) Complete(ach);
}

void script_achievements::CheckAllGoals(ACHIEVEMENTS& ach) {
    script_microgoalManager* goals = hf::core::manager<script_microgoalManager>();
    if (!goals) return;
    const int n = goals->GetNumGoals();
    // Without a loaded mission ladder there are no goals to have completed.
    if (n <= 0) return;
    // Past the last mission the level goes on counting: every goal has been achieved.
    const int a = goals->GetNumGoalsAchieved();
    if (a >= n) {
        Complete(ach);
        return;
    }
    Report(ach, double(a) / double(n) * 100.0);
}

void script_achievements::CheckHalfMarathon(ACHIEVEMENTS& ach) {
    const int d = trackables->totalDistance;
    if (d > 21097)
        Complete(ach);
    else
        Report(ach, double(d) * 100.0 / 21097.0);
}

void script_achievements::CheckMarathon(ACHIEVEMENTS& ach) {
    const int d = trackables->totalDistance;
    if (d > 42195)
        Complete(ach);
    else
        Report(ach, double(d) * 100.0 / 42195.0);
}

void script_achievements::CheckEnterCorn(ACHIEVEMENTS& ach) {
    if (trackables->currentCornfieldsEntered > 0) Complete(ach);
}

void script_achievements::CheckEnterForest(ACHIEVEMENTS& ach) {
    if (trackables->currentForestsEntered > 0) Complete(ach);
}

void script_achievements::CheckEpicFail(ACHIEVEMENTS& ach) {
    if (trackables->FailRuns >= 3) Complete(ach);
}

void script_achievements::CheckThroughCorn(ACHIEVEMENTS& ach) {
    const int n = trackables->CornfieldsExited;
    if (n >= 10)
        Complete(ach);
    else
        Report(ach, double(n) * 10.0);
}

void script_achievements::CheckThroughForest(ACHIEVEMENTS& ach) {
    const int n = trackables->ForestsExited;
    if (n >= 10)
        Complete(ach);
    else
        Report(ach, double(n) * 10.0);
}

void script_achievements::CheckNoWeapons(ACHIEVEMENTS& ach) {
    script_perkManager* p = perks();
    const bool startingWeapon = p && p->IsPerkActive(script_perkManager::PERK::STARTING_WEAPON);
    const script_trackables& t = *trackables;
    if (!startingWeapon && t.currentDistance > 2000 && t.currentWeaponsPickedUp == 0 &&
        t.currentGravesPickedUp == 0)
        Complete(ach);
}

void script_achievements::CheckNoGlancing(ACHIEVEMENTS& ach) {
    if (trackables->currentDistance > 2000 && trackables->currentZombieGlances == 0) Complete(ach);
}

void script_achievements::CheckExtraGlancing(ACHIEVEMENTS& ach) {
    if (trackables->currentMaxQuickZombieGlances >= 3) Complete(ach);
}

void script_achievements::CheckDaysPlayed(ACHIEVEMENTS& ach) {
    const int days = trackables->DaysPlayedConsecutively;
    if (days >= 28)
        Complete(ach);
    else
        Report(ach, double(days) * 100.0 / 28.0);
}

namespace hf::progression {
std::vector<script_achievements::ACHIEVEMENTS> defaultAchievementRows() {
    // The lifetime counters and the fail streak are settled by the end-of-run save, so those rows
    // are tested at death; the rows about the run itself are tested while it runs.
    return {{Kind::FIRST_ZOMBIE, "achievement_first_zombie", false},
            {Kind::ALL_PERKS, "achievement_all_perks", false},
            {Kind::ALL_GOALS, "achievement_all_goals", true},
            {Kind::HALF_MARATHON, "achievement_half_marathon", true},
            {Kind::MARATHON, "achievement_marathon", true},
            {Kind::ENTER_CORN, "achievement_enter_corn", false},
            {Kind::ENTER_FOREST, "achievement_enter_forest", false},
            {Kind::EPIC_FAIL, "achievement_epic_fail", true},
            {Kind::THROUGH_CORN, "achievement_through_corn", true},
            {Kind::THROUGH_FOREST, "achievement_through_forest", true},
            {Kind::NO_WEAPONS, "achievement_no_weapons", false},
            {Kind::NO_GLANCING, "achievement_no_glancing", false},
            {Kind::EXTRA_GLANCING, "achievement_extra_glancing", false},
            {Kind::DAYS_PLAYED, "achievement_days_played", true}};
}
}  // namespace hf::progression
