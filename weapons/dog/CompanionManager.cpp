/*
 * Renews the run's dogs whenever Init runs: first the player's own, kept if its row is still the
 * right one and otherwise destroyed and spawned anew, then the grave dogs, which are destroyed,
 * chosen and created again. Choosing fills AvailableDogs with pointers into the dog table; loading
 * turns these into objects in GraveDogs, where GetFreeCompanion finds one that waits. Both kinds
 * come out of CreateDog, which needs a registered template. The unlock, perk and daily challenge
 * managers are taken from the game root if it has them, else from their own instance().
 */
#include "weapons/dog/CompanionManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/Hollowfield.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/perks/PerkBoostManager.h"
#include "progression/perks/script_perkManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "weapons/WeaponDLCManager.h"

namespace {
using PERK = script_perkManager::PERK;

// The engine's seeded generator as a standard bit source, so a shuffle repeats with the seed.
struct EngineBits {
    using result_type = std::uint32_t;
    static constexpr result_type min() { return 0; }
    // The shuffle scales its draws by this range, so it must match what nextU32 gives; a wrong
    // bound would skew the order.
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
    result_type operator()() { return engine::Random::generator().nextU32(); }
};

// May return null, and then no owned dog is offered for the graves.
const script_unlockManager* unlocks() {
    const Hollowfield* root = Hollowfield::Instance();
    return root && root->unlockManager ? root->unlockManager.get() : script_unlockManager::instance();
}
}  // namespace

void CompanionManager::GivePerkDogNextRun() {
    Hollowfield* root = Hollowfield::Instance();
    script_perkManager* perks =
        root && root->perkManager ? root->perkManager.get() : script_perkManager::instance();
    if (!perks) return;
    perks->SetPerkActive(PERK::DOG, true);
    perks->perksFree = true;
}

bool CompanionManager::dogPerkActive() {
    const Hollowfield* root = Hollowfield::Instance();
    const script_perkManager* perks =
        root && root->perkManager ? root->perkManager.get() : script_perkManager::instance();
    return perks && perks->IsPerkActive(PERK::DOG);
}

// Also null when the challenge is active but GetDogData gives no row; callers then go on as if
// there were no challenge dog.
const CompanionData::Data* CompanionManager::dailyChallengeDog() {
    const Hollowfield* root = Hollowfield::Instance();
    const DailyChallengeManager* dc = root && root->dailyChallengeManager ? root->dailyChallengeManager.get()
                                                                          : DailyChallengeManager::instance();
    return dc && dc->IsDailyChallengeDogActive() ? dc->GetDogData() : nullptr;
}

void CompanionManager::Init() {
    if (dogPerkActive()) {
        if (!HasValidCompanion()) {
            DestroyCompanion();
            SpawnCompanion();
        }
        // A dog destroyed just now still counts as a child until the frame ends, so a second
        // dog comes only with a fresh scene.
        Hollowfield* root = Hollowfield::Instance();
        PerkBoostManager* boosts = root ? root->GetPerkBoostManager() : nullptr;
        if (boosts && boosts->IsPerkBoostedThisRun(PERK::DOG) && transform().childCount() <= 1)
            SpawnCompanion();
        if (companion) companion->Init();
    } else {
        DestroyCompanion();
    }
    // The order of these three matters: LoadCompanionsOnGraves reads AvailableDogs, and it clears
    // GraveDogs without destroying the old dogs, so they have to be gone before.
    DestroySpawnableDogs();
    ListOutAvailableCompanion();
    LoadCompanionsOnGraves();
}

engine::GameObject* CompanionManager::GetFreeCompanion() const {
    for (const auto& g : GraveDogs) {
        const script_companion* dog = g ? g->getComponent<script_companion>() : nullptr;
        if (dog && dog->DogState == script_companion::COMPANION_STATE::BEHIND_PLAYER_ON_HALT) return g.get();
    }
    return nullptr;
}

// Compares row addresses, so a change of the player's current dog makes the spawned one invalid
// and Init replaces it.
bool CompanionManager::HasValidCompanion() const {
    return companionObject && currentData && currentData == CompanionData::Instance().GetCurrentData();
}

