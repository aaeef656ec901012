/*
 * Turns the open mission goals into settings for the auto-play, perks to switch on and goal slots
 * to skip, and reports newly unlocked weapons and modes. PlanRun is the step before a run: it
 * raises the per-goal run counts and hands the plan to the run controller. GoalsToSkip later reads
 * those counts to choose slots, and PressSkip presses the button of one slot. Recall and Remember
 * carry the counts over between sessions, so Recall belongs before the first PlanRun, which builds
 * its new counts on the old ones.
 */
#include "app/GoalPlayer.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/ui/SpriteUIManager.h"
#include "engine/ui/UIButton.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/missions/MissionSetMenu.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/missions/script_microgoals.h"
#include "progression/perks/PerksContent.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/script_moveAction.h"
#include "store/Money.h"
#include "ui/Driver.h"
#include "weapons/tables/WeaponData.h"

namespace hf::app {
namespace {

using T = script_microgoals::MG_TYPE;
using PERK = script_perkManager::PERK;

// Goals come back in slot order, which is what makes "the first goal wins" in PlanFor mean the
// lowest slot. Without a mission manager the list is empty and the callers go on as if no goal
// were open.
std::vector<const script_microgoals*> openGoals() {
    std::vector<const script_microgoals*> open;
    const script_microgoalManager* missions = script_microgoalManager::instance();
    if (!missions) return open;
    for (int i = 0; i < script_microgoalManager::NUM_ACTIVE_GOALS; ++i)
        if (const script_microgoals* g = missions->GetActiveGoal(i); g && !g->GetAchieved())
            open.push_back(g);
    return open;
}

// A weapon the crates can hold: unlocked (a locked one is never dropped, so seeking it would
// only leave every crate).
bool owned(int weapon) {
    // Index 0 stands for no weapon and is refused. Without an unlock manager every positive index
    // passes.
    const script_unlockManager* unlocks = hf::core::manager<script_unlockManager>();
    return weapon > 0 && (!unlocks || unlocks->IsWeaponUnlocked(weapon));
}

}  // namespace

// Goals add up: each one sets its own part of the plan, so one run can glance at zombies and leave
// pickups at once. Goal types not listed leave the plan as it is.
PlayerAutoPlay::Plan GoalPlayer::PlanFor(const std::vector<const script_microgoals*>& open) {
    PlayerAutoPlay::Plan plan;
    for (const script_microgoals* g : open) {
        switch (g->goal) {
            case T::DISTANCE_FAILED:
                // A restriction of 400 gives 400, while 0 or less falls back to 250. With two such
                // goals the later slot overwrites the earlier.
                plan.dieBefore = g->restriction > 0 ? g->restriction : 250;
                break;
            case T::GLANCE_ZOMBIES:
            case T::QUICK_GLANCES:
                plan.glanceZombies = true;
                break;
            case T::NO_PICKUPS:
                plan.avoidPickups = true;
                break;
            case T::NO_KILL_DISTANCE:
            case T::NO_WEAPON_HIGHSCORES:
                plan.holdFire = true;
                break;
            // The weapon a goal names is sought in the crates (its first such goal wins), once
            // crates can bring it.
            case T::WEAPON_KILLS:
                // A locked weapon leaves seekWeapon at 0, so a later goal can still fill it.
                if (plan.seekWeapon == 0 && owned(g->restriction)) plan.seekWeapon = g->restriction;
                break;
            // The chainsaw is sought, then kept for the jumps over fences.
            case T::MID_AIR_CHAINSAW:
                // When an earlier goal has already claimed seekWeapon, the saw is not sought, but
                // sawMidAir is still set below.
                if (const WeaponRow* saw = WeaponData::Instance().GetByWeaponID("chainsaw");
                    saw && plan.seekWeapon == 0 && owned(saw->Index))
                    plan.seekWeapon = saw->Index;
                plan.sawMidAir = true;
                break;
            default:
                break;
        }
    }
    // An early death is the goal of its own runs: nothing else is played for meanwhile.
    if (plan.dieBefore > 0) {
        // The distance is held aside while the whole plan is reset, so a flag added to Plan later
        // is cleared here too.
        const int dieBefore = plan.dieBefore;
        plan = {};
        plan.dieBefore = dieBefore;
    }
    return plan;
}

// Call it once per run: each call adds one to the count of every open goal.
PlayerAutoPlay::Plan GoalPlayer::PlanRun() {
    const std::vector<const script_microgoals*> open = openGoals();
    // The counts are rebuilt from the open goals alone, so a goal that is achieved or replaced
    // drops out and would start again at 1. StoodFor still reads the old map inside the loop,
    // hence the swap only afterwards.
    std::map<std::string, int> stood;
    for (const script_microgoals* g : open) stood[g->name] = StoodFor(g->name) + 1;
    stood_ = std::move(stood);
    const DailyChallengeManager* dcm = DailyChallengeManager::instance();
    const bool forChallenge = dcm && dcm->IsInCorrectMode() && !dcm->IsChallengeCompleted();
    const bool forLadder = Hollowfield::CurrentMode() == Hollowfield::GAME_MODE::CLASSIC && !forChallenge;
    const PlayerAutoPlay::Plan plan = forLadder ? PlanFor(open) : PlayerAutoPlay::Plan{};
    // The default plan is assigned as well, which clears whatever the previous run left on the
    // auto-play.
    if (script_moveAction* move = script_moveAction::Instance()) move->autoPlayer->plan = plan;
    return plan;
}

std::string GoalPlayer::Describe(const PlayerAutoPlay::Plan& plan) {
    std::string s;
    const auto add = [&](const std::string& part) { s += (s.empty() ? "" : ", ") + part; };
    if (plan.dieBefore > 0) add("die before " + std::to_string(plan.dieBefore) + " m");
    if (plan.glanceZombies) add("glance zombies");
    if (plan.avoidPickups) add("leave the pickups");
    if (plan.holdFire) add("hold fire");
    if (plan.seekWeapon > 0) {
        // An index without a table row is named by its number, as in "weapon 7".
        const WeaponRow* row = WeaponData::Instance().Get(plan.seekWeapon);
        add("seek the " + (row ? row->ID : "weapon " + std::to_string(plan.seekWeapon)) + " crates");
    }
    if (plan.sawMidAir) add("saw zombies in mid-air over the fences");
    return s.empty() ? "play for distance" : s;
}

// The number wanted is the largest target among the perk goals, not their sum: targets 1 and 3 ask
// for 3 perks, and a target of 0 counts as 1. Prices are not looked at here.
std::vector<PERK> GoalPlayer::PerksWanted(hf::core::GAME_MODE mode) const {
    int wanted = 0;
    for (const script_microgoals* g : openGoals())
        if (g->goal == T::USE_PERK) wanted = std::max(wanted, std::max(1, g->target));
    std::vector<PERK> perks;
    if (wanted == 0) return perks;
    // The cheapest sort of help first: perks that change nothing a goal forbids.
    for (PERK p : hf::progression::PerksOfMode(mode)) {
        // The mode may offer fewer suitable perks than wanted; the list is then simply shorter.
        if (int(perks.size()) >= wanted) break;
        if (p == PERK::STARTING_WEAPON || p == PERK::DOG) continue;
        perks.push_back(p);
    }
    return perks;
}

// Only chooses slots and pays nothing; `wallet` is a local copy that tracks what would remain.
// With 2500, a cost of 1000 and three goals that have stood long enough, the first two slots are
// returned.
std::vector<int> GoalPlayer::GoalsToSkip(int wallet, int skipCost) {
    std::vector<int> slots;
    const script_microgoalManager* missions = script_microgoalManager::instance();
    if (!missions || skipCost <= 0) return slots;
    for (int i = 0; i < script_microgoalManager::NUM_ACTIVE_GOALS; ++i) {
        const script_microgoals* g = missions->GetActiveGoal(i);
        if (!g || g->GetAchieved() || StoodFor(g->name) < kSkipAfterRuns) continue;
        if (wallet < skipCost) break;
        wallet -= skipCost;
        slots.push_back(i);
    }
    return slots;
}

// Uses find, since operator[] would insert a zero entry and can't be called on a const map.
int GoalPlayer::StoodFor(const std::string& goal) const {
    const auto it = stood_.find(goal);
    return it == stood_.end() ? 0 : it->second;
}

void GoalPlayer::Recall(const std::filesystem::path& file) {
    engine::IoResult read;
    const std::optional<std::string> text =
        engine::ReadWholeFile(*engine::DefaultFileSystem(), file.string(), read);
    if (!text) return;
    // With exceptions turned off, malformed text gives a discarded value, which fails the
    // is_object test below, so a damaged file leaves the counts untouched.
    const nlohmann::json memory = nlohmann::json::parse(*text, nullptr, false);
    if (!memory.is_object() || !memory.contains("stood") || !memory["stood"].is_object()) return;
    // Entries are merged into the counts already held, and those that are not positive integers
    // are passed over.
    for (const auto& [goal, runs] : memory["stood"].items())
        if (runs.is_number_integer() && runs.get<int>() > 0) stood_[goal] = runs.get<int>();
}

// Writes the form Recall reads, such as {"stood": {"some goal": 3}}. `why` is touched only on
// failure.
bool GoalPlayer::Remember(const std::filesystem::path& file, std::string& why) const {
    nlohmann::json memory = {{"stood", nlohmann::json::object()}};
    for (const auto& [goal, runs] : stood_) memory["stood"][goal] = runs;
    // As the game's own files: the owner's only, replaced whole so that a cut write leaves the
    // last memory as it was.
    const engine::IoResult written =
        engine::ReplaceFile(*engine::DefaultFileSystem(), file.string(), memory.dump(1) + "\n");
    if (!written) why = written.message;
    return written.ok;
}

// Without an unlock manager it returns before noted_ is set, so the first call that finds one is
// still the one that only takes note.
std::vector<std::string> UnlockWatch::Changes() {
    std::vector<std::string> opened;
    const script_unlockManager* unlocks = hf::core::manager<script_unlockManager>();
    if (!unlocks) return opened;
    std::set<std::string> now;
    const WeaponData& weapons = WeaponData::Instance();
    for (int i = 1; i < weapons.WeaponCount(); ++i)
        if (const WeaponRow* row = weapons.Get(i); row && unlocks->IsWeaponUnlocked(i))
            now.insert("weapon " + row->ID);
    for (hf::core::GAME_MODE m : engine::members<hf::core::GAME_MODE>())
        if (unlocks->ModeUnlocked(m)) now.insert("mode " + engine::name(m));
    // The set is sorted, so modes are listed before weapons. Because seen_ is replaced rather than
    // added to, something that locks and opens again is reported again.
    if (noted_)
        for (const std::string& u : now)
            if (!seen_.count(u)) opened.push_back(u);
    seen_ = std::move(now);
    noted_ = true;
    return opened;
}

// Returns false without pressing when the slot is empty or its goal already achieved, so true
// means that this press did it.
bool PressSkip(engine::Engine& eng, int slot) {
    script_microgoalManager* missions = script_microgoalManager::instance();
    const script_microgoals* goal = missions ? missions->GetActiveGoal(slot) : nullptr;
    if (!goal || goal->GetAchieved()) return false;
    const std::string path = "GUICamera/UIRoot/" + std::string(MissionSetMenu::kPanel) + "/bars/bar" +
                             std::to_string(slot) + "/ButtonSkip";
    engine::GameObject* button = ::ui::find(eng, path);
    auto* b = button ? button->getComponent<engine::UIButton>() : nullptr;
    // The order matters: the tap comes last and happens only once the button is found and
    // reachable.
    if (!b || !engine::SpriteUIManager::IsReachable(*b) || !::ui::tap(eng, path)) return false;
    // Read before the next frame: a skip that finishes the last mission of the ladder starts its
    // completion, and the repeat of the ladder resets every goal, this one included.
    const bool skipped = goal->GetAchieved();
    eng.step();
    return skipped;
}

}  // namespace hf::app
