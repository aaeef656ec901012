// The backend's part of the app root and of the profile: the client, the ombrel manager, the
// cloud upload and the conflict popup.
#include <memory>
#include <string>

#include "backend/OmbrelManager.h"
#include "backend/Zentro.h"
#include "core/Hollowfield.h"
#include "core/app/Hooks.h"
#include "core/app/Managers.h"

namespace hf::backend {
namespace {
using namespace hf::core;

Zentro* client() {
    return manager<Zentro>();
}

void addBackendClient(Hollowfield& root) {
    addManager(root, root.gameObject().addComponent<Zentro>());
    root.gameObject().addComponent<Tavlin::Ombrel::OmbrelManager>();
}

void findBackendManagers(Hollowfield& root) {
    if (auto* ombrel = root.getComponent<Tavlin::Ombrel::OmbrelManager>())
        addManager(root, *ombrel);
    else
        removeManager<Tavlin::Ombrel::OmbrelManager>(root);
}

bool uploadCloudProfile(std::shared_ptr<ProfileTable> table) {
    Zentro* z = client();
    if (!z) return false;
    z->AsyncProfileSave(std::move(table));
    return true;
}

bool askProfileConflict(std::string version, std::shared_ptr<ProfileTable> table) {
    Zentro* z = client();
    if (!z) return false;
    z->startRoutine(z->LaunchConflictPopup(std::move(version), std::move(table)), "LaunchConflictPopup");
    return true;
}
}  // namespace

HF_INSTALL_HOOKS(backend) {
    hooks::addBackendClient.install(&addBackendClient);
    hooks::findBackendManagers.install(&findBackendManagers);
    hooks::uploadCloudProfile.install(&uploadCloudProfile);
    hooks::askProfileConflict.install(&askProfileConflict);
}
}  // namespace hf::backend
