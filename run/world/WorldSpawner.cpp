// The spawner of the run world: the time schedule over the spawn-rate table, the shuffled
// pools used as rings, the placing of zombies, stumps, trees, side objects and dandelions ahead
// of the camera, and the hazard colliders that ride on the nearest zombies and trees.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "core/util/Number.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "progression/perks/PerkBoostManager.h"
#include "progression/perks/script_perkManager.h"
#include "run/RunUtil.h"
#include "run/input/TouchControls2.h"
#include "run/script_bonusPool.h"
#include "run/script_moveAction.h"
#include "run/world/script_barrel.h"
#include "run/world/script_enemyAction.h"
#include "run/world/script_farmProps.h"
#include "run/world/script_propsSpawner.h"
#include "run/world/script_worldEverything.h"

using engine::GameObject;
using engine::Vec3;
using PERK = script_perkManager::PERK;
using GAME_MODE = Hollowfield::GAME_MODE;

namespace {
// These index emptyLogged_, one slot per set, so each set's warning is tracked separately.
constexpr int kZombieSetLog = 0, kStumpSetLog = 1, kLightTreeSetLog = 2, kTreeSetLog = 3;

float zOf(const GameObject* g) {
    return g->transform().position().z;
}

float sqrDistance(const Vec3& a, const Vec3& b) {
    const Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}
}  // namespace

// ---------------------------------------------------------------- queue

void script_worldEverything::ObjectQueue::reserve(std::size_t n) {
    // Growing also straightens the ring: with a capacity of 8, head 6 and size 4, slots 6, 7, 0, 1
    // move to 0 to 3, and head returns to 0. An empty buffer has size 0, so the loop never takes a
    // remainder by zero. Capacity never shrinks here.
    if (n <= items_.size()) return;
    std::vector<GameObjectRef> grown(n);
    for (std::size_t i = 0; i < size_; ++i) grown[i] = items_[(head_ + i) % items_.size()];
    items_ = std::move(grown);
    head_ = 0;
}

void script_worldEverything::ObjectQueue::push(GameObject* g) {
    // Growth comes before the index is computed, because the remainder below needs a non-empty
    // buffer. The first push without a reserve makes 8 slots; later growth doubles.
    if (size_ == items_.size()) reserve(std::max<std::size_t>(8, 2 * size_));
    items_[(head_ + size_) % items_.size()] = GameObjectRef(g);
    ++size_;
}

void script_worldEverything::ObjectQueue::pop() {
    if (size_ == 0) return;
    // The slot is cleared so that the queue does not keep a reference to an entry it no longer
    // counts.
    items_[head_].reset();
    head_ = (head_ + 1) % items_.size();
    --size_;
}

// The index counts from the front of the queue, not from the start of the buffer. Null means out
// of range or an empty reference, so callers test the result even below size().
GameObject* script_worldEverything::ObjectQueue::at(std::size_t i) const {
    return i < size_ ? items_[(head_ + i) % items_.size()].get() : nullptr;
}

// ---------------------------------------------------------------- perks

bool script_worldEverything::perkIsActive(int perk) const {
    // The assigned manager takes precedence over the singleton. With neither present, every perk
    // counts as inactive.
    if (perkManager) return perkManager->IsPerkActive(PERK(perk));
    script_perkManager* perks = script_perkManager::instance();
    return perks && perks->IsPerkActive(PERK(perk));
}

// ---------------------------------------------------------------- per run

void script_worldEverything::attach(GameObject& collider, GameObject& to, const Vec3& local) {
    // The parent is set first because the local position is measured from it.
    collider.transform().setParent(&to.transform(), false);
    collider.transform().setLocalPosition(local);
}

void script_worldEverything::detach(GameObject& collider, const Vec3& position) {
    // The parent goes first, so the position that follows is a world position. Having no parent is
    // also what marks a death collider as free for GetUnattachedDeathCollision.
    collider.transform().setParent(nullptr, false);
    collider.transform().setPosition(position);
}

