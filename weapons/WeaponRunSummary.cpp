/*
 * Totals the latest run's shots from the weapon action and its kills from the run statistics, then
 * joins both into one line of text. Either source may be absent: its count stays 0 and the line is
 * still written, with "none" for the kills.
 */
#include "weapons/WeaponRunSummary.h"

#include "run/script_trackables.h"
#include "weapons/script_weaponAction.h"
#include "weapons/tables/WeaponData.h"

namespace hf::weapons {

WeaponRunSummary summariseRunWeapons() {
    WeaponRunSummary s;
    script_trackables* stats = script_trackables::GetInstance();
    script_weaponAction* holder = stats ? stats->weaponAction.get() : nullptr;
    std::string shots;
    if (holder)
        for (const auto& [id, n] : holder->ShotsThisRun()) {
            s.shotsFired += n;
            shots += (shots.empty() ? "" : ", ") + id + " " + std::to_string(n);
        }
    std::string kills;
    if (stats)
        for (const auto& [id, counters] : stats->weaponTrackables) {
            const int n = counters.GetCurrentKills();
            // Weapons without a kill stay out of the list, which is how "none" can appear.
            if (n <= 0) continue;
            s.weaponKills += n;
            kills += (kills.empty() ? "" : ", ") + id + " " + std::to_string(n);
        }
    s.text = "shots fired " + std::to_string(s.shotsFired) + (shots.empty() ? "" : " (" + shots + ")") +
             "; kills by weapon: " + (kills.empty() ? "none" : kills);
    return s;
}

}  // namespace hf::weapons
