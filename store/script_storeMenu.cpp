/*
 * Drives the store popup: its tabs, the item list of the open tab, and controller focus over four
 * tiers (back button, carousel, tabs, coin buttons). The field category names the open tab;
 * CurrentTab turns it into the StoreTab that does the work on the items, and tab changes go
 * through SetUpTab. Init runs on opening and again as a refresh after a purchase, and opening_,
 * set by onEnable, tells the two apart. The carousel tier depends on the open tab, so
 * ResetCarousel refills it before focus enters.
 */
#include "store/script_storeMenu.h"

#include <algorithm>

#include "core/Hollowfield.h"
#include "core/content/script_cacheManager.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/AdManager.h"
#include "engagement/AnalyticsHelper.h"
#include "engagement/BrandIntegrationManager.h"
#include "engagement/BrandPlacements.h"
#include "engagement/InterstitialManager.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/UIButton.h"
#include "run/input/ControllerInputManager.h"
#include "run/script_trackables.h"
#include "store/PurchaseManager.h"
#include "store/StoreTab.h"
#include "store/script_menuListItem.h"
#include "store/script_zombieStoreItem.h"

namespace {
using CATEGORY = script_storeMenu::CATEGORY;

bool controllerConnected() {
    return ControllerInputManager::IsControllerConnected();
}
}  // namespace

void script_storeMenu::awake() {
    script_popup::awake();
    if (armoryArrows) armoryArrows->setActive(false);
    // Tab() reads this map, so it finds nothing before awake() has run. If two tabs share a type,
    // the later one is kept.
    for (const engine::Ref<StoreTab>& tab : storeTabs)
        if (tab) storeTabsDir[tab->type] = tab;
}

void script_storeMenu::onEnable() {
    script_popup::onEnable();
    // Set before the early return so that each opening counts as one, not just the first.
    opening_ = true;
    if (activated_) return;
    // The rest runs once per menu. Repeating it would double the friction at each opening (2, 4, 8
    // times the original) and add another reloader.
    activated_ = true;
    purchaseCategory = CATEGORY::SPECIAL_WEAPONS;
    goToLastPurchase = false;
    if (engine::AppInfo::current().deviceModel == "iPad")
        for (const engine::Ref<StoreTab>& tab : storeTabs)
            if (tab && tab->scrollList) tab->scrollList->friction *= 2.0f;
    engine::Ref<script_storeMenu> self(this);
    reloader_ = PlayerProfile::AddReloader([self] {
        if (self) self->LoadProfileData();
    });
    reloaderAdded_ = true;
}

void script_storeMenu::onDestroy() {
    if (reloaderAdded_) PlayerProfile::RemoveReloader(reloader_);
    reloaderAdded_ = false;
}

// Null for a category without a tab, which callers have to check.
StoreTab* script_storeMenu::Tab(CATEGORY cat) const {
    const auto it = storeTabsDir.find(cat);
    return it == storeTabsDir.end() ? nullptr : it->second.get();
}

StoreTab* script_storeMenu::CurrentTab() const {
    return Tab(category);
}

// Rebuilds the back, tab and coin tiers from nothing, so that buttons are not added twice. The
// carousel tier is left to ResetCarousel, as its buttons change with the tab.
void script_storeMenu::InitialiseInput(int startingTierNumber) {
    ResetBaseMenu();
    SetStartingTier(startingTierNumber);
    if (backButton) AddBaseMenuButton(backButton.get(), kBackTier, false, true);
    for (const engine::Ref<StoreTab>& tab : storeTabs)
        if (tab && tab->tabButton)
            AddBaseMenuButton(tab->tabButton.get(), kTabTier, tab->type == category, false);
    if (restoreButton) AddBaseMenuButton(restoreButton.get(), kCoinsTier, false, false);
    if (moreCoinButton) AddBaseMenuButton(moreCoinButton.get(), kCoinsTier, true, false);
    ControllerInputManager::SetPopupDelegate(this);
}