// Prepares a run in a fixed order: counters and flags, collider offsets, the shuffled sets, then
// queue capacity and child slots. The last two steps read the sets, so they must follow their
// generation.
void script_worldEverything::initSpawner() {
    // 1.
    zombiePipeline.clear();
    objectPipeline.clear();
    lastSpawn = 0.0f;
    stumpOn = lightTreeOn = treeOn = false;
    sideCount = dandelionCount = zombieCount = stumpCount = lightTreeCount = treeCount = 0;
    spawnTime = 0.0f;
    nextSpawn = 0;
    spawnDensity = thisDensity = thisSpawnDis = nextDensity = nextSpawnDis = changeDistance = 0.0f;
    checkSpawn = false;
    checkSpawnAtDis = 0.0f;
    activeStumps = activeLightTrees = activeTrees = false;
    // Clearing these lets each empty set warn once again in the new run.
    std::fill(std::begin(emptyLogged_), std::end(emptyLogged_), false);

    // 2.
    for (auto& c : deathColliders)
        if (c) detach(*c, {0.0f, 0.0f, -1.0f});
    deathCollisionOffset = {0.0f, 0.0f, -0.8f};
    deathCollisionDefault = {0.0f, 0.0f, -200.0f};
    if (glanceCollision) detach(*glanceCollision, {0.0f, 0.0f, -1.0f});

    // 3. - 4.
    minSpawnWidth = PerkBoostManager::HasHeadStart() ? 1.5f : 0.0f;
    includeStaticZombies = true;
    includeStaticTrees = false;
    activeZombies = true;

    // 6.
    const bool massacreBarrels = Hollowfield::Instance() &&
                                 Hollowfield::Instance()->GetMode() == GAME_MODE::MASSACRE &&
                                 perkIsActive(int(PERK::BARRELS));
    // The second argument asks for barrels to be removed, hence the negation: barrels stay just in
    // massacre mode with the barrel perk active.
    zombieSet = GenerateBarrelSet(zombiePool.get(), !massacreBarrels);
    stumpSet = GenerateSet(stumpPool.get());
    lightTreeSet = GenerateSet(lightTreePool.get());
    treeSet = GenerateSet(treePool.get());

    // 7.
    for (auto& c : deathColliders)
        if (c) detach(*c, {0.0f, 0.0f, -200.0f});

    // Everything a run needs is sized now: the queues, and a child slot on every pooled object for
    // the collider that may ride on it (taken and given back once).
    zombiePipeline.reserve(zombieSet.size() + 8);
    objectPipeline.reserve(stumpSet.size() + lightTreeSet.size() + treeSet.size() + 8);
    // One collider visits every zombie in turn. It must end detached, or GetDeathCollision would
    // report the last zombie as already carrying it.
    if (!deathColliders.empty() && deathColliders.front()) {
        GameObject& c = *deathColliders.front();
        for (auto& z : zombieSet)
            if (z) attach(c, *z, deathCollisionOffset);
        detach(c, deathCollisionDefault);
    }
    if (glanceCollision) {
        for (const auto* set : {&stumpSet, &lightTreeSet, &treeSet})
            for (auto& o : *set)
                if (o) attach(*glanceCollision, *o, {0.0f, 0.0f, -1.0f});
        // Left without a parent at y -1, the glance collider is picked up by stepHazards once an
        // object has been queued.
        detach(*glanceCollision, {0.0f, -1.0f, 0.0f});
    }
}

std::vector<script_worldEverything::GameObjectRef> script_worldEverything::GenerateBarrelSet(
    GameObject* pool, bool remove_barrels) const {
    std::vector<GameObjectRef> set;
    if (!pool || pool->transform().childCount() == 0) return set;
    PerkBoostManager* boosts =
        Hollowfield::Instance() ? Hollowfield::Instance()->GetPerkBoostManager() : nullptr;
    const bool boosted = boosts && boosts->IsPerkBoostedThisRun(PERK::BARRELS);
    for (engine::Transform* t : pool->transform().children()) {
        GameObject& child = t->gameObject();
        const auto* actor = child.getComponent<script_enemyAction>();
        const bool barrel = actor && actor->is_barrel;
        // Anything that is not a barrel is chosen. A normal barrel needs remove_barrels to be
        // false, and a bonus barrel also needs the perk boosted this run.
        const bool chosen = !barrel || (!remove_barrels && (!actor->is_bonus_barrel || boosted));
        if (chosen) set.emplace_back(&child);
        // Barrels are switched on or off to match the choice, since a rejected one stays a child
        // of the pool. Other children keep their active state.
        if (barrel) hf::run::setActiveRecursively(child, chosen);
    }
    const int n = int(set.size());
    // The upper bound is exclusive, so the index stays inside the set. With no entries the loop
    // does not run.
    for (int i = 0; i < n; ++i) std::swap(set[std::size_t(i)], set[std::size_t(engine::Random::range(0, n))]);
    return set;
}