void CompanionManager::SpawnCompanion() {
    const CompanionData::Data* dc = dailyChallengeDog();
    const CompanionData::Data* row = dc ? dc : CompanionData::Instance().GetCurrentData();
    currentData = row;
    if (!row) {
        engine::Log::error("[CompanionManager] the dog table has no row for the player's current dog");
        return;
    }
    engine::GameObject* dog = CreateDog(*row, &transform());
    if (!dog) return;
    // A second dog takes over companionObject and companion; the first is then reachable only
    // through perkDogs_ and the parent.
    companionObject = dog;
    companion = dog->getComponent<script_companion>();
    // The mark keeps DogMaul from sending this dog away after its bites.
    if (companion) companion->isPerkDog = true;
    perkDogs_.emplace_back(dog);
}

void CompanionManager::DestroyCompanion() {
    if (!companionObject) return;
    // A boosted run spawned two; neither may stay once the perk is off.
    for (auto& d : perkDogs_)
        if (d && !d->destroyPending()) engine::destroy(d.get());
    perkDogs_.clear();
    if (!companionObject->destroyPending()) engine::destroy(companionObject.get());
    companion.reset();
    currentData = nullptr;
    companionObject.reset();
}

void CompanionManager::DestroySpawnableDogs() {
    for (auto& g : GraveDogs)
        if (g) engine::destroy(g.get());
    GraveDogs.clear();
}

void CompanionManager::ListOutAvailableCompanion() {
    AvailableDogs.clear();
    std::string dcResource;
    if (const CompanionData::Data* dc = dailyChallengeDog()) {
        // The challenge dog needs no unlock and takes one of the places: with NumOfDogSpawn at 5,
        // four are left for owned dogs.
        AvailableDogs.push_back(dc);
        dcResource = dc->resourceName;
    }
    const CompanionData& table = CompanionData::Instance();
    const CompanionData::Data* current = table.GetCurrentData();
    const bool perkOn = dogPerkActive();
    const script_unlockManager* registry = unlocks();
    candidates_.clear();
    for (const auto& row : table.Info()) {
        if (!registry || !registry->IsDogUnlocked(row->cloudID)) continue;
        // The daily challenge's dog (or, without one, rows that name no template).
        if (row->resourceName == dcResource) continue;
        // The player's own dog already runs alongside.
        if (perkOn && row.get() == current) continue;
        candidates_.push_back(row.get());
    }
    Shuffle(candidates_.begin(), candidates_.end());
    for (const CompanionData::Data* row : candidates_) {
        if (int(AvailableDogs.size()) >= NumOfDogSpawn) break;
        AvailableDogs.push_back(row);
    }
}

void CompanionManager::LoadCompanionsOnGraves() {
    GraveDogs.clear();
    for (const CompanionData::Data* row : AvailableDogs) {
        engine::GameObject* dog = CreateDog(*row, nullptr);
        if (!dog) continue;
        GraveDogs.emplace_back(dog);
        // This sets the state GetFreeCompanion looks for. A dog without the component stays in
        // GraveDogs but is never offered.
        if (auto* c = dog->getComponent<script_companion>()) c->GetReadyToSpawnOnGrave();
    }
}

// The order depends on the seed, on the draws made before and on the order of the rows;
// std::shuffle may also differ between standard libraries.
void CompanionManager::Shuffle(Rows::iterator x, Rows::iterator y) {
    std::shuffle(x, y, EngineBits{});
}

engine::GameObject* CompanionManager::CreateDog(const CompanionData::Data& row, engine::Transform* parent) {
    engine::Engine& eng = engine::Engine::current();
    std::string path;
    if (row.InBundle) {
        path = row.resourceName;
    } else {
        const Hollowfield* root = Hollowfield::Instance();
        if (const WeaponDLCManager* source = root ? root->weaponDLCManager.get() : nullptr)
            path = source->GetAsset(row.resourceName, WeaponDLCManager::DLCAssetType::DOG);
    }
    // The path has to be exactly the one registerDogTemplates used. For a row outside the bundle
    // it is also empty when there is no game root or content source.
    if (path.empty() || !eng.hasTemplate(path)) {
        engine::Log::error("[CompanionManager] no template for the dog \"" + row.ID + "\" (" +
                           row.resourceName + ")");
        return nullptr;
    }
    return eng.instantiate(path, parent);
}
