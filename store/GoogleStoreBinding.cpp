/*
 * Sends billing requests from the game to a Java plug-in and brings its answers back as C++
 * events. Requests leave through GoogleStoreBinding::call on the one Java object that init()
 * makes. Answers reach the receiver component as named messages whose text is ignored; where there
 * is data, the handler pulls it through getters on the plug-in's interface object and raises a
 * static event. Forwarders wired in init() pass such events on to the GoogleIABManager hub. A Java
 * exception during a call is logged and becomes an empty value, so handlers have to cope with
 * missing data.
 */
#include "store/GoogleStoreBinding.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/StaticRegistry.h"
#include "store/Purchasable.h"
#include "store/PurchaseManager.h"

using engine::JavaBridge;
using engine::JavaException;
using engine::JavaObject;
using engine::JavaValue;
using Tavlin::Store::AndroidSkuInfo;
using Tavlin::Store::AndroidTransaction;
using Tavlin::Store::Transaction;
using Tavlin::Store::IAP::AndroidPurchase;
using Tavlin::Store::IAP::AndroidStoreInterface;
using Tavlin::Store::IAP::IAPManager;
using Tavlin::Store::IAP::PurchasePtr;

namespace {

// Guards the wiring in init(). The events are static and outlive a receiver, so adding the
// forwarders again on a second init() would deliver one billing answer to the hub twice.
bool s_forwardersWired = false;

// The flag and the event lists have to be reset together. With the flag left true, init() would
// skip the wiring and the emptied events would reach nobody; with the lists left full, the next
// init() would add a second set of forwarders.
HF_STATIC_RESET(googleStoreBinding) {
    GoogleStoreBinding::m_storeObject = {};
    GoogleStoreBinding::s_storeInterfaceSceneObject = {};
    s_forwardersWired = false;
    AndroidStoreInterface::iapSupportedEvent.clear();
    AndroidStoreInterface::subsSupportedEvent.clear();
    AndroidStoreInterface::iapNotSupportedEvent.clear();
    AndroidStoreInterface::subsNotSupportedEvent.clear();
    AndroidStoreInterface::queryIapSuccess.clear();
    AndroidStoreInterface::queryIapFail.clear();
    AndroidStoreInterface::purchaseIapSuccess.clear();
    AndroidStoreInterface::purchaseIapPending.clear();
    AndroidStoreInterface::purchaseIapFailed.clear();
    AndroidStoreInterface::queryPurchaseSuccess.clear();
    AndroidStoreInterface::queryPurchaseFailed.clear();
    AndroidStoreInterface::consumeFailed.clear();
    AndroidStoreInterface::consumeSuccess.clear();
    AndroidStoreInterface::acknowledgeFailed.clear();
    AndroidStoreInterface::acknowledgeSuccess.clear();
    GoogleIABManager::billingSupportedEvent.clear();
    GoogleIABManager::billingNotSupportedEvent.clear();
    GoogleIABManager::queryInventorySucceededEvent.clear();
    GoogleIABManager::queryInventoryFailedEvent.clear();
    GoogleIABManager::purchaseSucceededEvent.clear();
    GoogleIABManager::purchasePendingSucceededEvent.clear();
    GoogleIABManager::purchaseFailedEvent.clear();
    GoogleIABManager::consumePurchaseSucceededEvent.clear();
    GoogleIABManager::consumePurchaseFailedEvent.clear();
    GoogleIABManager::acknowledgePurchaseSucceededEvent.clear();
    GoogleIABManager::acknowledgePurchaseFailedEvent.clear();
    GoogleIABManager::queryPurchasesSucceededEvent.clear();
    GoogleIABManager::queryPurchasesFailedEvent.clear();
    Purchasable::OnPriceChange.clear();
}

// A plug-in call; a Java exception is logged and reads as null.
JavaValue javaCall(JavaObject obj, std::string_view method, const engine::JavaArgs& args = {}) {
    // Lets getters be chained without checks: when the interface object is null, the holder read
    // from it is null too, and the holder's fields read as empty without a Java call.
    if (!obj) return {};
    try {
        return JavaBridge::current().call(obj, method, args);
    } catch (const JavaException& e) {
        engine::Log::error("[AndroidStore] " + std::string(method) + ": " + e.what());
        return {};
    }
}

// Runs a getter and converts its answer to T. std::get_if gives null when the value holds another
// type, so a failed call and an unexpected type both end as T{}: an empty string, 0, an empty
// vector or a null object.
template <typename T>
T javaGet(JavaObject obj, std::string_view method) {
    const JavaValue v = javaCall(obj, method);
    if (const T* p = std::get_if<T>(&v)) return *p;
    return T{};
}

// The texts of a string-array holder; its Java object is released once read.
std::vector<std::string> strings(JavaObject holder) {
    auto out = javaGet<std::vector<std::string>>(holder, "GetStrings");
    JavaBridge::current().release(holder);
    return out;
}

// The false argument turns off the parser's exceptions, so malformed or empty text comes back as a
// discarded value. Valid JSON of another kind, such as [1], is refused too. Callers then get a
// null json and must test is_object() before using it.
nlohmann::json parseObject(const std::string& text, const char* what) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::error(std::string("[AndroidStore] a ") + what +
                           " that is not a JSON object was skipped");
        return nlohmann::json();
    }
    return j;
}

}  // namespace

