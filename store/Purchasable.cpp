/*
 * Holds one store product's details and grants its coins once bought. Init sets the id and derives
 * the category from it, SetAndroidData fills in the store's details and announces the price, and
 * Purchased uses the category to decide whether the perk manager is asked to credit a pack.
 */
#include "store/Purchasable.h"

#include "core/app/Managers.h"
#include "engine/Log.h"
#include "progression/perks/script_perkManager.h"
#include "store/StoreRecords.h"

namespace {
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}
}  // namespace

std::string Purchasable::Init(std::string_view prefix, std::string_view shortCode, bool consume) {
    shortid = std::string(shortCode);
    id = lower(std::string(prefix) + std::string(shortCode));
    consumable = consume;
    DeriveCategory();
    return {};
}

// Takes the id as given, without lower-casing, and leaves shortid and consumable alone.
void Purchasable::Init(std::string_view product_id) {
    id = std::string(product_id);
    DeriveCategory();
}

// The first match wins, and an id that matches nothing keeps its present category.
void Purchasable::DeriveCategory() {
    if (id.find("allWeapons") != std::string::npos)
        category = CATEGORY::ALL_WEAPONS;
    else if (id.find("weapons") != std::string::npos)
        category = CATEGORY::WEAPONS;
    else if (id.find("tokens") != std::string::npos)
        category = CATEGORY::COINS;
}

// Listeners are told on each call, even when the text is unchanged.
void Purchasable::SetPrice(std::string text) {
    price = std::move(text);
    OnPriceChange.invoke(*this);
}

void Purchasable::SetAndroidData(const Tavlin::Store::AndroidSkuInfo& sku) {
    // Set before SetPrice, whose listeners skip a product that is not ready.
    ready = true;
    name = sku.Title();
    PurchasePrice = sku.GetPriceNotDiscounted();
    CurrencyCode = sku.PriceCurrencyCode();
    // Last: the price change tells the buttons, which read the rest of the details.
    SetPrice(sku.Price());
}

bool Purchasable::Purchased() {
    if (category == CATEGORY::COINS) return AddPerks();
    engine::Log::error("ERROR in scipt_purchasable.Purchased(): Invalid category");
    return false;
}

bool Purchasable::AddPerks() {
    script_perkManager* perks = hf::core::manager<script_perkManager>();
    if (!perks) perks = script_perkManager::instance();
    if (!perks) {
        engine::Log::error("[Purchasable] no perk manager to credit " + id);
        return false;
    }
    return perks->PerksBought(GetFinalSection());
}

// The perk manager gets this as the pack's key: "shop.tokens1" gives "tokens1".
std::string Purchasable::GetFinalSection() const {
    const std::size_t dot = id.rfind('.');
    return dot == std::string::npos ? id : id.substr(dot + 1);
}
