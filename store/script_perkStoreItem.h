#pragma once
// Store-list items: one sold for real money (a coin pack, the coin doubler, ad removal, a dog
// pack, a weapon or a weapon bundle, or the offer-wall entry), and one that earns coins without
// payment (a rewarded video, the offer wall, following or liking the game's social pages).
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/PointerInfo.h"

class Purchasable;
class PurchaseManager;
class script_perkManager;
class script_storeMenu;

namespace engine {
class SpriteText;
class UIButton;
}  // namespace engine

class script_perkStoreItem : public engine::Behaviour {
    HF_BEHAVIOUR(script_perkStoreItem, engine::Behaviour)

  public:
    engine::Ref<engine::UIButton> buyButton, panelButton;
    std::string purchaseID;  // the product's short code
    bool doubler = false, disableAds = false, tapJoy = false, isDog = false, isWeapon = false,
         isWeaponsBundle = false;
    engine::Ref<engine::SpriteText> description;
    int tokenAmount = -1;
    PurchaseManager* purchMan = nullptr;
    Purchasable* purchasable = nullptr;
    script_perkManager* perkMan = nullptr;
    engine::Ref<engine::SpriteText> pricing;
    bool isInitialised = false;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void Initialise();
    void SetDescription();
    // The store tab's refresh: an owned doubler shows no buy button; ad removal leaves once ads
    // are off.
    void Init();
    void OnInput(engine::POINTER_INFO& pointer);
    // A completed purchase of this item's product.
    void PurchaseCallback(bool succeeded, bool restoring);
    void SetText(const std::string& text);
    void RefreshPrice(bool isPendingPurchase);

    // Times PurchaseCallback reached the item's own kind (the store tests read it).
    int purchaseCallbacks = 0;

  private:
    // The dog, weapon, bundle and all-weapons items on the same object take over their part of
    // a completed purchase; false when the item on this object does not handle it.
    bool DispatchPurchase(bool restoring);
    // The dog item on the same object reports its dog as owned.
    bool DogOwned() const;
    void RemoveFromList();
    engine::EventToken inputToken_ = 0;
};

class script_freeCoinsStoreItem : public engine::Behaviour {
    HF_BEHAVIOUR(script_freeCoinsStoreItem, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnButtonPressed))

  public:
    HF_NESTED_ENUM(FREE_COINS_TYPE, int, TWITTER_FOLLOW, FACEBOOK_LIKE, OFFER_WALL, VIDEO_ADS, COMING_SOON)

    engine::Ref<script_storeMenu> store;
    FREE_COINS_TYPE itemType = FREE_COINS_TYPE::VIDEO_ADS;
    engine::Ref<engine::UIButton> storeItemButton;
    engine::Ref<engine::SpriteText> coinRewardLabel;
    bool removeItemWhenComplete = false;
    int cost = 0;  // the coins a video pays

    void UpdateStateFromProfile() {}
    void Init(script_storeMenu* storeMenu);
    void FindCoinCost();
    engine::UIButton* GetButton();
    void ShowStoreItemButton(bool show);
    void OnInput(engine::POINTER_INFO& pointer);
    void OnButtonPressed();
    void OnActionCompleted();
    void ShowVideo();
    void onDestroy() override;

  private:
    engine::EventToken inputToken_ = 0;
};

namespace hf::store {
// Takes a store-list item off its list: from its scroll list when it is in one, else its scene
// entry is cleared and its object destroyed.
void RemoveStoreListItem(engine::Behaviour& item);
}  // namespace hf::store
