/*
 * Builds the object trees of three popups in code and ties them to the fields their classes use.
 * The coin store's rows come from a JSON resource, read by CoinStorePacks, and each row ends up as
 * one entry of coinItemDefinitions. Texts and prices stay unfilled here: CoinStorePopup::Init and
 * PerkTokensPopup::Init work on them when the popup opens. Buttons are bound to methods by name,
 * and some children are looked up by name later, so those strings must match the popup classes.
 */
#include "store/CoinStoreContent.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/loading/PrefabLoader.h"
#include "engagement/analytics/CTAAnalyticGenerator.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/ui/SpriteImage.h"
#include "store/CoinStorePopup.h"
#include "store/PerkTokensPopup.h"
#include "store/PurchasableProduct.h"
#include "store/StoreWidgets.h"
#include "ui/popups/PopupBuilders.h"

namespace hf::store {
namespace {

using engine::GameObject;
using hf::ui::button;
using hf::ui::label;
using hf::ui::popupObject;

// Used for the value_ texts, which get their content at run time; captions go through label alone.
engine::SpriteText& shownLabel(GameObject& parent, const std::string& name) {
    engine::SpriteText& t = label(parent, name);
    t.gameObject().addComponent<engine::Renderer>();
    return t;
}

}  // namespace

std::vector<CoinStorePack> CoinStorePacks() {
    const std::optional<std::string> text = engine::Resources::loadText(kCoinStoreResource);
    // Parsing is told not to throw: bad JSON gives a discarded value, which is not an object, so
    // it ends in the same warning branch as a missing resource.
    const nlohmann::json j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    const auto list = j.is_object() ? j.find("packs") : j.end();
    if (!j.is_object() || list == j.end() || !list->is_array()) {
        engine::Log::warning(std::string("[CoinStorePopup] the coin store's data \"") + kCoinStoreResource +
                             (text ? "\" does not read" : "\" is missing") + ": it shows no packs");
        return {};
    }
    std::vector<CoinStorePack> packs;
    for (const nlohmann::json& p : *list) {
        // An entry that is not an object gets the end iterator, so the next test drops it just
        // like one without an id. One bad entry costs its own row, not the list.
        const auto id = p.is_object() ? p.find("coin_packs_id") : p.end();
        if (id == p.end() || !id->is_string() || id->get<std::string>().empty()) {
            engine::Log::warning("[CoinStorePopup] a coin store pack without its coin_packs_id is left out");
            continue;
        }
        // The flag is optional and must be a real boolean: a missing key, or a number such as 1,
        // reads as false.
        const auto primary = p.find("primary");
        packs.push_back(
            {id->get<std::string>(), primary != p.end() && primary->is_boolean() && primary->get<bool>()});
    }
    return packs;
}

script_popup& buildCoinStorePopup(GameObject& root) {
    // Done before the rows are built, since their sale slots refer to the template by name.
    registerCoinStoreContent(engine::Engine::current());
    auto& p = popupObject<CoinStorePopup>(root, "COINSTORE_POPUP");
    GameObject& go = p.gameObject();
    label(go, "txt_COINSTORE_POPUP");
    p.TotalCoinsText = &shownLabel(go, "value_totalCoins");
    GameObject& packs = engine::createChild(go, "packs");
    for (const CoinStorePack& pack : CoinStorePacks()) {
        // The row object carries the pack's id as its name, and rows follow the order of the data.
        GameObject& row = engine::createChild(packs, pack.coin_packs_id);
        CoinStorePopup::CoinItemDefinition def;
        def.coin_packs_id = pack.coin_packs_id;
        def.PrimaryBtn = pack.primary;
        def.coinValue = &shownLabel(row, "value_coins");
        GameObject& prices = engine::createChild(row, "prices");
        def.priceDisplay.PricesNode = &prices;
        def.priceDisplay.FullPriceText = &shownLabel(prices, "value_fullPrice");
        def.priceDisplay.OfferPriceText = &shownLabel(prices, "value_offerPrice");
        def.priceDisplay.SalePercent = &shownLabel(prices, "value_salePercent");
        def.priceDisplay.CurrencyCodeTxt = &shownLabel(prices, "value_currency");
        // The slot holds just the template's name; CoinStorePopup::SetupSalesImage asks it for the
        // node and decides whether that is shown.
        auto& slot = engine::createChild(row, "saleSlot").addComponent<PrefabLoader>();
        slot.node = kSaleBannerTemplate;
        def.salesImageSlot = &slot;
        GameObject& buy = engine::createChild(row, "ButtonBuy");
        // The button and its product must sit on the same object: InitialiseInput finds the button
        // by asking the product for its UIButton component.
        auto& b = buy.addComponent<engine::UIButton>();
        auto& product = buy.addComponent<CashProduct>();
        b.scriptWithMethodToInvoke = &product;
        // Bound by text, so renaming the method means changing this string too.
        b.methodToInvoke = "OnPurchaseButtonPressed";
        def.coin_pack = &product;
        p.coinItemDefinitions.push_back(std::move(def));
    }
    p.escapeButton = &button(go, "ButtonClose", p, "Cancel");
    engine::UIButton& video = button(go, "ButtonWatchVideo", p, "WatchVideo");
    p.watchVideoButton = &video;
    p.watchVideoRewardText = &shownLabel(video.gameObject(), "value_watchVideoReward");
    // CoinStorePopup::Init sends this component's impression event each time it runs.
    auto& cta = video.gameObject().addComponent<CTAEventButton>();
    cta.eventName = "Coin Store Watch Video";
    cta.category = CTAAnalyticGenerator::CTACategory::IVI;
    cta.subCategory = "Soft";
    cta.button = &video;
    p.watchVideoAnalytics = &cta;
    // LaunchTapjoy is the name the popup exposes to buttons; it forwards to FreeDealOnClick.
    engine::UIButton& deals = button(go, "ButtonFreeDeals", p, "LaunchTapjoy");
    p.freeDealsButton = &deals;
    label(deals.gameObject(), "TXT_TOKENEARN");
    return p;
}

script_popup& buildPerkTokensPopup(GameObject& root) {
    auto& p = popupObject<PerkTokensPopup>(root, "PERK_TOKENS");
    GameObject& go = p.gameObject();
    label(go, "TXT_PERK_TOKENS");
    p.textContainer = &shownLabel(go, "value_message");
    p.tokenButtonTransform = &button(go, "ButtonGetCoins", p, "GetCoins");
    label(p.tokenButtonTransform->gameObject(), "TXT_MORE_COINS");
    p.watchVideoButtonTransform = &button(go, "ButtonWatchVideo", p, "WatchVideo");
    // No field keeps this label. PerkTokensPopup::Init finds it by this very name under the
    // button, so a rename here would leave the reward text unset.
    shownLabel(p.watchVideoButtonTransform->gameObject(), "value_watchVideoReward");
    p.cancelBtn = &button(go, "ButtonCancel", p, "Cancel");
    return p;
}

// Has no buttons, just a progress text and a spinner object for the popup to drive.
script_popup& buildZombiePackPopup(GameObject& root) {
    auto& p = popupObject<ZombiePackPopup>(root, "ZOMBIE_PACK");
    GameObject& go = p.gameObject();
    label(go, "TXT_ZOMBIE_PACK");
    p.textContainer = &shownLabel(go, "value_progress");
    p.spinner = &engine::createChild(go, "spinner");
    return p;
}

void registerCoinStoreContent(engine::Engine& e) {
    // Each build of the coin store popup calls this, so a second call must leave the existing
    // template alone.
    if (e.hasTemplate(kSaleBannerTemplate)) return;
    e.registerTemplate(kSaleBannerTemplate, [](GameObject& banner) {
        // SetupSalesImage puts the sale texture on this component; without it the banner would
        // have no image to set.
        banner.addComponent<engine::SpriteImage>();
        banner.addComponent<engine::Renderer>();
    });
}

}  // namespace hf::store