namespace Tavlin::Store::IAP {

// The answer getters are called on the interface object fetched here, not on storeObject itself,
// so this has to run before a message with data can be read.
void AndroidStoreInterface::SetStoreObject(JavaObject storeObject) {
    m_storeObject = storeObject;
    m_storeInterfaceObject = javaGet<JavaObject>(storeObject, "GetInterface");
}

void AndroidStoreInterface::RequestOnIAPSupported(const std::string&) {
    if (!iapSupportedEvent.empty()) iapSupportedEvent.invoke();
}
void AndroidStoreInterface::RequestOnSubsSupported(const std::string&) {
    if (!subsSupportedEvent.empty()) subsSupportedEvent.invoke();
}
void AndroidStoreInterface::RequestOnIAPNotSupported(const std::string&) {
    if (!iapNotSupportedEvent.empty()) iapNotSupportedEvent.invoke();
}
void AndroidStoreInterface::RequestOnSubsNotSupported(const std::string&) {
    if (!subsNotSupportedEvent.empty()) subsNotSupportedEvent.invoke();
}

// Joins two string arrays into one list, the GetIap texts first and the GetSubs texts after them,
// and raises a single event. A malformed record is dropped and the rest still go out, so listeners
// may get a shorter or empty list.
void AndroidStoreInterface::RequestProductInfoReceived(const std::string&) {
    if (queryIapSuccess.empty()) return;
    const JavaObject info = javaGet<JavaObject>(m_storeInterfaceObject, "GetProductInfo");
    std::vector<AndroidSkuInfo> records;
    for (const char* list : {"GetIap", "GetSubs"})
        for (const std::string& text : strings(javaGet<JavaObject>(info, list))) {
            const nlohmann::json j = parseObject(text, "product record");
            if (j.is_object()) records.emplace_back(j);
        }
    JavaBridge::current().release(info);
    queryIapSuccess.invoke(records);
}

void AndroidStoreInterface::RequestProductInfoFailed(const std::string&) {
    if (queryIapFail.empty()) return;
    queryIapFail.invoke(javaGet<std::string>(m_storeInterfaceObject, "GetProductInfoFailedMessage"));
}

// Shared by the success and pending messages, which differ in the getter that returns the holder.
// Both strings are copied out before the holder is released. Returns null when the text is not a
// JSON object, so callers test the result before raising an event.
PurchasePtr AndroidStoreInterface::SinglePurchase(std::string_view getter) {
    const JavaObject data = javaGet<JavaObject>(m_storeInterfaceObject, getter);
    const std::string json = javaGet<std::string>(data, "GetPurchaseData");
    const std::string signature = javaGet<std::string>(data, "GetDataSignature");
    JavaBridge::current().release(data);
    const nlohmann::json j = parseObject(json, "purchase record");
    if (!j.is_object()) return nullptr;
    // The untouched text goes in beside the parsed form because a signature covers exact bytes;
    // text written out again from j could differ in spacing or key order and no longer match.
    return std::make_shared<AndroidPurchase>(j, json, signature);
}

void AndroidStoreInterface::RequestPurchaseSuccess(const std::string&) {
    if (purchaseIapSuccess.empty()) return;
    if (PurchasePtr p = SinglePurchase("GetSinglePurchaseData")) purchaseIapSuccess.invoke(p);
}

void AndroidStoreInterface::RequestPurchasePending(const std::string&) {
    if (purchaseIapPending.empty()) return;
    if (PurchasePtr p = SinglePurchase("GetPendingPurchaseData")) purchaseIapPending.invoke(p);
}

// Raises the event even when the failure text is missing or malformed, which is why it does not
// use parseObject(). Defaults cover what is absent: {"message":"declined"} gives "declined", while
// broken JSON gives "Unknown error".
void AndroidStoreInterface::RequestPurchaseFailed(const std::string&) {
    if (purchaseIapFailed.empty()) return;
    const std::string text = javaGet<std::string>(m_storeInterfaceObject, "GetPurchaseFailedData");
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    std::int64_t billingResponse = 0;
    std::string message = "Unknown error";
    if (j.is_object()) {
        // The type is tested before get(), which would throw on a mismatch; a code sent as the
        // text "1" is therefore ignored.
        if (auto it = j.find("billingResponse"); it != j.end() && it->is_number_integer())
            billingResponse = it->get<std::int64_t>();
        if (auto it = j.find("message"); it != j.end() && it->is_string()) message = it->get<std::string>();
    }
    engine::Log::error("purchase fail data is \n\n " + text);
    const int cancelled = javaGet<int>(m_storeInterfaceObject, "GetUserCancelledCode");
    purchaseIapFailed.invoke(nullptr, message,
                             billingResponse == cancelled ? IAPManager::PurchaseFailReason::Cancelled
                                                          : IAPManager::PurchaseFailReason::Other);
}

// Pairs two parallel arrays by index: purchase text i goes with signature i. It releases info once
// both are copied, so the caller must not use the holder afterwards. A null holder gives an empty
// list.
AndroidStoreInterface::Purchases AndroidStoreInterface::PurchaseList(JavaObject info) {
    const std::vector<std::string> jsons = strings(javaGet<JavaObject>(info, "GetPurchaseDataList"));
    const std::vector<std::string> signatures =
        strings(javaGet<JavaObject>(info, "GetPurchaseSignatureList"));
    JavaBridge::current().release(info);
    engine::Log::info("RequestPurchaseInfoReceived stringArray " + std::to_string(jsons.size()));
    engine::Log::info("RequestPurchaseInfoReceived stringSignatureArray " +
                      std::to_string(signatures.size()));
    Purchases out;
    for (std::size_t i = 0; i < jsons.size(); ++i) {
        const nlohmann::json j = parseObject(jsons[i], "purchase record");
        // Skipping leaves i in step with the signatures: if text 1 of texts 0 to 2 is malformed,
        // text 2 still takes signature 2 and the result holds two purchases.
        if (!j.is_object()) continue;
        // A shorter signature list leaves the rest without a signature, which never verifies.
        out.push_back(
            std::make_shared<AndroidPurchase>(j, jsons[i], i < signatures.size() ? signatures[i] : ""));
    }
    return out;
}

// Reports owned and pending purchases in one event, as two lists. PurchaseList() releases both
// holders, and a getter that fails gives an empty list here, not a failure event.
void AndroidStoreInterface::RequestPurchaseInfoReceived(const std::string&) {
    engine::Log::info(std::string("RequestPurchaseInfoReceived m_storeInterfaceObject ") +
                      (m_storeInterfaceObject ? "True" : "False") + " queryPurchaseSuccess " +
                      (queryPurchaseSuccess.empty() ? "False" : "True"));
    if (queryPurchaseSuccess.empty()) return;
    const JavaObject owned = javaGet<JavaObject>(m_storeInterfaceObject, "GetPurchasesInfo");
    const JavaObject pending = javaGet<JavaObject>(m_storeInterfaceObject, "GetPendingInfo");
    const Purchases ownedList = PurchaseList(owned);
    const Purchases pendingList = PurchaseList(pending);
    queryPurchaseSuccess.invoke(ownedList, pendingList);
}

void AndroidStoreInterface::RequestPurchaseInfoFailed(const std::string&) {
    if (queryPurchaseFailed.empty()) return;
    queryPurchaseFailed.invoke(javaGet<std::string>(m_storeInterfaceObject, "GetPurchaseInfoFailedMessage"));
}

// Builds the transaction for a consume or acknowledge answer; the getter picks the holder. The
// purchase token is stored as the receipt here, whereas transactionForAndroidPurchase() stores the
// purchase's JSON there, so code that reads a receipt must know where the transaction came from.
AndroidStoreInterface::TransactionPtr AndroidStoreInterface::Answer(std::string_view getter) {
    const JavaObject data = javaGet<JavaObject>(m_storeInterfaceObject, getter);
    AndroidTransaction::AndroidBuilder b;
    b.SetProductIdentifier(javaGet<std::string>(data, "GetProductId"));
    b.SetReceipt(javaGet<std::string>(data, "GetPurchaseToken"));
    b.SetTransactionId(javaGet<std::string>(data, "GetTransactionId"));
    JavaBridge::current().release(data);
    return b.Build();
}

void AndroidStoreInterface::RequestConsumeSuccess(const std::string&) {
    if (!consumeSuccess.empty()) consumeSuccess.invoke(Answer("GetConsumeData"));
}
void AndroidStoreInterface::RequestConsumeFailed(const std::string&) {
    if (!consumeFailed.empty()) consumeFailed.invoke(Answer("GetConsumeFailedData"));
}
void AndroidStoreInterface::RequestAcknowledgeSuccess(const std::string&) {
    if (!acknowledgeSuccess.empty()) acknowledgeSuccess.invoke(Answer("GetAcknowledgeData"));
}
void AndroidStoreInterface::RequestAcknowledgeFailed(const std::string&) {
    if (!acknowledgeFailed.empty()) acknowledgeFailed.invoke(Answer("GetAcknowledgeFailedData"));
}

}  // namespace Tavlin::Store::IAP

