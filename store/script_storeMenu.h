#pragma once
// The store (the armoury): a popup with one tab shown at a time, each a carousel of store items.
// It switches and wraps tabs, drives controller navigation over four tiers (back button,
// carousel, tab buttons, restore and more-coins), counts real openings, shows banner adverts
// while open, reopens on the last item bought and releases purchases held while it was closed.
#include <cstdint>
#include <map>
#include <string>

#include "engine/Enum.h"
#include "ui/popups/script_popupManager.h"

class StoreTab;
class script_menuListItem;
namespace engine {
class SpriteListItem;
class SpriteScrollList;
}  // namespace engine

namespace hf::store {
// Grants the purchases that completed while no store screen was showing.
void ReleaseHeldPurchases();
// The restore button: the purchase manager's restore with the internet reachable, else the
// internet-connection popup.
void RestoreFromStore();
}  // namespace hf::store

class script_storeMenu : public script_popup {
    HF_BEHAVIOUR(script_storeMenu, script_popup)
    HF_METHODS(HF_METHOD(Dismiss), HF_METHOD(Cancel), HF_METHOD(RestorePurchases),
               HF_METHOD(ChangeCarouselTabNext), HF_METHOD(ChangeCarouselTabPrevoius),
               HF_METHOD(OpenCoinStore), HF_METHOD(TabLeft), HF_METHOD(TabRight))

    HF_NESTED_ENUM(CATEGORY, int, ALL_WEAPONS, FREE_COINS, COINS, WEAPONS, ZOMBIES, DOGS, SPECIAL_WEAPONS,
                   NUM_CATEGORIES)

    // Input tiers.
    static constexpr int kBackTier = 0, kCarouselTier = 1, kTabTier = 2, kCoinsTier = 3;

    int MAX_BUTTONS_PER_TIER() const override { return 40; }
    void NextButton() override;
    void PreviousButton() override;
    void TabLeft() override;
    void TabRight() override;
    void MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton,
                     bool usePrevTierButton) override;
    void MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton,
                       bool usePrevTierButton) override;
    // The opening sequence; also the whole store's refresh after a purchase.
    void Init() override;
    void Dismiss() override;
    void OnNodeReactivated() override;
    void OnNodeDeactivated() override;

    void ChangeStoreTab(CATEGORY newCategory);
    void SetUpTab(CATEGORY nextCategory);
    void ShowScrollList(CATEGORY list);
    void RefreshMenuItems();
    void ResetCarousel(bool resetCarouselPosition);
    void ResetCarouselToLastPurchase();
    void UpdateCurrentPurchasePostition(engine::SpriteListItem* purchasedItem);
    void SetActivePack(script_menuListItem* pack);
    void SetCategory(CATEGORY cat) { category = cat; }
    engine::SpriteScrollList* GetCurrentScrollList() const;
    int GetCurrentIndex() const;
    int CurrentStoreTabIndex() const { return GetCurrentTabIndex(category); }
    int GetCurrentTabIndex(CATEGORY cat) const;
    CATEGORY GetNextTab(CATEGORY cat) const;
    CATEGORY GetPreviousTab(CATEGORY cat) const;
    StoreTab* GetHighlightedTab();
    // The open tab; null when the category has none.
    StoreTab* CurrentTab() const;
    StoreTab* Tab(CATEGORY cat) const;
    void SetToggleState();
    void ResetToggleState();
    void TurnOffStoreTabNewIcons();
    void RestorePurchases() { hf::store::RestoreFromStore(); }
    void PurchaseZombiePack(const std::string& packName);
    void StartDownloadingUnlockedZombiePack(const std::string& packName);
    void ChangeCurrentCarousel(bool forward, bool primaryOnly);
    void ChangeCarouselTabNext();
    void ChangeCarouselTabPrevoius();
    void LoadProfileData();
    // The brand slot does not show.
    bool ShouldShowBannerAds() const;
    void MoreCoinsDismissed() {}
    void LogOnExit() {}
    // The more-coins button: the coin store over the store.
    void OpenCoinStore();

    void awake() override;
    void onEnable() override;
    void update() override;
    void onDestroy() override;

    std::vector<engine::Ref<StoreTab>> storeTabs;
    std::map<CATEGORY, engine::Ref<StoreTab>> storeTabsDir;
    CATEGORY category = CATEGORY::ALL_WEAPONS;
    engine::Ref<engine::GameObject> categoryLabelRoot;
    engine::Ref<engine::UIButton> backButton, moreCoinButton, restoreButton;
    // The brand-campaign slot's object.
    engine::Ref<engine::GameObject> brandIntergrationItem;
    engine::Ref<engine::SpriteListItem> purchaseItem;
    CATEGORY purchaseCategory = CATEGORY::SPECIAL_WEAPONS;
    bool goToLastPurchase = false;
    engine::Ref<engine::GameObject> armoryArrows;
    // Openings counted (re-initialisations after a purchase are not).
    int visits = 0;

  private:
    void StepCarousel(bool forward);
    void InitialiseInput(int startingTier);
    void MakeCurrent(engine::UIButton* button);
    bool activated_ = false;
    bool reloaderAdded_ = false;
    std::uint64_t reloader_ = 0;
    // Set by the popup manager's opening; a refresh from a purchase comes without it.
    bool opening_ = false;
    // The frame the store last went back to the item bought; -1 before.
    std::int64_t backAtPurchaseFrame_ = -1;
};
