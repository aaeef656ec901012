/*
 * Declares both ends of the billing traffic and the events between them. Requests are static calls
 * that return nothing, so their outcome shows up through events. Answers climb through two layers:
 * AndroidStoreInterface follows the plug-in's message names, and GoogleIABManager repeats the news
 * in events that need no knowledge of the receiver. Because the events are static, listeners can
 * be added before init() has made the receiver, and they stay until the events are cleared.
 */
#pragma once
// The billing bridge: GoogleStoreBinding makes the billing plug-in's Java object and issues its
// calls; AndroidStoreInterface on "AndroidStoreMessageObject" receives the plug-in's named
// messages, reads each answer back through the plug-in's getters and raises its events;
// GoogleIABManager is the hub the purchase manager listens to.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/JavaBridge.h"
#include "engine/Object.h"
#include "store/StoreRecords.h"

class Purchasable;

namespace Tavlin::Store::IAP {

class IAPManager {
  public:
    // The values are set by hand and skip 4 and 5, so Other stays 6 if entries are added between.
    // RequestPurchaseFailed() reports either Cancelled or Other.
    enum class PurchaseFailReason : int {
        Success = 0,
        Cancelled = 1,
        StoreUnavailable = 2,
        UnknownProduct = 3,
        Other = 6
    };
};

// The component that takes the plug-in's messages. Handlers are listed by name in HF_METHODS, so a
// name is part of the agreement with the Java side, and renaming a handler here alone breaks the
// link.
class AndroidStoreInterface : public engine::Behaviour {
    HF_BEHAVIOUR(AndroidStoreInterface, engine::Behaviour)
    HF_METHODS(HF_METHOD(RequestOnIAPSupported), HF_METHOD(RequestOnSubsSupported),
               HF_METHOD(RequestOnIAPNotSupported), HF_METHOD(RequestOnSubsNotSupported),
               HF_METHOD(RequestProductInfoReceived), HF_METHOD(RequestProductInfoFailed),
               HF_METHOD(RequestPurchaseSuccess), HF_METHOD(RequestPurchasePending),
               HF_METHOD(RequestPurchaseFailed), HF_METHOD(RequestPurchaseInfoReceived),
               HF_METHOD(RequestPurchaseInfoFailed), HF_METHOD(RequestConsumeSuccess),
               HF_METHOD(RequestConsumeFailed), HF_METHOD(RequestAcknowledgeSuccess),
               HF_METHOD(RequestAcknowledgeFailed))

  public:
    using Purchases = std::vector<PurchasePtr>;
    using TransactionPtr = std::shared_ptr<Tavlin::Store::Transaction>;

    // Static, so the listeners belong to no single component and remain when the receiver is
    // replaced.
    static inline engine::Event<> iapSupportedEvent, subsSupportedEvent, iapNotSupportedEvent,
        subsNotSupportedEvent;
    static inline engine::Event<const std::vector<Tavlin::Store::AndroidSkuInfo>&> queryIapSuccess;
    static inline engine::Event<const std::string&> queryIapFail;
    static inline engine::Event<const PurchasePtr&> purchaseIapSuccess, purchaseIapPending;
    // Carries the purchase, the message and the reason. RequestPurchaseFailed() passes null as the
    // purchase, so listeners must test it before use.
    static inline engine::Event<const PurchasePtr&, const std::string&, IAPManager::PurchaseFailReason>
        purchaseIapFailed;
    // Owned purchases come first and pending ones second; both have the same type, so a swap would
    // compile unnoticed.
    static inline engine::Event<const Purchases&, const Purchases&> queryPurchaseSuccess;
    static inline engine::Event<const std::string&> queryPurchaseFailed;
    static inline engine::Event<const TransactionPtr&> consumeFailed, consumeSuccess, acknowledgeFailed,
        acknowledgeSuccess;

    // Must run before the first message with data is handled, since it fetches the object that the
    // getters are called on.
    void SetStoreObject(engine::JavaObject storeObject);

    // None of the handlers reads its text parameter; a message says that something happened, and
    // the details come from getters.
    void RequestOnIAPSupported(const std::string&);
    void RequestOnSubsSupported(const std::string&);
    void RequestOnIAPNotSupported(const std::string&);
    void RequestOnSubsNotSupported(const std::string&);
    void RequestProductInfoReceived(const std::string&);
    void RequestProductInfoFailed(const std::string&);
    void RequestPurchaseSuccess(const std::string&);
    void RequestPurchasePending(const std::string&);
    void RequestPurchaseFailed(const std::string&);
    void RequestPurchaseInfoReceived(const std::string&);
    void RequestPurchaseInfoFailed(const std::string&);
    void RequestConsumeSuccess(const std::string&);
    void RequestConsumeFailed(const std::string&);
    void RequestAcknowledgeSuccess(const std::string&);
    void RequestAcknowledgeFailed(const std::string&);

    engine::JavaObject m_storeObject;
    // Obtained from m_storeObject. While it is null the getters give empty values, and the
    // single-purchase handlers raise no event because there is no record to parse.
    engine::JavaObject m_storeInterfaceObject;

  private:
    PurchasePtr SinglePurchase(std::string_view getter);
    // Takes over info and releases it.
    Purchases PurchaseList(engine::JavaObject info);
    TransactionPtr Answer(std::string_view getter);
};

}  // namespace Tavlin::Store::IAP

