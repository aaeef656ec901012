// The front end's part of core and of the backend: the popups' back key, the unlockables refresh,
// the text translation of a tree, the scenes' UI camera, the boot scene's decision, the front
// end's panels and the profile conflict popup.
#include <memory>
#include <string>

#include "backend/BackendHooks.h"
#include "core/app/Hooks.h"
#include "core/profile/PlayerProfile.h"
#include "ui/UIHelpers.h"
#include "ui/frontend/FrontEnd.h"
#include "ui/popups/ProfileConflictPopup.h"
#include "ui/popups/script_popupManager.h"
#include "ui/script_uiCamera.h"

namespace hf::ui {
namespace {
using namespace hf::core;

// The backend's profile conflict, once no popup is showing: the local profile against the server's.
void showProfileConflict(std::shared_ptr<ProfileTable> table, std::string version) {
    script_popupManager* manager = script_popupManager::Instance();
    auto* popup = dynamic_cast<ProfileConflictPopup*>(
        manager ? manager->LaunchPopup(script_popupManager::POPUPS::PROFILE_CONFLICT, true) : nullptr);
    if (popup)
        popup->Populate(PlayerProfile::GetCloudData(), PlayerProfile::GetZentroProfileVersion(),
                        std::move(table), std::move(version));
}

bool popupTakesBack() {
    script_popupManager* popups = script_popupManager::Instance();
    return popups && popups->HandleBackButton();
}

void translateTree(engine::Transform& node, const StringTable& table) {
    UIHelpers::TranslateTree(node, table);
}

void addUICamera(engine::GameObject& camera, float inputLockSeconds) {
    camera.addComponent<script_uiCamera>().disableInputTimer = inputLockSeconds;
}
}  // namespace

HF_INSTALL_HOOKS(ui) {
    hooks::popupTakesBack.install(&popupTakesBack);
    hooks::refreshUnlockables.install(&UIHelpers::RefreshUnlockables);
    hooks::translateTree.install(&translateTree);
    hooks::addBootFlow.install(&addBootFlow);
    hooks::buildFrontEnd.install(&buildFrontEnd);
    hooks::addUICamera.install(&addUICamera);
    hf::backend::hooks::popupsShowing.install(&script_popupManager::PopupsActive);
    hf::backend::hooks::showProfileConflict.install(&showProfileConflict);
}
}  // namespace hf::ui
