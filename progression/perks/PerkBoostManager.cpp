/*
 * Stores when perk boosts end and works out what a perk is worth in the current run. Expiry times
 * are loaded from the profile on first need, compared with the UTC clock, and saved again after a
 * change. FixPerkBoostStatusForThisRun copies that live state into a fixed array, and GetPerkValue
 * reads the array, so the snapshot has to be taken before run values are asked for. The static
 * helpers reach the manager through the app root and build the head-start rule on top of it.
 */
#include "progression/perks/PerkBoostManager.h"

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/DateTime.h"
#include "core/util/Number.h"
#include "engine/Log.h"

namespace {
using Storage = Tavlin::Core::Storage::DateTime;
constexpr std::int64_t kTicksPerSecond = Storage::TicksPerSecond;

std::string slotName(int slot) {
    if (slot == script_perkManager::kPerkCount) return "NUM_PERKS";
    return engine::name(script_perkManager::PERK(slot));
}

script_perkManager* perkManager() {
    return script_perkManager::instance();
}
}  // namespace

PerkBoostManager::DateTime PerkBoostManager::UtcNow() {
    // Unix seconds are scaled to ticks and moved to the storage type's own epoch: second 10
    // becomes UnixEpochTicks + 10 * TicksPerSecond.
    const std::int64_t seconds = hf::Clock::current().utcNow().secondsSinceEpoch();
    return DateTime{Storage::UnixEpochTicks + seconds * kTicksPerSecond,
                    Tavlin::Core::Storage::DateTimeKind::Utc};
}

float PerkBoostManager::GetPerkValue(PERK p) const {
    const bool boosted = IsPerkBoostedThisRun(p);
    switch (p) {
        case PERK::SKIP_AHEAD:
            return boosted ? boostedStartingDistanceBonus : UnboostedValue(p);
        case PERK::AMMO_BOOST:
            return boosted ? boostedAmmoBonus : UnboostedValue(p);
        case PERK::MORE_DROPS:
            return boosted ? boostedWeaponDropModifier : UnboostedValue(p);
        case PERK::HEADSTART750:
            return boosted ? 1500.0f : 750.0f;
        default:
            return UnboostedValue(p);
    }
}

float PerkBoostManager::UnboostedValue(PERK p) {
    script_perkManager* perks = perkManager();
    switch (p) {
        case PERK::SKIP_AHEAD:
            return perks ? float(perks->startingDistanceBonus) : 0.0f;
        case PERK::AMMO_BOOST:
            return perks ? perks->ammoBonus : 0.0f;
        case PERK::MORE_DROPS:
            return perks ? perks->weaponDropModifier : 0.0f;
        case PERK::HEADSTART750:
            return 750.0f;
        default:
            engine::Log::warning("Checking for perk value for " + engine::name(p) +
                                 " but that perk does not have a value.  Consider checking for boosted "
                                 "status (boolean) IsPerkBoostedThisRun))");
            return 0.0f;
    }
}

float PerkBoostManager::ValueOf(PERK p) {
    // Callers need no manager of their own; with no root or no boost manager the perk counts as
    // unboosted.
    if (Hollowfield* root = Hollowfield::Instance())
        if (PerkBoostManager* m = root->GetPerkBoostManager()) return m->GetPerkValue(p);
    return UnboostedValue(p);
}

bool PerkBoostManager::IsPerkBoostedThisRun(PERK p) const {
    const auto i = std::size_t(p);
    // The order of the tests matters: the optional must hold a snapshot before its size or element
    // is read.
    return perksBoostedThisRun && i < perksBoostedThisRun->size() && (*perksBoostedThisRun)[i];
}

void PerkBoostManager::FixPerkBoostStatusForThisRun() {
    // Built locally and assigned whole at the end. The test is strictly greater than zero, so a
    // boost ending at this very second is already over.
    std::array<bool, kSlots> snapshot{};
    for (int slot = 0; slot < kSlots; ++slot)
        snapshot[std::size_t(slot)] = Remaining(slot) > TimeSpan::zero();
    perksBoostedThisRun = snapshot;
}

PerkBoostManager::TimeSpan PerkBoostManager::PerkBoostRemaining(PERK perk) {
    return Remaining(int(perk));
}

PerkBoostManager::TimeSpan PerkBoostManager::Remaining(int slot) {
    // Loading engages the optional even when the profile yields nothing, so the dereference below
    // is valid.
    if (!perkBoostedExpiry) LoadPerkBoostTimersFromPlayerProfile();
    const auto it = perkBoostedExpiry->find(slot);
    // One tick below zero reads as ended in any "greater than zero" test.
    if (it == perkBoostedExpiry->end()) return TimeSpan(-1);
    return TimeSpan(it->second.ticks - UtcNow().ticks);
}