GoogleIABManager& GoogleIABManager::Instance() {
    static GoogleIABManager instance;
    return instance;
}

// Works in a fixed order: the Java object, the receiver, the forwarders, the plug-in's Init with
// the receiver's name, and last the component that handles messages. Without the Java object it
// returns before creating anything else, so no receiver is left behind.
bool GoogleStoreBinding::init() {
    JavaBridge& bridge = JavaBridge::current();
    try {
        m_storeObject = bridge.newObject(kStoreClass);
    } catch (const JavaException& e) {
        engine::Log::error(std::string("[GoogleStoreBinding] no billing plug-in: ") + e.what());
        m_storeObject = {};
        return false;
    }
    engine::GameObject& receiver = engine::GameObject::create(std::string(kReceiverName));
    receiver.dontDestroyOnLoad();
    s_storeInterfaceSceneObject = &receiver;
    if (!s_forwardersWired) {
        s_forwardersWired = true;
        using S = AndroidStoreInterface;
        // A reference to the Instance function, not to a hub object. The lambdas call it when an
        // event fires, so the hub is looked up at that moment and the wiring itself does not
        // create it.
        auto& hub = GoogleIABManager::Instance;
        S::iapSupportedEvent.add([&hub] { hub().billingSupported(""); });
        S::iapNotSupportedEvent.add([&hub] { hub().billingNotSupported("billing not supported"); });
        S::queryIapSuccess.add([&hub](const auto& records) { hub().queryInventorySucceeded(records); });
        S::queryIapFail.add([&hub](const std::string& e) { hub().queryInventoryFailed(e); });
        S::queryPurchaseSuccess.add(
            [&hub](const auto& owned, const auto& pending) { hub().queryPurchasesSuccess(owned, pending); });
        S::queryPurchaseFailed.add([&hub](const std::string& e) { hub().queryPurchasesFailed(e); });
        S::purchaseIapSuccess.add([&hub](const PurchasePtr& p) { hub().purchaseSucceeded(p); });
        S::purchaseIapPending.add([&hub](const PurchasePtr& p) { hub().purchasePending(p); });
        S::purchaseIapFailed.add([&hub](const PurchasePtr& p, const std::string& e,
                                        IAPManager::PurchaseFailReason r) { hub().purchaseFailed(p, e, r); });
        S::consumeSuccess.add([&hub](const S::TransactionPtr& t) { hub().consumePurchaseSucceeded(t); });
        // The hub's failure events for consuming and acknowledging carry a text alone, so the
        // transaction is dropped here and a fixed label is sent.
        S::consumeFailed.add(
            [&hub](const S::TransactionPtr&) { hub().consumePurchaseFailed("onConsumeFailed"); });
        S::acknowledgeSuccess.add(
            [&hub](const S::TransactionPtr& t) { hub().acknowledgePurchaseSucceeded(t); });
        S::acknowledgeFailed.add(
            [&hub](const S::TransactionPtr&) { hub().acknowledgePurchaseFailed("onAcknowledgeFailed"); });
    }
    call("Init", {false, std::string(kReceiverName)});
    receiver.addComponent<AndroidStoreInterface>().SetStoreObject(m_storeObject);
    return true;
}