// Draws every child once in random order. The index taken is overwritten by the window's last one,
// then the window shrinks. For three children, drawing slot 0 from 0, 1, 2 leaves 2, 1 for the
// next draws. With more than one child, the last child therefore never comes first.
std::vector<script_worldEverything::GameObjectRef> script_worldEverything::GenerateSet(
    GameObject* pool) const {
    std::vector<GameObjectRef> set;
    if (!pool) return set;
    const auto& children = pool->transform().children();
    const int n = int(children.size());
    std::vector<int> list(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) list[std::size_t(i)] = i;
    set.reserve(std::size_t(n));
    int w = n - 1;
    for (int i = 0; i < n; ++i) {
        // The last entry of the window is only taken once it is the only one left.
        const int k = w > 0 ? engine::Random::range(0, w) : 0;
        set.emplace_back(&children[std::size_t(list[std::size_t(k)])]->gameObject());
        list[std::size_t(k)] = list[std::size_t(std::max(w, 0))];
        --w;
    }
    return set;
}

// ---------------------------------------------------------------- queries

namespace {
// "cant spawn at <z>, <why>", built on the stack: the spawner asks this every frame or so.
void logCantSpawn(float z, std::string_view why) {
    char line[96];
    constexpr std::string_view head = "cant spawn at ";
    std::size_t n = head.size();
    std::memcpy(line, head.data(), n);
    n += hf::writeRoundTrip(line + n, z);
    // The reason is cut to the space left in the buffer, so a long one is shortened instead of
    // running past the end.
    const std::size_t tail = std::min(why.size(), sizeof line - n);
    std::memcpy(line + n, why.data(), tail);
    engine::Log::info(std::string_view(line, n + tail));
}
}  // namespace

bool script_worldEverything::CanSpawnHere(float z) const {
    for (const CornPatch& p : cornPatches) {
        const float d = z - p.distance;
        // The blocked stretch reaches from 25 before a patch to 125 after it, both ends free. A
        // patch at 1000 blocks 980 and 1100 but not 975 or 1125.
        if (d > -25.0f && d < 125.0f) {
            logCantSpawn(z, ", corn field in the way");
            return false;
        }
    }
    // Tested after the corn patches, so a distance blocked by both logs the corn reason alone.
    // Without a buildings object this test blocks nothing.
    if (buildings && !buildings->CanSpawnHereTotalDistance(z)) {
        logCantSpawn(z, ", prop in the way");
        return false;
    }
    return true;
}

std::vector<GameObject*> script_worldEverything::GetListOfObjectsForDogCollision(const Vec3& dog_position,
                                                                                 float radius) const {
    std::vector<GameObject*> out;
    GetListOfObjectsForDogCollision(dog_position, radius, out);
    return out;
}

// Appends to out without clearing it, so a caller that reuses the vector must empty it first.
// Pooled objects are included whether or not they are active or alive.
void script_worldEverything::GetListOfObjectsForDogCollision(const Vec3& dog_position, float radius,
                                                             std::vector<GameObject*>& out) const {
    for (const auto* set : {&zombieSet, &treeSet, &lightTreeSet, &stumpSet})
        for (const auto& o : *set)
            if (GameObject* g = o.get(); g && IsWithinRange(dog_position, g->transform().position(), radius))
                out.push_back(g);
}

// Returns the first living zombie in range in set order, which need not be the nearest.
GameObject* script_worldEverything::CheckCollisionWithZombies(const Vec3& _position, float _radius) const {
    for (const auto& o : zombieSet) {
        GameObject* g = o.get();
        if (!g) continue;
        const auto* actor = g->getComponent<script_enemyAction>();
        if (actor && actor->is_alive && IsWithinRange(_position, g->transform().position(), _radius))
            return g;
    }
    return nullptr;
}

bool script_worldEverything::IsWithinRange(const Vec3& your_pos, const Vec3& their_pos, float radius) {
    // Comparing squares saves a square root. The test is strict, so an object exactly at the
    // radius is outside and a radius of 0 matches nothing.
    return sqrDistance(your_pos, their_pos) < radius * radius;
}