void script_storeMenu::Init() {
    // Read and cleared at once: another Init before the next onEnable is a refresh, not an
    // opening.
    const bool opening = opening_;
    opening_ = false;
    InitialiseInput(kTabTier);
    // MoveDownATier below branches on currentTier; starting from the tab tier makes it fill the
    // carousel and put the focus on an item.
    currentTier = kTabTier;
    Hollowfield* root = Hollowfield::Instance();
    ChangeStoreTab(CATEGORY(root ? root->GetStoreMenuTab() : int(CATEGORY::SPECIAL_WEAPONS)));
    RefreshMenuItems();
    MoveDownATier(false, 1, -1, false);
    if (opening) {
        // A refresh after a purchase is not a visit.
        ++visits;
        int visited;
        // The trackables' counter leads when there is one; otherwise the stored count goes up by
        // one, so 4 becomes 5. Either way the result is written to the profile below.
        if (script_trackables* stats = script_trackables::GetInstance()) {
            visited = ++stats->StoreVisited;
        } else {
            visited = PlayerProfile::GetInt(PlayerProfile::CloudId::STORE_VISITED) + 1;
        }
        PlayerProfile::SetInt(PlayerProfile::CloudId::STORE_VISITED, visited);
        PlayerProfile::SaveToDevice();
    }
    if (ShouldShowBannerAds()) AdManager::ShowBannerAds();
    InterstitialManager::Cache("return_from_store");
    if (root && root->cacheManager) root->cacheManager->storeMenu = this;
    const PurchaseManager* purchases = hf::store::Purchases();
    // During a restore the list does not jump to an item, and a jump asked for earlier is dropped.
    if (purchases && purchases->isRestoringPurchases()) {
        goToLastPurchase = false;
    } else if (goToLastPurchase || (!opening && backAtPurchaseFrame_ == engine::Time::frameCount())) {
        // A purchase refreshes the store twice in its frame (its item, then the purchase
        // manager): the second refresh goes back to the item too.
        if (root && int(purchaseCategory) != root->GetStoreMenuTab()) ChangeStoreTab(purchaseCategory);
        // With a controller the tier's buttons are rebuilt without moving the list; the next call
        // does the moving.
        if (controllerConnected()) ResetCarousel(false);
        ResetCarouselToLastPurchase();
        // Marks the frame for the second refresh. If the first one jumps in frame 900, another in
        // frame 900 jumps again although goToLastPurchase is now false, while one in frame 901
        // leaves the list alone.
        backAtPurchaseFrame_ = engine::Time::frameCount();
    }
    if (BrandIntegrationManager* brands = BrandIntegrationManager::Instance())
        (void)brands->IsBrandIntegrationAvailable();  // asked for its side effects only
    if (root && root->deactivateFreemiumFeatures && restoreButton)
        restoreButton->gameObject().setActive(false);
    // Runs after the tab changes above, so the tab buttons show the final category and focus.
    SetToggleState();
    BrandMenuItem* brandItem =
        brandIntergrationItem ? brandIntergrationItem->getComponent<BrandMenuItem>() : nullptr;
    if (brandItem && brandIntergrationItem->activeInHierarchy() && brandItem->ShouldShow())
        AnalyticsHelper::SendBrandIntegrationEvent(-1, "Banner", 1, "Bottom Middle", "Store Menu", 0);
    isPopup = true;
    // Comes last, when the tab, its items and the focus are already set up.
    hf::store::ReleaseHeldPurchases();
}

// An active brand item and the banner ads exclude each other.
bool script_storeMenu::ShouldShowBannerAds() const {
    return !(brandIntergrationItem && brandIntergrationItem->activeInHierarchy());
}

void script_storeMenu::Dismiss() {
    AdManager::HideBannerAds();
    script_popup::Dismiss();
}

void script_storeMenu::OnNodeDeactivated() {
    script_popup::OnNodeDeactivated();
    AdManager::HideBannerAds();
}

void script_storeMenu::OnNodeReactivated() {
    script_popup::OnNodeReactivated();
    AdManager::ShowBannerAds();
    // Also makes this menu the controller's popup delegate again, in case a popup on top of it
    // took that over. The carousel tier is filled when the focus moves up from the back tier.
    InitialiseInput(kBackTier);
}

void script_storeMenu::update() {
    script_popup::update();
    ResetToggleState();
}

void script_storeMenu::ChangeStoreTab(CATEGORY newCategory) {
    // A category without a tab opens WEAPONS instead. If that is missing too, CurrentTab gives
    // null and the steps that need a tab are skipped.
    SetUpTab(Tab(newCategory) ? newCategory : CATEGORY::WEAPONS);
}

