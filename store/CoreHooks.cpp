// The store's part of the app root: both purchase managers, the choice of the Google Play one,
// and the catalogue with the live offers kept from the last session.
#include "backend/BackendHooks.h"
#include "core/Hollowfield.h"
#include "core/app/Hooks.h"
#include "core/app/Managers.h"
#include "store/CoinStoreData.h"
#include "store/DonationsData.h"
#include "store/LiveOffer.h"
#include "store/PurchaseManager.h"
#include "store/SpecialsData.h"
#include "store/WeaponPackData.h"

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
    if (google) {
        addManager<PurchaseManager>(root, *google);
        google->setEnabled(true);
    } else {
        removeManager<PurchaseManager>(root);
    }
}

void ensurePurchases(Hollowfield& root) {
    if (!manager<PurchaseManager>(root)) root.SetupPurchases();
}

// Loading belongs to the start, not to the first store screen.
void loadStoreCatalogue(Hollowfield&) {
    CoinStoreData::Instance();
    WeaponPackData::Instance();
    SpecialsData::Instance();
    DonationsData::Instance();
    liveoffers::RestoreStoredOffers();
}
void reconnectToStore() {
    if (PurchaseManager* purchases = manager<PurchaseManager>()) purchases->ReconnectToStore();
}
}  // namespace

HF_INSTALL_HOOKS(store) {
    hf::backend::hooks::reconnectToStore.install(&reconnectToStore);
    hooks::addPurchaseManagers.install(&addPurchaseManagers);
    hooks::setupPurchases.install(&setupPurchases);
    hooks::ensurePurchases.install(&ensurePurchases);
    hooks::loadStoreCatalogue.install(&loadStoreCatalogue);
}
}  // namespace hf::store

PurchaseManager* hf::store::Purchases() {
    Hollowfield* root = Hollowfield::Instance();
    if (!root) return nullptr;
    if (!hf::core::manager<PurchaseManager>(*root)) root->SetupPurchases();
    return hf::core::manager<PurchaseManager>(*root);
}

bool hf::store::PurchaseManagerExists(const Hollowfield& root) {
    return hf::core::manager<PurchaseManager>(root) != nullptr;
}
