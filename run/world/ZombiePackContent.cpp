// The zombie packs' templates and the run intro's set, installed as core's zombie-pack content.
#include "core/content/ZombiePackContent.h"

#include <string>

#include "core/app/Hooks.h"
#include "core/content/script_cacheManager.h"
#include "engine/Animation.h"
#include "engine/Engine.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "run/IntroSequence.h"
#include "run/world/script_zombiePack.h"

namespace hf::run {
namespace {

using namespace hf::core;

using engine::GameObject;

// Each template in this code gets its visible parts through this helper, which adds a Renderer and
// a shared material created from the material's name.
void drawn(GameObject& g, const std::string& mesh, const std::string& material) {
    auto& r = g.addComponent<engine::Renderer>();
    r.meshName = mesh;
    r.setSharedMaterial(engine::Material::create(material));
}

// A pack: its zombie looks, and the two zombies shown over the dead player. A pack the run world
// has already declared in full is left as it is.
void registerPack(engine::Engine& e, std::string_view path, const std::string& look) {
    const std::string base(path);
    // Only the base path is tested, and the return skips the two death-zombie templates as well,
    // so a pack declared elsewhere has to bring its own.
    if (e.hasTemplate(base)) return;
    for (const char* side : {"Left", "Right"}) {
        const std::string clip = std::string("deathAttack") + side;
        // The builder holds copies of look and clip, since the loop's own strings are gone by the
        // time a template is built.
        e.registerTemplate(base + "/deathZombie" + side, [look, clip](GameObject& root) {
            drawn(root, "zombie_death", "zombie_" + look);
            auto& anim = root.addComponent<engine::Animation>();
            // With automatic play off, the death clip waits until something plays it.
            anim.playAutomatically = false;
            anim.addClip({clip, 3.0f, engine::WrapMode::ClampForever});
        });
    }
    e.registerTemplate(base, [base, look](GameObject& root) {
        auto& pack = root.addComponent<script_zombiePack>();
        // These paths must match the names registered in the loop above; a changed suffix in one
        // place would leave the pack pointing at templates that do not exist.
        pack.deathZombies = {base + "/deathZombieLeft", base + "/deathZombieRight"};
        GameObject& looks = engine::createChild(root, "zombieLooks");
        for (int i = 1; i <= 3; ++i)
            drawn(engine::createChild(looks, "look" + std::to_string(i)), "zombie", "zombie_" + look);
    });
}

// The run intro's set, off until the intro plays.
void buildIntro(GameObject& root) {
    root.setTag("IntroScene");
    root.addComponent<IntroSequence>();
    GameObject& rig = engine::createChild(root, "introCameraRig", {4.0f, 3.0f, -12.0f});
    auto& anim = rig.addComponent<engine::Animation>();
    anim.playAutomatically = false;
    anim.addClip({"introCam", 8.0f, engine::WrapMode::ClampForever});
    anim.defaultClip = "introCam";
    engine::createChild(rig, "IntroCamera").addComponent<engine::Camera>();
    drawn(engine::createChild(root, "distant_city", {0.0f, 0.0f, 400.0f}), "cityscape", "intro_city_night");
    drawn(engine::createChild(root, "distant_smoke"), "smoke", "intro_smoke_night");
    // Switching off the root takes the camera, city and smoke with it, so activating this one node
    // brings the whole set back.
    root.setActive(false);
}

void registerZombiePacks(engine::Engine& e) {
    registerPack(e, kDefaultPackPath, "default");
    registerPack(e, kFootballPackPath, "football");
    registerPack(e, kWW2PackPath, "ww2");
    // As with the packs, an intro template that is already registered wins.
    if (!e.hasTemplate(script_cacheManager::IntroTemplate))
        e.registerTemplate(std::string(script_cacheManager::IntroTemplate), buildIntro);
}

}  // namespace

HF_INSTALL_HOOKS(zombiePacks) {
    // Only the function is handed over here; the templates are registered when the hook is called
    // with an engine.
    hooks::registerZombiePacks.install(&registerZombiePacks);
}

}  // namespace hf::run
