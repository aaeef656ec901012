/*
 * Supplies the torch template and the scenery objects of the pitch-black mode, built in code.
 * buildTorch makes the torch and wires its parts into script_pitchBlackModeManager, while
 * addPitchBlackScenery creates the named objects that a lookup does not find.
 * ensurePitchBlackContent does both and may be called again: a registered template and objects
 * that are found stay as they are.
 */
#include "run/PitchBlackContent.h"

#include <string>

#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "run/script_pitchBlackModeManager.h"

namespace hf::run {
namespace {
using engine::GameObject;
using engine::WrapMode;

engine::Renderer& drawn(GameObject& g, const engine::Color& colour = {1, 1, 1, 1}) {
    // Each object gets a material of its own, named after it, so that colouring or blending one
    // leaves the others alone.
    auto mat = engine::Material::create(g.name());
    mat->setColor(colour);
    auto& r = g.addComponent<engine::Renderer>();
    r.setSharedMaterial(std::move(mat));
    return r;
}

engine::Light& light(GameObject& g, engine::LightType type, float intensity, float range = 10.0f,
                     float spotAngle = 30.0f) {
    auto& l = g.addComponent<engine::Light>();
    l.type = type;
    l.intensity = intensity;
    l.range = range;
    l.spotAngle = spotAngle;
    return l;
}

// Without a clip the source stays empty: the thunder source is built so, and its three clips go to
// the manager's thunderSounds instead.
engine::AudioSource& source(GameObject& g, engine::AudioClipRef clip = nullptr) {
    auto& s = g.addComponent<engine::AudioSource>();
    s.playOnAwake = false;
    if (clip) s.setClip(std::move(clip));
    return s;
}

void buildTorch(GameObject& root) {
    // Held low and to the right of the weapon holder.
    root.transform().setLocalPosition({0.15f, -0.25f, 0.35f});
    // LoadFlashLightModeObject reads this pose from the new torch and keeps it as the offset from
    // the weapon holder.
    root.transform().setLocalEulerAngles({5.0f, 0.0f, 0.0f});
    auto& manager = root.addComponent<script_pitchBlackModeManager>();

    // FlashlightModeGamePlay finds this child by name and plays the two stumble clips by theirs,
    // so a rename here must be made there too.
    GameObject& torch = engine::createChild(root, "mesh_torch");
    drawn(torch);
    auto& anim = torch.addComponent<engine::Animation>();
    anim.playAutomatically = false;
    anim.addClip({"switch", 0.3f, WrapMode::Once});
    anim.addClip({"startUp", 1.0f, WrapMode::Once});
    anim.addClip({"idle", 2.0f, WrapMode::Loop});
    // ClampForever leaves the torch in its thrown-away pose instead of returning it to the hand.
    anim.addClip({"throwAway", 1.5f, WrapMode::ClampForever});
    anim.addClip({"stumbleLeft", 0.5f, WrapMode::Once});
    anim.addClip({"stumbleRight", 0.5f, WrapMode::Once});

    GameObject& glow = engine::createChild(torch, "torchGlow", {0.0f, 0.0f, 0.2f});
    drawn(glow, {1.0f, 0.95f, 0.8f, 0.6f});
    // Beam and glow are children of the torch mesh and swing with its animations; the lightning
    // parts hang on the root and do not.
    GameObject& beam = engine::createChild(torch, "spotLightInner", {0.0f, 0.0f, 0.25f});
    auto& spot = light(beam, engine::LightType::Spot, 2.2f, 40.0f, 45.0f);

    GameObject& bolt = engine::createChild(root, "lightningBolt");
    drawn(bolt);
    GameObject& boltGlow = engine::createChild(root, "lightningGlow");
    drawn(boltGlow, {0.8f, 0.85f, 1.0f, 1.0f});
    GameObject& flash = engine::createChild(root, "lightningLight");
    // At intensity 0 the flash gives no light until something raises it.
    auto& flashLight = light(flash, engine::LightType::Directional, 0.0f);
    auto& thunder = source(engine::createChild(root, "thunderAudio"));
    auto& click = source(engine::createChild(root, "torchAudio"), engine::AudioClip::make("torchSwitch", 0.2f));

    manager.torchObject = &torch;
    manager.TorchGlowObject = &glow;
    manager.spotLightInner = &spot;
    manager.LightningEffect = &bolt;
    manager.LightningEffectGlow = &boltGlow;
    manager.LightningLight = &flashLight;
    manager.thunderAudioSource = &thunder;
    manager.torchAudioSource = &click;
    manager.thunderSounds = {engine::AudioClip::make("thunder01", 4.0f),
                             engine::AudioClip::make("thunder02", 5.0f),
                             engine::AudioClip::make("thunder03", 3.5f)};
}

GameObject* missing(const char* name) {
    // Null means that the object is already there and is to be left alone; a pointer is always to
    // a new, bare object that the caller has to fit out.
    return GameObject::find(name) ? nullptr : &GameObject::create(name);
}
}  // namespace

void registerPitchBlackContent(engine::Engine& e) {
    e.registerTemplate("FlashlightMode", buildTorch);
}

void addPitchBlackScenery() {
    if (GameObject* sky = missing("mesh_bg")) {
        // The sky starts as fully transparent black with no blend.
        drawn(*sky, {0, 0, 0, 0}).sharedMaterial()->setFloat("_Blend", 0.0f);
        sky->transform().setPosition({0.0f, 0.0f, 400.0f});
    }
    for (const char* plume : {"pPlane1", "pPlane3"})
        if (GameObject* g = missing(plume)) drawn(*g, {0.55f, 0.55f, 0.6f, 1.0f});
    // The tree line gets a position only, with no renderer.
    if (GameObject* trees = missing("mesh_TreeLine")) trees->transform().setPosition({0.0f, 0.0f, 220.0f});
    // Both battery bars start hidden.
    for (const char* bar : {"batteryBar", "batteryBarBG"})
        if (GameObject* g = missing(bar)) drawn(*g).setEnabled(false);
    for (const char* name : {"zombie_directional_01", "zombie_directional_02", "weapon_directional"})
        if (GameObject* g = missing(name)) light(*g, engine::LightType::Directional, 0.6f);
    // New lens dirt hangs on the main camera so that it follows the view. With no camera yet it
    // stays unparented, and a later call does not attach it, since missing then finds it.
    engine::Camera* cam = engine::Camera::main();
    for (const char* dirt : {"mesh_lensedirtHigh", "mesh_lensedirtLow"})
        if (GameObject* g = missing(dirt)) {
            drawn(*g).sharedMaterial()->setFloat("_Blend", 0.0f);
            if (cam) g->transform().setParent(&cam->transform(), false);
        }
}

void ensurePitchBlackContent(engine::Engine& e) {
    // The check keeps the template from being registered twice.
    if (!e.hasTemplate("FlashlightMode")) registerPitchBlackContent(e);
    addPitchBlackScenery();
}

}  // namespace hf::run
