// The backend's part of the app root and of the profile: the client, the ombrel manager with its
// eleven services, the cloud upload and the conflict popup.
#include <memory>
#include <string>

#include "backend/AWSServicesService.h"
#include "backend/BlobService.h"
#include "backend/DeviceService.h"
#include "backend/LeaderboardService.h"
#include "backend/MessagingService.h"
#include "backend/OmbrelManager.h"
#include "backend/PayloadDownloader.h"
#include "backend/PrivateUserStateService.h"
#include "backend/PublicUserStateService.h"
#include "backend/RemoteConfigService.h"
#include "backend/RewardService.h"
#include "backend/TimeService.h"
#include "backend/UserService.h"
#include "backend/Zentro.h"
#include "core/Hollowfield.h"
#include "core/app/Hooks.h"
#include "core/app/Managers.h"

namespace hf::backend {
namespace {
using namespace hf::core;

// May give null; the two functions below that use the client test for that first.
Zentro* client() {
    return manager<Zentro>();
}

// Zentro is attached and registered as a manager in one step. OmbrelManager is only attached here:
// findBackendManagers looks it up on the root and registers it, so that hook has to run after this
// one.
void addBackendClient(Hollowfield& root) {
    addManager(root, root.gameObject().addComponent<Zentro>());
    root.gameObject().addComponent<Tavlin::Ombrel::OmbrelManager>();
    root.gameObject().addComponent<PayloadDownloader>();
}

// With no such component on the root, the registration is removed, so none from before is left
// behind.
void findBackendManagers(Hollowfield& root) {
    if (auto* ombrel = root.getComponent<Tavlin::Ombrel::OmbrelManager>())
        addManager(root, *ombrel);
    else
        removeManager<Tavlin::Ombrel::OmbrelManager>(root);
}

// True means the table was handed to the client, not that the save succeeded; false means there
// was no client and the table went nowhere.
bool uploadCloudProfile(std::shared_ptr<ProfileTable> table) {
    Zentro* z = client();
    if (!z) return false;
    z->AsyncProfileSave(std::move(table));
    return true;
}

// True means the popup's routine was started, not that the player has answered.
bool askProfileConflict(std::string version, std::shared_ptr<ProfileTable> table) {
    Zentro* z = client();
    if (!z) return false;
    z->startRoutine(z->LaunchConflictPopup(std::move(version), std::move(table)), "LaunchConflictPopup");
    return true;
}
// Registers a way to make the service, not an instance: each call of the factory builds a new T,
// which therefore needs a default constructor.
template <typename T>
void registerService() {
    Tavlin::Ombrel::OmbrelManager::RegisterServiceFactory([] { return std::make_shared<T>(); });
}
}  // namespace

HF_INSTALL_HOOKS(backend) {
    // The connection manager creates and starts them in this order.
    using namespace Tavlin::Ombrel;
    // Keep this ahead of the services whose Start asks for UserService, such as LeaderboardService
    // and DeviceService.
    registerService<UserService>();
    registerService<LeaderboardService>();
    registerService<MessagingService>();
    registerService<PublicUserStateService>();
    registerService<RewardService>();
    registerService<PrivateUserStateService>();
    registerService<TimeService>();
    registerService<RemoteConfigService>();
    registerService<AWSServicesService>();
    registerService<BlobService>();
    registerService<DeviceService>();
    hooks::addBackendClient.install(&addBackendClient);
    hooks::findBackendManagers.install(&findBackendManagers);
    hooks::uploadCloudProfile.install(&uploadCloudProfile);
    hooks::askProfileConflict.install(&askProfileConflict);
}
}  // namespace hf::backend
