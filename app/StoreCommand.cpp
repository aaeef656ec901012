// "hollowfield store buy|restore|owned": one purchase through the billing stand-in on the saved
// profile with a store screen showing, a restore of what the stand-in's store holds, or that
// list itself. Each purchase the game handled is told on one line: the product, the outcome,
// what was granted and the wallet after.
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
#include "platform/BillingStandIn.h"
#include "progression/perks/PerksCanvasManager.h"
#include "run/script_moveAction.h"
#include "store/Money.h"
#include "store/PurchasableProduct.h"
#include "store/PurchaseManager.h"
#include "store/StoreSettings.h"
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

engine::GameObject* findCoinStoreButton() {
    PerksCanvasManager* screen = PerksCanvasManager::Find();
    if (!screen || !screen->perksCanvasObject) return nullptr;
    engine::Transform* t = screen->perksCanvasObject->transform().find("CoinStoreButton");
    return t ? &t->gameObject() : nullptr;
}

// The shown coin store's buy button that sells the product at the price it shows.
engine::UIButton* coinPackButton(const Purchasable& product) {
    script_popupManager* popups = script_popupManager::Find();
    auto* store = popups ? dynamic_cast<CoinStorePopup*>(popups->GetActivePopup()) : nullptr;
    if (!store) return nullptr;
    for (const CoinStorePopup::CoinItemDefinition& def : store->coinItemDefinitions) {
        if (!def.coin_pack) continue;
        const CashProduct& b = *def.coin_pack;
        const std::string& sells = b.is_promo() ? b.promo_product_id : b.original_product_id;
        Purchasable* p =
            hf::store::Purchases() ? hf::store::Purchases()->GetPurchaseFromShortCode(sells) : nullptr;
        if (p == &product) return b.getComponent<engine::UIButton>();
    }
    return nullptr;
}

// Frames for the store to answer the finish calls of a grant.
constexpr int kSettleFrames = 5;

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

    // The purchase starts on its store screen: the coin store for coins, the store otherwise.
    script_popupManager* popups = script_popupManager::Instance();
    if (!popups) return failed(command, "the game has no popups to show a store screen on");
    const bool coins = product->category == Purchasable::CATEGORY::COINS;
    const POPUPS screen = coins ? POPUPS::COINSTORE_POPUP : POPUPS::STORE;
    // The coin store opens as the player opens it: the perks screen's coin store button.
    const bool onPerksScreen =
        perksScreenShown() && script_moveAction::CurrentState() == script_moveAction::GameState::INACTIVE;
    engine::GameObject* coinStoreButton = onPerksScreen ? findCoinStoreButton() : nullptr;
    // The screen fades in: its button shows once it has.
    for (int i = 0; coinStoreButton && i < kAnswerFrames && !::ui::isShown(*coinStoreButton); ++i) eng.step();
    if (coinStoreButton && !::ui::isShown(*coinStoreButton)) coinStoreButton = nullptr;
    if (coins && coinStoreButton) {
        for (int i = 0; i < kAnswerFrames && !::ui::tap(eng, pathOf(*coinStoreButton)); ++i) eng.step();
        if (!popups->IsPopupActive(screen))
            return failed(command, "the perks screen's coin store button did not open the coin store");
    } else if (!popups->LaunchPopup(screen, true)) {
        return failed(command, "the store screen could not be shown");
    }
    // Purchases held from before are granted (or only finished) as the screen opens; the
    // store answers their finish in the next frames.
    for (int i = 0; i < kSettleFrames; ++i) eng.step();
    const std::size_t before = m.outcomes.size();

    if (chosen == "--pending") store.nextOutcomes.push_back(Outcome::Pending);
    if (chosen == "--cancel") store.nextOutcomes.push_back(Outcome::Cancel);
    if (chosen == "--fail") store.nextOutcomes.push_back(Outcome::Fail);
    if (chosen == "--forge") store.nextOutcomes.push_back(Outcome::Forge);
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
    // A coin pack is bought with its button in the coin store when one sells it.
    if (engine::UIButton* pack = coins ? coinPackButton(*product) : nullptr) {
        auto* popup = dynamic_cast<script_popup*>(popups->GetActivePopup());
        s.stepUntil([&] { return popup && popup->Ready(); });
        if (!::ui::tap(*pack)) return failed(command, "the coin pack's buy button could not be pressed");
    } else {
        m.Purchase(*product);
    }
    if (store.calls.size() == storeCalls) {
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
    const bool saved = finish(s);
    if (!answered) return failed(command, "the store did not answer the purchase");
    const std::string result = m.outcomes.back().result;
    const char* expected = chosen == "--pending"  ? "pending"
                           : chosen == "--cancel" ? "cancelled"
                           : chosen == "--fail"   ? "failed"
                           : chosen == "--forge"  ? "refused"
                                                  : "bought";
    if (result.rfind(expected, 0) != 0)
        return failed(command, "the purchase ended " + result + ", not " + expected);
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
     "Prints one line per purchase handled: product, outcome, what was granted, wallet.\n"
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
