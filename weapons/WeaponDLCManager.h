#pragma once
// The weapon content source. The downloadable weapon pack is switched off: every asset comes
// from the application's own templates.
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Enum.h"
#include "engine/Object.h"

class WeaponDLCManager : public engine::Behaviour {
    HF_BEHAVIOUR(WeaponDLCManager, engine::Behaviour)

    HF_NESTED_ENUM(DLCAssetType, int, IMAGE, GRAVE)

    // The template path of the asset of that name and kind, or "" when there is none.
    std::string GetAsset(std::string_view name, DLCAssetType kind) const {
        const std::string path =
            std::string(kind == DLCAssetType::GRAVE ? "weaponsGrave/" : "weaponImages/") + std::string(name);
        return engine::Engine::current().hasTemplate(path) ? path : std::string();
    }

    // A grave decoration missing under "weaponsGrave/" is also looked for under "DLC/".
    bool checkResourcesFirst = false;
};
