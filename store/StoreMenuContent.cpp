/*
 * Builds the store screen's objects in code: templates registered by path, and a popup whose tabs
 * are filled from the "store_menu" JSON. buildStorePopup registers the templates, makes the menu
 * and its fixed buttons, then calls addTab for each entry of "tabs", which passes each item of a
 * known kind to its builder. Weapon tiles, dog tiles, purchase buttons and the carrot panel are
 * templates, while weapon bundles, zombie packs, perks and free-coin tiles are built straight into
 * their tab. The builders keep no state of their own; they create components and store pointers
 * between them.
 */
#include "store/StoreMenuContent.h"

#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>

#include "engagement/BrandPlacements.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/SpriteImage.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "store/ArmouryButton.h"
#include "store/CoinProducts.h"
#include "store/PurchasableProduct.h"
#include "store/StoreTab.h"
#include "store/script_allWeaponsStoreItem.h"
#include "store/script_dogStoreItem.h"
#include "store/script_perkStoreItem.h"
#include "store/script_storeMenu.h"
#include "store/script_weaponPackStoreItem.h"
#include "store/script_weaponStats.h"
#include "store/script_weaponStoreItem.h"
#include "store/script_zombieStoreItem.h"
#include "ui/popups/PopupBuilders.h"
#include "ui/script_ImageLoader.h"

