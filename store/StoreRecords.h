#pragma once
// The records that carry billing data between the billing bridge and the purchase manager:
// product details, purchases and transactions, built from the JSON texts the billing service
// produces.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace Tavlin::Store {

enum class StoreType : int { Unknown = 0, iTunesConnect = 1, GooglePlay = 2, Amazon = 3 };

// One product's ids in each store.
class Purchasing {
  public:
    explicit Purchasing(std::string name) : Name(std::move(name)) {}
    std::string Name;
    std::string GooglePlay, iTunesConnect, Amazon;
    // The id for a store; Unknown reads as none.
    std::string operator[](StoreType store) const {
        switch (store) {
            case StoreType::GooglePlay:
                return GooglePlay;
            case StoreType::iTunesConnect:
                return iTunesConnect;
            case StoreType::Amazon:
                return Amazon;
            case StoreType::Unknown:
                break;
        }
        return {};
    }
    // Unknown writes nothing.
    void Set(StoreType store, std::string id) {
        if (store == StoreType::GooglePlay) GooglePlay = std::move(id);
        if (store == StoreType::iTunesConnect) iTunesConnect = std::move(id);
        if (store == StoreType::Amazon) Amazon = std::move(id);
    }
    const std::string& ProductIdentifier() const { return GooglePlay; }
};

// One product's details from a product-details answer.
class AndroidSkuInfo {
  public:
    AndroidSkuInfo() = default;
    // Text fields take only text values, the micros fields only integers; anything else keeps
    // the default.
    explicit AndroidSkuInfo(const nlohmann::json& dictionary);

    const std::string& Title() const { return m_title; }
    const std::string& Price() const { return m_price; }
    const std::string& IntroductoryPrice() const { return m_introductoryPrice; }
    const std::string& Type() const { return m_type; }
    const std::string& Description() const { return m_description; }
    const std::string& ProductId() const { return m_productId; }
    const std::string& PriceCurrencyCode() const { return m_priceCurrencyCode; }
    std::int64_t PriceAmountMicros() const { return m_priceAmountMicros; }
    std::int64_t IntroductoryPriceAmountMicros() const { return m_introductoryPriceAmountMicros; }
    const std::string& FreeTrialPeriod() const { return m_freeTrialPeriod; }
    const std::string& SubscriptionPeriod() const { return m_subscriptionPeriod; }

    // Prices in currency units.
    double GetPriceNotDiscounted() const;
    double GetPriceDiscounted() const;
    double GetDiscountedPrice() const { return GetPriceDiscounted(); }
    bool GetDiscounted() const { return !m_introductoryPrice.empty(); }
    double GetPrice(bool includeDiscount) const;
    const std::string& GetLocalisedPrice(bool includeDiscount) const;
    const std::string& GetLocalisedDiscountPrice() const { return m_introductoryPrice; }
    const std::string& GetCurrencyCode() const { return m_priceCurrencyCode; }

    std::string ToString() const;

    std::string m_title, m_price, m_introductoryPrice, m_type, m_description, m_productId,
        m_priceCurrencyCode;
    std::int64_t m_priceAmountMicros = 0;
    std::int64_t m_introductoryPriceAmountMicros = 0;
    std::string m_freeTrialPeriod, m_subscriptionPeriod;
};

// A finished or to-be-finished purchase at the store.
class Transaction {
  public:
    virtual ~Transaction() = default;
    std::string Receipt;
    std::string TransactionId;
    std::string ProductIdentifier;
    virtual std::map<std::string, std::string> ToDictionary() const;
    virtual std::string ToString() const { return "Transaction " + ProductIdentifier; }

    class Builder {
      public:
        virtual ~Builder() = default;
        Builder& SetReceipt(std::string v) {
            Receipt = std::move(v);
            return *this;
        }
        Builder& SetTransactionId(std::string v) {
            TransactionIdentifier = std::move(v);
            return *this;
        }
        Builder& SetProductIdentifier(std::string v) {
            ProductIdentifier = std::move(v);
            return *this;
        }
        virtual std::shared_ptr<Transaction> Build() const;

        std::string Receipt, TransactionIdentifier, ProductIdentifier;
    };
};

class AndroidTransaction : public Transaction {
  public:
    std::string Signature;
    std::string PurchaseData;
    std::string PurchaseToken;
    std::map<std::string, std::string> ToDictionary() const override;
    // Never the purchase data, signature or token: they prove a purchase.
    std::string ToString() const override { return "AndroidTransaction " + ProductIdentifier; }

    class AndroidBuilder : public Transaction::Builder {
      public:
        AndroidBuilder& SetSignature(std::string v) {
            Signature = std::move(v);
            return *this;
        }
        AndroidBuilder& SetPurchaseData(std::string v) {
            PurchaseData = std::move(v);
            return *this;
        }
        AndroidBuilder& SetPurchaseToken(std::string v) {
            PurchaseToken = std::move(v);
            return *this;
        }
        std::shared_ptr<Transaction> Build() const override;

        std::string Signature, PurchaseData, PurchaseToken;
    };
};

}  // namespace Tavlin::Store

namespace Tavlin::Store::IAP {

// One purchase from a single-purchase, pending or owned-purchases answer.
class AndroidPurchase {
  public:
    enum class AndroidPurchaseState : int { Purchased = 0, Canceled = 1, Refunded = 2 };

    AndroidPurchase() = default;
    // The JSON text is kept verbatim; a "signature" inside the JSON replaces the one given.
    AndroidPurchase(const nlohmann::json& dictionary, std::string json, std::string signature);

    const std::string& PackageName() const { return m_packageName; }
    const std::string& OrderId() const { return m_orderId; }
    const std::string& ProductId() const { return m_productId; }
    const std::string& DeveloperPayload() const { return m_developerPayload; }
    const std::string& Type() const { return m_type; }
    std::int64_t PurchaseTime() const { return m_purchaseTime; }
    // As the store sent it; values other than the three named ones are kept.
    int PurchaseState() const { return m_purchaseState; }
    const std::string& PurchaseToken() const { return m_purchaseToken; }
    const std::string& Signature() const { return m_signature; }
    const std::string& Json() const { return m_json; }
    bool IsAcknowledged() const { return m_isAcknowledged; }
    // The signature handed in beside the JSON: the one a purchase is verified with.
    const std::string& DeliveredSignature() const { return m_deliveredSignature; }

    // The purchase flow logs a purchase by its type name.
    std::string ToString() const { return "Tavlin.Store.IAP.AndroidPurchase"; }

    std::string m_packageName, m_orderId, m_productId, m_developerPayload, m_type;
    std::int64_t m_purchaseTime = 0;
    int m_purchaseState = 0;
    std::string m_purchaseToken, m_signature, m_json;
    bool m_isAcknowledged = false;
    std::string m_deliveredSignature;
};

using PurchasePtr = std::shared_ptr<AndroidPurchase>;

}  // namespace Tavlin::Store::IAP
