// The unlock registry's modes, dogs and zombie packs.
#include <algorithm>

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "engine/AppInfo.h"
#include "engine/Log.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/script_trackables.h"
#include "store/SpecialsData.h"
#include "store/script_storeMenu.h"
#include "ui/popups/script_popupManager.h"
#include "weapons/tables/CompanionData.h"

namespace {
using Id = PlayerProfile::CloudId;
using Mode = Hollowfield::GAME_MODE;

// Without a mission manager the level reads as 0, so only thresholds of 0 or below then count as
// reached.
int missionLevel() {
    const script_microgoalManager* missions = hf::core::manager<script_microgoalManager>();
    return missions ? missions->microgoalLevel : 0;
}

const DailyChallengeManager* challenges() {
    return hf::core::manager<DailyChallengeManager>();
}

// The comma goes in only from the second value on: the values 0 and 5 give "[0, 5]", and an empty
// list gives "[]".
std::string arrayText(const std::vector<int>& values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + std::to_string(values[i]);
    return text + "]";
}
}  // namespace

// ---- modes

Hollowfield::GAME_MODE script_unlockManager::GetModeByIndex(int index) {
    // modeIndices is keyed by mode value and holds table indices, so this searches it backwards
    // and the first match wins.
    for (std::size_t g = 0; g < modeIndices.size(); ++g)
        if (modeIndices[g] == index) return Mode(g);
    // An index that no mode maps to also reads as CLASSIC, so a caller that must tell the two
    // apart has to check the index first, as ModeUnlocked does with its range test.
    return Mode::CLASSIC;
}

// Takes a table index, not a mode value. A recorded state of 1 is enough; otherwise a daily
// challenge trial can open the mode, and that is not written to modeUnlockStates.
bool script_unlockManager::ModeUnlocked(int index) const {
    if (index < 0 || std::size_t(index) >= modeUnlocks.size()) {
        if (engine::AppInfo::current().isDebugBuild())
            engine::Log::warning("WARNING: Trying to access array outside of bounds! array=" +
                                 arrayText(modeUnlocks) + " index=" + std::to_string(index));
        return false;
    }
    if (std::size_t(index) < modeUnlockStates.size() && modeUnlockStates[std::size_t(index)] == 1)
        return true;
    const DailyChallengeManager* dc = challenges();
    return dc && dc->IsModeInTrial(GetModeByIndex(index));
}

// Turns the mode into its table index through modeIndices and asks the overload above. A mode
// outside modeIndices counts as locked, without the debug warning.
bool script_unlockManager::ModeUnlocked(Hollowfield::GAME_MODE mode) const {
    const int g = int(mode);
    return g >= 0 && std::size_t(g) < modeIndices.size() && ModeUnlocked(modeIndices[std::size_t(g)]);
}

int script_unlockManager::GetMissionNumToUnlockMode(int index) const {
    if (index < 0 || std::size_t(index) >= modeUnlocks.size()) return -1;
    return modeUnlocks[std::size_t(index)];
}

int script_unlockManager::GetMissionNumToUnlockMode(Hollowfield::GAME_MODE mode) const {
    const int g = int(mode);
    if (g < 0 || std::size_t(g) >= modeIndices.size()) return -1;
    return GetMissionNumToUnlockMode(modeIndices[std::size_t(g)]);
}

// Marks the slots whose threshold the mission level has reached and returns true if at least one
// was not 1 before. States are not cleared here, so a lower level later locks nothing again. With
// level 5 and thresholds 0, 3 and 8, slots 0 and 1 become 1 and slot 2 is skipped. Saving is left
// to the callers.
bool script_unlockManager::RecordReachedModes() {
    const int level = missionLevel();
    script_trackables* stats = script_trackables::GetInstance();
    bool added = false;
    for (std::size_t k = 0; k < modeUnlockStates.size() && k < modeUnlocks.size(); ++k) {
        if (level < modeUnlocks[k]) continue;
        // Has to look at the state before the next line writes it; afterwards the slot reads 1 and
        // no new unlock would be reported.
        added = added || modeUnlockStates[k] != 1;
        modeUnlockStates[k] = 1;
        // The copy in the run statistics is kept in step because SaveModeUnlockStates leaves the
        // saving to them when they exist.
        if (stats) stats->modeUnlockStates[k] = 1;
    }
    return added;
}