void script_storeMenu::SetUpTab(CATEGORY nextCategory) {
    // Has to come first: GetCurrentScrollList and CurrentTab below both go by category.
    category = nextCategory;
    ShowScrollList(nextCategory);
    // A list hidden while the popup's input delay ended missed the re-enabling of its buttons.
    if (Ready())
        if (engine::SpriteScrollList* list = GetCurrentScrollList())
            for (engine::UIButton* b : list->gameObject().getComponentsInChildren<engine::UIButton>(false))
                b->setControlIsEnabled(true);
    if (StoreTab* tab = CurrentTab()) tab->Init();
}

void script_storeMenu::ShowScrollList(CATEGORY list) {
    for (const engine::Ref<StoreTab>& tab : storeTabs)
        if (tab && tab->scrollList) tab->scrollList->gameObject().setActive(tab->type == list);
}

// Every tab's new icon is refreshed, but items just for the open tab; the others catch up when
// they are opened, through their own Init.
void script_storeMenu::RefreshMenuItems() {
    for (const engine::Ref<StoreTab>& tab : storeTabs)
        if (tab) tab->RefreshNewIcon();
    if (StoreTab* tab = CurrentTab()) tab->RefreshMenuItems();
}

void script_storeMenu::ResetCarousel(bool resetCarouselPosition) {
    // Highlights are cleared while the tier still holds its buttons; afterwards it could no longer
    // reach them.
    UnHighlightAll(kCarouselTier);
    ClearButtonsFromTier(kCarouselTier);
    StoreTab* tab = CurrentTab();
    if (!tab) return;
    // Every store list item's active button (both of a weapon and its upgrade); an entry without
    // one gives its own first button.
    for (engine::GameObject* item : tab->ItemObjects()) {
        const std::vector<script_menuListItem*> entries =
            item->getComponentsInChildren<script_menuListItem>(true);
        if (entries.empty()) {
            if (engine::UIButton* b = StoreTab::ActiveButtonOf(*item))
                AddBaseMenuButton(b, kCarouselTier, false, false);
        }
        for (script_menuListItem* entry : entries)
            if (engine::UIButton* b = entry->GetActiveButton())
                AddBaseMenuButton(b, kCarouselTier, false, false);
    }
    // With false the tier gets new buttons but the list stays where it is, which Init uses before
    // its own jump.
    if (resetCarouselPosition) tab->MoveToCurrentCarouselItem();
}

void script_storeMenu::UpdateCurrentPurchasePostition(engine::SpriteListItem* purchasedItem) {
    purchaseItem = purchasedItem;
}

// Works on the open tab, so Init switches to the purchase's tab beforehand. The request is used up
// even when there is no tab to move.
void script_storeMenu::ResetCarouselToLastPurchase() {
    if (StoreTab* tab = CurrentTab()) tab->ResetCarouselToIndex(purchaseItem.get());
    goToLastPurchase = false;
}

void script_storeMenu::SetActivePack(script_menuListItem* pack) {
    if (StoreTab* tab = CurrentTab()) tab->SetEquippedPack(pack);
}

engine::SpriteScrollList* script_storeMenu::GetCurrentScrollList() const {
    StoreTab* tab = CurrentTab();
    return tab ? tab->scrollList.get() : nullptr;
}

int script_storeMenu::GetCurrentIndex() const {
    engine::SpriteScrollList* list = GetCurrentScrollList();
    return list ? list->SnappedItemIndex() : -1;
}

// The position in storeTabs, not the enum value, as stepping left and right follows the order of
// that list; -1 when no tab has the category.
int script_storeMenu::GetCurrentTabIndex(CATEGORY cat) const {
    for (std::size_t i = 0; i < storeTabs.size(); ++i)
        if (storeTabs[i] && storeTabs[i]->type == cat) return int(i);
    return -1;
}

CATEGORY script_storeMenu::GetNextTab(CATEGORY cat) const {
    if (storeTabs.empty()) return cat;
    const int at = GetCurrentTabIndex(cat);
    // Wraps round: with five tabs, index 4 gives (4 + 1) % 5 = 0. A category without a tab starts
    // at 0.
    const std::size_t next = at < 0 ? 0 : (std::size_t(at) + 1) % storeTabs.size();
    return storeTabs[next] ? storeTabs[next]->type : cat;
}

