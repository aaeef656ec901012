// The weapons' part of the app root: the weapon content source, its images and the weapon table.
#include <string>
#include <string_view>

#include "backend/BackendHooks.h"
#include "core/Hollowfield.h"
#include "core/app/Hooks.h"
#include "core/app/Managers.h"
#include "weapons/WeaponDLCManager.h"
#include "weapons/tables/WeaponData.h"

namespace hf::weapons {
namespace {
using namespace hf::core;

void addWeaponContent(Hollowfield& root) {
    // The manager becomes a component on the root's own object, so the two lookups further down
    // can find it only after this hook has run.
    addManager(root, root.gameObject().addComponent<WeaponDLCManager>());
}

void loadWeaponTable(Hollowfield&) {
    // Only the call counts here: the returned table is dropped, and a weapon asks Instance again
    // when it loads its row.
    WeaponData::Instance();
}

std::string weaponContentImage(std::string_view name) {
    // Without a content manager the caller gets an empty string instead of an image.
    WeaponDLCManager* content = manager<WeaponDLCManager>();
    return content ? content->GetAsset(name, WeaponDLCManager::DLCAssetType::IMAGE) : std::string();
}
void weaponPackVersions(int version, int revision) {
    // Numbers that arrive while there is no content manager are dropped, not kept for later.
    if (WeaponDLCManager* content = manager<WeaponDLCManager>())
        content->SetVersionNumbersFromOmbrel(version, revision);
}
}  // namespace

HF_INSTALL_HOOKS(weapons) {
    backend::hooks::weaponPackVersions.install(&weaponPackVersions);
    hooks::addWeaponContent.install(&addWeaponContent);
    hooks::loadWeaponTable.install(&loadWeaponTable);
    hooks::weaponContentImage.install(&weaponContentImage);
}
}  // namespace hf::weapons
