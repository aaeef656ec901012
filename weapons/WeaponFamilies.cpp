/*
 * Builds the templates of weapons, projectiles, thrown objects and explosions in code, from
 * attributes in four XML files. registerWeaponFamilies loads the catalogue and registers one
 * builder lambda per template path; the catalogue-based lambdas carry their own copy of the
 * values, so a later build does not read the catalogue. A weapon builder adds its weapon component
 * first and then calls buildModel, which makes the model child and hangs the sounds and optional
 * components on the weapon. weaponFamilyOf reads the same catalogue, so it finds nothing until
 * registration has run.
 */
#include "weapons/WeaponFamilies.h"

#include <map>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <utility>
#include <vector>

#include "core/data/SoundClips.h"
#include "core/data/XMLHelpers.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Material.h"
#include "engine/Particles.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "engine/Texture.h"
#include "run/effects/script_audioFader.h"
#include "weapons/AnimationEventRegister.h"
#include "weapons/WeaponAudio.h"
#include "weapons/WeaponComponent.h"
#include "weapons/script_weaponLauncherProjectile.h"
#include "weapons/script_weaponRapidFire.h"
#include "weapons/script_weaponShot.h"
#include "weapons/script_weaponThrown.h"

namespace hf::weapons {
namespace {

using engine::GameObject;
using engine::WrapMode;

// One element's attributes, read once at registration.
class Values {
  public:
    Values() = default;
    explicit Values(const pugi::xml_node& n) {
        // Names and values are copied into strings because the parsed document is gone once
        // loadCatalogue moves to the next file.
        for (const pugi::xml_attribute& a : n.attributes()) map_[a.name()] = a.value();
    }
    std::string text(const std::string& k, const std::string& def = {}) const {
        auto it = map_.find(k);
        // The default stands in for a missing attribute only; one that is present but empty comes
        // back as "".
        return it == map_.end() ? def : it->second;
    }
    float number(const std::string& k, float def = 0.0f) const {
        auto it = map_.find(k);
        if (it == map_.end() || it->second.empty()) return def;
        try {
            // Reads a leading number and ignores what follows, so "0.3s" gives 0.3. Text without a
            // number, or one out of range, throws and ends in the default.
            return std::stof(it->second);
        } catch (...) {
            return def;
        }
    }
    // Goes through float and cuts towards zero: "2.9" gives 2.
    int whole(const std::string& k, int def = 0) const { return int(number(k, float(def))); }
    bool flag(const std::string& k, bool def = false) const {
        auto it = map_.find(k);
        // Only the exact text "true" counts. "1", "True" or an empty value read as false, even
        // where the default is true.
        return it == map_.end() ? def : it->second == "true";
    }
    std::vector<std::string> list(const std::string& k) const {
        std::vector<std::string> out;
        std::stringstream ss(text(k));
        // Empty items are dropped but spaces are kept: "a,,b" gives "a" and "b", while "a, b"
        // gives "a" and " b".
        for (std::string item; std::getline(ss, item, ',');)
            if (!item.empty()) out.push_back(item);
        return out;
    }
    engine::Vec3 vec(const std::string& k) const {
        std::stringstream ss(text(k));
        engine::Vec3 v(0.0f);
        // The parts are separated by white space, not commas; missing ones stay 0, so "1 2" gives
        // (1, 2, 0).
        ss >> v.x >> v.y >> v.z;
        return v;
    }

