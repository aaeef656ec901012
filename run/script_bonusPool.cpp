/*
 * Schedules the pickups of a run and settles what taking one gives. start() fills the pickups'
 * weapon tables and subscribes to the player's contacts; Init() loads the record distances and
 * sets the first drop. From then on update() compares the run distance with dropNow and the stored
 * distances, places crates and graves, and has CreateNewDropDistance() choose the next drop.
 * Crates take their weapon from three groups that FillBag() builds and PickFromBag() draws from,
 * so no crate appears while all three are empty. Contacts end in PickUpWeapon(), which hands over
 * the weapon and updates the counters.
 */
#include "run/script_bonusPool.h"

#include <algorithm>
#include <cmath>

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/AnalyticsHelper.h"
#include "engagement/BrandIntegrationManager.h"
#include "engagement/SocialUpsellManager.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/perks/PerkBoostManager.h"
#include "progression/perks/script_perkManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/BonusCrowGroup.h"
#include "run/GravePopup.h"
#include "run/script_bonusAction.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "run/world/DogGraveSpawner.h"
#include "run/world/script_worldEverything.h"
#include "ui/hud/HUDDigits.h"
#include "ui/hud/InGamePopupManager.h"
#include "ui/hud/script_HUDMenu.h"
#include "weapons/dog/CompanionManager.h"
#include "weapons/script_weaponAction.h"
#include "weapons/tables/WeaponData.h"

using GAME_MODE = Hollowfield::GAME_MODE;
using PERK = script_perkManager::PERK;
using BONUS_TYPE = script_bonusAction::BONUS_TYPE;
using Id = PlayerProfile::CloudId;