// Saves even when nothing changed, unlike CheckModeUnlocks, which saves and returns true only
// after a new unlock.
void script_unlockManager::UpdateMissionUnlockStates() {
    RecordReachedModes();
    SaveModeUnlockStates();
}

bool script_unlockManager::CheckModeUnlocks() {
    if (!RecordReachedModes()) return false;
    SaveModeUnlockStates();
    return true;
}

void script_unlockManager::UnlockAllModes() {
    script_trackables* stats = script_trackables::GetInstance();
    for (std::size_t k = 0; k < modeUnlockStates.size(); ++k) {
        modeUnlockStates[k] = 1;
        if (stats) stats->modeUnlockStates[k] = 1;
    }
    SaveModeUnlockStates();
}

void script_unlockManager::SaveModeUnlockStates() {
    script_trackables* stats = script_trackables::GetInstance();
    if (stats) {
        stats->SaveModeUnlocks();
        return;
    }
    // Outside the run scene there are no run statistics: the same keys, the same save.
    PlayerProfile::SetInt(Id::MODE_UNLOCKED_MASSACRE, modeUnlockStates[1]);
    // Slots 1 to 3 are written here and slot 0 is not, so the state table must hold at least four
    // entries.
    PlayerProfile::SetInt(Id::MODE_UNLOCKED_HARDCORE, modeUnlockStates[2]);
    PlayerProfile::SetInt(Id::MODE_UNLOCKED_FLASHLIGHT, modeUnlockStates[3]);
    PlayerProfile::Save();
}

// The threshold has to equal the level exactly: with thresholds 0, 3 and 5, level 5 gives 2 but
// level 6 gives -1.
int script_unlockManager::GetRecentModeUnlocked() const {
    const int level = missionLevel();
    for (std::size_t k = 0; k < modeUnlocks.size(); ++k)
        if (modeUnlocks[k] == level) return int(k);
    return -1;
}

// Takes the first threshold above the level in table order, which is the nearest one only while
// modeUnlocks ascends.
int script_unlockManager::GetNextModeUnlock() const {
    const int level = missionLevel();
    for (std::size_t k = 0; k < modeUnlocks.size(); ++k)
        if (modeUnlocks[k] > level) return int(k);
    return -1;
}

int script_unlockManager::GetNextModeUnlockLevel() const {
    const int next = GetNextModeUnlock();
    return next < 0 ? -1 : modeUnlocks[std::size_t(next)];
}

// ---- dogs

const CompanionRow* script_unlockManager::GetNextDailyChallengeDogUnlock() const {
    // Ends as the locked daily challenge dog that needs the fewest challenges, or null when none
    // is left. The companion table owns the row.
    const CompanionRow* best = nullptr;
    for (const auto& row : CompanionData::Instance().Info()) {
        if (!row->UnlockData.IsUnlockedbyDC() || IsDogUnlocked(row->cloudID)) continue;
        // On equal requirements the later row replaces the earlier one.
        if (!best || best->UnlockData.DailyChallengesComplete >= row->UnlockData.DailyChallengesComplete)
            best = row.get();
    }
    return best;
}

// The count comes from the manager or, without one, from the profile. Reaching the requirement
// exactly is enough.
bool script_unlockManager::NewDCDogToUnlock(const CompanionRow& data) const {
    const DailyChallengeManager* dc = challenges();
    const int completed =
        dc ? dc->GetNumberOfChallengesComplete() : PlayerProfile::GetInt(Id::DC_NUM_CHALLENGES_COMPLETE);
    return completed >= data.UnlockData.DailyChallengesComplete;
}

bool script_unlockManager::NewDCDogToUnlock() const {
    const CompanionRow* next = GetNextDailyChallengeDogUnlock();
    return next && NewDCDogToUnlock(*next);
}

int script_unlockManager::TrialsToUnlockDog() const {
    const CompanionRow* next = GetNextDailyChallengeDogUnlock();
    return next ? next->UnlockData.DailyChallengesComplete : -1;
}

// Unlocks at most one dog per call. With 10 challenges done and locked dogs at 5 and 10, the first
// call opens the dog at 5; the next call skips it as owned and opens the one at 10.
void script_unlockManager::CheckDailyChallengeUnlocks() {
    const CompanionRow* next = GetNextDailyChallengeDogUnlock();
    if (next && NewDCDogToUnlock(*next)) UnlockDog(next->ID);
}

