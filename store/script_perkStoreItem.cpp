/*
 * Runs two kinds of store entries: those sold through the purchase manager, and those that give
 * coins for a video or another action. A paid entry looks up its product once by short code and
 * registers with the manager; a tap asks the manager to buy, and PurchaseCallback hands a success
 * to the item on the same object, then saves the profile. A free entry acts by its type in
 * OnButtonPressed. Both check the connection before they start anything.
 */
#include "store/script_perkStoreItem.h"

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/localisation/StringExtensions.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/AdData.h"
#include "engagement/AdManager.h"
#include "engagement/InterstitialManager.h"
#include "engagement/script_orvekExtras.h"
#include "engine/AppInfo.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/UIButton.h"
#include "progression/perks/script_perkManager.h"
#include "store/Purchasable.h"
#include "store/PurchaseManager.h"
#include "ui/UIHelpers.h"
#include "ui/popups/script_popupManager.h"

namespace {

bool online() {
    return engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
}

void internetPopup() {
    if (script_popupManager* popups = script_popupManager::Instance()) popups->LaunchInternetConnectionPopup();
}

script_orvekExtras* extras() {
    Hollowfield* root = Hollowfield::Instance();
    return root ? root->getComponent<script_orvekExtras>() : nullptr;
}

}  // namespace

namespace hf::store {
// The early return matters: an item its list has already removed must not be destroyed a second
// time below.
void RemoveStoreListItem(engine::Behaviour& item) {
    if (auto* entry = item.getComponent<engine::SpriteListItem>(); entry && entry->List()) {
        entry->List()->RemoveItem(*entry, true);
        return;
    }
    engine::destroy(item.gameObject());
}
}  // namespace hf::store

// ---- script_perkStoreItem

void script_perkStoreItem::awake() {
    if (buyButton) {
        engine::Ref<script_perkStoreItem> self(this);
        inputToken_ = buyButton->AddInputDelegate([self](engine::POINTER_INFO& p) {
            if (self) self->OnInput(p);
        });
    }
    purchasable = nullptr;
}

void script_perkStoreItem::start() { Initialise(); }

// Does its work once, from start() or from an earlier RefreshPrice(). With an empty purchaseID it
// leaves isInitialised false, so a later call can still do the set-up when the id is there.
void script_perkStoreItem::Initialise() {
    if (isInitialised || purchaseID.empty()) return;
    perkMan = hf::core::manager<script_perkManager>();
    tokenAmount = perkMan ? perkMan->GetPerkPackValue(purchaseID) : -1;
    engine::Log::info("Perk store item " + purchaseID + " amount " + std::to_string(tokenAmount));
    SetDescription();
    // The offer-wall entry has no product: purchasable stays null and the item is not registered
    // with the purchase manager.
    if (!tapJoy) {
        purchMan = hf::store::Purchases();
        purchasable = purchMan ? purchMan->GetPurchaseFromShortCode(purchaseID) : nullptr;
        if (purchMan) purchMan->RegisterStoreItem(*this);
    }
    isInitialised = true;
}

void script_perkStoreItem::onDestroy() {
    if (inputToken_ && buyButton) buyButton->RemoveInputDelegate(inputToken_);
    inputToken_ = 0;
    // purchMan is a raw pointer and cannot tell whether its manager still exists, so the root
    // object is asked before the item is taken off the manager's register.
    if (purchMan && Hollowfield::Instance() && hf::store::PurchaseManagerExists(*Hollowfield::Instance()))
        purchMan->DeregisterStoreItem(*this);
    purchMan = nullptr;
}

void script_perkStoreItem::SetDescription() {
    if (!description) return;
    // The first flag that is set wins. A plain coin pack reaches the last branch, where the
    // formatted amount and the unit text are joined with no space added here.
    if (doubler) {
        description->setText(StringExtensions::Localize("TXT_TOKENDOUBLER"));
    } else if (disableAds) {
        description->setText(StringExtensions::Localize("TXT_TOKENDISABLEADS"));
    } else if (tapJoy) {
        description->setText(StringExtensions::Localize("TXT_TOKENEARN"));
    } else if (isDog || isWeapon || isWeaponsBundle) {
        // their own items describe them
    } else {
        description->setText(StringExtensions::FormatInterger(tokenAmount) +
                             StringExtensions::Localize("TXT_PERKTOKENS"));
    }
}

void script_perkStoreItem::Init() {
    // The tab's first refresh comes before the item's own set-up: the perk manager is asked then.
    const script_perkManager* perks = perkMan ? perkMan : hf::core::manager<script_perkManager>();
    if (doubler && perks && perks->HasDoubler()) {
        if (buyButton) buyButton->gameObject().setActive(false);
        if (panelButton) panelButton->SetControlState(engine::UIButton::CONTROL_STATE(2));
    }
    // Kept last because the call can destroy this item's object.
    if (disableAds && AdManager::AdsDisabled()) hf::store::RemoveStoreListItem(*this);
}

void script_perkStoreItem::OnInput(engine::POINTER_INFO& pointer) {
    if (pointer.evt != engine::POINTER_INFO::INPUT_EVENT::TAP) return;
    if (tapJoy) {
        if (online())
            AdManager::ShowOfferWall();
        else
            internetPopup();
        return;
    }
    if (isDog) {
        engine::Log::info("Trying to buy dog pack item with token amount " + std::to_string(tokenAmount));
        // Checked before the connection, so tapping an owned dog offline raises no popup and
        // starts no second purchase.
        if (DogOwned()) return;
    } else if (online()) {
        engine::Log::info("Trying to buy coin pack item with token amount " + std::to_string(tokenAmount));
    }
    if (!online()) {
        internetPopup();
        return;
    }
    if (purchMan && purchasable) purchMan->Purchase(*purchasable);
}

