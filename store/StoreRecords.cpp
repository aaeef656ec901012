/*
 * Turns parsed billing JSON into product and purchase records, and builder fields into
 * transactions. Product fields are read strictly by JSON type, while most purchase fields go
 * through a text form first, so quoted and bare values read alike. A missing key leaves the member
 * at its default. Nothing here checks a signature; the records only carry it.
 */
#include "store/StoreRecords.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "core/util/Number.h"

namespace Tavlin::Store {
namespace {

void readText(const nlohmann::json& d, const char* key, std::string& out) {
    const auto it = d.find(key);
    if (it != d.end() && it->is_string()) out = it->get<std::string>();
}

// A fraction such as 1.99 or a quoted "1990000" is not a JSON integer, so `out` keeps its value.
void readMicros(const nlohmann::json& d, const char* key, std::int64_t& out) {
    const auto it = d.find(key);
    if (it != d.end() && it->is_number_integer()) out = it->get<std::int64_t>();
}

// A value's text form: texts as they are, anything else as JSON writes it.
std::string textForm(const nlohmann::json& v) {
    // Both "0" and 0 come out as 0, and both "true" and true as true, so one parser serves either
    // spelling.
    return v.is_string() ? v.get<std::string>() : v.dump();
}

}  // namespace

AndroidSkuInfo::AndroidSkuInfo(const nlohmann::json& d) {
    if (!d.is_object()) return;
    readText(d, "title", m_title);
    readText(d, "price", m_price);
    readText(d, "introductoryPrice", m_introductoryPrice);
    readText(d, "type", m_type);
    readText(d, "description", m_description);
    readText(d, "productId", m_productId);
    readText(d, "price_currency_code", m_priceCurrencyCode);
    readMicros(d, "price_amount_micros", m_priceAmountMicros);
    readMicros(d, "introductoryPriceAmountMicros", m_introductoryPriceAmountMicros);
    readText(d, "freeTrialPeriod", m_freeTrialPeriod);
    readText(d, "subscriptionPeriod", m_subscriptionPeriod);
}

double AndroidSkuInfo::GetPriceNotDiscounted() const {
    // A million micros make one currency unit: 1990000 gives 1.99.
    return double(m_priceAmountMicros) / 1000000.0;
}

double AndroidSkuInfo::GetPriceDiscounted() const {
    return double(m_introductoryPriceAmountMicros) / 1000000.0;
}

double AndroidSkuInfo::GetPrice(bool includeDiscount) const {
    // The introductory price text decides whether there is a discount, not its micros.
    // GetLocalisedPrice tests the same thing, so number and text come from the same offer.
    return includeDiscount && GetDiscounted() ? GetPriceDiscounted() : GetPriceNotDiscounted();
}

const std::string& AndroidSkuInfo::GetLocalisedPrice(bool includeDiscount) const {
    return includeDiscount && GetDiscounted() ? m_introductoryPrice : m_price;
}

std::string AndroidSkuInfo::ToString() const {
    return "<GoogleSkuInfo> productId: " + m_productId + ", title: \"" + m_title + "\", price: " + m_price +
           " " + m_priceCurrencyCode + ", " + m_type;
}

std::map<std::string, std::string> Transaction::ToDictionary() const {
    return {{"Receipt", Receipt}, {"TransactionId", TransactionId}, {"ProductIdentifier", ProductIdentifier}};
}

std::shared_ptr<Transaction> Transaction::Builder::Build() const {
    // The builder's TransactionIdentifier becomes TransactionId. Fields are copied, not moved, so
    // one builder can build again.
    auto t = std::make_shared<Transaction>();
    t->Receipt = Receipt;
    t->TransactionId = TransactionIdentifier;
    t->ProductIdentifier = ProductIdentifier;
    return t;
}

std::map<std::string, std::string> AndroidTransaction::ToDictionary() const {
    auto d = Transaction::ToDictionary();
    d["Signature"] = Signature;
    d["PurchaseData"] = PurchaseData;
    d["PurchaseToken"] = PurchaseToken;
    return d;
}

std::shared_ptr<Transaction> AndroidTransaction::AndroidBuilder::Build() const {
    // The base Build would create a plain Transaction, so the shared fields are copied again here.
    // A field added to the base builder must be copied in both places.
    auto t = std::make_shared<AndroidTransaction>();
    t->Receipt = Receipt;
    t->TransactionId = TransactionIdentifier;
    t->ProductIdentifier = ProductIdentifier;
    t->Signature = Signature;
    t->PurchaseData = PurchaseData;
    t->PurchaseToken = PurchaseToken;
    return t;
}

}  // namespace Tavlin::Store

namespace Tavlin::Store::IAP {

AndroidPurchase::AndroidPurchase(const nlohmann::json& d, std::string json, std::string signature)
    : m_json(std::move(json)), m_deliveredSignature(signature) {
    m_signature = std::move(signature);
    if (!d.is_object()) return;
    auto text = [&](const char* key, std::string& out) {
        if (const auto it = d.find(key); it != d.end()) out = textForm(*it);
    };
    // These accept any JSON type: an orderId of 123 is stored as "123". The type field below takes
    // text only.
    text("packageName", m_packageName);
    text("orderId", m_orderId);
    text("productId", m_productId);
    text("developerPayload", m_developerPayload);
    text("purchaseToken", m_purchaseToken);
    readText(d, "type", m_type);
    if (const auto it = d.find("purchaseState"); it != d.end()) {
        // A state that does not read as a number is no purchased state.
        m_purchaseState = hf::parseInt32(textForm(*it)).value_or(-1);
    }
    if (const auto it = d.find("purchaseTime"); it != d.end()) {
        const std::string t = textForm(*it);
        std::int64_t v = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // The whole text must be one number that fits 64 bits. "1700000000000" is taken, while
        // "17ms" stops early and leaves the time at 0.
        if (ec == std::errc{} && p == t.data() + t.size()) m_purchaseTime = v;
    }
    if (const auto it = d.find("acknowledged"); it != d.end())
        m_isAcknowledged = hf::parseBool(textForm(*it)).value_or(false);
    // Replaces m_signature only; m_deliveredSignature keeps the one passed in.
    if (const auto it = d.find("signature"); it != d.end()) m_signature = textForm(*it);
}

}  // namespace Tavlin::Store::IAP
