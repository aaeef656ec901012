// "hollowfield daily": the daily challenge's day check at a given UTC time on the saved
// profile, and what today's challenge is afterwards, as one JSON object.
#include <charconv>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/Commands.h"
#include "app/Content.h"
#include "app/Daily.h"
#include "app/Session.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/bridges/DevicePlatform.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/missions/script_microgoalManager.h"
#include "run/HeadlessRun.h"

namespace hf::app {

// A given level goes through SetMicrogoalLevel, and no level means RestoreLevel. When the root has
// no mission manager nothing happens and the caller isn't told.
void restoreMissionLevel(Hollowfield& root, std::optional<int> level) {
    script_microgoalManager* missions = hf::core::manager<script_microgoalManager>(root);
    if (!missions) return;
    if (level)
        missions->SetMicrogoalLevel(*level);
    else
        missions->RestoreLevel();
}

// Below the starting level there is no current challenge, so the line names that threshold
// instead; the other getters are read only once a challenge is known to exist.
std::string dailyProgressLine(const DailyChallengeManager& dcm) {
    const DailyChallengeManager::Challenge* today = dcm.GetCurrentDailyChallenge();
    if (!today)
        return "daily challenge: none below mission level " + std::to_string(dcm.appearAfterMissionSet);
    return "daily challenge " + std::to_string(dcm.CurrentDailyChallenge()) + " (" + today->ID +
           "): " + engine::name(today->criteria) + " " + std::to_string(dcm.GetCurrentProgress()) + " of " +
           std::to_string(today->criteria_amount) + " in " + engine::name(today->mode) + ", status " +
           engine::name(dcm.RewardStatus());
}

// `why` is written only on the paths that return nullopt, so a caller should read it only when the
// result is empty. The call is not a plain query: it restores the mission level and runs the day
// check, which can change which challenge is current.
std::optional<Hollowfield::GAME_MODE> dailyChallengeMode(Hollowfield& root, std::string& why) {
    DailyChallengeManager* dcm = hf::core::manager<DailyChallengeManager>(root);
    if (!dcm) {
        why = "the app root has no daily challenge manager";
        return std::nullopt;
    }
    // The level goes in before the day check, because whether there is a challenge at all depends
    // on it.
    restoreMissionLevel(root, std::nullopt);
    dcm->CheckCountdownTimer();
    const DailyChallengeManager::Challenge* today = dcm->GetCurrentDailyChallenge();
    if (!today) {
        why = "no daily challenge today: daily challenges start at mission level " +
              std::to_string(dcm->appearAfterMissionSet) + " (saved level " +
              std::to_string(dcm->MissionLevel()) + ")";
        return std::nullopt;
    }
    return today->mode;
}

namespace {

int fail(const std::string& message) {
    std::cerr << "hollowfield daily: " << message << "\n" << usageLine("daily") << "\n";
    return kExitUsage;
}

// Both branches fill the same eight keys, with null when there is no challenge, so a reader of the
// JSON can rely on each key being there. The ordered json type prints them in the order they are
// assigned; a key added to one branch belongs in the other too.
nlohmann::ordered_json describe(const DailyChallengeManager& dcm) {
    nlohmann::ordered_json out;
    const DailyChallengeManager::Challenge* today = dcm.GetCurrentDailyChallenge();
    const std::string stored = PlayerProfile::GetString(PlayerProfile::CloudId::DC_LAST_DAILY_CHALLENGE_DATE);
    if (!today) {
        for (const char* key :
             {"index", "id", "mode", "criteria", "amount", "progress", "status", "seconds_to_next"})
            out[key] = nullptr;
    } else {
        out["index"] = dcm.CurrentDailyChallenge();
        out["id"] = today->ID;
        out["mode"] = engine::name(today->mode);
        out["criteria"] = engine::name(today->criteria);
        out["amount"] = today->criteria_amount;
        out["progress"] = dcm.GetCurrentProgress();
        out["status"] = engine::name(dcm.RewardStatus());
        out["seconds_to_next"] =
            std::chrono::duration_cast<std::chrono::seconds>(dcm.GetTimeRemain()).count();
    }
    // The date comes from the profile, not from the challenge, so it can be present while the
    // other fields are null. An empty string is printed as null.
    out["stored_date"] = stored.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(stored);
    return out;
}

int daily(const Options& opts) {
    if (!opts.date) return fail("--date is needed: the UTC time of the day check (YYYY-MM-DDTHH:MM:SSZ)");
    std::optional<int> level;
    if (opts.flag("--mission-level")) {
        const std::string text = opts.value("--mission-level");
        int v = 0;
        // from_chars stops at the first character it can't use, so the end pointer has to be
        // compared as well: "12x" yields 12 but leaves p on the x and is refused. "-1" parses and
        // fails the range test, "+5" does not parse, and a number too big for int sets ec.
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (text.empty() || ec != std::errc{} || p != text.data() + text.size() || v < 0 || v > 100000)
            return fail("--mission-level needs a whole number from 0 to 100000");
        level = v;
    }
    setLogLevel(opts);
    engine::EngineConfig cfg;
    // A status other than 0 is already the exit code and ends the command before an engine exists.
    if (int status = prepareGame(opts, cfg)) return status;
    engine::Engine eng(cfg);
    if (int status = refuseUnreadableSave("daily")) return status;
    hf::core::installDevicePlugins();
    registerAllContent(eng);
    // The boot scene is loaded and stepped for one frame before the app root and its managers are
    // asked for.
    eng.loadSceneNow("boot");
    eng.step();
    Hollowfield& root = hf::run::ensureAppRoot();
    DailyChallengeManager* dcm = hf::core::manager<DailyChallengeManager>(root);
    if (!dcm) {
        std::cerr << "hollowfield daily: the app root has no daily challenge manager\n";
        return kExitFailed;
    }
    // This has to stay ahead of the day check, which works on the level in force. With no
    // --mission-level the optional is empty and the saved level is used.
    restoreMissionLevel(root, level);
    // The check runs at the given time, not at the time the boot frame left on the clock.
    eng.time().utcSeconds = double(*opts.date);
    // The count is taken here so that the comparison below sees only saves that fail from the day
    // check onwards.
    const int failedSaves = engine::Prefs::store().failedSaves();
    dcm->CheckCountdownTimer();
    PlayerProfile::Save();
    std::cout << describe(*dcm).dump(2) << "\n";
    // Both reports are stored in variables before they are combined: written directly into the
    // `||`, a missing table would keep the unsaved report from running.
    const bool missing = reportMissingTables("daily", eng.config().resourcesPath.string());
    // More failures than before but no last error means a later save succeeded. That earns a note
    // on stderr and leaves the exit code alone.
    if (engine::Prefs::store().failedSaves() != failedSaves && engine::Prefs::store().lastSaveError().empty())
        std::cerr << "hollowfield daily: a save failed and a later one was kept\n";
    const bool unsaved = reportUnsaved("daily");
    return missing || unsaved ? kExitFailed : 0;
}

const CommandRegistration reg({"daily",
                               "run the daily challenge's day check at --date on the saved profile and print "
                               "today's challenge as JSON",
                               {{"--mission-level", "N"}, {"--verbose", ""}, {"--debug", ""}},
                               {},
                               daily});

}  // namespace
}  // namespace hf::app
