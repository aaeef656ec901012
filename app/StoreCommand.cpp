// "hollowfield store buy|restore|owned": one purchase through the billing stand-in on the saved
// profile with a store screen showing, a restore of what the stand-in's store holds, or that
// list itself. Each purchase the game handled is told on one line: the product, the outcome,
// what was granted and the wallet after; then what the game said and where the store came back to.
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/Content.h"
#include "app/Session.h"
#include "core/Hollowfield.h"
#include "core/bridges/DevicePlatform.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteText.h"
#include "platform/BillingStandIn.h"
#include "progression/perks/PerksCanvasManager.h"
#include "run/script_moveAction.h"
#include "store/Money.h"
#include "store/PurchasableProduct.h"
#include "store/PurchaseManager.h"
#include "store/StoreSettings.h"
#include "store/StoreTab.h"
#include "store/script_menuListItem.h"
#include "store/script_perkStoreItem.h"
#include "store/script_storeMenu.h"
#include "ui/Driver.h"
#include "ui/popups/script_popupManager.h"

namespace hf::app {
namespace {

using Outcome = hf::platform::BillingStandIn::Outcome;
using POPUPS = script_popupManager::POPUPS;

// Frames (at 60 a second) the store may take to answer before the command gives up.
constexpr int kAnswerFrames = 600;
// A minute of frames for the run scene to load.
constexpr int kLoadFrames = 60 * 60;
constexpr const char* kRunScene = "fenmarch_dynamic";

bool perksScreenShown() {
    PerksCanvasManager* screen = PerksCanvasManager::Find();
    return screen && screen->perksCanvasObject && screen->perksCanvasObject->gameObject().activeInHierarchy();
}

std::string pathOf(engine::GameObject& g) {
    std::string path = g.name();
    for (engine::Transform* t = g.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// A button of the perks screen, by name.
engine::GameObject* perksScreenButton(const char* name) {
    PerksCanvasManager* screen = PerksCanvasManager::Find();
    if (!screen || !screen->perksCanvasObject) return nullptr;
    engine::Transform* t = screen->perksCanvasObject->transform().find(name);
    return t ? &t->gameObject() : nullptr;
}

// The product a store button buys when pressed now: its cash component's (the sale product
// while on sale), else that of the store item it is the buy button of.
Purchasable* soldBy(engine::UIButton& b) {
    PurchaseManager* pm = hf::store::Purchases();
    if (!pm) return nullptr;
    if (auto* cash = b.getComponent<CashProduct>())
        return pm->GetPurchaseFromShortCode(cash->is_promo() ? cash->promo_product_id
                                                             : cash->original_product_id);
    if (auto* packet = b.getComponent<PacketCashProduct>())
        return packet->is_promo() ? packet->promo_purchasable : packet->purchasable;
    for (engine::Transform* t = &b.transform(); t; t = t->parent())
        for (script_perkStoreItem* item : t->gameObject().getComponents<script_perkStoreItem>())
            if (item->buyButton.get() == &b) return pm->GetPurchaseFromShortCode(item->purchaseID);
    return nullptr;
}

// The shown coin store's buy button that sells the product at the price it shows.
engine::UIButton* coinPackButton(const Purchasable& product) {
    script_popupManager* popups = script_popupManager::Find();
    auto* store = popups ? dynamic_cast<CoinStorePopup*>(popups->GetActivePopup()) : nullptr;
    if (!store) return nullptr;
    for (const CoinStorePopup::CoinItemDefinition& def : store->coinItemDefinitions) {
        engine::UIButton* b = def.coin_pack ? def.coin_pack->getComponent<engine::UIButton>() : nullptr;
        if (b && soldBy(*b) == &product) return b;
    }
    return nullptr;
}

// Frames for the store to answer the finish calls of a grant.
constexpr int kSettleFrames = 5;
// Frames for the carousel to come to rest after an arrow.
constexpr int kScrollFrames = 30;

int usage(const std::string& command, const std::string& message) {
    std::cerr << "hollowfield " << command << ": " << message << "\n" << usageLine(command) << "\n";
    return kExitUsage;
}

int failed(const std::string& command, const std::string& message) {
    std::cerr << "hollowfield " << command << ": " << message << "\n";
    return kExitFailed;
}

std::string thousands(int n) {
    std::string digits = std::to_string(n);
    for (int i = int(digits.size()) - 3; i > (n < 0 ? 1 : 0); i -= 3) digits.insert(std::size_t(i), ",");
    return digits;
}

// A failure names no product: it is the one being bought.
std::string describe(const GooglePlayPurchaseManager::Outcome& o, const std::string& buying = "purchase") {
    return (o.productId.empty() ? buying : o.productId) + ": " + o.result + "; granted " +
           o.grant.Describe() + "; wallet " + thousands(o.wallet);
}

// The game booted to its front end with billing started: the store has answered the product
// and owned-purchase queries.
struct StoreSession {
    std::string command;
    engine::Engine* eng = nullptr;
    hf::core::InstalledPlugins plugins;
    GooglePlayPurchaseManager* manager = nullptr;

    // Steps until the predicate holds; false after kAnswerFrames.
    template <class Pred>
    bool stepUntil(Pred done) {
        for (int i = 0; i < kAnswerFrames; ++i) {
            if (done()) return true;
            eng->step();
        }
        return done();
    }
};

int boot(StoreSession& s) {
    engine::Engine& eng = *s.eng;
    s.plugins = hf::core::installDevicePlugins();
    if (!s.plugins.billing) return failed(s.command, "this device has no billing service");
    registerAllContent(eng);
    // The stores open from the run scene's perks screen: a returning player gets there from the
    // main menu's Play, a new player's boot goes there straight away.
    eng.loadSceneNow("boot");
    for (int i = 0; i < 120 && eng.activeSceneName() == "boot"; ++i) eng.step();
    if (eng.activeSceneName() == "UI") {
        for (int i = 0; i < kAnswerFrames && ::ui::currentPanelName(eng) == "SplashPanel"; ++i) eng.step();
        for (int i = 0; i < kAnswerFrames && !::ui::tap(eng, "GUICamera/Menus/MainMenu/PlayButton"); ++i)
            eng.step();
    }
    for (int i = 0; i < kLoadFrames && eng.activeSceneName() != kRunScene; ++i) eng.step();
    if (eng.activeSceneName() != kRunScene)
        return failed(s.command, "the run scene with its store screens did not come");
    for (int i = 0; i < kAnswerFrames && !perksScreenShown() &&
                    script_moveAction::CurrentState() == script_moveAction::GameState::INACTIVE;
         ++i)
        eng.step();
    s.manager = dynamic_cast<GooglePlayPurchaseManager*>(hf::store::Purchases());
    if (!s.manager) return failed(s.command, "the game booted without its purchase manager");
    GooglePlayPurchaseManager& m = *s.manager;
    s.stepUntil([&] { return m.ownedAnswers > 0; });
    if (!m.billingEnabled)
        return failed(s.command, "billing did not start: the store says it is not supported");
    if (m.ownedAnswers == 0) return failed(s.command, "the store did not answer the owned-purchases query");
    return 0;
}

// Saves what a quit saves; true when everything was kept.
bool finish(const StoreSession& s) {
    PlayerProfile::Save();
    s.eng->pauseApp();
    s.eng->step();
    if (engine::Prefs::store().hasUnsavedChanges()) engine::Prefs::store().save();
    return !reportUnsaved(s.command);
}

int prepare(const Options& opts, engine::EngineConfig& cfg) {
    setLogLevel(opts);
    if (int status = prepareGame(opts, cfg)) return status;
    cfg.frameDelta = 1.0f / 60.0f;
    return 0;
}

int checkSettings(const std::string& command) {
    std::string why;
    if (!hf::store::StoreSettings::Load(why)) return usage(command, "the store settings do not read: " + why);
    return 0;
}

// A readable save and settings, then the boot to a store screen.
int start(StoreSession& s) {
    if (int status = refuseUnreadableSave(s.command)) return status;
    if (int status = checkSettings(s.command)) return status;
    return boot(s);
}

// The first shown text below an object whose name starts so, as the screen shows it.
std::string shownText(engine::GameObject& root, std::string_view prefix) {
    for (engine::SpriteText* t : root.getComponentsInChildren<engine::SpriteText>())
        if (t->gameObject().name().rfind(prefix, 0) == 0 && ::ui::isShown(t->gameObject()) &&
            !t->text().empty() && t->text() != " ")
            return t->text();
    return {};
}

// An item's name as its tile shows it: the name label, else its title.
std::string itemName(engine::GameObject& tile) {
    std::string name = shownText(tile, "value_name");
    if (name.empty()) name = shownText(tile, "TXT_");
    return name.empty() ? tile.name() : name;
}

// A list item of the armoury whose button sells a product.
struct Seller {
    engine::Ref<engine::UIButton> button;
    engine::Ref<engine::GameObject> tile;  // the store item showing the product
    engine::SpriteListItem* entry = nullptr;
    std::string name;  // as the item shows it
};

std::optional<Seller> sellerOn(StoreTab& tab, const Purchasable& product) {
    std::vector<std::pair<engine::UIButton*, engine::GameObject*>> buttons;
    for (script_menuListItem* item : tab.ItemsOf<script_menuListItem>())
        buttons.emplace_back(item->GetActiveButton(), &item->gameObject());
    for (script_perkStoreItem* item : tab.ItemsOf<script_perkStoreItem>())
        buttons.emplace_back(item->buyButton.get(), &item->gameObject());
    for (const auto& [button, tile] : buttons)
        if (button && ::ui::isShown(button->gameObject()) && soldBy(*button) == &product)
            return Seller{button, tile, tile->getComponentInParent<engine::SpriteListItem>(),
                          itemName(*tile)};
    return std::nullopt;
}

// Where the screen came back to after the purchase, from what it shows: the store's open tab,
// the item its carousel rests on and how that item looks now; the coin store; another screen.
std::string whereBack(const Seller* bought) {
    script_popupManager* popups = script_popupManager::Find();
    script_popup* top = popups ? popups->GetActivePopup() : nullptr;
    if (!top) return perksScreenShown() ? "the store closed: back on the perks screen" : "the store closed";
    if (dynamic_cast<CoinStorePopup*>(top)) return "back on the coin store";
    auto* store = dynamic_cast<script_storeMenu*>(top);
    if (!store) return "the popup " + top->gameObject().name() + " is on top";
    StoreTab* tab = store->CurrentTab();
    const std::string label = tab && tab->tabButton ? shownText(tab->tabButton->gameObject(), "TXT_") : "";
    std::string where = "back on the " + (label.empty() ? engine::name(store->category) : label) + " tab";
    engine::SpriteScrollList* list = store->GetCurrentScrollList();
    engine::SpriteListItem* at = list ? list->GetItem(store->GetCurrentIndex()) : nullptr;
    const bool listed = bought && bought->tile && bought->tile->activeInHierarchy();
    const std::string gone = bought && !listed ? " (" + bought->name + " is no longer listed)" : "";
    if (!at) return where + gone;
    const bool atBought = listed && bought->entry == at;
    engine::GameObject& tile = atBought ? *bought->tile : at->gameObject();
    where += " at " + itemName(tile);
    if (!atBought) return where + gone;
    if (bought->button && ::ui::isShown(bought->button->gameObject())) {
        const std::string price = shownText(bought->button->gameObject(), "value_");
        return where + ", its buy button showing \"" + price + "\"";
    }
    const std::string owned = shownText(tile, "TXT_OWNED");
    return where + (owned.empty() ? ", its buy button gone" : ", showing \"" + owned + "\"");
}

// The open tab first, then the others in order, each opened with its tab button.
std::optional<Seller> findSeller(StoreSession& s, script_storeMenu& store, const Purchasable& product) {
    StoreTab* opened = store.CurrentTab();
    std::optional<Seller> found = opened ? sellerOn(*opened, product) : std::nullopt;
    for (std::size_t i = 0; !found && i < store.storeTabs.size(); ++i) {
        StoreTab* tab = store.storeTabs[i].get();
        if (!tab || tab == store.CurrentTab() || !tab->tabButton || !::ui::tap(*tab->tabButton)) continue;
        for (int f = 0; f < kSettleFrames; ++f) s.eng->step();
        found = sellerOn(*tab, product);
    }
    // Sold by no button: the store goes back to the tab it showed.
    if (!found && opened && opened != store.CurrentTab() && opened->tabButton) {
        ::ui::tap(*opened->tabButton);
        for (int f = 0; f < kSettleFrames; ++f) s.eng->step();
    }
    engine::SpriteScrollList* list = store.GetCurrentScrollList();
    engine::Transform* arrow = store.transform().find("buttons/NextButton");
    auto* next = arrow ? arrow->gameObject().getComponent<engine::UIButton>() : nullptr;
    if (!found || !found->entry || !list || !next) return found;
    // Into view: the arrow one item at a time, the carousel settling after each.
    for (int i = 0; i < list->Count() && store.GetCurrentIndex() != found->entry->Index(); ++i) {
        if (!::ui::tap(*next)) break;
        for (int f = 0; f < kScrollFrames; ++f) s.eng->step();
    }
    return found;
}

// The message popups over the store screen, each read out and closed with its OK button.
void closeMessages(StoreSession& s, std::ostream& out) {
    script_popupManager* popups = script_popupManager::Find();
    for (int n = 0; popups && n < 4; ++n) {
        script_popup* top = popups->GetActivePopup();
        if (!top || dynamic_cast<script_storeMenu*>(top) || dynamic_cast<CoinStorePopup*>(top)) return;
        engine::Transform* okObject = top->transform().find("buttons/ButtonOk");
        auto* ok = okObject ? okObject->gameObject().getComponent<engine::UIButton>() : nullptr;
        if (!ok) return;
        s.stepUntil([&] { return top->Ready(); });
        const std::string message = shownText(top->gameObject(), "value_message");
        if (!::ui::tap(*ok)) return;
        out << "store: the game said \"" << message << "\"; closed with OK\n";
        s.stepUntil([&] { return popups->GetActivePopup() != top; });
        for (int f = 0; f < kSettleFrames; ++f) s.eng->step();
    }
}

int buy(const Options& opts) {
    const std::string command = "store buy";
    const char* outcomes[] = {"--pending", "--cancel", "--fail", "--forge", "--crash-before-finish"};
    std::string chosen;
    for (const char* o : outcomes)
        if (opts.flag(o)) {
            if (!chosen.empty()) return usage(command, chosen + " and " + o + " cannot be given together");
            chosen = o;
        }
    engine::EngineConfig cfg;
    if (int status = prepare(opts, cfg)) return status;
    engine::Engine eng(cfg);
    StoreSession s{command, &eng, {}, nullptr};
    if (int status = start(s)) return status;
    GooglePlayPurchaseManager& m = *s.manager;
    hf::platform::BillingStandIn& store = *s.plugins.billing;

    const std::string wanted = opts.operands.at(0);
    Purchasable* product = m.FindProduct(wanted);
    if (!product)
        return usage(command, "no product " + wanted +
                                  " in the catalogue (store ids as `hollowfield tables store` lists them, "
                                  "or full product ids)");

    // The purchase starts on its store screen: the coin store for coins, the store otherwise,
    // each opened as the player opens it: with the perks screen's button.
    script_popupManager* popups = script_popupManager::Instance();
    if (!popups) return failed(command, "the game has no popups to show a store screen on");
    const bool coins = product->category == Purchasable::CATEGORY::COINS;
    const POPUPS screen = coins ? POPUPS::COINSTORE_POPUP : POPUPS::STORE;
    const bool onPerksScreen =
        perksScreenShown() && script_moveAction::CurrentState() == script_moveAction::GameState::INACTIVE;
    engine::GameObject* opener =
        onPerksScreen ? perksScreenButton(coins ? "CoinStoreButton" : "ArmoryButton") : nullptr;
    // The screen fades in: its buttons show once it has.
    for (int i = 0; opener && i < kAnswerFrames && !::ui::isShown(*opener); ++i) eng.step();
    if (opener && !::ui::isShown(*opener)) opener = nullptr;
    if (opener) {
        for (int i = 0; i < kAnswerFrames && !::ui::tap(eng, pathOf(*opener)); ++i) eng.step();
        if (!popups->IsPopupActive(screen))
            return failed(command, "the perks screen's " + opener->name() + " did not open its store screen");
    } else if (!popups->LaunchPopup(screen, true)) {
        return failed(command, "the store screen could not be shown");
    }
    auto* shown = dynamic_cast<script_popup*>(popups->GetActivePopup());
    s.stepUntil([&] { return shown && shown->Ready(); });
    // Purchases held from before are granted (or only finished) as the screen opens; the
    // store answers their finish in the next frames.
    for (int i = 0; i < kSettleFrames; ++i) eng.step();
    const std::size_t before = m.outcomes.size();

    // The button that sells it: a coin pack's in the coin store, a list item's in the store,
    // looked for tab by tab and brought into view with the carousel's arrows.
    engine::UIButton* buyButton = nullptr;
    std::optional<Seller> seller;
    if (coins) {
        buyButton = coinPackButton(*product);
    } else if (auto* armoury = dynamic_cast<script_storeMenu*>(shown)) {
        seller = findSeller(s, *armoury, *product);
        buyButton = seller ? seller->button.get() : nullptr;
    }

    const std::optional<Outcome> asked = chosen == "--pending"  ? std::optional(Outcome::Pending)
                                         : chosen == "--cancel" ? std::optional(Outcome::Cancel)
                                         : chosen == "--fail"   ? std::optional(Outcome::Fail)
                                         : chosen == "--forge"  ? std::optional(Outcome::Forge)
                                                                : std::nullopt;
    // The answer asked for comes before any the stand-in's file scripts.
    if (asked) store.nextOutcomes.push_front(*asked);
    if (chosen == "--crash-before-finish") {
        m.beforeFinish = [&](const Tavlin::Store::IAP::AndroidPurchase&) {
            for (std::size_t i = 0; i < m.outcomes.size(); ++i) std::cout << describe(m.outcomes[i]) << "\n";
            std::cout.flush();
            std::cerr << "hollowfield store buy: killed between the grant and the finish, as a crash would; "
                         "the store still holds the purchase unfinished\n";
            std::cerr.flush();
            std::raise(SIGKILL);
        };
    }
    const std::size_t storeCalls = store.calls.size();
    if (buyButton) {
        if (!::ui::tap(*buyButton))
            return failed(command, "the buy button of " + product->id + " could not be pressed");
    } else {
        std::cout << "store: no button on the " << (coins ? "coin store" : "store's tabs") << " sells "
                  << product->id << "; it is asked of the store directly\n";
        m.Purchase(*product);
    }
    if (store.calls.size() == storeCalls) {
        if (asked) store.nextOutcomes.pop_front();
        for (const auto& o : m.outcomes) std::cout << describe(o) << "\n";
        const std::string why = !product->IsReady() ? "the store gave no details of " + product->id
                                : m.isPendingPayment(product->id)
                                    ? product->id + " is already waiting for payment"
                                    : "the purchase did not reach the store";
        finish(s);
        return failed(command, why);
    }
    // The answer, then its finish at the store.
    const bool answered = s.stepUntil([&] { return m.outcomes.size() > before; });
    for (int i = 0; i < kSettleFrames; ++i) eng.step();
    for (const auto& o : m.outcomes) std::cout << describe(o, product->id) << "\n";
    // The player reads what the game says and closes it; then where the store came back to.
    closeMessages(s, std::cout);
    std::cout << "store: " << whereBack(seller ? &*seller : nullptr) << "\n";
    const bool saved = finish(s);
    if (!answered) return failed(command, "the store did not answer the purchase");
    const std::string result = m.outcomes.back().result;
    const char* expected = chosen == "--pending"  ? "pending"
                           : chosen == "--cancel" ? "cancelled"
                           : chosen == "--fail"   ? "failed"
                           : chosen == "--forge"  ? "refused"
                                                  : "bought";
    if (result.rfind(expected, 0) != 0) {
        if (result.rfind("pending", 0) == 0)
            return failed(command,
                          product->id + " is waiting for payment: nothing is granted until it is paid");
        return failed(command, "the purchase ended " + result + ", not " + expected);
    }
    return saved ? 0 : kExitFailed;
}

int restore(const Options& opts) {
    const std::string command = "store restore";
    engine::EngineConfig cfg;
    if (int status = prepare(opts, cfg)) return status;
    engine::Engine eng(cfg);
    StoreSession s{command, &eng, {}, nullptr};
    if (int status = start(s)) return status;
    GooglePlayPurchaseManager& m = *s.manager;
    script_popupManager* popups = script_popupManager::Instance();
    auto* menu = popups ? dynamic_cast<script_storeMenu*>(popups->LaunchPopup(POPUPS::STORE, true)) : nullptr;
    if (!menu) return failed(command, "the store screen could not be shown");
    eng.step();
    s.stepUntil([&] { return !m.isRestoring; });
    const std::size_t before = m.outcomes.size();
    const int answers = m.ownedAnswers;
    menu->RestorePurchases();
    const bool answered = s.stepUntil([&] { return m.ownedAnswers > answers && !m.isRestoring; });
    for (int i = 0; i < kSettleFrames; ++i) eng.step();
    for (const auto& o : m.outcomes) std::cout << describe(o) << "\n";
    if (m.outcomes.size() == before)
        std::cout << "restore: nothing to restore, wallet " << thousands(Money::GetAmount()) << "\n";
    const bool saved = finish(s);
    if (!answered) return failed(command, "the restore did not end");
    return saved ? 0 : kExitFailed;
}

int owned(const Options& opts) {
    std::error_code ec;
    if (!std::filesystem::is_directory(opts.dataDir, ec))
        return usage("store owned", "no data folder at " + opts.dataDir);
    engine::EngineConfig cfg;
    cfg.persistentDataPath = opts.dataDir;
    cfg.readOnlyData = true;
    cfg.utcStartSeconds = opts.date ? *opts.date : std::int64_t(std::time(nullptr));
    engine::Engine eng(cfg);
    auto store = hf::platform::BillingStandIn::install(engine::JavaBridge::current(), opts.dataDir);
    for (const auto& p : store->owned)
        std::cout << p.productId << ": owned, " << (p.acknowledged ? "acknowledged" : "not finished")
                  << ", order " << p.orderId << "\n";
    for (const auto& p : store->pending)
        std::cout << p.productId << ": waiting for payment, order " << p.orderId << "\n";
    if (store->owned.empty() && store->pending.empty()) std::cout << "owned: none\n";
    return 0;
}

const CommandRegistration regBuy(
    {"store buy",
     "buy one product through the billing stand-in with a store screen showing",
     {{"--pending", ""},
      {"--cancel", ""},
      {"--fail", ""},
      {"--forge", ""},
      {"--crash-before-finish", ""},
      {"--verbose", ""},
      {"--debug", ""}},
     {"PRODUCT"},
     buy,
     "PRODUCT  a store id as `hollowfield tables store` lists it (hf.tokens_small) or a full\n"
     "         product id (com.hollowfield.hf.tokens_small); letter case is ignored\n"
     "--pending              the buyer has not paid yet: the purchase waits\n"
     "--cancel               the buyer cancels the store's dialog\n"
     "--fail                 the store refuses the payment\n"
     "--forge                a purchase the store never signed arrives: nothing is granted\n"
     "--crash-before-finish  the process is killed after the grant was saved, before the\n"
     "                       store is told; the next start finishes it without a second grant\n"
     "Anything but coins is bought with the armoury button that sells it.\n"
     "Prints one line per purchase handled: product, outcome, what was granted, wallet;\n"
     "then what the game said, and where the store came back to (\"store: back on ...\").\n"
     "Without an option the store answers as billing.json's \"next_outcomes\" script it\n"
     "(buy, pending, cancel, fail, forge; a purchase by default).\n"
     "Exits 1 when the purchase did not end as asked."});

const CommandRegistration regRestore({"store restore",
                                      "restore the purchases the billing stand-in's store holds",
                                      {{"--verbose", ""}, {"--debug", ""}},
                                      {},
                                      restore});

const CommandRegistration regOwned(
    {"store owned", "print the purchases the billing stand-in's store holds", {}, {}, owned});

}  // namespace
}  // namespace hf::app