// Who carries a collider is not stored anywhere else: the transform parent is the record, which
// attach and detach keep up to date.
GameObject* script_worldEverything::GetDeathCollision(const GameObject* zombie) const {
    if (!zombie) return nullptr;
    for (const auto& c : deathColliders)
        if (c && c->transform().parent() == &zombie->transform()) return c.get();
    return nullptr;
}

GameObject* script_worldEverything::GetUnattachedDeathCollision() const {
    for (const auto& c : deathColliders)
        if (c && !c->transform().parent()) return c.get();
    return nullptr;
}

// ---------------------------------------------------------------- placing

void script_worldEverything::SpawnZombie(const Vec3& pos) {
    if (zombieSet.empty()) return;
    GameObject* g = zombieSet[std::size_t(zombieCount)].get();
    // The ring moves on before the checks, so a slot without a usable zombie is passed over at the
    // next spawn instead of being met again.
    zombieCount = (zombieCount + 1) % int(zombieSet.size());
    auto* actor = g ? g->getComponent<script_enemyAction>() : nullptr;
    if (!actor) return;
    g->setActive(true);
    // Read before Reset, which is handed the new position, so the test below sees the state from
    // before this placement.
    const bool wasOnField = actor->onPlayField;
    actor->Reset(pos);
    // The counter has already moved on, so 1 means that slot 0 was just used, in a set of two or
    // more.
    if (zombieCount == 1 && !wasOnField) actor->SetFirstZombie();
    // Queue order is spawn order, and stepHazards relies on it when it hands out colliders and
    // drops passed zombies from the front.
    zombiePipeline.push(g);
    ++placed;
    if (auto* barrel = g->getComponent<script_barrel>()) barrel->Reset();
}

namespace {
GameObject* takeNext(std::vector<script_worldEverything::GameObjectRef>& set, int& count) {
    if (set.empty()) return nullptr;
    GameObject* g = set[std::size_t(count)].get();
    // spawnOne looks at this same slot before calling a placing method, so the index may move only
    // here, when an object is really taken.
    count = (count + 1) % int(set.size());
    return g;
}
}  // namespace

void script_worldEverything::SpawnStump(const Vec3& pos) {
    GameObject* g = takeNext(stumpSet, stumpCount);
    if (!g) return;
    g->transform().setPosition(pos);
    objectPipeline.push(g);
}

void script_worldEverything::SpawnLightTree(const Vec3& pos) {
    GameObject* g = takeNext(lightTreeSet, lightTreeCount);
    if (!g) return;
    g->transform().setPosition(pos);
    g->setActive(true);
    objectPipeline.push(g);
}

void script_worldEverything::SpawnTree(const Vec3& pos) {
    GameObject* g = takeNext(treeSet, treeCount);
    if (!g) return;
    g->transform().setPosition(pos);
    g->setActive(true);
    objectPipeline.push(g);
}

void script_worldEverything::SpawnSideZombie(const Vec3& pos, GameObject* pickedParent) {
    if (!pickedParent) return;
    const int n = int(pickedParent->transform().childCount());
    if (n == 0) return;
    // Both side pools share the ring index; one with fewer children wraps it.
    if (sideCount >= n) sideCount %= n;
    engine::Transform* t = pickedParent->transform().child(std::size_t(sideCount));
    if (t->localEulerAngles().y != 0.0f) t->setLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    // A child is reused once the camera is more than 3 past it: with the camera at 50, one at 47
    // is refused and one at 46 is moved. On refusal the index stays, so the same child is tried
    // next time.
    if (!cameraMove || !(cameraMove->transform().position().z > t->position().z + 3.0f)) return;
    t->setPosition(pos);
    t->gameObject().setActive(true);
    sideCount = (sideCount + 1) % n;
}

void script_worldEverything::SpawnDandelion(const Vec3& pos) {
    // Pitch-black mode takes moths instead of dandelions. Both share dandelionCount, which is
    // wrapped to the chosen pool's size.
    GameObject* pool = Hollowfield::Instance() && Hollowfield::Instance()->GetMode() == GAME_MODE::PITCHBLACK
                           ? mothPool.get()
                           : dandelionPool.get();
    if (!pool) return;
    const int n = int(pool->transform().childCount());
    if (n == 0) return;
    if (dandelionCount >= n) dandelionCount %= n;
    engine::Transform* t = pool->transform().child(std::size_t(dandelionCount));
    if (t->localEulerAngles().y != 0.0f) t->setLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    // The same distance rule as for side objects: a child not yet passed stays where it is and the
    // index does not advance.
    if (!cameraMove || !(cameraMove->transform().position().z > t->position().z + 3.0f)) return;
    t->setPosition(pos);
    dandelionCount = (dandelionCount + 1) % n;
}

