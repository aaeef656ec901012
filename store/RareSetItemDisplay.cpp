/*
 * Shows or hides the set decoration of a store item, then creates the icon and tints the border
 * from the set's row.
 */
#include "store/RareSetItemDisplay.h"

#include "core/loading/PrefabInstantiationHelpers.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "store/script_weaponMenuItem.h"

void RareSetItemDisplay::Init(const SpecialsData::Data* row) {
    // Runs before the null check, so an item without a set still gets its group hidden.
    if (engine::GameObject* group = rareSetGroup.get()) group->setActive(row != nullptr);
    if (!row) return;
    engine::GameObject* iconParent = rareSetIconParent.get();
    PrefabInstantiationHelpers::CreatePrefabFromName(GetIconAssetName(*row),
                                                     iconParent ? &iconParent->transform() : nullptr, true);
    if (engine::GameObject* border = rareSetBorder.get())
        if (auto* renderer = border->getComponent<engine::Renderer>())
            if (engine::MaterialRef material = renderer->material()) material->setColor(row->colour);
}

std::string RareSetItemDisplay::GetIconAssetName(const SpecialsData::Data& row) const {
    // With the default suffix, an icon name "wolf" gives the prefix followed by "wolf_single".
    return std::string(script_weaponMenuItem::AssetWeaponPreFix) + row.iconPrefabname + assetPostFix;
}
