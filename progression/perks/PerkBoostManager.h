#pragma once
// Timed perk boosts: one UTC expiry per perk kept in the profile, and the snapshot of which perks
// are boosted for the current run. Everything in a run asks the snapshot, never the clock, so a
// boost that ends mid-run lasts until the run ends.
#include <array>
#include <map>
#include <optional>

#include "core/Hollowfield.h"
#include "core/localisation/StringTable.h"
#include "core/storage/DateTime.h"
#include "engine/Object.h"
#include "progression/perks/script_perkManager.h"

class PerkBoostManager : public engine::Behaviour {
    HF_BEHAVIOUR(PerkBoostManager, engine::Behaviour)
    using PERK = script_perkManager::PERK;
    using DateTime = Tavlin::Core::Storage::DateTime;
    using TimeSpan = StringTable::TimeSpan;

    // The perk numbers 0..9 and the count member's 10, as stored.
    static constexpr int kSlots = script_perkManager::kPerkCount + 1;
    static constexpr std::int64_t kBoostSeconds = 24 * 60 * 60;

    // The effect value for this run; 0 with a warning for a perk without one.
    float GetPerkValue(PERK perk) const;
    // The snapshot's element; false before the first snapshot.
    bool IsPerkBoostedThisRun(PERK perk) const;
    // Takes the snapshot: a perk is boosted for the run when its boost has time left now.
    void FixPerkBoostStatusForThisRun();
    // Expiry minus the current UTC time (negative once ended); loads the stored times on first
    // use. A perk without an expiry has none left.
    TimeSpan PerkBoostRemaining(PERK perk);
    void LoadPerkBoostTimersFromPlayerProfile();
    // The boost ends 24 hours from now, whatever was left; saved at once.
    void SetPerkAsBoosted(PERK perkId);
    void SaveBoostedTimersToPlayerProfile();
    // Developer aid: every perk's boost ends 59.97 minutes sooner.
    void ReduceBoostDebug();

    // The value through the app root's boost manager, or the unboosted value without one.
    static float ValueOf(PERK p);
    // The perk manager's value of a perk, as when it is not boosted.
    static float UnboostedValue(PERK p);
    // The current UTC time of the engine's clock (the machine's without an engine), whole seconds.
    static DateTime UtcNow();

    // The one head-start rule of a run, for the run controller, the spawner, the dog and the
    // reward: a run in the pitch-black mode gets the long torch head start, every other mode
    // skip-ahead; the other perk gives no head start.
    static PERK HeadStartPerk(Hollowfield::GAME_MODE mode);
    // The head start's length in run distance, or -1 when the mode's perk is not active.
    static float HeadStartDistance(Hollowfield::GAME_MODE mode);
    static float HeadStartDistance();  // in the app root's mode
    // The perk's head start is active (whatever the distance).
    static bool HasHeadStart() { return HeadStartDistance() >= 0.0f; }
    // A head start is running at that run distance.
    static bool IsHeadStartRunning(float distance);

    float boostedStartingDistanceBonus = 1000.0f;
    float boostedAmmoBonus = 2.0f;
    float boostedWeaponDropModifier = 2.0f;
    // Perk number (0..10) to the end of its boost; none until first needed.
    std::optional<std::map<int, DateTime>> perkBoostedExpiry;
    std::optional<std::array<bool, kSlots>> perksBoostedThisRun;

  private:
    TimeSpan Remaining(int slot);
};
