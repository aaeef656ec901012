/*
 * Builds the pickups, their sounds and the HUD counters in code and links them to the scripts
 * handed over in PickupScene. buildPickups makes crates and graves from the same two helpers,
 * pickup and trigger, gives them to the pool and then builds the counters. The crow flock is only
 * named there: buildCrowFlock is its template builder, so registerPickupContent must have run
 * before a flock can be instantiated from that name.
 */
#include "run/PickupContent.h"

#include <string>

#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/canvas/Text.h"
#include "run/BonusCrowGroup.h"
#include "run/GravePopup.h"
#include "run/RunCounters.h"
#include "run/script_bonusAction.h"
#include "run/script_bonusPool.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "run/world/script_crate.h"
#include "run/world/script_worldEverything.h"
#include "ui/hud/InGamePopupManager.h"
#include "ui/hud/script_HUDMenu.h"
#include "weapons/script_weaponAction.h"

namespace hf::run {
namespace {
using engine::GameObject;
using BONUS_TYPE = script_bonusAction::BONUS_TYPE;

engine::Renderer& mesh(GameObject& g, std::string name) {
    auto& r = g.addComponent<engine::Renderer>();
    // The name serves both mesh and material; it is copied here first because the move on the next
    // line gives it away.
    r.meshName = name;
    r.setSharedMaterial(engine::Material::create(std::move(name)));
    return r;
}

// A trigger the player's rig touches; its parent carries the pickup.
void trigger(GameObject& g, engine::Vec3 size) {
    auto& box = g.addComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = size;
}

script_bonusAction& pickup(GameObject& parent, std::string name, BONUS_TYPE type, GameObject& player) {
    // The pickup starts out at the parking position, with its glow mesh and light switched off.
    GameObject& g = engine::createChild(parent, name, script_bonusAction::kParkingPosition);
    auto& b = g.addComponent<script_bonusAction>();
    b.type = type;
    b.cameraToTrack = &player;
    GameObject& glow = engine::createChild(g, "weaponGlow", {0.0f, 0.6f, 0.0f});
    mesh(glow, "weaponGlow").setEnabled(false);
    auto& light = glow.addComponent<engine::Light>();
    light.setEnabled(false);
    b.weaponEffects = {&glow};
    // The intensity is stored on the pickup's script only; the light component itself is not given
    // it here.
    b.lightIntensity = 1.5f;
    return b;
}

std::vector<engine::Ref<engine::Renderer>> digitMeshes(GameObject& counter, int count) {
    std::vector<engine::Ref<engine::Renderer>> digits;
    // Each digit sits 0.1 further towards negative x than the one before: with five digits, digit0
    // is at 0 and digit4 at -0.4. The list keeps that order.
    for (int i = 0; i < count; ++i) {
        GameObject& d =
            engine::createChild(counter, "digit" + std::to_string(i), {-0.1f * float(i), 0.0f, 0.0f});
        digits.emplace_back(&mesh(d, "digitStrip"));
    }
    return digits;
}

void buildCounters(const PickupScene& s) {
    auto& distance = engine::createChild(s.hud, "distanceCounter").addComponent<script_distanceCounter>();
    distance.trackingObject = &s.player;
    distance.digits = digitMeshes(distance.gameObject(), 5);
    GameObject& distanceComma = engine::createChild(distance.gameObject(), "comma");
    distanceComma.addComponent<engine::SpriteText>();
    distance.comma = &distanceComma;

    auto& kills = engine::createChild(s.hud, "killCounter").addComponent<script_killCounter>();
    kills.tracker = &s.stats;
    kills.digits = digitMeshes(kills.gameObject(), 4);
    kills.counterSpeed = 10.0f;

    auto& time = engine::createChild(s.hud, "timeCounter").addComponent<script_timeCount>();
    time.trackables = &s.stats.gameObject();
    // The clock reads 00:00 until the run starts it.
    for (int i = 1; i <= 4; ++i) {
        // The digits are numbered from the right: 4 and 3 stand before the colon, 2 and 1 after
        // it, so digit 3 carries the colon in its own text. Slot 0 of timeCounters is not filled
        // here.
        GameObject& d = engine::createChild(time.gameObject(), "timeDigit" + std::to_string(i));
        d.addComponent<engine::canvas::Text>().setText(i == 3 ? "0:" : "0");
        time.timeCounters[std::size_t(i)] = &d;
    }
    GameObject& debug = engine::createChild(time.gameObject(), "debugTime");
    debug.addComponent<engine::canvas::Text>().setText("00:00");
    time.debugTimeCounter = &debug;
}

void buildCrowFlock(GameObject& root) {
    auto& crows = root.addComponent<BonusCrowGroup>();
    // The flock point lies 3 units above the root, while the landed crows are grouped at the root
    // itself.
    crows.flockPoint = &engine::createChild(root, "flockPoint", {0.0f, 3.0f, 0.0f});
    GameObject& landing = engine::createChild(root, "landingGroup");
    // The four crows share a mesh name but each gets its own material.
    for (int i = 0; i < 4; ++i) mesh(engine::createChild(landing, "crow" + std::to_string(i)), "crowLanded");
    crows.landingGroup = &landing;
    crows.minDistance = 20.0f;
    crows.scareDistance = 15.0f;
}
}  // namespace

GameObject& buildPickups(const PickupScene& s) {
    auto source = [](GameObject& g, const char* clip, float length) {
        auto& a = g.addComponent<engine::AudioSource>();
        // Keeps the sound silent until something plays it.
        a.playOnAwake = false;
        a.setClip(engine::AudioClip::make(clip, length));
    };
    // The two sound objects are created outside bonusPickups, so they do not move when that root
    // is carried along.
    source(GameObject::create("AudioPickupCrate"), "pickupCrate", 0.8f);
    source(GameObject::create("AudioPickupGrave"), "pickupGrave", 1.2f);

    GameObject& root = GameObject::create("bonusPickups");
    script_bonusPool& bonus = s.bonus;
    for (int i = 0; i < kWeaponCrateCount; ++i) {
        script_bonusAction& crate =
            pickup(root, "weaponCrate_" + std::to_string(i), BONUS_TYPE::WEAPON_CRATE, s.player);
        // Mesh, animation, crate script and trigger all sit on this child, while the pickup script
        // stays on the parent that the pool holds.
        GameObject& model = engine::createChild(crate.gameObject(), "crateModel");
        mesh(model, "weaponCrate");
        auto& anim = model.addComponent<engine::Animation>();
        anim.playAutomatically = false;
        anim.addClip({"idle", 1.0f, engine::WrapMode::Loop});
        // ClampForever holds the last pose, so an opened crate does not spring back to its closed
        // one.
        anim.addClip({"open", 0.5f, engine::WrapMode::ClampForever});
        model.addComponent<script_crate>();
        trigger(model, {1.4f, 1.2f, 1.4f});
        bonus.weaponCrates.emplace_back(&crate);
    }
    // The three graves are built alike and differ only in name and type; the type is what tells
    // the pool's graves apart.
    auto grave = [&](const char* name, BONUS_TYPE type) -> script_bonusAction& {
        script_bonusAction& g = pickup(root, name, type, s.player);
        GameObject& stone = engine::createChild(g.gameObject(), "graveStone");
        mesh(stone, "graveStone");
        trigger(stone, {1.4f, 1.6f, 0.8f});
        return g;
    };
    bonus.lastDeath = &grave("lastDeathGrave", BONUS_TYPE::LAST_DEATH_GRAVE);
    bonus.bestDeath = &grave("bestDeathGrave", BONUS_TYPE::BEST_DEATH_GRAVE);
    bonus.upsellGrave = &grave("upsellGrave", BONUS_TYPE::SOCIAL_UPSELL_GRAVE);

    bonus.moveAction = &s.move;
    bonus.trackerScript = &s.stats;
    bonus.weaponObject = &s.weapons;
    bonus.worldScript = &s.world;
    bonus.crowPrefab = kCrowFlockTemplate;
    // The pool and the weapon script point at each other, so both have to exist before this call;
    // PickupScene's references require that.
    s.weapons.bonusPool = &bonus;

    s.stats.trackingObject = &s.player;
    s.stats.cameraGlances = &s.rig;
    s.stats.quickZombieGlanceTime = 3;

    buildCounters(s);
    // The caller needs this root to register it with the floating origin; nothing here does so.
    return root;
}

void registerPickupContent(engine::Engine& e) {
    e.registerTemplate(kCrowFlockTemplate, buildCrowFlock);
}

}  // namespace hf::run
