/*
 * Two pools are filled once in start: pool nodes get a running model each, and side models are
 * scattered in a box under one root. Both fills first hand out truncated weight shares and then
 * draw the remainder with GetRandomZombie, so the weight sums have to exist before either runs.
 * The Add methods record what was placed, and those lists later drive both the switching off
 * behind the origin and the removal of models. The grass event of the run controller triggers the
 * switching off.
 */
#include "run/world/script_zombiePack.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "run/script_moveAction.h"
#include "run/world/script_enemyAction.h"

using engine::GameObject;

namespace {
// How many of `count` objects an entry of weight `weight` gets out of `total`: the share is
// taken in floating point and truncated; a zero total gives none.
int share(int count, int total, int weight) {
    // Ten objects over weights 3 and 4 give 4.28 and 5.71, cut to 4 and 5. The one left over is
    // for the caller to fill.
    if (total <= 0) return 0;
    return int(std::trunc(float(count) / float(total) * float(weight)));
}

int weightSum(const std::vector<script_zombiePack::ZombieInstance>& list) {
    int sum = 0;
    for (const auto& e : list) sum += e.count;
    return sum;
}
}  // namespace

void script_zombiePack::awake() {
    s_instance = this;
}

void script_zombiePack::onEnable() {
    script_moveAction* move = script_moveAction::Instance();
    // Enabling again with the same controller must not add a second handler, so the source already
    // subscribed to is remembered.
    if (!move || grassSource_.get() == move) return;
    grassToken_ = move->OnGrassMoved.add([this] { CheckZombiesOut(); }, lifeToken());
    grassSource_ = move;
}

void script_zombiePack::start() {
    // The sum comes first because both the shares and GetRandomZombie read it while the pool is
    // being filled.
    dynamicZombieCount = weightSum(dynamicZombieList);
    InstantiateProportionalDynamicZombies(zombiePoolCount, "zombiePool");
    staticZombieCount = weightSum(staticZombieList);
    InstantiateProportionalStaticZombies(sidePoolCount, "sideZombiePool");
    // Side zombies begin switched off; the running ones keep the state of their nodes.
    for (auto& m : staticZombiesLoaded)
        if (m) m->setActive(false);
}

void script_zombiePack::onDestroy() {
    if (auto* move = dynamic_cast<script_moveAction*>(grassSource_.get()))
        move->OnGrassMoved.remove(grassToken_);
    // A newer pack may already have put itself in the slot from its own awake, so only the pack
    // still registered clears it.
    if (s_instance.get() == this) s_instance.reset();
}

// The instance is handed to the caller and not entered in loadedObjects, so RemoveModels does not
// touch it.
engine::GameObject* script_zombiePack::GetDeathZombie(int index) {
    if (index < 0 || std::size_t(index) >= deathZombies.size()) return nullptr;
    return makeModel(deathZombies[std::size_t(index)]);
}

// An empty or unknown path is logged as an error and gives null, so callers test the result before
// placing it.
engine::GameObject* script_zombiePack::makeModel(const std::string& path) {
    engine::Engine& e = engine::Engine::current();
    if (path.empty() || !e.hasTemplate(path)) {
        engine::Log::error("zombie pack: no zombie template \"" + path + "\"");
        return nullptr;
    }
    return e.instantiate(path);
}

// Destroys from loadedObjects alone, since dynamicZombiesLoaded holds the scene's pool nodes,
// which must outlive the pack's models. References that have gone null are skipped.
void script_zombiePack::RemoveModels() {
    for (auto& m : loadedObjects) {
        if (!m) continue;
        m->transform().setParent(nullptr, true);
        engine::destroy(m.get());
    }
    loadedObjects.clear();
    staticZombiesLoaded.clear();
    dynamicZombiesLoaded.clear();
}

// Works on world z. For running zombies the entry is the pool node, so the node goes off together
// with its model; for side zombies it is the model itself.
void script_zombiePack::CheckZombiesOut() {
    for (const auto* list : {&dynamicZombiesLoaded, &staticZombiesLoaded})
        for (const auto& g : *list)
            if (g && g->transform().position().z < 0.0f) g->setActive(false);
}

// Walks the list, taking each weight off the draw. With weights 3 and 2, a draw of 3 misses the
// first entry, becomes 0 and picks the second. An empty list yields an empty path, which makeModel
// refuses.
std::string script_zombiePack::GetRandomZombie() {
    int r = engine::Random::range(0, dynamicZombieCount);
    for (const auto& e : dynamicZombieList) {
        if (r < e.count) return e.zombie;
        r -= e.count;
    }
    engine::Log::info("Random zombie choice failed, trying plan B");
    return dynamicZombieList.empty() ? std::string() : dynamicZombieList.front().zombie;
}

