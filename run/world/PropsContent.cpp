/*
 * Builds the props and barrels of a run scene in code and registers the templates behind them.
 * buildProps sets up four placers that share one parent object, hands the grave and armour placers
 * to the bonus pool, then appends the barrels to the zombie pool. The template functions only
 * describe what an instance looks like and carries; registerPropsContent binds them to names.
 * buildProps is meant for one call per scene, as each call adds another set of placers and
 * barrels.
 */
#include "run/world/PropsContent.h"

#include <string>

#include "engagement/BrandPlacements.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Particles.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "run/script_bonusAction.h"
#include "run/script_bonusPool.h"
#include "run/world/DogGraveSpawner.h"
#include "run/world/script_barrel.h"
#include "run/world/script_enemyAction.h"
#include "run/world/script_farmProps.h"
#include "run/world/script_propsSpawner.h"
#include "run/world/script_worldEverything.h"
#include "weapons/BloodShotManager.h"

namespace hf::run {
namespace {
using engine::GameObject;
using engine::WrapMode;

// The name serves both as mesh name and as material name. It is copied into the renderer first
// because the material call moves it away.
engine::Renderer& mesh(GameObject& g, std::string name) {
    auto& r = g.addComponent<engine::Renderer>();
    r.meshName = name;
    r.setSharedMaterial(engine::Material::create(std::move(name)));
    return r;
}

// Sets a trigger volume, which reports overlaps without blocking movement; size is the full
// extent, not the half extent.
void trigger(GameObject& g, engine::Vec3 size) {
    auto& box = g.addComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = size;
}

// Both variants share the 1.5 s clip and have a flash; only the high one gets debris particles.
// Neither the clip nor the particles start by themselves, so the code that places an explosion has
// to play them.
void explosionTemplate(GameObject& root, bool high) {
    root.transform().setLocalPosition({0.0f, 0.5f, 0.0f});
    auto& anim = root.addComponent<engine::Animation>();
    anim.playAutomatically = false;
    anim.addClip({"barrelExplode", 1.5f, WrapMode::Once});
    anim.defaultClip = "barrelExplode";
    mesh(engine::createChild(root, "flash"), high ? "explosionFlashHigh" : "explosionFlashLow");
    if (high) engine::createChild(root, "debris").addComponent<engine::ParticleSystem>().playOnAwake = false;
}

// Set pieces are scenery: drawn, never touched.
void propTemplate(GameObject& root, const char* meshName) {
    mesh(root, meshName);
}

void dogGraveTemplate(GameObject& root) {
    auto& grave = root.addComponent<script_bonusAction>();
    grave.type = script_bonusAction::BONUS_TYPE::DOG;
    mesh(engine::createChild(root, "dogGraveModel"), "dogGrave");
    // The box is 1 high and its centre is lifted by 0.5, so it reaches from the grave's base to 1
    // above it, and 0.6 to each side.
    trigger(engine::createChild(root, "pickupTrigger", {0.0f, 0.5f, 0.0f}), {1.2f, 1.0f, 1.2f});
}

// The sponsored body armour: its vest takes the campaign's texture when placed.
void brandArmourTemplate(GameObject& root) {
    // Has the same trigger size as the dog grave; the bonus type is what sets the two pickups
    // apart.
    auto& armour = root.addComponent<script_bonusAction>();
    armour.type = script_bonusAction::BONUS_TYPE::BODY_ARMOR;
    mesh(engine::createChild(root, "grave_assault_vest"), "assaultVest");
    trigger(engine::createChild(root, "pickupTrigger", {0.0f, 0.5f, 0.0f}), {1.2f, 1.0f, 1.2f});
}

void buildBarrels(const PropsScene& s) {
    // The clip goes on the shared camera rig, so it is added only if a clip of that name is not
    // there yet.
    if (auto* shake = s.rig.getComponent<engine::Animation>(); shake && !shake->hasClip("barrelblast"))
        shake->addClip({"barrelblast", 0.6f, WrapMode::Once});
    // Both clips are made once and shared by all the barrels.
    const auto impact = engine::AudioClip::make("barrelExplosion", 2.0f);
    const auto earRing = engine::AudioClip::make("earRinging", 3.0f);
    GameObject& bloodShots = GameObject::create("barrelBloodShots");
    // The blood shots start switched off and form one pool that every barrel points to.
    for (int i = 0; i < 4; ++i) engine::createChild(bloodShots, "bloodShot" + std::to_string(i)).setActive(false);
    // Read before the loop, because each new node raises the child count; reading it inside would
    // count i twice and leave gaps in the numbering.
    const int first = int(s.zombiePool.transform().childCount());
    for (int i = 0; i < kBarrelCount; ++i) {
        // Numbers continue from the nodes already in the pool, padded to two digits: with 28 nodes
        // the barrels become barrelNode_28 to barrelNode_31, while index 7 would give
        // barrelNode_07.
        GameObject& node = engine::createChild(
            s.zombiePool, "barrelNode_" + std::to_string((first + i) / 10) + std::to_string((first + i) % 10),
            {0.0f, 0.0f, -50.0f});
        auto& audio = node.addComponent<engine::AudioSource>();
        audio.playOnAwake = false;
        auto& actor = node.addComponent<script_enemyAction>();
        actor.is_barrel = true;
        // Only the last index qualifies: with kBarrelCount 4, i = 3 is the bonus barrel and 0 to 2
        // are plain ones.
        actor.is_bonus_barrel = i == kBarrelCount - 1;
        actor.cameraToTrack = &s.player;
        actor.trackables = &s.trackables;
        auto& barrel = node.addComponent<script_barrel>();
        barrel.blastRadius = 6.0f;
        barrel.impactSound = impact;
        barrel.explosionEarRing = earRing;
        barrel.zombiePool = &s.zombiePool;
        barrel.glanceObject = &s.rig;
        barrel.bloodShotPool = &bloodShots;
        barrel.enemyHitter.damgeValue = 1.0f;
        barrel.enemyHitter.deathAnimNames = {"death01", "death02"};
        GameObject& body = engine::createChild(node, "barrel_mesh");
        mesh(body, "explosiveBarrel");
        barrel.barrel_mesh = &body;
        // Like a zombie, a barrel is touched through the world's deadly colliders.
    }
}
}  // namespace

// The barrels are not under the returned root. They are children of the zombie pool, so moving the
// root leaves them where they are.
GameObject& buildProps(const PropsScene& s) {
    GameObject& root = GameObject::create("worldProps");

    auto& farm = s.world.gameObject().addComponent<script_farmProps>();
    farm.cameraMove = &s.player;
    farm.parentForSyncables = &root;
    farm.UniquePropSpawnDistances = {900, 2400, 4200};

    auto& buildings = s.world.gameObject().addComponent<script_propsSpawner>();
    buildings.cameraMove = &s.player;
    buildings.parentForSyncables = &root;
    script_propsSpawner::PropInfo barn;
    barn.UniquePropSpawnDistances = 1600;
    barn.UniquePropName = "Buildings/barn";
    barn.spawnBuffers = {0.0f, 0.0f, 14.0f};
    // Copied after the barn is filled in, so the silo inherits its zero x and y buffers and
    // replaces only the distance, the name and the z buffer (14 becomes 10). A field added to the
    // barn above this line reaches the silo too.
    script_propsSpawner::PropInfo silo = barn;
    silo.UniquePropSpawnDistances = 3300;
    silo.UniquePropName = "Buildings/silo";
    silo.spawnBuffers.z = 10.0f;
    buildings.SpawnerInfoClassic.props = {barn, silo};

    auto& dogGraves = GameObject::create("DogGraveSpawner").addComponent<DogGraveSpawner>();
    dogGraves.cameraMove = &s.player;
    dogGraves.parentForSyncables = &root;
    dogGraves.IsReoccuring = true;
    // Cleared here and on the armour placer, the two that place pickups; the buildings placer,
    // which places only scenery, keeps its default.
    dogGraves.highDevicesOnly = false;
    // No UniquePropSpawnDistances is set, so the grave keeps the default of PropInfo, unlike the
    // barn, silo and vest.
    script_propsSpawner::PropInfo grave;
    grave.UniquePropName = "DogGraves/dogGrave";
    grave.spawnBuffers = {0.0f, 0.0f, 6.0f};
    grave.horizontalSpawnRange = 6.0f;
    dogGraves.SpawnerInfoClassic.props = {grave};
    s.bonus.dogSpawner = &dogGraves;

    // One sponsored armour a run, once a brand surface has armed the spawner.
    auto& armour = GameObject::create("BrandArmorSpawner").addComponent<BrandIntegrationArmorSpawner>();
    armour.cameraMove = &s.player;
    armour.parentForSyncables = &root;
    armour.highDevicesOnly = false;
    script_propsSpawner::PropInfo vest;
    vest.UniquePropSpawnDistances = 350;
    vest.UniquePropName = "BrandArmour/bodyArmour";
    vest.spawnBuffers = {0.0f, 0.0f, 6.0f};
    vest.horizontalSpawnRange = 4.0f;
    armour.SpawnerInfoClassic.props = {vest};
    s.bonus.armourSpawner = &armour;

    GameObject::create("BloodShotManager").addComponent<BloodShotManager>();
    buildBarrels(s);
    return root;
}

// The building, grave and armour names repeat the UniquePropName strings in buildProps letter for
// letter, so a rename has to be made in both places.
void registerPropsContent(engine::Engine& e) {
    e.registerTemplate("FarmProps/pickup_truck", [](GameObject& r) { propTemplate(r, "pickupTruck"); });
    e.registerTemplate("FarmProps/tractor", [](GameObject& r) { propTemplate(r, "tractor"); });
    e.registerTemplate("FarmProps/windmill", [](GameObject& r) { propTemplate(r, "windmill"); });
    e.registerTemplate("Buildings/barn", [](GameObject& r) { propTemplate(r, "barn"); });
    e.registerTemplate("Buildings/silo", [](GameObject& r) { propTemplate(r, "silo"); });
    e.registerTemplate("DogGraves/dogGrave", dogGraveTemplate);
    e.registerTemplate("BrandArmour/bodyArmour", brandArmourTemplate);
    // The two explosions differ only in the folder part of the name, so a caller picks the quality
    // by folder.
    e.registerTemplate("barrel_explosion_high/barrel_explosion",
                       [](GameObject& r) { explosionTemplate(r, true); });
    e.registerTemplate("barrel_explosion_low/barrel_explosion",
                       [](GameObject& r) { explosionTemplate(r, false); });
}

}  // namespace hf::run