// ---------------------------------------------------------------- the spawn step

void script_worldEverything::logEmptySetOnce(int which, const char* what) {
    if (emptyLogged_[which]) return;
    emptyLogged_[which] = true;
    engine::Log::warning(std::string("WORLD: the ") + what + " set is empty; its spawns are skipped");
}

void script_worldEverything::updateSpawnKinds() {
    // The static flags change just where the current and next settings differ; otherwise they keep
    // their value.
    if (thisSpawnStatic != nextSpawnStatic) includeStaticZombies = nextSpawnStatic;
    if (thisSpawnStaticTrees != nextSpawnStaticTrees) includeStaticTrees = nextSpawnStaticTrees;
    // Each line sets all three flags, so at most one ends up on. If several active flags are set,
    // the last line that applies wins; if none is, the previous choice stays.
    if (activeZombies) stumpOn = lightTreeOn = treeOn = false;
    if (activeStumps) stumpOn = true, lightTreeOn = treeOn = false;
    if (activeLightTrees) lightTreeOn = true, stumpOn = treeOn = false;
    if (activeTrees) treeOn = true, stumpOn = lightTreeOn = false;
    checkSpawn = false;
}

void script_worldEverything::stepSpawner(float P) {
    // This comes before the isSpawning test, so a due change of kinds is applied even while
    // spawning is off.
    if (checkSpawn && distanceCount_ > checkSpawnAtDis) updateSpawnKinds();
    if (!isSpawning) return;
    const float N = runDistance();

    const auto& table = distanceXSpawnPerSecY;
    if (!table.empty()) {
        const std::size_t i = std::min(std::size_t(std::max(nextSpawn, 0)), table.size() - 1);
        // At most one row is taken per call. Until the distance passes the first row, the
        // densities keep the 0 from initSpawner and nothing spawns.
        if (N > table[i].x) {
            // On the last row both ends are the same row, so the rate stays at its final value.
            const std::size_t j = i + 1 < table.size() ? i + 1 : i;
            thisDensity = table[i].y;
            thisSpawnDis = table[i].x;
            nextDensity = table[j].y;
            nextSpawnDis = table[j].x;
            changeDistance = 0.0f;
            nextSpawn = int(j);
        }
    }
    // changeDistance is the value from the previous call, or 0 when a row was just taken. Between
    // rows (0, 1) and (100, 3), a distance of 50 stores 0.5; the next call then gets a rate of 2,
    // an interval of half a second.
    const float rate = engine::math::lerp(thisDensity, nextDensity, changeDistance);
    // No rate (or a negative or broken one) means no spawns, not spawns every frame.
    spawnDensity = rate > 0.0f ? 1.0f / rate : std::numeric_limits<float>::infinity();
    const float span = nextSpawnDis - thisSpawnDis;
    // A zero span occurs on the last row and before the first one is taken; 1 is used there
    // instead of dividing by zero.
    changeDistance = span != 0.0f ? (N - thisSpawnDis) / span : 1.0f;

    // Spawns keep their spacing in distance at the boosted speed.
    if (PerkBoostManager::IsHeadStartRunning(N)) {
        const float v = playerMoveAction ? playerMoveAction->GetVelocityScale() : 1.0f;
        // A scale of 2 halves the interval. Zero, negative and non-finite scales are left out
        // because they would break the division or the comparison below.
        if (v > 0.0f && std::isfinite(v)) spawnDensity /= v;
    }

    spawnTime += engine::Time::deltaTime();
    if (spawnTime > spawnDensity) spawnOne(P);
}

// Pushes r away from the last offset on the side where it already lies. With a last offset of 0
// and a separation of 1.5, 0.5 becomes 2 and -0.5 becomes -2. An r equal to the last offset is not
// moved, and the result may leave the range it was drawn from.
float script_worldEverything::SeparateFromLast(float r, float lastSpawn, float separation) {
    if (r > lastSpawn && r < lastSpawn + separation) r += separation;
    if (r > lastSpawn - separation && r < lastSpawn) r -= separation;
    return r;
}