// The single way out to the plug-in after set-up. Without the Java object the request is logged
// and dropped, with no queue or retry. The Java result is ignored, because answers come back as
// messages.
void GoogleStoreBinding::call(std::string_view method, const engine::JavaArgs& args) {
    if (!m_storeObject) {
        engine::Log::error("[GoogleStoreBinding] " + std::string(method) + " before the billing set-up");
        return;
    }
    javaCall(m_storeObject, method, args);
}

void GoogleStoreBinding::purchaseProduct(const std::string& sku) {
    call("Purchase", {sku, false});
}

void GoogleStoreBinding::queryInventory(const std::vector<std::string>& skus) {
    call("RequestProductInfo", {skus, std::vector<std::string>{}});
}

void GoogleStoreBinding::queryPurchases() {
    call("QueryPurchases", {});
}

void GoogleStoreBinding::consumeProduct(const std::string& token, const std::string& productId,
                                        const std::string& transactionId) {
    call("Consume", {token, productId, transactionId});
}

void GoogleStoreBinding::acknowledgeProduct(const std::string& token, const std::string& productId,
                                            const std::string& transactionId) {
    call("Acknowledge", {token, productId, transactionId});
}

// A null pointer or another kind of transaction fails the cast and is left alone without a log
// line. Otherwise the catalogue entry decides, and the null test on product must stand first
// because its right side reads product->consumable.
void GoogleStoreBinding::finishTransaction(const std::shared_ptr<Transaction>& transaction) {
    const auto* t = dynamic_cast<const AndroidTransaction*>(transaction.get());
    if (!t) return;
    engine::Log::info("finishTransaction: " + t->ToString());
    const Purchasable* product = getPurchase(t->ProductIdentifier);
    if (!product || product->consumable) {
        engine::Log::info("Consuming: " + t->ProductIdentifier + ".");
        consumeProduct(t->PurchaseToken, t->ProductIdentifier, t->TransactionId);
    } else {
        engine::Log::info("Acknowledging: " + t->ProductIdentifier + ".");
        acknowledgeProduct(t->PurchaseToken, t->ProductIdentifier, t->TransactionId);
    }
}