void PerkBoostManager::LoadPerkBoostTimersFromPlayerProfile() {
    // Done before the early returns. A reload also discards whatever the map held in memory.
    perkBoostedExpiry.emplace();
    using Id = PlayerProfile::CloudId;
    if (PlayerProfile::HasKey(Id::PerkBoostExpiryTimes)) {
        const PlayerProfile::Dictionary stored = PlayerProfile::GetDictionary(Id::PerkBoostExpiryTimes);
        if (!stored) return;
        for (const auto& entry : *stored) {
            const std::string& key = entry.key;
            const std::optional<int> slot = hf::parseInt32(key);
            const std::string text = entry.value.getString() ? *entry.value.getString() : std::string();
            const std::optional<DateTime> when = DateTime::Parse(text);
            // Slots 0 to 10 are accepted. A bad entry is skipped on its own, so the remaining ones
            // still load.
            if (!slot || *slot < 0 || *slot >= kSlots) {
                engine::Log::warning("Loading boost expiry times: - entry " + key +
                                     " names no perk; skipped");
                continue;
            }
            if (!when) {
                engine::Log::warning("Loading boost expiry times: - " + text +
                                     " cannot be parsed to a date time (perk: " + slotName(*slot));
                continue;
            }
            (*perkBoostedExpiry)[*slot] = *when;
        }
        return;
    }
    // A fresh profile: every boost ended a second ago.
    const DateTime past{UtcNow().ticks - kTicksPerSecond, Tavlin::Core::Storage::DateTimeKind::Utc};
    // Filled in memory only; nothing is written to the profile until a later save.
    for (int slot = 0; slot < kSlots; ++slot) (*perkBoostedExpiry)[slot] = past;
}

void PerkBoostManager::SetPerkAsBoosted(PERK perkId) {
    if (!perkBoostedExpiry) LoadPerkBoostTimersFromPlayerProfile();
    (*perkBoostedExpiry)[int(perkId)] =
        DateTime{UtcNow().ticks + kBoostSeconds * kTicksPerSecond, Tavlin::Core::Storage::DateTimeKind::Utc};
    SaveBoostedTimersToPlayerProfile();
}

void PerkBoostManager::SaveBoostedTimersToPlayerProfile() {
    if (!perkBoostedExpiry) return;
    auto stored = std::make_shared<ProfileDictionary>();
    // The keys are decimal slot numbers, the form that parseInt32 reads back on load.
    for (const auto& [slot, when] : *perkBoostedExpiry) (*stored)[std::to_string(slot)] = when.ToString();
    PlayerProfile::SetDictionary(PlayerProfile::CloudId::PerkBoostExpiryTimes, stored);
    PlayerProfile::Save();
}

void PerkBoostManager::ReduceBoostDebug() {
    if (!perkBoostedExpiry) LoadPerkBoostTimersFromPlayerProfile();
    // 59.97 minutes.
    constexpr std::int64_t kStep = 5997LL * 60 * kTicksPerSecond / 100;
    // The count slot is left alone. One step is 5997 * 60 / 100 = 3598.2 seconds, so a fresh
    // 24-hour boost still has 43.2 seconds left after 24 calls and ends with the 25th.
    for (int slot = 0; slot < script_perkManager::kPerkCount; ++slot) {
        auto it = perkBoostedExpiry->find(slot);
        if (it != perkBoostedExpiry->end()) it->second.ticks -= kStep;
    }
    SaveBoostedTimersToPlayerProfile();
}

PerkBoostManager::PERK PerkBoostManager::HeadStartPerk(Hollowfield::GAME_MODE mode) {
    return mode == Hollowfield::GAME_MODE::PITCHBLACK ? PERK::HEADSTART750 : PERK::SKIP_AHEAD;
}

float PerkBoostManager::HeadStartDistance(Hollowfield::GAME_MODE mode) {
    const PERK p = HeadStartPerk(mode);
    script_perkManager* perks = perkManager();
    // -1 stands for no head start, which keeps it apart from an active perk whose value is 0.
    return perks && perks->IsPerkActive(p) ? ValueOf(p) : -1.0f;
}

float PerkBoostManager::HeadStartDistance() {
    const Hollowfield* root = Hollowfield::Instance();
    return HeadStartDistance(root ? root->GetMode() : Hollowfield::GAME_MODE::CLASSIC);
}

bool PerkBoostManager::IsHeadStartRunning(float distance) {
    const float v = HeadStartDistance();
    // The end is exclusive: with an active 750 head start, distance 749 is inside it and 750 is
    // not.
    return v >= 0.0f && distance < v;
}