std::vector<std::string> script_zombiePack::CreateSomeZombies(int zombieCount) {
    std::vector<std::string> out;
    for (int i = 0; i < zombieCount; ++i) out.push_back(GetRandomZombie());
    return out;
}

void script_zombiePack::InstantiateRandomZombies(int zombieCount) {
    for (const std::string& path : CreateSomeZombies(zombieCount)) makeModel(path);
}

void script_zombiePack::InstantiateProportionalDynamicZombies(int zombieCount, const std::string& nodeName) {
    GameObject* root = GameObject::find(nodeName);
    rootDynamicZombies = root;
    if (!root) return;
    // The nodes that take a model, in child order: barrels share the pool but keep their own look.
    std::vector<GameObject*> nodes;
    for (engine::Transform* t : root->transform().children()) {
        const auto* actor = t->gameObject().getComponent<script_enemyAction>();
        if (!actor || !actor->is_barrel) nodes.push_back(&t->gameObject());
    }
    // One model per node: never more than the nodes there are.
    const int count = std::min(zombieCount, int(nodes.size()));
    // Shared by both loops below: it is the next free node, and the random fill carries on where
    // the shares stopped.
    int index = 0;
    for (const auto& entry : dynamicZombieList) {
        const int k = share(count, dynamicZombieCount, entry.count);
        for (int made = 0; made < k && index < count; ++made) {
            GameObject* model = makeModel(entry.zombie);
            // A template that cannot be made ends its entry without using up a node, so the random
            // fill takes over its places.
            if (!model) break;
            for (engine::Renderer* r : model->getComponentsInChildren<engine::Renderer>(true))
                for (const auto& m : r->sharedMaterials())
                    if (m) m->setShader(engine::Shader::find(m->shader().name()));
            AddZombieModel(*nodes[std::size_t(index)], *model);
            ++index;
        }
    }
    // Here a failed model still uses up its node, which stays without one; this guarantees that
    // the loop ends.
    for (; index < count; ++index)
        if (GameObject* model = makeModel(GetRandomZombie()))
            AddZombieModel(*nodes[std::size_t(index)], *model);
}

void script_zombiePack::InstantiateProportionalStaticZombies(int zombieCount, const std::string& nodeName) {
    GameObject* root = GameObject::find(nodeName);
    rootStaticZombies = root;
    if (!root) return;
    int a = 0;
    for (const auto& entry : staticZombieList) {
        const int k = share(zombieCount, staticZombieCount, entry.count);
        if (k <= 0 || a >= zombieCount) continue;
        const int n = std::min(k, zombieCount - a);
        for (int i = 0; i < n; ++i)
            if (GameObject* model = makeModel(entry.zombie)) AddStaticZombieModel(*root, *model);
        // Counts the places tried, not the models made, so a failing template leaves the side pool
        // smaller instead of being replaced by random ones.
        a += n;
    }
    // The remainder is drawn from the running zombies' list, as GetRandomZombie knows only that
    // one. With a zero static weight sum the whole side pool comes from here.
    for (; a < zombieCount; ++a)
        if (GameObject* model = makeModel(GetRandomZombie())) AddStaticZombieModel(*root, *model);
}

// The model takes over the node's pose exactly, and the node's enemy component, if it has one, is
// told which model it now drives.
void script_zombiePack::AddZombieModel(GameObject& node, GameObject& zombie) {
    zombie.transform().setParent(&node.transform(), false);
    zombie.transform().setLocalPosition(engine::Vec3(0.0f));
    zombie.transform().setLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (auto* actor = node.getComponent<script_enemyAction>()) actor->SetZombieModel(&zombie);
    loadedObjects.emplace_back(&zombie);
    dynamicZombiesLoaded.emplace_back(&node);
}

// The random position is local to the root, inside the box from staticZombieMin to
// staticZombieMax, and the model is turned half round about the y axis.
void script_zombiePack::AddStaticZombieModel(GameObject& node, GameObject& zombie) {
    zombie.transform().setParent(&node.transform(), false);
    const float x = engine::Random::range(staticZombieMin.x, staticZombieMax.x);
    const float y = engine::Random::range(staticZombieMin.y, staticZombieMax.y);
    const float z = engine::Random::range(staticZombieMin.z, staticZombieMax.z);
    zombie.transform().setLocalPosition({x, y, z});
    zombie.transform().setLocalRotation(engine::math::angleAxis(180.0f, {0.0f, 1.0f, 0.0f}));
    loadedObjects.emplace_back(&zombie);
    staticZombiesLoaded.emplace_back(&zombie);
}