namespace {
bool perkActive(PERK p) {
    script_perkManager* perks = script_perkManager::instance();
    return perks && perks->IsPerkActive(p);
}

bool contains(const std::vector<int>& list, int w) {
    return std::find(list.begin(), list.end(), w) != list.end();
}

void removeValue(std::vector<int>& list, int w) {
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

bool online() {
    return engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
}

engine::AudioSource* soundOf(const char* objectName) {
    engine::GameObject* g = engine::GameObject::find(objectName);
    return g ? g->getComponent<engine::AudioSource>() : nullptr;
}

InGamePopup* queuePopup(InGamePopupManager::InGamePopupType type) {
    script_HUDMenu* hud = script_HUDMenu::instance();
    InGamePopupManager* popups = hud ? hud->inGamePopupMgr.get() : nullptr;
    return popups ? popups->QueueUpPopups(type) : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- lifecycle

void script_bonusPool::start() {
    MissionWeapons.clear();
    RecentUnlockedWeapons.clear();
    NormalSpawnRateWeapons.clear();
    AddToRestartList();
    if (engine::AudioSource* s = soundOf("AudioPickupCrate")) crateSound = s;
    if (engine::AudioSource* s = soundOf("AudioPickupGrave")) graveSound = s;
    preparePickups();
    // The flag keeps a second start() from subscribing again, which would send each contact to
    // PickUpWeapon() twice.
    if (moveAction && !subscribed_) {
        contactToken_ = moveAction->PlayerContact.add(
            [self = engine::Ref<script_bonusPool>(this)](engine::Collider& c) {
                if (self) self->PickUpWeapon(c);
            },
            lifeToken());
        subscribed_ = true;
    }
}

void script_bonusPool::onDestroy() {
    if (subscribed_ && moveAction) moveAction->PlayerContact.remove(contactToken_);
    subscribed_ = false;
}

void script_bonusPool::preparePickups() {
    ensureGraveTemplates();
    const WeaponData& table = WeaponData::Instance();
    const int n = table.WeaponCount();
    const auto size = std::size_t(std::max(n, 1));
    std::vector<script_bonusAction*> withAmmo, graves;
    for (const auto& crate : weaponCrates)
        if (crate) withAmmo.push_back(crate.get());
    // The social grave is in both lists: it needs ammunition figures like a crate and a decoration
    // like a grave. The two death graves take their ammunition from the profile instead.
    if (upsellGrave) withAmmo.push_back(upsellGrave.get());
    for (const auto& g : {lastDeath, bestDeath, upsellGrave})
        if (g) graves.push_back(g.get());
    for (script_bonusAction* b : withAmmo) {
        b->ammoCount.assign(size, 0);
        b->ammoRandomLowXHighY.assign(size, engine::Vec2(0.0f));
    }
    for (script_bonusAction* b : graves) {
        b->accessoryNames.assign(size, std::string());
        b->accessoryNames[0] = "graveNone";
    }
    engine::Log::info("BonusPool: WeaponCount" + std::to_string(n));
    for (int i = 1; i < n; ++i) {
        const WeaponData::PikUpData& pickup = table.Get(i)->PickUpData;
        for (script_bonusAction* b : withAmmo) {
            b->ammoCount[std::size_t(i)] = pickup.Ammo;
            b->ammoRandomLowXHighY[std::size_t(i)] = {pickup.AmmoRandomLow, pickup.AmmoRandomHigh};
        }
        for (script_bonusAction* b : graves) {
            b->accessoryNames[std::size_t(i)] = pickup.GraveAssetID;
            engine::Log::info("BonusPool AccessoryName: " + pickup.GraveAssetID);
        }
    }
}

void script_bonusPool::Init() {
    dropCount = 0;
    isUpsellSpawned = false;
    bestSpawn = lastSpawn = true;
    // Has to be reset before CreateNewDropDistance(), which takes dropNow as the previous drop; a
    // value left from the last run would push the first drop beyond it.
    dropNow = -1.0f;
    switch (Hollowfield::CurrentMode()) {
        case GAME_MODE::CLASSIC:
            bestDistance = PlayerProfile::GetInt(Id::bestDistance);
            lastDistance = PlayerProfile::GetInt(Id::lastDistance);
            break;
        case GAME_MODE::HARDCORE:
            bestDistance = PlayerProfile::GetInt(Id::bestDistanceHardcore);
            lastDistance = PlayerProfile::GetInt(Id::lastDistanceHardcore);
            break;
        case GAME_MODE::MASSACRE:
            bestDistance = PlayerProfile::GetInt(Id::bestDistanceMassacre);
            lastDistance = PlayerProfile::GetInt(Id::lastDistanceMassacre);
            break;
        case GAME_MODE::PITCHBLACK:
            bestDistance = PlayerProfile::GetInt(Id::bestDistanceFlashlight);
            lastDistance = PlayerProfile::GetInt(Id::lastDistanceFlashlight);
            break;
        default:
            break;
    }
    // No record yet. Equal distances stop update() from placing the last-death grave, and -1000
    // puts the best-death grave 1000 behind the start instead of on the track ahead.
    if (bestDistance == 0) bestDistance = lastDistance = -1000;
    CreateNewDropDistance();
    placeCrows();
}

void script_bonusPool::placeCrows() {
    if (localCrows) engine::destroy(&localCrows->gameObject());
    localCrows.reset();
    if (!Hollowfield::isDeviceFast() || crowPrefab.empty()) return;
    engine::Engine& e = engine::Engine::current();
    if (!e.hasTemplate(crowPrefab)) return;
    engine::GameObject* flock = e.instantiate(crowPrefab, &transform());
    BonusCrowGroup* crows = flock ? flock->getComponent<BonusCrowGroup>() : nullptr;
    if (!crows) return;
    localCrows = crows;
    crows->SetLanding(true);
    for (const auto& crate : weaponCrates)
        if (crate) crows->chaseObjects.emplace_back(&crate->transform());
    if (dogSpawner)
        for (const auto& prop : dogSpawner->PropPool())
            if (auto* dog = prop ? prop->getComponentInChildren<script_bonusAction>(true) : nullptr) {
                dog->crowsEnabled = true;
                crows->chaseObjects.emplace_back(&dog->transform());
            }
    if (perkActive(PERK::SKIP_AHEAD))
        if (script_perkManager* perks = script_perkManager::instance())
            flock->transform().setPosition({0.0f, 0.0f, perks->startingDistanceBonus});
}

// ---------------------------------------------------------------- drop schedule

void script_bonusPool::CreateNewDropDistance() {
    // Every try counts as a drop and starts from the refused distance, so with a positive
    // minSpawnDistance each candidate lies farther along the track than the one before.
    for (int tries = 1;; ++tries) {
        const float previous = dropNow;
        ++dropCount;
        const float m = perkActive(PERK::MORE_DROPS) ? PerkBoostManager::ValueOf(PERK::MORE_DROPS) : 1.0f;
        const bool neverPickedUp = PlayerProfile::GetInt(Id::WeaponsPickedUp) == 0;
        float base = previous;
        // A player who has never picked up a weapon gets the first drop around 200 whatever the
        // mode's period, unless the starting weapon perk is active or the mode is PITCHBLACK.
        if (dropCount == 1 && neverPickedUp && !perkActive(PERK::STARTING_WEAPON) &&
            Hollowfield::CurrentMode() != GAME_MODE::PITCHBLACK) {
            base = 200.0f;
        } else {
            switch (Hollowfield::CurrentMode()) {
                case GAME_MODE::CLASSIC:
                    base = m * float(dropCount * classicWeaponDropPeriod);
                    break;
                case GAME_MODE::MASSACRE:
                    base = m * float(dropCount * massacreWeaponDropPeriod);
                    break;
                case GAME_MODE::HARDCORE:
                    base = m * float(dropCount * hardcoreWeaponDropPeriod);
                    break;
                case GAME_MODE::PITCHBLACK:
                    base = 0.0f;
                    break;
                default:
                    break;
            }
        }
        // The periods count from distance 0 and not from the last drop, so the perk's bonus has to
        // go into every drop, not just the first.
        if (perkActive(PERK::SKIP_AHEAD)) base += PerkBoostManager::ValueOf(PERK::SKIP_AHEAD);
        if (perkActive(PERK::HEADSTART750)) base += PerkBoostManager::ValueOf(PERK::HEADSTART750);
        // r is a fraction of the distance and not a length, so the spread grows with the run. With
        // a period of 300 and no perks, the second drop has a base of 600; an r of 0.25 makes it
        // 750, but after a previous drop at 720 and with a minSpawnDistance of 50 the result is
        // 770.
        const float r = engine::Random::range(-dropDistanceVariationClose, dropDistanceVariationFar);
        dropNow = std::trunc(std::max(previous + minSpawnDistance, base * (1.0f + r)));
        if (!worldScript || worldScript->CanSpawnHere(dropNow)) break;
        // Ends the search when the world keeps refusing; the last candidate is taken, since
        // otherwise this loop could hold up the frame forever.
        if (tries >= kMaxDropTries) {
            engine::Log::warning("[BonusPool] the world refused " + std::to_string(tries) +
                                 " drop distances; taking " + std::to_string(int(dropNow)));
            break;
        }
    }
}

// ---------------------------------------------------------------- frame step

void script_bonusPool::update() {
    if (startingWeaponDue_) {
        startingWeaponDue_ = false;
        handOutStartingWeapon();
    }
    if (!moveAction) return;
    const float d = moveAction->distanceCount;
    const engine::Vec3 player = moveAction->transform().position();
    // dropNow is a run distance, while placing needs a world position, so the spawn methods add
    // the gap to the current distance to the player's z. At distance 500 with a bonusSpawnPosZ of
    // 100, a drop at 580 is due and lands 80 ahead of the player.
    if (dropNow < d + float(bonusSpawnPosZ) && Hollowfield::CurrentMode() != GAME_MODE::PITCHBLACK &&
        script_moveAction::gameGoing()) {
        // The social grave takes the place of one crate, at most once per Init(), and only with
        // its offer available and a network connection.
        if (PlayerProfile::GetInt(Id::MICROGOAL_LEVEL) >= 3 && !isUpsellSpawned && upsellGrave &&
            SocialUpsellManager::Instance().IsUpsellAvailable() && online()) {
            spawnUpsellGrave();
        } else {
            spawnNewCrate(true);
        }
    }
    // With equal distances both graves would stand on the same spot, so just the best one is
    // placed. Each flag allows one placement per Init().
    if (bestDistance != lastDistance && lastSpawn && lastDeath &&
        d + float(bonusSpawnPosZ) > float(lastDistance)) {
        lastDeath->AddToPlayfield({player.x, 0.0f, player.z + (float(lastDistance) - d)});
        lastSpawn = false;
    }
    if (bestSpawn && bestDeath && d + float(bonusSpawnPosZ) > float(bestDistance)) {
        bestDeath->AddToPlayfield({player.x, 0.0f, player.z + (float(bestDistance) - d)});
        bestSpawn = false;
    }
}

float script_bonusPool::lateralOffset() const {
    // Until the first weapon pickup, looked up in the profile and in this run's counter, drops
    // stay straight ahead of the player; later ones are spread sideways.
    const bool neverPickedUp = PlayerProfile::GetInt(Id::WeaponsPickedUp) == 0 &&
                               (!trackerScript || trackerScript->currentWeaponsPickedUp == 0);
    if (neverPickedUp || !moveAction) return 0.0f;
    const float w = moveAction->GetWeaponSpawnOffset();
    return engine::Random::range(-w, w);
}

int script_bonusPool::pickRecentMarked() const {
    PlayerProfile::IntDict marks = PlayerProfile::GetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST);
    const int fresh = Hollowfield::Instance() ? Hollowfield::Instance()->RecentlyUnlockedEffectTurns : 3;
    if (!marks) return 0;
    // Only a mark equal to the full number of turns passes: with 3 turns a weapon marked 3 goes
    // ahead of the draw, while one marked 2 has to be drawn from its group like the rest. A result
    // of 0 tells spawnNewCrate() to draw.
    for (int w : RecentUnlockedWeapons) {
        auto it = marks->find(w);
        if (it != marks->end() && it->second == fresh) return w;
    }
    return 0;
}

void script_bonusPool::spawnNewCrate(bool crows) {
    script_bonusAction* crate = nullptr;
    for (const auto& c : weaponCrates)
        if (c && c->IsAvailable()) {
            crate = c.get();
            break;
        }
    const bool bagEmpty =
        MissionWeapons.empty() && RecentUnlockedWeapons.empty() && NormalSpawnRateWeapons.empty();
    if (!crate || bagEmpty || !Hollowfield::Instance() || !Hollowfield::Instance()->HasCompleteFirstGameRun())
        return;  // tried again next frame
    int weapon = pickRecentMarked();
    if (weapon == 0) weapon = PickFromBag();
    const float offset = lateralOffset();
    const engine::Vec3 player = moveAction->transform().position();
    crate->AddToPlayfield({player.x + offset, 0.0f, player.z + (dropNow - moveAction->distanceCount)});
    crate->bonusInWeaponArray = weapon;
    crate->ammo = crate->GetGenerateRandomAmmoCount(weapon);
    crate->crowsEnabled = crows;
    CreateNewDropDistance();
}

void script_bonusPool::spawnUpsellGrave() {
    const float offset = lateralOffset();
    const engine::Vec3 player = moveAction->transform().position();
    // Just the position is set, as the grave got its weapon and ammunition in its own Init(). The
    // next drop is worked out last because this line still needs the old dropNow; the same holds
    // for a crate.
    upsellGrave->AddToPlayfield({player.x + offset, 0.0f, player.z + (dropNow - moveAction->distanceCount)});
    isUpsellSpawned = true;
    CreateNewDropDistance();
}

// ---------------------------------------------------------------- the bag

int script_bonusPool::PickFromBag() {
    // s is the mission share and t the recent one, in percent; normal weapons get the rest. An
    // empty group's share passes to the mission weapons or, without any, to the recent ones. With
    // rates of 30, 20 and 50, all groups filled gives 30/20/50, no recent weapons 50/0/50, no
    // normal ones 80/20/0, and only recent ones 0/100/0.
    const bool M = !MissionWeapons.empty(), R = !RecentUnlockedWeapons.empty(),
               N = !NormalSpawnRateWeapons.empty();
    if (!M && !R && !N) return 0;
    int s = M ? MissionWeaponBaseSpawnRate : 0;
    if (s > 0) {
        if (!R) s += RecentUnlockedWeaponBaseSpawnRate;
        if (!N) s += NormalSpawnRate;
    }
    int t = R ? RecentUnlockedWeaponBaseSpawnRate : 0;
    if (t > 0) {
        if (!M) t += MissionWeaponBaseSpawnRate;
        if (s == 0 && !N) t += NormalSpawnRate;
    }
    // The daily trial weapon is rolled for ahead of the groups, so it can come out although no
    // group lists it, but not when all three are empty.
    if (DailyChallengeWeaponTrial != 0)
        if (DailyChallengeManager* dc = DailyChallengeManager::instance())
            if (dc->IsInCorrectMode() && !dc->IsChallengeCompleted() &&
                engine::Random::range(0, 100) <= DailyChallengeWeaponSpawnRate)
                return DailyChallengeWeaponTrial;
    // a is capped at 100 and b at what a leaves, so together they cannot pass 100: shares of 80
    // and 40 become 80 and 20.
    const int a = std::min(s, 100);
    const int b = std::min(100 - a, t);
    NormalSpawnRate = std::max(NormalSpawnRate, 100 - a - b);
    const int v = engine::Random::range(0, 100);
    const std::vector<int>* list = v < a       ? &MissionWeapons
                                   : v < a + b ? &RecentUnlockedWeapons
                                               : &NormalSpawnRateWeapons;
    // Shares that do not add up to 100 may point at an empty group; take the first that has weapons.
    if (list->empty()) list = M ? &MissionWeapons : R ? &RecentUnlockedWeapons : &NormalSpawnRateWeapons;
    return (*list)[std::size_t(engine::Random::range(0, int(list->size())))];
}

void script_bonusPool::FillBag(int count) {
    (void)count;
    const WeaponData& table = WeaponData::Instance();
    const auto rows = table.Info();
    DailyChallengeWeaponTrial = 0;
    if (DailyChallengeManager* dc = DailyChallengeManager::instance())
        if (const auto* challenge = dc->GetCurrentDailyChallenge();
            challenge && challenge->contentType == DailyChallengeManager::ContentType::WEAPON)
            if (const WeaponData::Data* row =
                    table.GetByWeaponID(PlayerProfile::GetString(Id::DC_CURRENT_TRIAL_CONTENT)))
                DailyChallengeWeaponTrial = row->Index;
    MissionWeapons.clear();
    RecentUnlockedWeapons.clear();
    NormalSpawnRateWeapons.clear();

    script_unlockManager* unlocks = script_unlockManager::instance();
    // A row without positive firing times is logged by the table and never handed out.
    auto available = [&](int w) {
        const WeaponData::Data* row = table.Get(w);
        return row && row->HasPositiveTiming() && unlocks && unlocks->IsWeaponAvailable(w);
    };
    // An open weapon-kill goal brings in the available rows whose trackableID is the ID of the
    // required weapon, so several rows can serve one goal. A weapon wanted by two goals is listed
    // twice and is so drawn more often within the group.
    if (script_microgoalManager* goals = script_microgoalManager::instance())
        for (const script_microgoals* goal : goals->activeGoals) {
            if (!goal || goal->goal != script_microgoals::MG_TYPE::WEAPON_KILLS || goal->achieved) continue;
            const WeaponData::Data* required = table.Get(goal->restriction);
            if (!required) continue;
            for (const auto& row : rows)
                if (row->trackableID == required->ID && available(row->Index))
                    MissionWeapons.push_back(row->Index);
        }

    PlayerProfile::IntDict recent = PlayerProfile::GetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST);
    auto sortIn = [&](int w) {
        if (recent && recent->count(w))
            RecentUnlockedWeapons.push_back(w);
        else
            NormalSpawnRateWeapons.push_back(w);
    };
    const int count_ = unlocks ? int(unlocks->weaponUnlockData.size()) : 0;
    // Weapons already in the mission group are kept out of the other two, so that a weapon's odds
    // come from a single share. Row 0 is no weapon and is left out.
    for (int w = 1; w < count_; ++w) {
        if (Hollowfield::CurrentMode() == GAME_MODE::HARDCORE) {
            // The selection index is one below the weapon row, hence w - 1. In hardcore a weapon
            // the player did not select is also taken out of the mission group, in every copy.
            if (unlocks->IsWeaponSelected(w - 1) && available(w)) {
                if (!contains(MissionWeapons, w)) sortIn(w);
            } else {
                removeValue(MissionWeapons, w);
            }
        } else if (available(w) && !contains(MissionWeapons, w)) {
            sortIn(w);
        }
    }
    // Shuffled so that the trimming below, which takes from the back, drops a random choice and
    // not always the highest rows.
    for (std::size_t i = 0; i < NormalSpawnRateWeapons.size(); ++i) {
        const auto j = std::size_t(engine::Random::range(int(i), int(NormalSpawnRateWeapons.size())));
        std::swap(NormalSpawnRateWeapons[i], NormalSpawnRateWeapons[j]);
    }
    const std::size_t most = std::size_t(
        std::max(Hollowfield::Instance() ? Hollowfield::Instance()->maxNumOfWeaponsToLoad : 6, 0));
    // Normal weapons go first, then recent ones, and mission weapons last. With a limit of 6 and
    // groups of 2 mission, 3 recent and 4 normal weapons, three normal ones go and 2, 3 and 1
    // remain.
    while (MissionWeapons.size() + RecentUnlockedWeapons.size() + NormalSpawnRateWeapons.size() > most) {
        if (!NormalSpawnRateWeapons.empty())
            NormalSpawnRateWeapons.pop_back();
        else if (!RecentUnlockedWeapons.empty())
            RecentUnlockedWeapons.pop_back();
        else
            MissionWeapons.pop_back();
    }
}

// ---------------------------------------------------------------- pickups

void script_bonusPool::handOutStartingWeapon() {
    if (Hollowfield::CurrentMode() == GAME_MODE::MASSACRE) {
        // The crate serves as a carrier and is not placed on the track. It is the last in the
        // list, which spawnNewCrate() reaches last because it searches from the front.
        script_bonusAction* crate = weaponCrates.empty() ? nullptr : weaponCrates.back().get();
        const int weapon = PickFromBag();
        if (!crate || weapon == 0) {
            engine::Log::warning("[BonusPool] no massacre starting weapon: no crate or an empty bag");
            return;
        }
        crate->bonusInWeaponArray = weapon;
        crate->ammo = crate->GetGenerateRandomAmmoCount(weapon);
        // PickUpWeapon() ignores a pickup already marked as taken, so an earlier mark has to go.
        // The false passed below keeps this weapon out of currentWeaponsPickedUp and skips the
        // crate sound.
        crate->pickedUp = false;
        PickUpWeapon(*crate, false);
        return;
    }
    engine::Log::info("PickUpStartingWeapon called not in Massacre mode");
    PerkBoostManager* boosts =
        Hollowfield::Instance() ? Hollowfield::Instance()->GetPerkBoostManager() : nullptr;
    const bool boosted = boosts && boosts->IsPerkBoostedThisRun(PERK::STARTING_WEAPON);
    engine::Log::info(boosted ? "PickUpStartingWeapon boosted" : "PickUpStartingWeapon not boosted");
    // Outside massacre the weapon is fixed and needs no crate, so it goes straight to the weapon
    // object: row 5 with 4 ammunition when the perk is boosted for this run, else row 1 with 12.
    if (!weaponObject) return;
    if (boosted)
        weaponObject->SwapWeapons(5, 4.0f);
    else
        weaponObject->SwapWeapons(1, 12.0f);
}

void script_bonusPool::PickUpWeapon(engine::Collider& collider) {
    // The pickup component is looked for on the collider's parent; a contact with anything else
    // finds none and is ignored.
    engine::Transform* parent = collider.transform().parent();
    if (auto* bonus = parent ? parent->gameObject().getComponent<script_bonusAction>() : nullptr)
        PickUpWeapon(*bonus, true);
}

void script_bonusPool::PickUpWeapon(script_bonusAction& bonus, bool pickedUp) {
    // Further contacts with the same pickup do nothing; the mark lets just the first one count
    // until AddToPlayfield() or Init() clears it.
    if (bonus.HasBeenPickedUp()) return;
    bonus.SetWeaponPickedUp();
    script_unlockManager* unlocks = script_unlockManager::instance();
    switch (bonus.type) {
        case BONUS_TYPE::SOCIAL_UPSELL_GRAVE: {
            // The offer gets a weapon name only while that weapon is locked and, with freemium
            // features off, only if the player can afford it. The popup and UpsellCollected()
            // follow in either case.
            if (unlocks && !unlocks->IsWeaponUnlocked(bonus.weaponName)) {
                const bool freemiumOff =
                    Hollowfield::Instance() && Hollowfield::Instance()->deactivateFreemiumFeatures;
                if (!freemiumOff || unlocks->CanAffordWeapon(bonus.bonusInWeaponArray, false))
                    SocialUpsellManager::Instance().WeaponName = bonus.weaponName;
            }
            InGamePopup* popup = queuePopup(InGamePopupManager::InGamePopupType::SOCIAL_UPSELL_GRAVE);
            if (auto* grave = dynamic_cast<GravePopup*>(popup)) grave->SetupData(bonus.weaponName);
            SocialUpsellManager::Instance().UpsellCollected();
            break;
        }
        case BONUS_TYPE::BODY_ARMOR:
            if (BrandIntegrationManager* brand = BrandIntegrationManager::Instance())
                brand->ClearRunCounterToNextArmourSpawn();
            if (script_HUDMenu* hud = script_HUDMenu::instance(); hud && hud->armorCounter)
                hud->armorCounter->gameObject().setActive(true);
            if (moveAction) moveAction->StartInvincibility();
            queuePopup(InGamePopupManager::InGamePopupType::BRAND_INTEGRATION);
            if (trackerScript) trackerScript->CollectedBrandUpsellArmor = true;
            break;
        case BONUS_TYPE::DOG:
            if (bonus.Companion) bonus.Companion->SpawnFromCrate();
            break;
        default:
            break;
    }
    if (bonus.bonusInWeaponArray != 0 && trackerScript)
        if (auto* counters = trackerScript->GetWeaponTrackableData(bonus.bonusInWeaponArray))
            counters->IncrementPickup();
    // Dogs count as neither crate nor grave. Body armour is no crate either, so it takes the grave
    // branch with its counter and sound.
    if (bonus.type != BONUS_TYPE::DOG) {
        if (bonus.type == BONUS_TYPE::WEAPON_CRATE) {
            if (pickedUp) {
                if (trackerScript) ++trackerScript->currentWeaponsPickedUp;
                if (crateSound && !crateSound->isPlaying()) crateSound->play();
            }
        } else {
            if (trackerScript) ++trackerScript->currentGravesPickedUp;
            if (graveSound) graveSound->play();
        }
    }
    // An empty grave holds 0 ammunition and so leaves the player's current weapon alone.
    if (bonus.ammo > 0.0f && weaponObject) {
        weaponObject->SwapWeapons(bonus.bonusInWeaponArray, bonus.ammo);
        if (AnalyticsHelper* helper = AnalyticsHelper::GetInstance()) helper->GotWeapon();
    }
}

// Each placed pickup must be more than bonusClear away along the track; those not placed pass at
// once. Armour is asked through its own spawner, and without one it sets no limit.
bool script_bonusPool::CanSpawnHere(float zDist) const {
    for (const auto& b : {bestDeath, lastDeath, upsellGrave})
        if (b && !b->CanSpawnHere(zDist, bonusClear)) return false;
    for (const auto& crate : weaponCrates)
        if (crate && !crate->CanSpawnHere(zDist, bonusClear)) return false;
    return !bodyArmorSpawner || bodyArmorSpawner->CanSpawnHere(zDist);
}
