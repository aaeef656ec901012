/*
 * Fills an item's texts and picture from its table row and filters store-wide events down to the
 * single item. RegisterEvents subscribes to the content manager's completion event and to three
 * static purchase broadcasts. Each purchase broadcast carries a list of product ids, which
 * IsObservedProduct compares with ID before the matching virtual handler runs. onDestroy ends the
 * subscriptions through DeRegisterEvents.
 */
#include "store/script_menuListItem.h"

#include "core/app/Managers.h"
#include "core/localisation/StringExtensions.h"
#include "engine/ui/SpriteText.h"
#include "store/PurchasableProduct.h"
#include "store/PurchaseManager.h"
#include "ui/script_ImageLoader.h"
#include "weapons/WeaponDLCManager.h"
#include "weapons/tables/MenuData.h"

void script_menuListItem::DisplayDefinition::Init(const MenuData& data) {
    if (nameTextNode) nameTextNode->setText(StringExtensions::Localize(data.TitleName));
    if (descriptionTextNode) descriptionTextNode->setText(StringExtensions::Localize(data.DescriptionName));
    if (extraDescriptionNode) {
        // Rows without an extra description leave its line out.
        extraDescriptionNode->gameObject().setActive(!data.ExtraDescription.empty());
        if (!data.ExtraDescription.empty())
            extraDescriptionNode->setText(StringExtensions::Localize(data.ExtraDescription));
    }
    if (script_ImageLoader* image = imageLoader.get()) {
        image->imageType(data.ImageType);
        image->SetToggleState(data.ImageStateName);
    }
}

void script_menuListItem::Init() {
    // RegisterEvents sets the flag itself, so Init can run on every refresh without a second
    // subscription.
    if (!areEventsRegistered) RegisterEvents();
}

void script_menuListItem::Init(script_storeMenu* storeMenu) {
    (void)storeMenu;
    Init();
}

bool script_menuListItem::IsPendingPurchase() {
    PurchaseManager* purchases = hf::store::Purchases();
    // An empty ID answers false without asking the manager: such an item has no product that could
    // be pending.
    return purchases && !ID.empty() && purchases->isPendingPayment(ID);
}

void script_menuListItem::RegisterEvents() {
    areEventsRegistered = true;
    if (WeaponDLCManager* content = hf::core::manager<WeaponDLCManager>()) {
        engine::Ref<script_menuListItem> self(this);
        dlcToken_ = content->DLCCompleteEvent.add(
            [self] {
                if (self) self->UpdateAvailability();
            },
            lifeToken());
        // Kept so that the token goes back to the manager that issued it, even if another is
        // registered by then.
        dlcSource_ = content;
    }
    engine::Ref<script_menuListItem> self(this);
    using Ids = const std::vector<std::string>&;
    successToken_ = PurchasableProduct::PurchaseSuccessfulDelegate.add([self](Ids ids) {
        if (self) self->OnPurchaseSuccess(ids);
    });
    pendingToken_ = PurchasableProduct::PurchasePendingSuccessfulDelegate.add([self](Ids ids) {
        if (self) self->OnPurchasePendingSuccess(ids);
    });
    failedToken_ = PurchasableProduct::WeaponFailedDelegate.add([self](Ids ids) {
        if (self) self->OnPurchaseFailed(ids);
    });
}

void script_menuListItem::DeRegisterEvents() {
    if (WeaponDLCManager* content = dlcSource_.get()) content->DLCCompleteEvent.remove(dlcToken_);
    dlcSource_ = nullptr;
    PurchasableProduct::PurchaseSuccessfulDelegate.remove(successToken_);
    PurchasableProduct::PurchasePendingSuccessfulDelegate.remove(pendingToken_);
    PurchasableProduct::WeaponFailedDelegate.remove(failedToken_);
    successToken_ = pendingToken_ = failedToken_ = 0;
    areEventsRegistered = false;
}

bool script_menuListItem::IsObservedProduct(const std::vector<std::string>& ids) const {
    const PurchaseManager* purchases = hf::store::Purchases();
    for (const std::string& id : ids) {
        // The empty test stops an item without a product from matching an empty id in the list.
        if (id == ID && !ID.empty()) return true;
        // Differing ids can name one product; without a purchase manager just the exact match
        // above counts.
        if (purchases && purchases->AreIDsForSameProduct(ID, id)) return true;
    }
    return false;
}

void script_menuListItem::onDestroy() {
    if (areEventsRegistered) DeRegisterEvents();
}