// Moves r outward by u when it falls inside the lane; 0 counts as the right side. With a half
// width of 1.5 and u of 2, -0.5 becomes -2.5. The lane is cleared as long as u is at least the
// half width, which spawnOne ensures.
float script_worldEverything::ClearLane(float r, float laneHalfWidth, float u) {
    if (r > -laneHalfWidth && r < 0.0f) return r - u;
    if (r >= 0.0f && r < laneHalfWidth) return r + u;
    return r;
}

void script_worldEverything::spawnOne(float P) {
    const float Z = P + spawnPosZ;
    // spawnTime is left running on this return, so the next call is still due. Helpers that are
    // not present block nothing.
    if (InGrassWindow(Z) || (bonusPool && !bonusPool->CanSpawnHere(Z)) ||
        (farmPropsScript && !farmPropsScript->CanSpawnHere(Z)) || (buildings && !buildings->CanSpawnHere(Z)))
        return;  // blocked: tried again next frame

    // Even stumps and trees need a zombie set, since their odds are drawn from its size. The timer
    // restarts so that this is not repeated every frame.
    if (zombieSet.empty()) {
        logEmptySetOnce(kZombieSetLog, "zombie");
        spawnTime = 0.0f;
        return;
    }
    const int n = int(zombieSet.size());
    // One draw serves all three replacements. With 24 zombies it gives 0 to 22, so a stumpNumber
    // of 6 replaces 6 spawns in 23 on average.
    const int R = n > 1 ? engine::Random::range(0, n - 1) : 0;
    const bool trees = !ShouldStopSpawningTreesDuringLightning;
    // Only a look at the next zombie: the counter moves in SpawnZombie, so a refused spawn does
    // not use up a slot.
    GameObject* candidate = zombieSet[std::size_t(zombieCount)].get();
    SpawnFunc spawn = &script_worldEverything::SpawnZombie;
    bool empty = false;
    auto replace = [&](bool on, int number, std::vector<GameObjectRef>& set, int count, SpawnFunc f, int log,
                       const char* what) {
        if (!(on && trees && R < number)) return;
        if (set.empty()) {
            logEmptySetOnce(log, what);
            // An empty chosen set cancels this spawn instead of falling back to a zombie.
            empty = true;
            return;
        }
        candidate = set[std::size_t(count)].get();
        spawn = f;
    };
    replace(stumpOn, stumpNumber, stumpSet, stumpCount, &script_worldEverything::SpawnStump, kStumpSetLog,
            "stump");
    replace(lightTreeOn, lightTreeNumber, lightTreeSet, lightTreeCount,
            &script_worldEverything::SpawnLightTree, kLightTreeSetLog, "light tree");
    replace(treeOn, treeNumber, treeSet, treeCount, &script_worldEverything::SpawnTree, kTreeSetLog, "tree");

    // The next object in the ring must be more than 3 behind P, so one that is still ahead is not
    // pulled away. When it fails, nothing is placed and the timer below still restarts.
    if (!empty && candidate && cameraMove && P > zOf(candidate) + 3.0f) {
        const Vec3 cam = cameraMove->transform().position();
        // With a spawnWidth of 6, offsets run from -3 to 3. Hard steering shifts that to 0..6 or
        // -6..0, so the range keeps its size but lies on the side being steered to.
        float lo = -spawnWidth / 2.0f, hi = spawnWidth / 2.0f;
        if (TouchControls2* controls = TouchControls2::GetInstance()) {
            if (controls->steering > 0.7f)
                lo = 0.0f, hi = spawnWidth;
            else if (controls->steering < -0.7f)
                lo = -spawnWidth, hi = 0.0f;
        }
        float r = SeparateFromLast(engine::Random::range(lo, hi), lastSpawn, spawnSeparation);
        if (minSpawnWidth > 0.0f) {
            // The upper bound is raised to minSpawnWidth where needed: with a width of 2 and a
            // minimum of 1.5 it would otherwise be 0.5, below the lower bound.
            const float u =
                engine::Random::range(minSpawnWidth, std::max(minSpawnWidth, spawnWidth - minSpawnWidth));
            r = ClearLane(r, minSpawnWidth, u);
            const float N = runDistance();
            // Checked after the lane was applied, so the first spawn after the head start still
            // keeps clear of it and later ones do not.
            if (!PerkBoostManager::IsHeadStartRunning(N)) {
                engine::Log::info("Setting spawn width to 0 in run");
                minSpawnWidth = 0.0f;
            }
        }
        // Stored as an offset from the camera, not a world x, so the next separation test compares
        // like with like.
        lastSpawn = r;
        const float z = cam.z + spawnPosZ;
        (this->*spawn)({cam.x + r, 0.0f, z});

        if (includeStaticZombies || includeStaticTrees) {
            // When trees are held back, the side object comes from staticPool even if only static
            // trees were included.
            GameObject* side = includeStaticTrees && trees ? staticTreePool.get() : staticPool.get();
            const float s = engine::Random::range(-1.0f, 1.0f);
            // At least 1 beyond spawnWidth, which keeps side objects outside the range the main
            // offsets are drawn from.
            const float d =
                engine::Random::range(spawnWidth + 1.0f, spawnWidth + float(staticZombieSpawnWidth));
            SpawnSideZombie({s > 0.0f ? cam.x - d : cam.x + d, 0.0f, z}, side);
        }
        if (dandelions) {
            const float x = cam.x - engine::Random::range(-spawnWidth, spawnWidth);
            const float y = engine::Random::range(dandelionLow, dandelionHigh);
            SpawnDandelion({x, y, z});
        }
    }
    // Reached whether or not something was placed; the blocked return above is the one that keeps
    // the elapsed time.
    spawnTime = 0.0f;
}

