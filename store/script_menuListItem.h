#pragma once
// Base of every store list item: the item's product id, the purchase broadcasts it hears (passed
// on only when they concern its product) and the weapon-content completion event.
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"

class MenuData;
class script_ImageLoader;
class script_storeMenu;
class WeaponDLCManager;
namespace engine {
class SpriteText;
class UIButton;
}  // namespace engine

class script_menuListItem : public engine::Behaviour {
    HF_BEHAVIOUR(script_menuListItem, engine::Behaviour)

    // Texts and picture of an item, set with its template.
    struct DisplayDefinition {
        // The localised name, description and extra description; the picture's template and state.
        void Init(const MenuData& data);

        engine::Ref<engine::SpriteText> nameTextNode;
        engine::Ref<engine::SpriteText> descriptionTextNode;
        engine::Ref<engine::SpriteText> extraDescriptionNode;
        engine::Ref<script_ImageLoader> imageLoader;
    };

    // The button controller navigation uses; none in the base.
    virtual engine::UIButton* GetActiveButton() { return nullptr; }
    // Registers the events once.
    virtual void Init();
    virtual void Init(script_storeMenu* storeMenu);
    virtual void OnPurchaseSuccess() { RefreshPrice(); }
    virtual void OnPurchasePendingSuccess() { RefreshPrice(); }
    virtual void OnPurchaseFailed() {}
    virtual void UpdateAvailability() {}
    virtual void RefreshPrice() {}
    virtual bool IsPendingPurchase();

    void RegisterEvents();
    void DeRegisterEvents();
    // Some id names the same product as this item's ID.
    bool IsObservedProduct(const std::vector<std::string>& ids) const;
    void OnPurchaseSuccess(const std::vector<std::string>& ids) {
        if (IsObservedProduct(ids)) OnPurchaseSuccess();
    }
    void OnPurchasePendingSuccess(const std::vector<std::string>& ids) {
        if (IsObservedProduct(ids)) OnPurchasePendingSuccess();
    }
    void OnPurchaseFailed(const std::vector<std::string>& ids) {
        if (IsObservedProduct(ids)) OnPurchaseFailed();
    }

    void onDestroy() override;

    std::string ID;
    bool areEventsRegistered = false;

  private:
    engine::Ref<WeaponDLCManager> dlcSource_;
    engine::EventToken dlcToken_ = 0, successToken_ = 0, pendingToken_ = 0, failedToken_ = 0;
};
