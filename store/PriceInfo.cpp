/*
 * Fills the price labels of an offer from the store's price texts and works out the sale discount
 * from those same texts. The sale form of SetupPurchaseInfo shows the nodes, writes both prices,
 * turns them into numbers with ExtractPrice and passes these to SaleDiscount for the label. The
 * other form writes one price and skips the parsing. Both end in SetupCurrency, and unset labels
 * are passed over.
 */
#include "store/PriceInfo.h"

#include <charconv>
#include <cmath>

#include "core/Hollowfield.h"
#include "core/localisation/CultureTable.h"
#include "core/localisation/StringExtensions.h"
#include "engine/Log.h"
#include "engine/ui/SpriteText.h"

namespace {

// Does nothing for a null node or one already in the wanted state, so repeated price updates do
// not switch nodes needlessly.
void show(engine::GameObject* node, bool on) {
    if (node && node->activeSelf() != on) node->setActive(on);
}
void show(const engine::Ref<engine::SpriteText>& text, bool on) {
    if (text) show(&text->gameObject(), on);
}
// An unchanged text is not set again, since prices are rewritten on each update.
void write(const engine::Ref<engine::SpriteText>& text, const std::string& value) {
    if (text && text->text() != value) text->setText(value);
}

// Falls back to the invariant format when there is no root, no string table or no culture for the
// current language.
const hf::NumberFormat& currentNumberFormat() {
    const Hollowfield* root = Hollowfield::Instance();
    if (root && root->strings)
        if (const hf::Culture* c = hf::findCulture(root->strings->CurrentLangaugeDefinition().cultureID))
            return c->numberFormat;
    return hf::NumberFormat::invariant();
}

bool russian() {
    const Hollowfield* root = Hollowfield::Instance();
    return root && root->strings &&
           root->strings->CurrentLangaugeDefinition().systemLangauge == engine::SystemLanguage::Russian;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

void PriceInfo::SetNodesActive(bool hasSale) {
    show(PricesNode.get(), true);
    show(OfferPriceText, true);
    show(FullPriceText, hasSale);
    show(SalePercent, hasSale);
}

void PriceInfo::SetupPending() {
    SetNodesActive(false);
    show(CurrencyCodeTxt, false);
    write(OfferPriceText, StringExtensions::Localize("STORE_PENDING"));
}

// The code is hidden in Russian but still written. A missing code leaves the label's earlier text
// in place.
void PriceInfo::SetupCurrency(const std::optional<std::string>& code) {
    if (!CurrencyCodeTxt) return;
    show(CurrencyCodeTxt, !russian());
    if (code) write(CurrencyCodeTxt, *code);
}

// With ',' as decimal and '.' as group separator, "1.234,56 €" is cut to "1.234,56", becomes
// "1234.56" and gives 1234.56. Any other character between the digits gives -1, as does a second
// decimal separator or a group separator after the decimal one.
float PriceInfo::ExtractPrice(std::string_view text) {
    const std::size_t first = text.find_first_of("0123456789");
    if (first == std::string_view::npos) return -1.0f;
    // The backward search needs no lower bound, because a digit is known to exist at first.
    std::size_t last = text.size() - 1;
    while (!isDigit(text[last])) --last;
    const std::string_view part = text.substr(first, last - first + 1);
    const hf::NumberFormat& nf = currentNumberFormat();
    std::string plain;
    bool decimalSeen = false;
    // The index moves inside the branches, since a separator may be longer than one byte and is
    // passed whole.
    for (std::size_t i = 0; i < part.size();) {
        const std::string_view rest = part.substr(i);
        if (isDigit(part[i])) {
            plain += part[i++];
        } else if (!nf.decimalSeparator.empty() && rest.starts_with(nf.decimalSeparator) && !decimalSeen) {
            plain += '.';
            decimalSeen = true;
            i += nf.decimalSeparator.size();
        } else if (!nf.groupSeparator.empty() && rest.starts_with(nf.groupSeparator) && !decimalSeen) {
            i += nf.groupSeparator.size();
        } else {
            return -1.0f;
        }
    }
    float value = -1.0f;
    // from_chars ignores the locale and expects '.', which is why plain was built with it.
    // Stopping before the end counts as unreadable.
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec != std::errc() || end != plain.data() + plain.size()) return -1.0f;
    return value;
}

// Rounding the ratio up to the next twentieth rounds the discount down. For 9.99 and 6.99 the
// ratio is about 0.6997, times 20 is 13.99, ceil gives 14, and 100 - 70 is 30. A sale less than 5%
// cheaper gives 0, not nullopt. The first test also keeps the division from a zero original.
std::optional<int> PriceInfo::SaleDiscount(float original, float sale) {
    if (original <= 0.0f || sale < 0.0f || !(sale < original)) return std::nullopt;
    const float ratio = sale / original;
    return 100 - 5 * int(std::ceil(ratio * 20.0f));
}

void PriceInfo::SetupPurchaseInfo(const std::optional<std::string>& originalPrice,
                                  const std::optional<std::string>& salePrice,
                                  const std::optional<std::string>& code) {
    // Returns before any node changes, so a missing price leaves the display as it was.
    if (!originalPrice || !salePrice) return;
    SetNodesActive(true);
    write(FullPriceText, *originalPrice);
    write(OfferPriceText, *salePrice);
    const float original = ExtractPrice(*originalPrice);
    const float sale = ExtractPrice(*salePrice);
    engine::Log::info("Extracted price is: " + std::to_string(original));
    engine::Log::info("Extracted price is: " + std::to_string(sale));
    // Unlike a plain "original > sale" test, an unreadable sale price (-1) gives no discount.
    if (const std::optional<int> discount = SaleDiscount(original, sale)) {
        engine::Log::info("Sale ratio: " + std::to_string(sale / original) +
                          ", rounded discount: " + std::to_string(*discount));
        const Hollowfield* root = Hollowfield::Instance();
        const std::string label =
            root && root->strings ? root->strings->TranslateWithParameter("TXT_OFFER_PERCENT_OFF", *discount)
                                  : std::to_string(*discount) + "%";
        write(SalePercent, label);
    } else if (SalePercent && SalePercent->text().empty()) {
        // No discount was ever worked out for it: a blank label is not shown.
        show(SalePercent, false);
    }
    SetupCurrency(code);
}

void PriceInfo::SetupPurchaseInfo(const std::optional<std::string>& salePrice,
                                  const std::optional<std::string>& code) {
    if (!salePrice) return;
    SetNodesActive(false);
    write(OfferPriceText, *salePrice);
    SetupCurrency(code);
}
