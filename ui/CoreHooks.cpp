// The front end's part of core: the popups' back key, the unlockables refresh, the text
// translation of a tree, the scenes' UI camera, the boot scene's decision and the front end's
// panels.
#include "core/app/Hooks.h"
#include "ui/UIHelpers.h"
#include "ui/frontend/FrontEnd.h"
#include "ui/popups/script_popupManager.h"
#include "ui/script_uiCamera.h"

namespace hf::ui {
namespace {
using namespace hf::core;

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
}
}  // namespace hf::ui
