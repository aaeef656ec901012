/*
 * Feeds a SessionLedger from the running game and adds checks of the save. Start comes once the
 * save is loaded, RunBegins and RunEnded go around each run, and Finish comes after the last save.
 * Money arrives as analytics events, which Absorb tallies and then clears; mission state is read
 * from the mission manager. The scene watcher compares that state with the saved profile, and
 * RunQuit tells it which differences to put up with.
 */
#include "app/SessionChecker.h"

#include <algorithm>
#include <iostream>

#include "core/profile/PlayerProfile.h"
#include "core/profile/ProfileJson.h"
#include "engagement/analytics/Analytics.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/missions/script_microgoals.h"
#include "progression/perks/script_perkManager.h"
#include "store/Money.h"

namespace hf::app {
namespace {

// A missing, unreadable or too large amount counts as 0 instead of throwing; the wallet check at
// the end then shows the difference.
int amountOf(const Tavlin::Analytics::AnalyticEvent& e) {
    const std::string text = e.Text("Amount");
    try {
        return text.empty() ? 0 : std::stoi(text);
    } catch (...) {
        return 0;
    }
}

// Does nothing while there is no mission manager to ask.
void progress(SessionLedger& ledger, const std::string& where) {
    if (const script_microgoalManager* m = script_microgoalManager::instance())
        ledger.Progress(m->microgoalLevel, m->GetNumGoalsAchieved(), where);
}

}  // namespace

void SessionChecker::Start() {
    // Events from before this point are already in the wallet read below. With 500 coins that
    // include 125 just gained, keeping the event would make the ledger expect 625.
    Tavlin::Analytics::Analytics::ClearSent();
    const script_microgoalManager* m = script_microgoalManager::instance();
    const int saved = PlayerProfile::GetInt(PlayerProfile::CloudId::MICROGOAL_LEVEL);
    // Starts from the saved level, so that the Progress call below reports a game that came up on
    // a lower one. With 0 goals done, only the level can be found going back there.
    ledger.Start(Money::GetAmount(), saved, 0);
    if (m) ledger.Progress(m->microgoalLevel, m->GetNumGoalsAchieved(), "against the save at the start");
}

// The watcher captures this object, so it must be taken off before the object goes. The engine has
// to outlive the checker.
SessionChecker::~SessionChecker() {
    if (watched_) watched_->setSceneChangeWatcher({});
}

// Lists where the saved profile and the game in memory differ, with all values as text so that one
// comparison serves names and numbers. readable turns false only when the profile does not parse;
// without a mission manager the list is just empty.
std::vector<SessionChecker::Unsaved> SessionChecker::SaveBehind(bool& readable) const {
    std::vector<Unsaved> out;
    readable = true;
    const script_microgoalManager* m = script_microgoalManager::instance();
    if (!m) return out;
    using PP = PlayerProfile;
    const std::shared_ptr<ProfileTable> saved =
        readProfileTable(engine::Prefs::store().getString(PP::CLOUD_DATA_KEY));
    if (!saved) {
        readable = false;
        return out;
    }
    const auto behind = [&](const std::string& what, const std::string& savedValue, const std::string& game) {
        if (savedValue != game) out.push_back({what, savedValue, game});
    };
    behind("mission level",
           std::to_string(PP::GetInt(saved.get(), PP::GetCloudKey(PP::CloudId::MICROGOAL_LEVEL))),
           std::to_string(m->microgoalLevel));
    for (int i = 0; i < script_microgoalManager::NUM_ACTIVE_GOALS; ++i) {
        const script_microgoals* g = m->GetActiveGoal(i);
        if (!g) continue;
        const std::string slot = "goal " + std::to_string(i);
        const std::string base = "Goal_" + std::to_string(i);
        behind(slot, PP::GetString(saved.get(), PP::GetIndexedCloudKey(PP::CloudId::ACTIVE_GOAL, i)),
               g->name);
        behind(slot + " progress", std::to_string(PP::GetInt(saved.get(), base + "_Progress")),
               std::to_string(g->progress));
        behind(slot + " achieved", std::to_string(PP::GetInt(saved.get(), base + "_Achieved")),
               std::to_string(g->GetAchieved() ? 1 : 0));
    }
    return out;
}

void SessionChecker::WatchSceneChanges(engine::Engine& eng) {
    watched_ = &eng;
    eng.setSceneChangeWatcher([this](const std::string& from, const std::string& to) {
        if (!script_microgoalManager::instance()) return;
        bool readable = true;
        const std::vector<Unsaved> behind = SaveBehind(readable);
        if (!readable) {
            ledger.SavedBehind(from, to, "no readable profile");
            return;
        }
        // The save has caught up, so the allowance ends: the same values lagging again later are
        // reported.
        if (behind.empty()) leftByQuit_.clear();
        for (const Unsaved& u : behind) {
            // A run quit from the pause menu keeps what it moved in memory until the next mission
            // screen saves it; anything else the save lacks is a fault.
            const auto quit = std::find_if(leftByQuit_.begin(), leftByQuit_.end(),
                                           [&](const Unsaved& q) { return q.what == u.what; });
            // Both the value's name and the game's figure must match. Progress left at 40 by a
            // quit is excused while the game still shows 40; at 55 it is reported.
            if (quit != leftByQuit_.end() && quit->game == u.game) continue;
            ledger.SavedBehind(from, to, u.what + " " + u.saved + ", the game " + u.game);
        }
        // SaveBehind reads the text the preferences store holds, which may be newer than the file
        // on disk, so this is asked separately.
        if (engine::Prefs::store().hasUnsavedChanges())
            ledger.SavedBehind(from, to, "changes not written to disk");
    });
}

void SessionChecker::RunQuit() {
    bool readable = true;
    leftByQuit_.clear();
    // The mission level gets no allowance: a save behind on it is reported even after a quit.
    for (Unsaved& u : SaveBehind(readable))
        if (u.what != "mission level") leftByQuit_.push_back(std::move(u));
}

void SessionChecker::Absorb() {
    for (const auto& e : Tavlin::Analytics::Analytics::Sent()) {
        if (e.Name == "Currency Gained")
            ledger.Gained(amountOf(e), e.Text("ExchangedFor"));
        else if (e.Name == "Currency Spent")
            ledger.Spent(amountOf(e));
    }
    // The recording sink keeps only the newest events: what was tallied goes.
    Tavlin::Analytics::Analytics::ClearSent();
}

void SessionChecker::RunBegins() {
    // Absorbed first, so earlier coins still count as gained, while the reset that follows keeps
    // them from counting as this run's payment.
    Absorb();
    ledger.RunBegins();
}

void SessionChecker::RunEnded(int run, bool started, bool reachedResults) {
    // The payment must be in the ledger before RunEnded judges it; otherwise a paid run would be
    // reported as paid 0 times.
    Absorb();
    ledger.RunEnded(run, started, reachedResults);
    progress(ledger, "after run " + std::to_string(run));
}

bool SessionChecker::Finish(const std::string& command, int runsCounted, bool countErrors) {
    Absorb();
    progress(ledger, "at the end");
    SessionLedger::End end;
    end.wallet = Money::GetAmount();
    end.savedWallet = PlayerProfile::GetInt(PlayerProfile::CloudId::PERK_TOKENS);
    end.savedLevel = PlayerProfile::GetInt(PlayerProfile::CloudId::MICROGOAL_LEVEL);
    end.runsCounted = runsCounted;
    // A mission reward still waiting lowers the payments due by one: 2 missions completed with 1
    // reward paid then passes.
    if (const script_perkManager* perks = script_perkManager::instance())
        end.missionPaymentPending = perks->PendingTokens() > 0 && perks->currentPerkTokensEarnedOrigin ==
                                                                      Money::Origin::Mission_Accomplished;
    // Stays -1 when errors are not asked for, and the ledger complains only above 0.
    end.errorLines = -1;
    if (countErrors) {
        end.errorLines = 0;
        for (const engine::LogEntry& entry : engine::Log::entries())
            if (entry.type == engine::LogType::Error || entry.type == engine::LogType::Exception)
                ++end.errorLines;
    }
    std::vector<std::string> problems = ledger.Check(end);
    if (engine::Prefs::store().hasUnsavedChanges()) problems.push_back("the profile has changes not saved");
    for (const std::string& p : problems)
        std::cerr << "hollowfield " << command << ": session check: " << p << "\n";
    return problems.empty();
}

}  // namespace hf::app