CATEGORY script_storeMenu::GetPreviousTab(CATEGORY cat) const {
    if (storeTabs.empty()) return cat;
    const int at = GetCurrentTabIndex(cat);
    const std::size_t n = storeTabs.size();
    // Index 0 wraps to the last tab, and so does -1 for a category without a tab. Testing at first
    // keeps a negative number out of the unsigned subtraction.
    const std::size_t prev = at <= 0 ? n - 1 : std::size_t(at) - 1;
    return storeTabs[prev] ? storeTabs[prev]->type : cat;
}

void script_storeMenu::TabLeft() {
    ChangeStoreTab(GetPreviousTab(category));
}
void script_storeMenu::TabRight() {
    ChangeStoreTab(GetNextTab(category));
}

// The tab button under the controller focus, which can differ from the open tab until SetUpTab
// catches up.
StoreTab* script_storeMenu::GetHighlightedTab() {
    for (const engine::Ref<StoreTab>& tab : storeTabs)
        if (tab && tab->tabButton && IsCurrentButton(tab->tabButton.get())) return tab.get();
    return nullptr;
}

// Focus outranks the open tab: a focused button shows OVER even when its tab is open. The open
// tab's collider is switched off, so its button cannot be pressed again.
void script_storeMenu::SetToggleState() {
    using S = engine::UIButton::CONTROL_STATE;
    for (const engine::Ref<StoreTab>& tab : storeTabs) {
        if (!tab || !tab->tabButton) continue;
        engine::UIButton& b = *tab->tabButton;
        const bool open = tab->type == category;
        b.SetControlState(IsCurrentButton(&b) ? S::OVER : open ? S::ACTIVE : S::NORMAL, false);
        if (auto* collider = b.gameObject().getComponent<engine::BoxCollider>()) collider->setEnabled(!open);
    }
}

// Runs each frame and corrects just the focused and the open tab, leaving the state of other
// buttons alone. The state is compared first, so that it is not set anew every frame.
void script_storeMenu::ResetToggleState() {
    using S = engine::UIButton::CONTROL_STATE;
    for (const engine::Ref<StoreTab>& tab : storeTabs) {
        if (!tab || !tab->tabButton) continue;
        engine::UIButton& b = *tab->tabButton;
        if (IsCurrentButton(&b)) {
            if (b.state() != S::OVER) b.SetControlState(S::OVER, false);
        } else if (tab->type == category && b.state() != S::ACTIVE) {
            b.SetControlState(S::ACTIVE, false);
        }
    }
}

// Hides the icon just for tabs marked with turnOffNewIcon; LoadProfileData clears those marks.
void script_storeMenu::TurnOffStoreTabNewIcons() {
    for (const engine::Ref<StoreTab>& tab : storeTabs)
        if (tab && tab->turnOffNewIcon && tab->newIcon) tab->newIcon->setActive(false);
}

// Completes the purchase on the first pack with this name. An unknown name or a missing zombie tab
// changes nothing.
void script_storeMenu::PurchaseZombiePack(const std::string& packName) {
    StoreTab* zombies = Tab(CATEGORY::ZOMBIES);
    if (!zombies) return;
    for (script_zombieStoreItem* pack : zombies->ItemsOf<script_zombieStoreItem>())
        if (pack->packName == packName) {
            pack->PurchaseCallback(true);
            return;
        }
}

void script_storeMenu::StartDownloadingUnlockedZombiePack(const std::string& packName) {
    if (category != CATEGORY::ZOMBIES) ChangeStoreTab(CATEGORY::ZOMBIES);
    StoreTab* zombies = Tab(CATEGORY::ZOMBIES);
    if (!zombies) return;
    for (script_zombieStoreItem* pack : zombies->ItemsOf<script_zombieStoreItem>())
        if (pack->packName == packName) {
            // Set before the press, so that the press meets a pack that is already owned.
            pack->SetState(script_zombieStoreItem::ZP_STATE::OWNED);
            pack->OnSelectPressed();
            return;
        }
}

void script_storeMenu::MakeCurrent(engine::UIButton* button) {
    if (button) ChangeToBaseMenuButton(button);
}

void script_storeMenu::ChangeCurrentCarousel(bool forward, bool primaryOnly) {
    StoreTab* tab = CurrentTab();
    if (!tab) return;
    // The tab picks the next index, the list moves to it, and then the focus follows to the button
    // now current.
    const int index = tab->ChangeItemInCarousel(forward, primaryOnly);
    tab->MoveToCarouselItem(index);
    MakeCurrent(tab->GetCurrentButton());
}