// ---------------------------------------------------------------- hazards

void script_worldEverything::stepHazards(float P) {
    // Walks the zombies in spawn order, moving passed colliders on and giving free ones to zombies
    // without any. Nothing is popped during the walk, because it addresses the queue by index.
    for (std::size_t i = 0; i < zombiePipeline.size(); ++i) {
        GameObject* zombie = zombiePipeline.at(i);
        if (!zombie) continue;
        if (GameObject* c = GetDeathCollision(zombie)) {
            // The collider's own z decides, not the zombie's. The offset of -0.8 puts it at 99.2
            // on an unrotated, unscaled zombie at 100, so it is released before the zombie itself
            // is passed.
            if (P > zOf(c)) {
                // Detached before the search, so if no zombie ahead lacks a collider it is already
                // parked and free for a later step.
                detach(*c, deathCollisionDefault);
                for (std::size_t k = 0; k < zombiePipeline.size(); ++k) {
                    GameObject* w = zombiePipeline.at(k);
                    if (w && !AlreadyHasCollider(w) && zOf(w) > P) {
                        attach(*c, *w, deathCollisionOffset);
                        break;
                    }
                }
                continue;
            }
            // This collider is still ahead and none is free, so there is nothing to give to the
            // zombies behind this one in the queue.
            if (!GetUnattachedDeathCollision()) break;
            continue;
        }
        GameObject* free = GetUnattachedDeathCollision();
        if (!free) break;
        attach(*free, *zombie, deathCollisionOffset);
    }
    while (!zombiePipeline.empty()) {
        GameObject* front = zombiePipeline.front();
        // Stops at the first zombie not yet passed. Empty references are dropped along with the
        // passed ones, so they cannot hold up the queue.
        if (front && !(zOf(front) < P)) break;
        zombiePipeline.pop();
    }

    if (objectPipeline.empty() || !glanceCollision) return;
    GameObject& glance = *glanceCollision;
    while (!objectPipeline.empty() && !objectPipeline.front()) objectPipeline.pop();
    // Tested again because dropping empty references may have used up the queue, and front() is
    // dereferenced next.
    if (objectPipeline.empty()) return;
    // Attaching must come before the passed test. A parked glance collider lies at z 0 and would
    // count as passed, popping an object that had never carried it.
    if (!glance.transform().parent()) attach(glance, *objectPipeline.front(), {0.0f, 0.0f, -1.0f});
    if (P > zOf(&glance)) {
        // The glance collider rides on the front object, so passing it retires that object and
        // moves the collider to the next one left. With none left it is parked until another is
        // queued.
        objectPipeline.pop();
        while (!objectPipeline.empty() && !objectPipeline.front()) objectPipeline.pop();
        if (!objectPipeline.empty())
            attach(glance, *objectPipeline.front(), {0.0f, 0.0f, -1.0f});
        else
            detach(glance, {0.0f, -1.0f, 0.0f});
    }
}