void script_perkStoreItem::PurchaseCallback(bool succeeded, bool restoring) {
    engine::Log::info(std::string("Perk purchase returned: ") + (succeeded ? "True" : "False"));
    if (!succeeded) return;
    ++purchaseCallbacks;
    // Comes before the save, so that profile changes made by the dog, weapon or bundle item are
    // saved with it. A coin pack has no such item; the false returned for it is ignored.
    DispatchPurchase(restoring);
    PlayerProfile::Save();
}

void script_perkStoreItem::SetText(const std::string& text) {
    if (pricing) pricing->setText(text);
}

// The price may be asked for before start() has run, hence the call to Initialise(). A pending
// payment outranks the price, and a missing or unready product shows "---".
void script_perkStoreItem::RefreshPrice(bool isPendingPurchase) {
    Initialise();
    if (!pricing && buyButton)
        if (engine::Transform* t = buyButton->transform().find("value_purchasePackPrice"))
            pricing = t->gameObject().getComponent<engine::SpriteText>();
    if (isPendingPurchase)
        SetText(StringExtensions::Localize("STORE_PENDING"));
    else if (purchasable && purchasable->IsReady())
        SetText(purchasable->GetPrice());
    else
        SetText("---");
}

// ---- script_freeCoinsStoreItem

void script_freeCoinsStoreItem::Init(script_storeMenu* storeMenu) {
    store = storeMenu;
    if (itemType == FREE_COINS_TYPE::COMING_SOON) {
        hf::store::RemoveStoreListItem(*this);
        return;
    }
    FindCoinCost();
    // An empty storeItemButton means that no delegate was added yet, so repeated Init calls
    // register the tap once.
    if (itemType == FREE_COINS_TYPE::VIDEO_ADS && !storeItemButton) {
        storeItemButton = GetButton();
        engine::Log::info("Initialising store item button");
        if (storeItemButton) {
            engine::Ref<script_freeCoinsStoreItem> self(this);
            inputToken_ = storeItemButton->AddInputDelegate([self](engine::POINTER_INFO& p) {
                if (self) self->OnInput(p);
            });
        }
    }
}

void script_freeCoinsStoreItem::onDestroy() {
    if (inputToken_ && storeItemButton) storeItemButton->RemoveInputDelegate(inputToken_);
    inputToken_ = 0;
}

// cost keeps its value for other types and for an item without a label. Without a string table the
// label shows the bare number, so a reward of 50 reads "50".
void script_freeCoinsStoreItem::FindCoinCost() {
    if (itemType != FREE_COINS_TYPE::VIDEO_ADS || !coinRewardLabel) return;
    cost = AdData::Get().GetWatchVideoReward(false);
    const Hollowfield* root = Hollowfield::Instance();
    coinRewardLabel->setText(root && root->strings ? root->strings->TranslateWithParameter("TXT_GET_X_COINS", cost)
                                                   : std::to_string(cost));
}

// Searches the direct children of the item's first child. A child with the right name but no
// UIButton is passed over and the search goes on.
engine::UIButton* script_freeCoinsStoreItem::GetButton() {
    engine::Transform& t = transform();
    if (t.childCount() == 0) return nullptr;
    engine::Transform* first = t.child(0);
    for (std::size_t i = 0; i < first->childCount(); ++i) {
        engine::GameObject& c = first->child(i)->gameObject();
        if (c.name() != "PurchasePackButton") continue;
        if (auto* b = c.getComponent<engine::UIButton>()) return b;
    }
    return nullptr;
}

void script_freeCoinsStoreItem::ShowStoreItemButton(bool show) {
    if (!storeItemButton) return;
    if (auto* r = storeItemButton->getComponent<engine::Renderer>()) r->setEnabled(show);
    storeItemButton->gameObject().setActive(show);
}

void script_freeCoinsStoreItem::OnInput(engine::POINTER_INFO& pointer) {
    if (pointer.evt == engine::POINTER_INFO::INPUT_EVENT::TAP) OnButtonPressed();
}

void script_freeCoinsStoreItem::OnButtonPressed() {
    if (!online()) {
        internetPopup();
        return;
    }
    switch (itemType) {
        case FREE_COINS_TYPE::TWITTER_FOLLOW:
            if (script_orvekExtras* e = extras()) e->FollowTavlinOnTwitter();
            // Completion follows straight after the request; no answer from the page is awaited.
            OnActionCompleted();
            break;
        case FREE_COINS_TYPE::FACEBOOK_LIKE:
            if (script_orvekExtras* e = extras()) e->LikeUsOnFacebook();
            OnActionCompleted();
            break;
        case FREE_COINS_TYPE::OFFER_WALL:
            AdManager::ShowOfferWall();
            break;
        case FREE_COINS_TYPE::VIDEO_ADS:
            engine::Log::info("Trying to show video ad");
            ShowVideo();
            break;
        case FREE_COINS_TYPE::COMING_SOON:
            break;
    }
}

void script_freeCoinsStoreItem::OnActionCompleted() {
    PlayerProfile::Save();
    if (removeItemWhenComplete) hf::store::RemoveStoreListItem(*this);
    if (store) UIHelpers::UpdateTokenCounter();
}

// A false result brings up the no-video popup. No coins are added here: the kind of reward goes
// along with the request.
void script_freeCoinsStoreItem::ShowVideo() {
    if (InterstitialManager::ShowVideo(InterstitialManager::IVIOrigin::COINSTORE, InterstitialManager::Reward::CASH))
        return;
    if (script_popupManager* popups = script_popupManager::Instance()) popups->LaunchNoVideoAdsPopup();
}
