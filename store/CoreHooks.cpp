// The store's part of the app root: both purchase managers, the choice of the Google Play one,
// and the catalogue with the live offers kept from the last session.
#include "core/Hollowfield.h"
#include "core/app/Hooks.h"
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
    root.purchases = google;
    if (google) google->setEnabled(true);
}

// Loading belongs to the start, not to the first store screen.
void loadStoreCatalogue(Hollowfield&) {
    CoinStoreData::Instance();
    WeaponPackData::Instance();
    SpecialsData::Instance();
    DonationsData::Instance();
    liveoffers::RestoreStoredOffers();
}
}  // namespace

HF_INSTALL_HOOKS(store) {
    hooks::addPurchaseManagers.install(&addPurchaseManagers);
    hooks::setupPurchases.install(&setupPurchases);
    hooks::loadStoreCatalogue.install(&loadStoreCatalogue);
}
}  // namespace hf::store
