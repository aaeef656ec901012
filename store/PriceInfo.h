#pragma once
// The price nodes of a real-money offer: the full price beside the offer price during a sale,
// the discount label and the store's currency code.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Object.h"

namespace engine {
class SpriteText;
}

struct PriceInfo {
    engine::Ref<engine::GameObject> PricesNode;
    engine::Ref<engine::SpriteText> FullPriceText;
    engine::Ref<engine::SpriteText> OfferPriceText;
    engine::Ref<engine::SpriteText> SalePercent;
    engine::Ref<engine::SpriteText> CurrencyCodeTxt;

    // Shows the prices and the offer price; the full price and the discount only with a sale.
    void SetNodesActive(bool hasSale);
    // The offer price reads the translated "STORE_PENDING"; everything else hidden.
    void SetupPending();
    // A sale: both prices and, when they give one, the discount. A missing text does nothing.
    void SetupPurchaseInfo(const std::optional<std::string>& originalPrice,
                           const std::optional<std::string>& salePrice,
                           const std::optional<std::string>& code);
    // One price, no sale.
    void SetupPurchaseInfo(const std::optional<std::string>& salePrice,
                           const std::optional<std::string>& code);

    // The amount between the first and the last digit of a price text, read with the current
    // language's separators; -1 when there is none or it does not read.
    static float ExtractPrice(std::string_view priceText);
    // The discount in percent, rounded down to a multiple of 5; nullopt unless both prices are
    // known, the sale price is not negative and is below the original.
    static std::optional<int> SaleDiscount(float original, float sale);

  private:
    void SetupCurrency(const std::optional<std::string>& code);
};