namespace hf::store {
namespace {

using engine::GameObject;
using CATEGORY = script_storeMenu::CATEGORY;

// Width of one list slot. It is also the view length of a tab's list, so one ordinary tile fills
// the view.
constexpr float kItemExtent = 320.0f;
constexpr const char* kCarrotTemplate = "store_menu/CarrotPanel";

GameObject& child(GameObject& parent, std::string name, bool active = true) {
    return hf::ui::child(parent, std::move(name), active);
}
engine::SpriteText& text(GameObject& parent, std::string name) {
    return hf::ui::label(parent, std::move(name));
}
// Without a target the button is created with no handler; those callers hand it to a component
// through a field instead.
engine::UIButton& button(GameObject& parent, std::string name, engine::Behaviour* target = nullptr,
                         std::string method = {}) {
    auto& b = engine::createChild(parent, std::move(name)).addComponent<engine::UIButton>();
    b.scriptWithMethodToInvoke = target;
    // The handler is given by name as text, which the compiler cannot check. Renaming a handler
    // means changing the strings in this code as well.
    b.methodToInvoke = std::move(method);
    return b;
}
engine::SpriteToggle& toggle(GameObject& parent, std::string name, std::vector<std::string> states) {
    auto& t = engine::createChild(parent, std::move(name)).addComponent<engine::SpriteToggle>();
    t.states = std::move(states);
    return t;
}
// A plain object with a renderer (a picture or an icon).
GameObject& sprite(GameObject& parent, std::string name) {
    GameObject& g = engine::createChild(parent, std::move(name));
    g.addComponent<engine::Renderer>();
    return g;
}
// Sets the extent of a single slot; a wider tile overwrites it on the returned entry.
engine::SpriteListItem& listItem(GameObject& root) {
    auto& entry = root.addComponent<engine::SpriteListItem>();
    entry.extent = kItemExtent;
    return entry;
}

script_weaponStats& stats(GameObject& parent) {
    GameObject& go = child(parent, "stats");
    auto& s = go.addComponent<script_weaponStats>();
    // Each group holds five toggles named "bar1" to "bar5", and the stats component receives only
    // the group's transform. The bars have to be reached through that parent, so their number and
    // names matter.
    auto group = [&go](const char* name) {
        GameObject& g = child(go, name);
        for (int i = 0; i < 5; ++i) toggle(g, "bar" + std::to_string(i + 1), {"OFF", "ON"});
        return &g.transform();
    };
    s.capacityGroup = group("capacity");
    s.rangeGroup = group("range");
    s.rateGroup = group("rate");
    return s;
}

// The parts every weapon tile has: its owned look first (it carries the button of an owned
// weapon), then the texts, picture, frame, badges and the node the purchase button goes under.
template <typename Item>
Item& weaponTile(GameObject& go, bool weapon = true) {
    // Added before any child, because the owned look's button needs the item as its target.
    auto& item = go.addComponent<Item>();
    if (weapon) {
        GameObject& owned = child(go, "unlocked_grp");
        auto& ownedButton = owned.addComponent<engine::UIButton>();
        ownedButton.scriptWithMethodToInvoke = &item;
        ownedButton.methodToInvoke = "FocusOnItem";
        text(owned, "TXT_OWNED");
        item.unlockedItemGroup = &owned;
    }
    item.display.nameTextNode = &text(go, "value_name");
    item.display.descriptionTextNode = &text(go, "value_description");
    item.display.imageLoader = &hf::ui::picture(go, "picture");
    item.panelToggle = &toggle(go, "frame", {"UNSELECTED", "SELECTED", "UPGRADED", "UNLOCKED", "LOCKED"});
    item.notificationNode = &sprite(go, "new");
    item.salesIcon = &sprite(go, "sale");
    item.buttonNode = &child(go, "buttonNode");
    // A pack tile ends here. It has no owned look, locked group or stats, and the matching item
    // fields are not set by this function.
    if (!weapon) return item;
    GameObject& locked = child(go, "locked_grp");
    text(locked, "txt_missionstounlock").setText(" ");
    item.lockedItemGroup = &locked;
    stats(go);
    return item;
}

void buildWeaponSingle(GameObject& root) {
    auto& item = weaponTile<script_weaponStoreItem>(root);
    // The tile and its list entry sit on the same object, so one object is both what the list
    // places and what the item drives.
    item.listItem = &listItem(root);
}

void buildWeaponUpgrade(GameObject& root) {
    auto& entry = listItem(root);
    // Two tiles share this entry, so it takes 2 * 320 = 640 units. The list then moves the weapon
    // and its upgrade as one piece.
    entry.extent = 2.0f * kItemExtent;
    auto& base = weaponTile<script_weaponStoreItem>(child(root, "weapon"));
    auto& upgrade = weaponTile<script_weaponStoreItem>(child(root, "upgrade"));
    // Both items point at the one entry on the root; the child objects have no list entries of
    // their own.
    base.listItem = &entry;
    upgrade.listItem = &entry;
    upgrade.isUpgrade = true;
    // Links the upgrade to the tile beside it. The base item gets no link back here.
    upgrade.upgradedFromItem = &base;
}

void buildWeaponPack(GameObject& root) {
    // Passing false leaves out the single-weapon parts; the pack adds a callout picture instead.
    auto& item = weaponTile<script_weaponPackStoreItem>(root, false);
    item.listItem = &listItem(root);
    item.container = item.listItem;
    item.callOutNode = &sprite(root, "callout");
}

// A purchase button: the product component the press goes to, the caption and the price
// label; a coin-priced one (CoinWeaponsProduct) shows the coin icon too. The item sets what it sells.
template <typename Product>
void buildPurchaseButton(GameObject& root, const char* caption) {
    auto& b = root.addComponent<engine::UIButton>();
    // The product component must exist before the button is wired, since it receives the press.
    // Both product types therefore need a method with the name given below.
    auto& product = root.addComponent<Product>();
    b.scriptWithMethodToInvoke = &product;
    b.methodToInvoke = "OnPurchaseButtonPressed";
    text(root, caption);
    product.price_text = &text(root, "value_price");
    product.price_text->setText(" ");
    // Decided when the template is compiled: the cash variant contains no coin icon at all.
    if constexpr (std::is_same_v<Product, CoinWeaponsProduct>) sprite(root, "img_perk_token");
}

void buildDogItem(GameObject& root) {
    auto& item = root.addComponent<script_dogStoreItem>();
    item.listItem = &listItem(root);
    item.display.nameTextNode = &text(root, "value_name");
    item.display.descriptionTextNode = &text(root, "value_description");
    item.display.extraDescriptionNode = &text(root, "value_extraDescription");
    item.display.imageLoader = &hf::ui::picture(root, "picture");
    item.background = &toggle(root, "frame", {"UNSELECTED", "SELECTED"});
    // The tile carries a coin button and a real-money button side by side. Each holds both an
    // equip and a purchase caption, so either can serve before and after the dog is owned.
    engine::UIButton& coins = button(root, "CoinButton");
    text(coins.gameObject(), "TXT_EQUIP");
    text(coins.gameObject(), "TXT_PURCHASEPACK");
    text(coins.gameObject(), "value_unlockPriceSingle").setText(" ");
    sprite(coins.gameObject(), "img_perk_token");
    item.coinButton = &coins;
    engine::UIButton& premium = button(root, "PurchaseButton");
    text(premium.gameObject(), "TXT_PURCHASEPACK");
    text(premium.gameObject(), "TXT_EQUIP");
    text(premium.gameObject(), "value_purchasePackPrice").setText("---");
    item.premiumPurchaseButton = &premium;
    // A premium dog is sold by the real-money item on the same object.
    auto& cash = root.addComponent<script_perkStoreItem>();
    cash.isDog = true;
    // The dog item and the real-money item share this one button, so a change made to it by either
    // shows in both.
    cash.buyButton = &premium;
    engine::UIButton& status = button(root, "StatusButton");
    text(status.gameObject(), "txt_current");
    item.statusButton = &status;
    item.DailyChallengeTrialTimer = &child(root, "DailyChallengeTimer");
    text(*item.DailyChallengeTrialTimer, "TXT_DAILY_CHALLENGE_DOG");
    item.ExclusiveIcon = &sprite(root, "exclusive");
    item.SalesIcon = &sprite(root, "sale");
    // Built inactive, so the donation part stays hidden until something activates it.
    item.DonationDetails = &child(root, "donation", false);
}

void buildCarrot(GameObject& root) {
    listItem(root);
    text(root, "TXT_MORE_COMING");
}

// The items placed in a list join it when the list wakes, in child order.
void buildAllWeapons(GameObject& parent, const nlohmann::json& data) {
    // This flag picks the object name, the price display and the component that gets the buy
    // button. A missing flag means the coin version.
    const bool premium = data.value("premium", false);
    GameObject& go = child(parent, premium ? "AllWeaponsPremium" : "AllWeapons");
    auto& entry = listItem(go);
    text(go, "TXT_UNLOCK_ALL");
    auto& item = go.addComponent<script_allWeaponsStoreItem>();
    item.tokenCost = data.value("token_cost", 0);
    item.premiumWeapons = premium;
    engine::UIButton& buy = button(go, "BuyButton");
    if (!premium) {
        text(buy.gameObject(), "value_unlockPriceSingle").setText(" ");
        sprite(buy.gameObject(), "img_perk_token");
        // Set only in the coin version. In the premium one the button goes to the real-money item,
        // and this field is left as it was.
        item.buyButton = &buy;
    } else {
        // Sold for real money by the real-money item on the same object.
        auto& cash = go.addComponent<script_perkStoreItem>();
        // A missing product reads as empty text, so the data has to name one for a premium bundle.
        cash.purchaseID = data.value("product", std::string());
        cash.isWeaponsBundle = true;
        cash.buyButton = &buy;
        cash.pricing = &text(buy.gameObject(), "value_purchasePackPrice");
        cash.pricing->setText("---");
    }
    // Both versions get the list entry, since the bundle item manages the tile whichever way it is
    // sold.
    item.container = &entry;
}

void buildZombiePack(GameObject& parent, const nlohmann::json& data, StoreTab& tab) {
    const std::string pack = data.value("pack", std::string());
    // The pack name becomes part of the object name: a pack "clowns" is built as
    // "ZombiePack_clowns".
    GameObject& go = child(parent, "ZombiePack_" + pack);
    auto& entry = listItem(go);
    auto& item = go.addComponent<script_zombieStoreItem>();
    item.packName = pack;
    item.tokenCost = data.value("token_cost", 0);
    item.isDefaultZombiesPack = data.value("default", false);
    item.isZentroReward = data.value("reward", false);
    item.listItem = &entry;
    text(go, data.value("title", std::string("TXT_ZOMBIE_PACK")));
    item.background = &toggle(go, "frame", {"NOT_OWNED", "OWNED", "EQUIPPED"});
    // One button carries the parts for buying, equipping and connecting together. They are all
    // created here, and which of them shows is not decided in this builder.
    engine::UIButton& equip = button(go, "EquipButton");
    text(equip.gameObject(), "txt_purchasePack");
    text(equip.gameObject(), "txt_equipPack");
    text(equip.gameObject(), "value_purchasePackPrice").setText(" ");
    sprite(equip.gameObject(), "img_perk_token");
    sprite(equip.gameObject(), "FacebookButton");
    text(equip.gameObject(), "txt_connect");
    item.equipButton = &equip;
    engine::UIButton& status = button(go, "StatusButton");
    text(status.gameObject(), "txt_dog_active");
    item.statusButton = &status;
    // The zombies tab adds its packs at its first opening.
    go.setActive(false);
    // The tab keeps its own reference because the pack sits under the tab's holder and not in the
    // list. Without it the tab would have no direct link to the packs it adds later.
    tab.sceneItems.emplace_back(&entry);
}

void buildPerkItem(GameObject& parent, const nlohmann::json& data) {
    const std::string product = data.value("product", std::string());
    GameObject& go = child(parent, product);
    auto& entry = listItem(go);
    auto& item = go.addComponent<script_perkStoreItem>();
    item.purchaseID = product;
    const std::string kind = data.value("sells", std::string());
    // At most one of the three flags becomes true, as they compare the same text. With "doubler"
    // only the first is set; a missing or unknown kind leaves all three false.
    item.doubler = kind == "doubler";
    item.disableAds = kind == "ads_off";
    item.isDog = kind == "dog_pack";
    text(go, data.value("title", std::string("TXT_PERKTOKENS")));
    // A dog pack is described by its title alone: its item writes no description.
    if (!item.isDog) {
        item.description = &text(go, "value_description");
        item.description->setText(" ");
    }
    engine::UIButton& buy = button(go, "PurchasePackButton");
    text(buy.gameObject(), "TXT_PURCHASEPACK");
    item.pricing = &text(buy.gameObject(), "value_purchasePackPrice");
    item.pricing->setText("---");
    item.buyButton = &buy;
    (void)entry;
}

void buildFreeCoinsItem(GameObject& parent, const nlohmann::json& data) {
    const std::string offer = data.value("offer", std::string());
    GameObject& go = child(parent, "FreeCoins_" + offer);
    auto& entry = listItem(go);
    auto& item = go.addComponent<script_freeCoinsStoreItem>();
    using T = script_freeCoinsStoreItem::FREE_COINS_TYPE;
    // "video" and "offer_wall" pick their own types. Any other text, including a missing offer,
    // becomes COMING_SOON.
    item.itemType = offer == "video" ? T::VIDEO_ADS : offer == "offer_wall" ? T::OFFER_WALL : T::COMING_SOON;
    GameObject& panel = child(go, "panel");
    engine::UIButton& b = button(panel, "PurchasePackButton");
    text(b.gameObject(), data.value("title", std::string("TXT_TOKENEARN")));
    // Offer-wall and coming-soon tiles send the press to the item. A video tile gets no handler
    // and no `storeItemButton` here; it gets a label for the coin reward instead.
    if (item.itemType != T::VIDEO_ADS) {
        b.scriptWithMethodToInvoke = &item;
        b.methodToInvoke = "OnButtonPressed";
        item.storeItemButton = &b;
    } else {
        item.coinRewardLabel = &text(panel, "value_coinReward");
        item.coinRewardLabel->setText(" ");
    }
    (void)entry;
}

StoreTab& addTab(GameObject& tabs, GameObject& lists, const nlohmann::json& data, script_storeMenu& store) {
    const std::string kind = data.value("kind", std::string("plain"));
    // The category and the tab's class are read separately: "type" gives the category, "kind" the
    // class. With kind "dogs" and no readable type, the tab is a StoreTabDog in the WEAPONS
    // category.
    const auto type = engine::parse<CATEGORY>(data.value("type", std::string()));
    const std::string name = engine::name(type ? *type : CATEGORY::WEAPONS);
    GameObject& tabObject = child(tabs, "Tab_" + name);
    StoreTab* tab = nullptr;
    // The class has to be settled when the component is added, since it brings the tab's
    // behaviour. An unknown kind gets the plain tab.
    if (kind == "weapons")
        tab = &tabObject.addComponent<StoreTabWeapons>();
    else if (kind == "dogs")
        tab = &tabObject.addComponent<StoreTabDog>();
    else if (kind == "rare_set")
        tab = &tabObject.addComponent<StoreTabRareSet>();
    else if (kind == "zombies")
        tab = &tabObject.addComponent<StoreTabZombie>();
    else
        tab = &tabObject.addComponent<StoreTab>();
    tab->type = type ? *type : CATEGORY::WEAPONS;
    // Gives the tab its way back to the menu, while the caller adds the returned tab to the menu's
    // list. Both links are needed for the two to reach each other.
    tab->menu = &store;
    engine::UIButton& b = tabObject.addComponent<engine::UIButton>();
    text(tabObject, data.value("title", std::string("TXT_STORE")));
    tab->tabButton = &b;
    tab->newIcon = &sprite(tabObject, "new");
    // An absent or unknown key leaves the tab's default id in place.
    if (const auto key = engine::parse<PlayerProfile::CloudId>(data.value("new_icon", std::string())))
        tab->newIconCloudID = *key;
    // The list goes under the shared lists object and not under its tab, so switching a tab's
    // button object on or off does not touch the list.
    auto& list = child(lists, name).addComponent<engine::SpriteScrollList>();
    list.orientation = engine::SpriteScrollList::ORIENTATION::HORIZONTAL;
    list.viewLength = kItemExtent;
    list.snap = true;
    tab->scrollList = &list;
    // Only a rare-set tab has this field, so the cast doubles as a check of the kind chosen above.
    if (auto* rare = dynamic_cast<StoreTabRareSet*>(tab))
        rare->carrotObject = data.value("carrot", std::string());
    GameObject* packs = nullptr;
    // Items are built in data order. Each entry must be a JSON object, because value() throws on
    // other types; an object of an unknown kind is skipped without a log.
    for (const nlohmann::json& item : data.value("items", nlohmann::json::array())) {
        const std::string itemKind = item.value("kind", std::string());
        if (itemKind == "all_weapons") {
            buildAllWeapons(list.gameObject(), item);
        } else if (itemKind == "zombie_pack") {
            // Kept off the list until the tab first opens.
            if (!packs) packs = &child(tabObject, "packs");
            buildZombiePack(*packs, item, *tab);
        } else if (itemKind == "perk") {
            buildPerkItem(list.gameObject(), item);
        } else if (itemKind == "free_coins") {
            buildFreeCoinsItem(list.gameObject(), item);
        }
    }
    return *tab;
}

// Returns a JSON object in every case, which lets the caller use value() without a type check.
// Missing or unreadable data gives an empty object: the store then opens with its fixed buttons
// and no tabs.
nlohmann::json sceneData() {
    const std::optional<std::string> textData = engine::Resources::loadText("store_menu");
    if (!textData) {
        engine::Log::error("The store screen's data \"store_menu\" is missing");
        return nlohmann::json::object();
    }
    // The last argument turns parse exceptions off; bad text gives a discarded value, which the
    // next test catches.
    nlohmann::json j = nlohmann::json::parse(*textData, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::error("The store screen's data \"store_menu\" does not read");
        return nlohmann::json::object();
    }
    return j;
}

}  // namespace

void registerStoreMenuTemplates(engine::Engine& e) {
    auto reg = [&e](std::string_view path, engine::TemplateBuilder builder) {
        // Skips paths that already have a template, so this can run each time the popup is built.
        // A builder registered earlier for the same path is kept.
        if (!e.hasTemplate(path)) e.registerTemplate(std::string(path), std::move(builder));
    };
    using W = script_weaponMenuItem;
    // The enum value is the index into the path table, so the builder follows the type even if the
    // path text changes.
    reg(W::BasePrefabNames[std::size_t(W::BASE_TYPE::SINGLE_ARMORY)], buildWeaponSingle);
    reg(W::BasePrefabNames[std::size_t(W::BASE_TYPE::DOUBLE_ARMORY)], buildWeaponUpgrade);
    reg(W::BasePrefabNames[std::size_t(W::BASE_TYPE::PACK)], buildWeaponPack);
    using B = W::BUTTON_TYPE;
    // These sell for coins and the next group for real money; the group decides the product
    // component. Both use "TXT_SALE" for their special offers, so the caption alone does not tell
    // which currency a button takes.
    const std::pair<B, const char*> coinButtons[] = {{B::FAST_UNLOCK, "TXT_FAST_UNLOCK"},
                                                     {B::COIN_UNLOCK, "TXT_UNLOCK"},
                                                     {B::COIN_UNLOCK_SPECIAL, "TXT_SALE"}};
    const std::pair<B, const char*> cashButtons[] = {
        {B::PREMIUM, "TXT_PURCHASEPACK"}, {B::PREMIUM_SPECIAL, "TXT_SALE"}, {B::UPGRADE, "TXT_UPGRADE"}};
    for (const auto& [type, caption] : coinButtons)
        reg(W::ButtonPrefabNames[std::size_t(type)],
            [c = caption](GameObject& g) { buildPurchaseButton<CoinWeaponsProduct>(g, c); });
    for (const auto& [type, caption] : cashButtons)
        reg(W::ButtonPrefabNames[std::size_t(type)],
            [c = caption](GameObject& g) { buildPurchaseButton<CashProduct>(g, c); });
    // A status button sells nothing, so it has a caption but no product component or handler.
    reg(W::ButtonPrefabNames[std::size_t(B::STATUS)], [](GameObject& g) {
        g.addComponent<engine::UIButton>();
        text(g, "txt_current");
    });
    reg(script_dogStoreItem::kTemplate, buildDogItem);
    reg(kCarrotTemplate, buildCarrot);
}

script_popup& buildStorePopup(GameObject& root) {
    // Comes first so that the templates exist before any tab or item of the new menu can ask for
    // one by path.
    registerStoreMenuTemplates(engine::Engine::current());
    // The menu component is made before its buttons because they take its address as their target.
    auto& store = hf::ui::popupObject<script_storeMenu>(root, "STORE");
    GameObject& go = store.gameObject();
    text(go, "TXT_STORE");
    GameObject& buttons = child(go, "buttons");
    store.backButton = &button(buttons, "BackButton", &store, "Dismiss");
    text(store.backButton->gameObject(), "TXT_BACK");
    store.moreCoinButton = &button(buttons, "MoreCoinsButton", &store, "OpenCoinStore");
    text(store.moreCoinButton->gameObject(), "TXT_MORE_COINS");
    store.restoreButton = &button(buttons, "RestoreButton", &store, "RestorePurchases");
    text(store.restoreButton->gameObject(), "TXT_RESTORE");
    // The two carousel buttons are not stored in the menu; their handler names are their only link
    // to it.
    button(buttons, "NextButton", &store, "ChangeCarouselTabNext");
    button(buttons, "PreviousButton", &store, "ChangeCarouselTabPrevoius");
    GameObject& arrows = child(go, "ArmoryArrows");
    arrows.addComponent<ArmoryUIArrows>();
    store.armoryArrows = &arrows;
    store.categoryLabelRoot = &child(go, "category");
    // The campaign's armoury banner: at its first showing it hides itself unless a campaign with
    // an armoury picture is available. A tap opens the link set on it (none here).
    GameObject& brandBanner = child(go, "BrandBanner");
    auto& brand = brandBanner.addComponent<BrandArmouryBanner>();
    // The picture, the tap button and the banner logic share one object, so hiding that object
    // removes all three together.
    brand.brandImage = &brandBanner.addComponent<engine::SpriteImage>();
    auto& brandTap = brandBanner.addComponent<engine::UIButton>();
    brandTap.scriptWithMethodToInvoke = &brand;
    brandTap.methodToInvoke = "LaunchBrandLink";
    store.brandIntergrationItem = &brandBanner;
    GameObject& tabs = child(go, "tabs");
    GameObject& lists = child(go, "lists");
    const nlohmann::json data = sceneData();
    for (const nlohmann::json& tab : data.value("tabs", nlohmann::json::array()))
        store.storeTabs.emplace_back(&addTab(tabs, lists, tab, store));
    return store;
}

}  // namespace hf::store
