#pragma once
// Stand-in for the maker's billing plug-in ("com.tavlin.AndroidStore"). It answers every call
// with the plug-in's named messages, posted to the receiver named at Init and delivered by the
// engine in the frame step, and hands the answers' data out through the plug-in's getters. Tests
// script it: billing supported or not, the products it sells, the outcome of each purchase, a
// pending purchase completed later, consume and acknowledge failures.
//
// It signs every purchase it delivers with a key pair of its own (RSA, SHA-1, PKCS#1 v1.5),
// made at first use and kept in its folder ("billing_private.pem", "billing_public.pem"), and
// keeps the owned and pending purchases in "billing.json" there, so a purchase left unfinished
// is seen again at the next start, as the real store would.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/JavaBridge.h"

namespace hf::platform {

inline constexpr std::string_view kAndroidStoreClass = "com.tavlin.AndroidStore";
inline constexpr std::string_view kBillingStateFile = "billing.json";
inline constexpr std::string_view kBillingPrivateKeyFile = "billing_private.pem";
inline constexpr std::string_view kBillingPublicKeyFile = "billing_public.pem";

class BillingStandIn {
  public:
    // What the buyer does in the store's buy dialog.
    enum class Outcome { Buy, Pending, Cancel, Fail, Forge };

    // The billing response the plug-in reports for a buyer who cancelled.
    static constexpr int kUserCancelledCode = 1;

    struct Product {
        std::string title;
        std::string price = "€0.99";
        std::string currency = "EUR";
        std::int64_t micros = 990000;
    };

    // One purchase as the store keeps it.
    struct StoredPurchase {
        std::string productId;
        std::string orderId;
        std::string token;
        std::int64_t time = 0;
        int state = 0;  // 0 purchased, 4 waiting for payment
        bool acknowledged = false;
        // The purchase JSON and its signature, as delivered.
        std::string json;
        std::string signature;
    };

    // Registers the fake class on the bridge; its state lives in `folder` (read now).
    static std::shared_ptr<BillingStandIn> install(engine::JavaBridge& bridge, std::filesystem::path folder);

    // ---- the script
    bool supported = true;
    // Products sold: every id asked for, at the default product, unless listed as unknown. The
    // saved file may list products ("products": {id: {"title", "price", "currency", "micros"}}).
    std::map<std::string, Product, std::less<>> products;
    std::vector<std::string> unknownProducts;
    // Outcomes of the next purchases, in order; Buy once they run out. The saved file may script
    // them ("next_outcomes": ["fail", "pending", "buy", "cancel", "forge"]); each one used is
    // gone from the file at the next save, so a later start answers the rest.
    std::deque<Outcome> nextOutcomes;
    // "buy", "pending", "cancel", "fail", "forge"; none for another word.
    static std::optional<Outcome> ParseOutcome(std::string_view word);
    static std::string_view OutcomeName(Outcome outcome);
    // The next N consume or acknowledge calls fail.
    int failConsumes = 0;
    int failAcknowledges = 0;
    // The next product query or owned-purchases query fails with this message.
    std::optional<std::string> failProductQuery;
    std::optional<std::string> failPurchaseQuery;
    // The owned-purchases answer leaves this many signatures off the end of its list.
    int dropOwnedSignatures = 0;

    // ---- what the store holds
    std::vector<StoredPurchase> owned;
    std::vector<StoredPurchase> pending;
    // Every call, in order: "Init", "Purchase com.x", "Consume com.x", ...
    std::vector<std::string> calls;

    // The buyer pays a pending purchase: it becomes owned and a purchase success is delivered.
    // False when no pending purchase of that product (or order id) exists.
    bool completePending(std::string_view productOrOrderId);
    // A purchase made elsewhere (another device, an earlier install): owned, nothing delivered.
    StoredPurchase sell(std::string_view productId, bool acknowledged = false);
    // A purchase success for a stored purchase is delivered again, as the store may do.
    void redeliver(const StoredPurchase& purchase);
    // A made-up purchase the store never sold, signed with a key that is not the store's.
    StoredPurchase forge(std::string_view productId);
    // Signs a text with the store's key (made first when missing); base64.
    std::string sign(std::string_view text);
    // The public key's PEM text (the key pair is made first when missing).
    std::string publicKeyPem();
    const std::filesystem::path& folder() const { return folder_; }
    // Writes the owned and pending lists; false when the file could not be written.
    bool save();

    // ---- plug-in side, used by the fake objects
    void call(std::string_view method, const engine::JavaArgs& args);
    engine::JavaValue getter(std::string_view method);

  private:
    struct Answer {
        std::vector<std::string> iap, subs;  // product JSON texts
        std::string text;                    // a failure message or failure JSON
        StoredPurchase single;
        std::vector<StoredPurchase> ownedList, pendingList;
        std::string token, productId, orderId;
    };
    void post(const char* message, Answer answer);
    void load();
    bool ensureKeys();
    StoredPurchase makePurchase(const std::string& productId, int state);
    void writeJson(StoredPurchase& p);
    void finish(std::string_view method, const engine::JavaArgs& args);

    std::filesystem::path folder_;
    std::string receiver_;
    std::string privateKeyPem_;
    std::string publicKeyPem_;
    int nextOrder_ = 1;
    // Answers by message name, oldest first: each getter hands out the oldest one of its kind.
    std::map<std::string, std::deque<Answer>, std::less<>> answers_;
    engine::JavaBridge* bridge_ = nullptr;

  public:
    // Hands out data objects of an answer; used by the getters.
    engine::JavaObject holder(std::vector<std::string> strings);
    engine::JavaObject purchaseData(const StoredPurchase& p);
    engine::JavaObject purchasesInfo(const std::vector<StoredPurchase>& list, int dropSignatures);
    engine::JavaObject finishData(const Answer& a);
    engine::JavaObject productInfo(const Answer& a);
    std::optional<Answer> take(const char* message);
};

}  // namespace hf::platform