void script_storeMenu::ChangeCarouselTabNext() {
    StepCarousel(true);
}

void script_storeMenu::ChangeCarouselTabPrevoius() {
    StepCarousel(false);
}

// The on-screen arrows: into the carousel tier first, then one item on.
void script_storeMenu::StepCarousel(bool forward) {
    StoreTab* tab = CurrentTab();
    // From another tier the carousel is entered first: its buttons are rebuilt before one of them
    // can take the focus. The step below then follows in the same press.
    if (tab && currentTier != kCarouselTier) {
        ChangeTier(kCarouselTier, false, -1, false);
        ResetCarousel(true);
        tab->OnCarouselEnter();
        MakeCurrent(tab->GetCurrentButton());
    }
    // Without a controller the step asks for primary items only.
    ChangeCurrentCarousel(forward, !controllerConnected());
}

void script_storeMenu::LoadProfileData() {
    for (const engine::Ref<StoreTab>& tab : storeTabs)
        if (tab) tab->turnOffNewIcon = false;
    // A hidden menu is not refreshed here; Init does that at the next opening.
    if (gameObject().activeInHierarchy()) RefreshMenuItems();
}

void script_storeMenu::NextButton() {
    // Noted before the base call, which may change currentTier; the test below is about the tier
    // the press began in.
    const int tier = currentTier;
    if (tier == kCarouselTier) {
        ChangeCurrentCarousel(true, false);
        return;
    }
    script_popup::NextButton();
    if (tier == kTabTier)
        if (StoreTab* tab = GetHighlightedTab()) {
            // Moving the focus along the tab buttons opens the tab at once, without a separate
            // press.
            SetUpTab(tab->type);
            SetToggleState();
        }
}

void script_storeMenu::PreviousButton() {
    const int tier = currentTier;
    if (tier == kCarouselTier) {
        ChangeCurrentCarousel(false, false);
        return;
    }
    script_popup::PreviousButton();
    if (tier == kTabTier)
        if (StoreTab* tab = GetHighlightedTab()) {
            SetUpTab(tab->type);
            SetToggleState();
        }
}

void script_storeMenu::MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton,
                                   bool usePrevTierButton) {
    switch (currentTier) {
        case kBackTier: {
            // The tier is filled before the base class moves into it, as it needs buttons to land
            // on.
            ResetCarousel(true);
            script_popup::MoveUpATier(false, -1, -1, false);
            if (StoreTab* tab = CurrentTab()) {
                tab->OnCarouselEnter();
                MakeCurrent(tab->GetCurrentButton());
            }
            break;
        }
        case kCarouselTier:
            // The open tab's index is passed on, so the focus lands on that tab's button and not
            // on the first one.
            script_popup::MoveUpATier(false, -1, CurrentStoreTabIndex(), false);
            break;
        case kTabTier:
            // Asks for button 1 whatever the caller passed. Counted from 0, that is the more-coins
            // button when the restore button was added before it.
            script_popup::MoveUpATier(startAtEndOfTier, specificTier, 1, false);
            break;
        default:
            script_popup::MoveUpATier(startAtEndOfTier, specificTier, specificButton, true);
            break;
    }
    (void)usePrevTierButton;
}

void script_storeMenu::MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton,
                                     bool usePrevTierButton) {
    switch (currentTier) {
        case kCarouselTier:
            script_popup::MoveDownATier(startAtEndOfTier, specificTier, specificButton, false);
            break;
        // Init enters the carousel this way. The caller's arguments are not used here: Init passes
        // tier 1, but the base class gets -1.
        case kTabTier: {
            ResetCarousel(true);
            script_popup::MoveDownATier(false, -1, -1, false);
            if (StoreTab* tab = CurrentTab()) {
                tab->OnCarouselEnter();
                MakeCurrent(tab->GetCurrentButton());
            }
            // The focus has left the tab buttons, so the open tab changes from OVER to ACTIVE.
            SetToggleState();
            break;
        }
        default:
            script_popup::MoveDownATier(startAtEndOfTier, specificTier, specificButton, usePrevTierButton);
            break;
    }
}

void script_storeMenu::OpenCoinStore() {
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->LaunchPopup(script_popupManager::POPUPS::COINSTORE_POPUP, true);
}
