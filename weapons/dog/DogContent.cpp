/*
 * Collects the template path of each named row in the two dog tables, then registers one builder
 * per path that assembles the dog when the template is instantiated. The builder keeps only the
 * name, which serves as the mesh name. script_companion plays the clips by the names given here
 * and times its lunge by the values set here, so the two must be changed together.
 */
#include "weapons/dog/DogContent.h"

#include <pugixml.hpp>
#include <set>
#include <string>

#include "core/data/XMLHelpers.h"
#include "core/util/Number.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "weapons/dog/script_companion.h"

namespace hf::weapons {

void buildDog(engine::GameObject& root, const std::string& name) {
    using engine::WrapMode;
    auto& audio = root.addComponent<engine::AudioSource>();
    audio.playOnAwake = false;
    root.addComponent<engine::Rigidbody>().isKinematic = true;
    auto& sphere = root.addComponent<engine::SphereCollider>();
    sphere.isTrigger = true;
    sphere.radius = 1.0f;
    // With radius 1 the sphere covers z 2 to 4 ahead; script_companion moves the centre further
    // out as the player speeds up.
    sphere.center = {0.0f, 0.0f, 3.0f};

    engine::GameObject& model = engine::createChild(root, "model");
    model.addComponent<engine::Renderer>().meshName = name;
    auto& anim = model.addComponent<engine::Animation>();
    anim.playAutomatically = false;
    anim.addClip({"dog_sprint01", 0.5f, WrapMode::Loop});
    anim.addClip({"dog_sprint02", 0.5f, WrapMode::Loop});
    anim.addClip({"dog_jump01", 0.7f, WrapMode::Once});
    anim.addClip({"dog_dodge_left01", 0.5f, WrapMode::Once});
    anim.addClip({"dog_dodge_right01", 0.5f, WrapMode::Once});
    // As long as the 0.55 s that AttackZombie waits before DogMaul, so the maul follows directly.
    anim.addClip({"dog_attack01", 0.55f, WrapMode::Once});
    anim.addClip({"dog_maul01", 0.7f, WrapMode::Once});
    anim.addClip({"maul_to_sprint01", 0.4f, WrapMode::Once});
    anim.defaultClip = "dog_sprint01";

    auto& dog = root.addComponent<script_companion>();
    // Without this the script would look for the clips on the root, which has no Animation.
    dog.Dog = &model;
    dog.MaxXDistanceFromPlayer = 3.0f;
    dog.MaxZDistanceFromPlayer = 3.0f;
    dog.AttackDistance = 6.0f;
    dog.AttackCooldownTime = 1.5f;
    dog.fallback_MAX = 1.2f;
    dog.wait_time_after_return_MAX = 0.3f;
    dog.change_movement_target_MIN = 2.0f;
    dog.change_movement_target_MAX = 4.0f;
    dog.attackSound = engine::AudioClip::make("dogAttack", 0.6f);
    dog.maulSound = engine::AudioClip::make("dogMaul", 0.8f);
    dog.runningSound = engine::AudioClip::make("dogRunning", 1.2f);
    dog.deathSound = engine::AudioClip::make("dogWhine", 1.5f);
    dog.start_bark = engine::AudioClip::make("dogBark", 0.5f);
}

void registerDogTemplates(engine::Engine& e) {
    std::set<std::string> paths;
    for (const char* table : {"companion_data", "companion_non_premium_data"}) {
        XMLHelpers::ForEachRow(table, [&](const pugi::xml_node& row) {
            const std::string name = row.attribute("resource_name").value();
            if (name.empty()) return;
            const bool inBundle = hf::parseBool(row.attribute("in_bundle").value()).value_or(false);
            paths.insert(inBundle ? name : "DLC/dogs/" + name);
        });
    }
    for (const std::string& path : paths) {
        if (e.hasTemplate(path)) continue;
        // "DLC/dogs/rex" gives "rex"; a path without a slash stays whole, as npos + 1 is 0.
        const std::string name = path.substr(path.find_last_of('/') + 1);
        // The name is captured by value because the builder runs after this loop's string is gone.
        e.registerTemplate(path, [name](engine::GameObject& r) { buildDog(r, name); });
    }
}

}  // namespace hf::weapons
