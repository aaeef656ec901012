/*
 * Fills the engine with weapon templates, each a path and a function that builds the object on a
 * given root. The two mesh_None paths come first, then the enabled rows of both data tables are
 * gathered and handed to registerWeaponFamilies, and registerDogTemplates follows. Row paths still
 * without a template get buildInertWeapon, which makes a model with a fixed set of clips. That
 * loop has to stay last because it skips paths already taken.
 */
#include "weapons/Content.h"

#include <pugixml.hpp>
#include <set>
#include <string>
#include <utility>

#include "core/data/XMLHelpers.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Rendering.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponFamilies.h"
#include "weapons/dog/DogContent.h"
#include "weapons/script_weaponNone.h"

namespace hf::weapons {

void buildInertWeapon(engine::GameObject& root, const char* xmlId, const char* meshName) {
    using engine::WrapMode;
    auto& weapon = root.addComponent<script_weaponInert>();
    weapon.xmlId = xmlId;
    engine::GameObject& model = engine::createChild(root, "model");
    model.addComponent<engine::Renderer>().meshName = meshName;
    auto& anim = model.addComponent<engine::Animation>();
    anim.addClip({"idle", 1.0f, WrapMode::Loop});
    anim.addClip({"fire", 0.3f, WrapMode::Once});
    anim.addClip({"throwAway", 0.6f, WrapMode::Once});
    anim.addClip({"stumbleLeft", 0.4f, WrapMode::Once});
    anim.addClip({"stumbleRight", 0.4f, WrapMode::Once});
    anim.addClip({"bayoneting", 0.5f, WrapMode::Once});
    anim.defaultClip = "idle";
    weapon.animObject = &model;
    root.addComponent<engine::AudioSource>().playOnAwake = false;
}

void registerContent(engine::Engine& e) {
    e.registerTemplate("weaponsHigh/mesh_None",
                       [](engine::GameObject& r) { r.addComponent<script_weaponNone>(); });
    e.registerTemplate("weaponsLow/mesh_None_low",
                       [](engine::GameObject& r) { r.addComponent<script_weaponNone>(); });

    // Every enabled row of either table, by template name.
    std::set<std::pair<std::string, std::string>> rows;
    for (const char* table : {"weapon_data", "weapon_non_premium_data"}) {
        XMLHelpers::ForEachRow(table, [&](const pugi::xml_node& row) {
            const std::string name = row.attribute("prefab_name").value();
            // A missing enabled attribute reads as an empty string, so the row counts as enabled;
            // only the exact text "false" leaves it out.
            if (!name.empty() && std::string(row.attribute("enabled").value()) != "false")
                rows.emplace(name, row.attribute("id").value());
        });
    }
    // The shipped firing behaviours first; rows without a family keep the inert stand-in.
    registerWeaponFamilies(e, {rows.begin(), rows.end()});
    registerDogTemplates(e);
    for (const auto& [name, id] : rows) {
        for (const std::string& path :
             {"DLC/weaponsHigh/mesh_" + name, "DLC/weaponsLow/mesh_" + name + "_low"}) {
            // rows is sorted by name, then by id as text, and holds equal pairs once. If one name
            // has the ids 10 and 9, the row with 10 comes first and takes the path, and the row
            // with 9 is skipped here.
            if (e.hasTemplate(path)) continue;
            // The strings are captured by value because rows ends with this function, while the
            // template can be built much later.
            e.registerTemplate(path, [id = id, name = name](engine::GameObject& r) {
                buildInertWeapon(r, id.c_str(), name.c_str());
            });
        }
    }
}

}  // namespace hf::weapons