// A stored 1 means owned and 2 means owned and selected, as BuyAndSelectDog writes them. A missing
// key or another value counts as locked.
bool script_unlockManager::IsDogUnlocked(std::string_view cloudId) const {
    if (cloudId.empty() || !PlayerProfile::HasKey(cloudId)) return false;
    const int v = PlayerProfile::GetIntUnsafe(cloudId);
    return v == 1 || v == 2;
}

void script_unlockManager::UnlockDog(std::string_view id) {
    UnlockDog(CompanionData::Instance().GetByID(id));
}

void script_unlockManager::UnlockDog(const CompanionRow* data) {
    if (data) SetDogPackOwned(data->cloudID);
}

// The old selection drops from 2 to 1 before the new dog gets its 2; the other way round, the loop
// would demote the new dog as well. With A at 2 and B at 0, A ends at 1 and B goes through 1 to 2.
void script_unlockManager::BuyAndSelectDog(const CompanionRow& data) {
    for (const auto& row : CompanionData::Instance().Info())
        if (!row->cloudID.empty() && PlayerProfile::HasKey(row->cloudID) &&
            PlayerProfile::GetIntUnsafe(row->cloudID) == 2)
            PlayerProfile::SetIntUnsafe(row->cloudID, 1);
    SetDogPackOwned(data.cloudID);
    if (!data.cloudID.empty()) PlayerProfile::SetIntUnsafe(data.cloudID, 2);
    PlayerProfile::SetInt(Id::DOG_PACK_CURRENT, data.profileIndex);
}

void script_unlockManager::SetDogPackOwned(std::string_view id) {
    engine::Log::info("SetDogPackOwned: " + std::string(id));
    if (id.empty()) return;
    // Only a missing key or a 0 is overwritten, so a selected dog keeps its 2.
    if (!PlayerProfile::HasKey(id) || PlayerProfile::GetIntUnsafe(id) == 0)
        PlayerProfile::SetIntUnsafe(id, 1);
    const CompanionRow* row = CompanionData::Instance().GetByCloudID(id);
    if (row && SpecialsData::Instance().GetByID(row->menuData.TabCategory))
        PlayerProfile::SetInt(Id::NEW_DOG_CONTENT, 1);
}

void script_unlockManager::SetDogPackOwned(PlayerProfile::CloudId id) {
    SetDogPackOwned(engine::name(id));
}

void script_unlockManager::UnlockDogPack() {
    for (Id id : {Id::DOG_PACK_DOBERMAN, Id::DOG_PACK_BELGIANMALINOIS, Id::DOG_PACK_MASTIFF,
                  Id::DOG_PACK_WOLF, Id::DOG_PACK_ALL})
        SetDogPackOwned(id);
}

// Writes the state as given: no other dog is demoted from 2 and no new-content flag is raised.
void script_unlockManager::SetDogPackState(std::string_view cloudId, int state) {
    if (!cloudId.empty()) PlayerProfile::SetIntUnsafe(cloudId, state);
}

// ---- zombie packs

void script_unlockManager::SetZombiePackState(PlayerProfile::CloudId key, int state) {
    PlayerProfile::SetInt(key, state);
}

// Does nothing once the stored state is nonzero. The pack is stored before the popup work, so it
// is owned whichever branch follows.
void script_unlockManager::UnlockFreeZombiePack() {
    if (PlayerProfile::GetInt(Id::ZOMBIE_PACK_NAZI) != 0) return;
    PlayerProfile::SetInt(Id::ZOMBIE_PACK_NAZI, 1);
    script_popupManager* popups = script_popupManager::Find();
    if (popups && popups->GetActivePopup() &&
        popups->KindOf(popups->GetActivePopup()) == script_popupManager::POPUPS::STORE) {
        if (auto* store = dynamic_cast<script_storeMenu*>(popups->GetActivePopup())) {
            // An open store starts the download at once, so this path skips both the notice and
            // the new-content flag.
            store->StartDownloadingUnlockedZombiePack(std::string(kFreeZombiePack));
            return;
        }
    }
    if (script_popupManager* manager = popups ? popups : script_popupManager::Instance())
        manager->LaunchGenericPopup("TXT_ZOMBIEPACKINARMORY");
    PlayerProfile::SetInt(Id::NEW_STORE_CONTENT, 1);
    engine::Log::info("Setting zombie new store icon to 1");
}