Purchasable* GoogleStoreBinding::getPurchase(const std::string& productId) {
    PurchaseManager* manager = hf::store::Purchases();
    return manager ? manager->FindProduct(productId) : nullptr;
}

// Makes a transaction that finishTransaction() can use, as it carries the purchase token. The raw
// JSON goes in twice, as the purchase data that belongs to the signature and as the receipt; the
// order id becomes the transaction id.
std::shared_ptr<AndroidTransaction> GoogleStoreBinding::transactionForAndroidPurchase(
    const AndroidPurchase& p) {
    AndroidTransaction::AndroidBuilder b;
    b.SetSignature(p.Signature()).SetPurchaseData(p.Json()).SetPurchaseToken(p.PurchaseToken());
    b.SetTransactionId(p.OrderId()).SetReceipt(p.Json()).SetProductIdentifier(p.ProductId());
    // Build() returns the base type; the unchecked cast relies on the builder being an
    // AndroidBuilder.
    return std::static_pointer_cast<AndroidTransaction>(b.Build());
}

void GoogleStoreBinding::onPurchaseIapSuccess(const PurchasePtr& purchase) {
    GoogleIABManager::Instance().purchaseSucceeded(purchase);
}

void GoogleStoreBinding::onQueryIapSuccess(const std::vector<AndroidSkuInfo>& records) {
    GoogleIABManager::Instance().queryInventorySucceeded(records);
}