  private:
    std::map<std::string, std::string> map_;
};

// The name is stored with each weapon and later picks its builder; the file is the XML resource to
// read.
struct Family {
    const char* name;
    const char* file;
};
// The names must match the comparisons in registerWeaponFamilies, where a name other than the
// first three ends up with the thrown builder. The order matters as well: files are read from top
// to bottom.
constexpr Family kFamilies[] = {{"shot", "weapons_shot"},
                                {"rapid_fire", "weapons_rapid_fire"},
                                {"fueled", "weapons_fueled"},
                                {"thrown", "weapons_thrown"}};

struct Catalogue {
    std::map<std::string, std::pair<std::string, Values>> weapons;  // id -> family, values
    std::map<std::string, Values> projectiles, thrown;              // by template name
};

// Made on first use and kept for the whole run, so references to it stay valid when loadCatalogue
// refills it.
Catalogue& catalogue() {
    static Catalogue c;
    return c;
}

void loadCatalogue() {
    Catalogue& c = catalogue();
    // Emptied first, so entries from an earlier load do not linger. Templates registered earlier
    // keep the values they copied.
    c = {};
    for (const Family& f : kFamilies) {
        const auto doc = XMLHelpers::LoadXML(f.file);
        // A file that does not load costs only its own family; the others are still read.
        if (!doc) continue;
        for (pugi::xml_node root : doc->children()) {
            // Comments and declarations beside the root element are nodes too and are passed over
            // here.
            if (root.type() != pugi::node_element) continue;
            for (pugi::xml_node n : root.children()) {
                const std::string tag = n.name(), id = n.attribute("id").value();
                if (id.empty()) continue;
                // Assignment lets the last entry win: an id in both the shot and the rapid-fire
                // file ends up as rapid_fire.
                if (tag == "weapon") c.weapons[id] = {f.name, Values(n)};
                if (tag == "projectile") c.projectiles[id] = Values(n);
                if (tag == "thrown") c.thrown[id] = Values(n);
            }
        }
    }
}

// "a|b" as a picker of shipped clips, equally likely; looping when asked.
RandomAudioPicker picker(const std::string& clips, bool loop) {
    RandomAudioPicker p;
    std::stringstream ss(clips);
    for (std::string name; std::getline(ss, name, '|');) {
        if (name.empty()) continue;
        RandomAudioPicker::AudioDefinition d;
        d.audioClip = hf::core::ShippedClip(name);
        // A name without a clip is left out, so the picker can come back with no entries at all.
        if (!d.audioClip) continue;
        d.loop = loop;
        p.AudioDefinitions.push_back(std::move(d));
    }
    return p;
}

// The weapon's sounds ("sounds": event:clip|clip,...) on a source of their own; through a
// two-source cross-fader for the weapons whose motor hums ("audio_fader").
void addWeaponAudio(GameObject& root, Weapon& weapon, const Values& v) {
    std::map<std::string, std::string> sounds;
    for (const std::string& entry : v.list("sounds")) {
        const auto colon = entry.find(':');
        // Split at the first colon: "fire:a|b,drop:c" arrives as two entries and yields fire =
        // "a|b" and drop = "c". An entry without a colon is ignored.
        if (colon != std::string::npos) sounds[entry.substr(0, colon)] = entry.substr(colon + 1);
    }
    // A weapon without sounds gets no audio object and no WeaponAudio component.
    if (sounds.empty()) return;
    GameObject& audioObject = engine::createChild(root, "weaponAudio");
    WeaponAudio* audio = nullptr;
    // Both branches end with audio pointing at the new component, so the shared set-up below
    // serves either kind.
    if (v.flag("audio_fader")) {
        auto& fader = audioObject.addComponent<script_audioFader>();
        fader.fadeDuration = v.number("fade_duration", 0.25f);
        fader.joinsRestarts = false;  // the weapon is made anew for every run
        for (int i = 0; i < 2; ++i) {
            auto& src = engine::createChild(audioObject, "fade" + std::to_string(i))
                            .addComponent<engine::AudioSource>();
            src.playOnAwake = false;
            fader.audioSources.push_back({&src, 0.0f, 1.0f});
        }
        auto& faded = root.addComponent<WeaponFaderAudio>();
        faded.fader = &fader;
        audio = &faded;
    } else {
        audio = &root.addComponent<WeaponAudio>();
    }
    // This plain source is made in both cases; the fader's two sources are additional.
    auto& src = audioObject.addComponent<engine::AudioSource>();
    src.playOnAwake = false;
    audio->audio = &src;
    audio->weapon = &weapon;
    // An event missing from the attribute leaves its picker as the component made it. Of the
    // events set below, only idle and active loop.
    const auto set = [&](RandomAudioPicker& p, const char* key, bool loop = false) {
        if (auto it = sounds.find(key); it != sounds.end()) p = picker(it->second, loop);
    };
    set(audio->ShotSounds, "fire");
    set(audio->startSoundPicker, "start");
    set(audio->dropAudioPicker, "drop");
    set(audio->windUpSoundPicker, "windUp");
    set(audio->windDownSoundPicker, "windDown");
    set(audio->reloadSoundPicker, "reload");
    set(audio->idleSoundPicker, "idle", true);
    set(audio->activeSoundPicker, "active", true);
    set(audio->killSoundPicker, "kill");
    set(audio->lastShotSoundPicker, "last");
    audio->killDelay = v.number("kill_delay", -1.0f);
}

// The optional weapon components a template asks for.
void addWeaponComponents(GameObject& root, Weapon& weapon, const std::string& mesh, const Values& v) {
    // Dereferenced without a test, so buildModel must have set animObject before it calls this
    // function.
    GameObject& model = *weapon.animObject;
    engine::Renderer* renderer = model.getComponent<engine::Renderer>();
    if (v.flag("bayonet")) {
        auto& b = root.addComponent<Bayonet>();
        b.weapon = &weapon;
        b.zombieKillDelay = v.number("bayonet_kill_delay", 0.15f);
        b.PostShotRestristionTime = v.number("bayonet_restriction", 0.5f);
        b.glanceCameraAnimName = v.text("bayonet_shake");
        b.stabAudio = hf::core::ShippedClip(v.text("bayonet_sound", "bayonetStab"));
        b.targetFinder.attackRange = v.number("bayonet_range", 4.0f);
        b.targetFinder.attackSpread = v.number("bayonet_spread", 1.5f);
        b.enemyHitter.damgeValue = v.number("bayonet_damage", 10.0f);
        // Taken from the weapon as it stands now, which is why buildModel fills that list,
        // defaults included, before it adds the components.
        b.enemyHitter.deathAnimNames = weapon.enemyHitter.deathAnimNames;
        GameObject& blade = engine::createChild(model, "bayonet", {0.0f, -0.05f, 0.9f});
        blade.addComponent<engine::Renderer>().meshName = mesh + "_bayonet";
        b.bayonentGeo = &blade;
    }
    // damage_max is the switch: when it is missing or 0 there is no randomizer, and damage_min
    // alone does nothing.
    if (v.number("damage_max") > 0.0f) {
        auto& d = root.addComponent<DamageRandomizer>();
        d.weapon = &weapon;
        d.MinDamage = v.number("damage_min");
        d.MaxDamage = v.number("damage_max");
        // A straight line from (0, 0) to (1, 1) returns the random time itself, so the draws are
        // spread evenly over the range.
        d.damageCurve = engine::AnimationCurve::linear(0.0f, 0.0f, 1.0f, 1.0f);
    }
    if (renderer && (v.flag("blood_display") || v.number("uv_speed") != 0.0f)) {
        // One material of the model's own, which the texture components change.
        if (!renderer->sharedMaterial()) renderer->setSharedMaterial(engine::Material::create(mesh));
        // Both components below get this same material, so swapping the texture and scrolling it
        // act on one surface.
        const engine::MaterialRef material = renderer->sharedMaterial();
        if (v.flag("blood_display")) {
            auto& b = root.addComponent<WeaponBloodDisplay>();
            b.weapon = &weapon;
            b.material = material;
            b.cleanTexture = engine::Texture::create(mesh + "_clean", 4, 4);
            b.bloodTexture = engine::Texture::create(mesh + "_bloody", 4, 4);
        }
        // A speed of 0, also the value of a missing attribute, means no animator at all, whereas
        // -1 adds one that stands still.
        if (const float speed = v.number("uv_speed"); speed != 0.0f) {
            auto& u = root.addComponent<WeaponUVAnimator>();
            u.weapon = &weapon;
            u.material = material;
            u.UVSpeed = speed;
        }
    }
    // "clip:time:sound": a sound at that time into a model clip (a pump, a magazine going in).
    std::vector<std::pair<std::string, float>> marks;
    // Runs parallel to marks: index i in both belongs to one sound, so an entry has to be rejected
    // before either list grows.
    std::vector<engine::AudioClipRef> markSounds;
    for (const std::string& entry : v.list("anim_sounds")) {
        std::stringstream ss(entry);
        std::string clip, time, sound;
        std::getline(ss, clip, ':');
        std::getline(ss, time, ':');
        std::getline(ss, sound, ':');
        engine::AudioClipRef c = hf::core::ShippedClip(sound);
        // "pump:0.4:click" passes with clip "pump", time 0.4 and sound "click". Without a clip
        // name or a known sound the entry is dropped, while an unreadable time becomes 0.
        if (clip.empty() || !c) continue;
        marks.emplace_back(clip, hf::parseFloat(time).value_or(0.0f));
        markSounds.push_back(std::move(c));
    }
    // The register and its source are added to the model only when at least one entry survived.
    if (marks.empty()) return;
    auto& reg = model.addComponent<AnimationEventRegister>();
    auto& src = model.addComponent<engine::AudioSource>();
    src.playOnAwake = false;
    engine::Ref<engine::AudioSource> source = &src;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        AnimationEventRegister::EventDefinitions d;
        d.animName = marks[i].first;
        d.eventTime = marks[i].second;
        // The handler runs long after this function, so it holds its own clip and a reference to
        // the source, which it tests on each call in case the source is gone.
        d.animEvent.push_back([source, clip = markSounds[i]] {
            if (engine::AudioSource* s = source.get()) s->playOneShot(clip);
        });
        reg.events.push_back(std::move(d));
    }
}

// The model every weapon carries: the clips all weapons have, the fire clips, the extras.
engine::Animation& buildModel(GameObject& root, Weapon& weapon, const std::string& mesh, const Values& v,
                              const std::vector<std::string>& fireClips) {
    GameObject& model = engine::createChild(root, "model");
    model.addComponent<engine::Renderer>().meshName = mesh;
    auto& anim = model.addComponent<engine::Animation>();
    // One length serves "fire" and the names in fireClips alike; an attribute gives it for the
    // whole weapon.
    const float fireLength = v.number("fire_length", 0.3f);
    anim.addClip({"idle", 1.0f, WrapMode::Loop});
    anim.addClip({"fire", fireLength, WrapMode::Once});
    for (const std::string& f : fireClips) anim.addClip({f, fireLength, WrapMode::Once});
    anim.addClip({"startUp", 0.5f, WrapMode::Once});
    anim.addClip({"throwAway", 0.6f, WrapMode::Once});
    anim.addClip({"stumbleLeft", 0.4f, WrapMode::Once});
    anim.addClip({"stumbleRight", 0.4f, WrapMode::Once});
    anim.addClip({"bayoneting", 0.5f, WrapMode::Once});
    for (const std::string& entry : v.list("clips")) {
        const auto colon = entry.find(':');
        // Without a colon the position is npos, and substr then takes the entire entry as the
        // name.
        const std::string name = entry.substr(0, colon);
        float length = 0.5f;
        if (colon != std::string::npos) {
            try {
                // "pump:0.8" sets 0.8. When the text after the colon is no number, the throw comes
                // before the assignment and the length stays 0.5.
                length = std::stof(entry.substr(colon + 1));
            } catch (...) {
            }
        }
        anim.addClip({name, length, WrapMode::Once});
    }
    anim.defaultClip = "idle";
    // Has to be set before the calls at the end of this function, since addWeaponComponents works
    // on animObject.
    weapon.animObject = &model;
    weapon.enemyHitter.deathAnimNames = v.list("death_animations");
    // The weapon is never left without a death animation to name; the bayonet takes over the same
    // list.
    if (weapon.enemyHitter.deathAnimNames.empty()) weapon.enemyHitter.deathAnimNames = {"death01", "death02"};
    root.addComponent<engine::AudioSource>().playOnAwake = false;
    addWeaponAudio(root, weapon, v);
    addWeaponComponents(root, weapon, mesh, v);
    return anim;
}

void buildShot(GameObject& root, const std::string& id, const std::string& mesh, const Values& v) {
    auto& w = root.addComponent<script_weaponShot>();
    w.xmlId = id;
    const std::string kind = v.text("kind", "hitscan");
    // A kind other than these two, a misspelt one included, leaves both flags false and so acts as
    // hitscan.
    w.isProjectileWeapon = kind == "arrow" || kind == "grenade";
    w.explosiveRounds = kind == "grenade";
    w.projectileType = v.text("projectile_type");
    w.blastRadius = v.number("blast_radius");
    w.delayBeforeExplosionKills = v.number("delay_before_explosion_kills", 0.07f);
    std::vector<std::string> fire = v.list("fire_animations");
    // Keeps the list from being empty; the same names go to buildModel, which makes a clip for
    // each.
    if (fire.empty()) fire = {"fire"};
    w.fireAnimations = fire;
    w.lowAmmoAnimations = v.list("low_ammo_animations");
    w.lowAmmoFireAnimations = v.list("low_ammo_fire_animations");
    w.fireAnimationCrossFadeTime = v.number("fire_cross_fade", 0.1f);
    engine::Animation& anim = buildModel(root, w, mesh, v, fire);
    (void)anim;
    // Available only after buildModel. The flash, fire point and arrow nodes become children of
    // the model and so move with it.
    GameObject& model = *w.animObject;
    GameObject& flash = engine::createChild(model, "muzzleFlash", {0.0f, 0.1f, 0.8f});
    auto& flashAnim = flash.addComponent<engine::Animation>();
    flashAnim.addClip({"flash", 0.05f, WrapMode::Once});
    flashAnim.defaultClip = "flash";
    w.muzzleFlash = &flash;
    w.firePointNode = &engine::createChild(model, "firePoint", {0.0f, 0.0f, 1.0f});
    // The count is read once; 0 or a negative number makes no nodes.
    for (int i = 0, n = v.whole("arrow_nodes"); i < n; ++i) {
        GameObject& arrow = engine::createChild(model, "arrow_" + std::to_string(i));
        arrow.addComponent<engine::Renderer>().meshName = "arrow";
        w.arrowNodes.emplace_back(&arrow);
    }
    if (w.IsArrowWeapon()) {
        // The pick-up hangs on the weapon's root rather than the model and reaches its weapon
        // through the link set below.
        GameObject& pickup = engine::createChild(root, "arrowPickUp");
        pickup.addComponent<ProjectilePickUp>().weapon = &w;
    }
}

// One builder for both kinds: the flag, not the attributes, decides mesh, impact sound and whether
// the object can be collected.
void buildProjectile(GameObject& p, const Values& v, bool explosive) {
    auto& proj = p.addComponent<script_weaponLauncherProjectile>();
    proj.isExplosiveRound = explosive;
    proj.projectileVelocity = v.number("velocity", 50.0f);
    proj.initialDelay = v.number("initial_delay");
    proj.velocityQuadracticABC = v.vec("curve");
    proj.velocityQuadracticABCMiss = v.vec("curve_miss");
    p.addComponent<engine::Renderer>().meshName = explosive ? "grenade" : "arrow";
    auto& src = p.addComponent<engine::AudioSource>();
    src.playOnAwake = false;
    proj.impactSound =
        engine::AudioClip::make(explosive ? "grenadeExplosion" : "arrowImpact", explosive ? 1.5f : 0.3f);
    // Only arrows get a pick-up sound and a collider; as a trigger it detects overlap without
    // blocking movement.
    if (!explosive) {
        proj.pickupSound = engine::AudioClip::make("arrowPickup", 0.3f);
        auto& c = p.addComponent<engine::SphereCollider>();
        c.isTrigger = true;
        c.radius = 1.0f;
    }
}

void buildRapidFire(GameObject& root, const std::string& id, const std::string& mesh, const Values& v) {
    auto& w = root.addComponent<script_weaponRapidFire>();
    w.xmlId = id;
    w.windUpForFire = v.flag("wind_up_for_fire");
    w.canInteruptWindDown = v.flag("can_interupt_wind_down");
    // With no extra fire clips the model has just the common "fire" clip. The call must come
    // before the loop, which attaches its effects to animObject.
    buildModel(root, w, mesh, v, {});
    for (int i = 0, n = v.whole("shot_particles"); i < n; ++i) {
        GameObject& fx =
            engine::createChild(*w.animObject, "shotParticles_" + std::to_string(i), {0.0f, 0.0f, 1.0f});
        auto& ps = fx.addComponent<engine::ParticleSystem>();
        // Created silent, so no effect plays merely because the weapon appears.
        ps.playOnAwake = false;
        w.shotParticles.emplace_back(&ps);
    }
}

void buildFueled(GameObject& root, const std::string& id, const std::string& mesh, const Values& v) {
    auto& w = root.addComponent<script_weaponFueled>();
    w.xmlId = id;
    // The family adds no attributes of its own; what differs between its weapons comes from
    // buildModel.
    buildModel(root, w, mesh, v, {});
}

void buildThrownWeapon(GameObject& root, const std::string& id, const std::string& mesh, const Values& v) {
    auto& w = root.addComponent<script_weaponThrown>();
    w.xmlId = id;
    w.volumeAdj = v.number("volume", 1.0f);
    w.pitchAdj = v.number("pitch", 1.0f);
    w.throwSound = engine::AudioClip::make("throw", 0.4f);
    w.pickupSound = engine::AudioClip::make("weaponPickup", 0.5f);
    buildModel(root, w, mesh, v, {});
}

void buildThrownObject(GameObject& root, const Values& v) {
    // Above the hand at its start height.
    root.transform().setLocalPosition({0.0f, v.number("start_height", 2.0f), 0.0f});
    auto& t = root.addComponent<script_beingThrown>();
    // Read as a whole number, so a fraction is lost, while the random part next to it keeps its
    // fraction.
    t.attackRange = v.whole("attack_range", 20);
    t.attackRangeRandom = v.number("attack_range_random");
    t.impactWidth = v.number("impact_width", 4.0f);
    t.impactDepth = v.number("impact_depth", 4.0f);
    t.initialDelay = v.number("initial_delay");
    t.initialXOffset = v.number("initial_x_offset");
    t.throwTime = v.number("throw_time", 1.0f);
    t.causeStumble = v.flag("cause_stumble");
    t.causeRecoil = v.flag("cause_recoil");
    t.enemyHitter.damgeValue = v.number("damage", 10.0f);
    // Taken as written: unlike in buildModel, no default names fill an empty list.
    t.enemyHitter.deathAnimNames = v.list("death_animations");
    t.enemyHitter.bloodShotScale = v.number("blood_shot_scale", 10.0f);
    root.addComponent<engine::Renderer>().meshName = "thrownObject";
    auto& src = root.addComponent<engine::AudioSource>();
    src.playOnAwake = false;
    src.setClip(engine::AudioClip::make("thrownImpact", 1.2f));
}

// Takes no values, so the high and low explosion paths produce the same object.
void buildExplosion(GameObject& root) {
    auto& anim = root.addComponent<engine::Animation>();
    anim.addClip({"explode", 1.0f, WrapMode::Once});
    anim.defaultClip = "explode";
    root.addComponent<engine::Renderer>().meshName = "explosion";
}

}  // namespace

