// The run's part of the app root: the restart registry and the controller detection.
#include "core/Hollowfield.h"
#include "core/app/Hooks.h"
#include "core/app/Managers.h"
#include "engine/Object.h"
#include "run/input/ControllerInputManager.h"
#include "run/script_restarter.h"

namespace hf::run {
namespace {
using namespace hf::core;

void addRunManagers(Hollowfield& root) {
    addManager(root, root.gameObject().addComponent<script_restarter>());
}

void initControllerInput(Hollowfield&) {
    ControllerInputManager::Init();
}
}  // namespace

HF_INSTALL_HOOKS(run) {
    hooks::addRunManagers.install(&addRunManagers);
    hooks::initControllerInput.install(&initControllerInput);
}
}  // namespace hf::run
