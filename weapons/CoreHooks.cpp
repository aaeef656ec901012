// The weapons' part of the app root: the weapon content source, its images and the weapon table.
#include <string>
#include <string_view>

#include "core/Hollowfield.h"
#include "core/app/Hooks.h"
#include "weapons/WeaponDLCManager.h"
#include "weapons/tables/WeaponData.h"

namespace hf::weapons {
namespace {
using namespace hf::core;

void addWeaponContent(Hollowfield& root) {
    root.weaponDLCManager = &root.gameObject().addComponent<WeaponDLCManager>();
}

void loadWeaponTable(Hollowfield&) {
    WeaponData::Instance();
}

std::string weaponContentImage(std::string_view name) {
    Hollowfield* root = Hollowfield::Instance();
    WeaponDLCManager* content = root ? root->weaponDLCManager.get() : nullptr;
    return content ? content->GetAsset(name, WeaponDLCManager::DLCAssetType::IMAGE) : std::string();
}
}  // namespace

HF_INSTALL_HOOKS(weapons) {
    hooks::addWeaponContent.install(&addWeaponContent);
    hooks::loadWeaponTable.install(&loadWeaponTable);
    hooks::weaponContentImage.install(&weaponContentImage);
}
}  // namespace hf::weapons