std::string weaponFamilyOf(const std::string& weaponId) {
    const auto& w = catalogue().weapons;
    auto it = w.find(weaponId);
    // An id that is not in the catalogue gives "", not an error.
    return it == w.end() ? std::string() : it->second.first;
}

int registerWeaponFamilies(engine::Engine& e, const std::vector<std::pair<std::string, std::string>>& rows) {
    loadCatalogue();
    const Catalogue& c = catalogue();
    int registered = 0;
    for (const auto& [mesh, id] : rows) {
        auto it = c.weapons.find(id);
        // A table row without a catalogue entry is skipped and not counted, so the result can be
        // smaller than rows.
        if (it == c.weapons.end()) continue;
        const std::string family = it->second.first;
        // A copy, so the lambdas below do not depend on the catalogue, which the next registration
        // clears.
        const Values values = it->second.second;
        // Mesh "Axe" yields "DLC/weaponsHigh/mesh_Axe" and "DLC/weaponsLow/mesh_Axe_low", the
        // forms that WeaponDLCManager::GetWeaponDLCPath builds for the two device tiers.
        for (const std::string& path :
             {"DLC/weaponsHigh/mesh_" + mesh, "DLC/weaponsLow/mesh_" + mesh + "_low"}) {
            // A template that already exists wins, and the built one only fills the gap; this also
            // makes a repeated registration harmless to it.
            if (e.hasTemplate(path)) continue;
            // The captures are copies because the lambda outlives this loop and its references.
            // Both tiers share one builder and differ only in path.
            e.registerTemplate(path, [family, values, id = id, mesh = mesh](GameObject& r) {
                if (family == "shot")
                    buildShot(r, id, mesh, values);
                else if (family == "rapid_fire")
                    buildRapidFire(r, id, mesh, values);
                else if (family == "fueled")
                    buildFueled(r, id, mesh, values);
                else
                    buildThrownWeapon(r, id, mesh, values);
            });
        }
        // Counts rows with a catalogue entry, even when both of their paths were already taken.
        ++registered;
    }
    for (const auto& [name, values] : c.projectiles) {
        // Thrown objects use the same folder and are registered afterwards, so on an equal name
        // the projectile keeps the path.
        const std::string path = "Weapons/" + name;
        if (e.hasTemplate(path)) continue;
        e.registerTemplate(path, [values = values](GameObject& r) {
            // Explosive unless the attribute says otherwise, so arrows need it written out as
            // "false".
            const bool explosive = values.flag("explosive", true);
            // At least one arrow: "0" or a negative count still gives 1. An explosive round
            // ignores the number.
            const int count = std::max(1, values.whole("arrows", 1));
            if (explosive) {
                buildProjectile(r, values, true);
                return;
            }
            // Each arrow is a child with its own projectile component: a count of 3 makes arrow_0
            // to arrow_2 under an otherwise empty root, whereas the explosive round sits on the
            // root itself.
            for (int i = 0; i < count; ++i)
                buildProjectile(engine::createChild(r, "arrow_" + std::to_string(i)), values, false);
        });
    }
    for (const auto& [name, values] : c.thrown) {
        const std::string path = "Weapons/" + name;
        if (!e.hasTemplate(path))
            e.registerTemplate(path, [values = values](GameObject& r) { buildThrownObject(r, values); });
    }
    // These paths are fixed and need no catalogue entry, so explosions are registered even when no
    // XML file loads.
    for (const char* path : {"grenade_launcher_explosion_high/grenade_launcher_explosion",
                             "grenade_launcher_explosion_low/grenade_launcher_explosion"})
        if (!e.hasTemplate(path)) e.registerTemplate(path, [](GameObject& r) { buildExplosion(r); });
    return registered;
}

}  // namespace hf::weapons
