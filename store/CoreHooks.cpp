// The store's part of the app root: both purchase managers, and the choice of the Google Play one.
#include "core/Hollowfield.h"
#include "core/app/Hooks.h"
#include "store/PurchaseManager.h"

namespace hf::store {
namespace {
using namespace hf::core;

void addPurchaseManagers(Hollowfield& root) {
    // Billing starts when the root enables it.
    root.gameObject().addComponent<GooglePlayPurchaseManager>().setEnabled(false);
    root.gameObject().addComponent<FacebookPurchaseManager>();
}

// Takes the Google Play manager, destroys the social network's one and enables the Google Play one.
void setupPurchases(Hollowfield& root) {
    auto* google = root.getComponent<GooglePlayPurchaseManager>();
    if (auto* social = root.getComponent<FacebookPurchaseManager>()) engine::destroy(social);
    root.purchases = google;
    if (google) google->setEnabled(true);
}
}  // namespace

HF_INSTALL_HOOKS(store) {
    hooks::addPurchaseManagers.install(&addPurchaseManagers);
    hooks::setupPurchases.install(&setupPurchases);
}
}  // namespace hf::store