// Has no data members of its own: its methods each raise one static event. A purchase can thus be
// reported by the forwarders or directly through onPurchaseIapSuccess(), with the same effect on
// listeners.
class GoogleIABManager {
  public:
    using PurchasePtr = Tavlin::Store::IAP::PurchasePtr;
    using Purchases = std::vector<PurchasePtr>;
    using TransactionPtr = std::shared_ptr<Tavlin::Store::Transaction>;
    using FailReason = Tavlin::Store::IAP::IAPManager::PurchaseFailReason;

    static GoogleIABManager& Instance();

    static inline engine::Event<> billingSupportedEvent;
    static inline engine::Event<const std::string&> billingNotSupportedEvent;
    static inline engine::Event<const std::vector<Tavlin::Store::AndroidSkuInfo>&>
        queryInventorySucceededEvent;
    static inline engine::Event<const std::string&> queryInventoryFailedEvent;
    static inline engine::Event<const PurchasePtr&> purchaseSucceededEvent, purchasePendingSucceededEvent;
    static inline engine::Event<const PurchasePtr&, const std::string&, FailReason> purchaseFailedEvent;
    static inline engine::Event<const TransactionPtr&> consumePurchaseSucceededEvent;
    static inline engine::Event<const std::string&> consumePurchaseFailedEvent;
    static inline engine::Event<const TransactionPtr&> acknowledgePurchaseSucceededEvent;
    static inline engine::Event<const std::string&> acknowledgePurchaseFailedEvent;
    static inline engine::Event<const Purchases&, const Purchases&> queryPurchasesSucceededEvent;
    static inline engine::Event<const std::string&> queryPurchasesFailedEvent;

    // The text is dropped because this event takes no argument.
    void billingSupported(const std::string&) { billingSupportedEvent.invoke(); }
    void billingNotSupported(const std::string& error) { billingNotSupportedEvent.invoke(error); }
    void queryInventorySucceeded(const std::vector<Tavlin::Store::AndroidSkuInfo>& list) {
        queryInventorySucceededEvent.invoke(list);
    }
    void queryInventoryFailed(const std::string& error) { queryInventoryFailedEvent.invoke(error); }
    void purchaseSucceeded(const PurchasePtr& p) { purchaseSucceededEvent.invoke(p); }
    void purchasePending(const PurchasePtr& p) { purchasePendingSucceededEvent.invoke(p); }
    void purchaseFailed(const PurchasePtr& p, const std::string& error, FailReason reason) {
        purchaseFailedEvent.invoke(p, error, reason);
    }
    void consumePurchaseSucceeded(const TransactionPtr& t) { consumePurchaseSucceededEvent.invoke(t); }
    void consumePurchaseFailed(const std::string& error) { consumePurchaseFailedEvent.invoke(error); }
    void acknowledgePurchaseSucceeded(const TransactionPtr& t) {
        acknowledgePurchaseSucceededEvent.invoke(t);
    }
    void acknowledgePurchaseFailed(const std::string& error) { acknowledgePurchaseFailedEvent.invoke(error); }
    void queryPurchasesSuccess(const Purchases& owned, const Purchases& pending) {
        queryPurchasesSucceededEvent.invoke(owned, pending);
    }
    void queryPurchasesFailed(const std::string& error) { queryPurchasesFailedEvent.invoke(error); }
};

class GoogleStoreBinding {
  public:
    static constexpr std::string_view kStoreClass = "com.tavlin.AndroidStore";
    // Names the receiver object and is also sent to the plug-in by Init; the two have to agree for
    // messages to arrive.
    static constexpr std::string_view kReceiverName = "AndroidStoreMessageObject";

    // Makes the plug-in's object and the receiver and wires the receiver to the hub; false
    // (logged) when the plug-in is not there.
    static bool init();
    // The outcome comes through the hub's purchase succeeded, pending or failed event.
    static void purchaseProduct(const std::string& sku);
    static void queryInventory(const std::vector<std::string>& skus);
    static void queryPurchases();
    // Three strings in a row: the compiler cannot catch a swapped token and product id.
    static void consumeProduct(const std::string& token, const std::string& productId,
                               const std::string& transactionId);
    static void acknowledgeProduct(const std::string& token, const std::string& productId,
                                   const std::string& transactionId);
    // Consumes a consumable product, acknowledges any other (a product the catalogue lacks, as
    // the store's test products, is consumed).
    static void finishTransaction(const std::shared_ptr<Tavlin::Store::Transaction>& transaction);
    // Gives null when there is no purchase manager or it finds no such product, so test before
    // use.
    static Purchasable* getPurchase(const std::string& productId);
    static std::shared_ptr<Tavlin::Store::AndroidTransaction> transactionForAndroidPurchase(
        const Tavlin::Store::IAP::AndroidPurchase& purchase);
    // This and the next method feed the hub directly, without a Java message or the receiver's
    // events.
    static void onPurchaseIapSuccess(const Tavlin::Store::IAP::PurchasePtr& purchase);
    static void onQueryIapSuccess(const std::vector<Tavlin::Store::AndroidSkuInfo>& records);

    // True once init() has made the Java object; while it is false, requests are dropped.
    static bool Ready() { return bool(m_storeObject); }

    static inline engine::JavaObject m_storeObject;
    static inline engine::Ref<engine::GameObject> s_storeInterfaceSceneObject;

  private:
    static void call(std::string_view method, const engine::JavaArgs& args);
};
