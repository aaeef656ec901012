// The billing records read from the store's JSON, the bridge's reading of the plug-in's answers,
// and the signature check over the purchase JSON as received.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/JavaBridge.h"
#include "store/GoogleStoreBinding.h"
#include "store/PurchaseFixture.h"
#include "store/PurchaseVerifier.h"
#include "store/StoreRecords.h"

namespace hftest {
namespace {

using Tavlin::Store::AndroidSkuInfo;
using Tavlin::Store::IAP::AndroidPurchase;
using Tavlin::Store::IAP::AndroidStoreInterface;
using FailReason = Tavlin::Store::IAP::IAPManager::PurchaseFailReason;

// A value of the wrong JSON kind counts as absent: the number given as title reads as an empty
// string, and the micros given as a string read as 0. Micros are millionths, so 1500000 becomes
// 1.5.
TEST(StoreRecordsTest, ProductDetailsTakeOnlyValuesOfTheirKind) {
    const AndroidSkuInfo sku(nlohmann::json::parse(
        R"({"productId":"com.x.a","title":7,"price":"€1.50","price_amount_micros":1500000,"price_currency_code":"EUR"})"));
    EXPECT_EQ(sku.Title(), "");
    EXPECT_DOUBLE_EQ(sku.GetPriceNotDiscounted(), 1.5);
    EXPECT_DOUBLE_EQ(sku.GetPrice(true), 1.5);  // no introductory price
    EXPECT_EQ(sku.GetLocalisedPrice(true), "€1.50");
    const AndroidSkuInfo bare(nlohmann::json::parse(R"({"price_amount_micros":"1500000"})"));
    EXPECT_DOUBLE_EQ(bare.GetPriceNotDiscounted(), 0.0);
    const AndroidSkuInfo intro(nlohmann::json::parse(
        R"({"price_amount_micros":2000000,"introductoryPrice":"€1","introductoryPriceAmountMicros":1000000})"));
    // The flag asks for the introductory price, 1000000 micros or 1.0 here; without it the normal
    // 2.0 is returned.
    EXPECT_DOUBLE_EQ(intro.GetPrice(true), 1.0);
    EXPECT_DOUBLE_EQ(intro.GetPrice(false), 2.0);
}

// The JSON text is handed over next to its parsed form, so that it can be kept character for
// character; the odd space after the first comma would be lost if it were written out again.
TEST(StoreRecordsTest, APurchaseKeepsItsJsonVerbatimAndTheSignatureBesideIt) {
    const std::string json =
        R"({"orderId":"HF.1", "productId":"com.x.a","purchaseState":"0","purchaseTime":17,"purchaseToken":"token-fake",)"
        R"("acknowledged":true,"signature":"inside"})";
    const AndroidPurchase p(nlohmann::json::parse(json), json, "beside");
    EXPECT_EQ(p.Json(), json);
    // Two signatures are kept apart: the one inside the JSON and the one delivered beside it.
    EXPECT_EQ(p.Signature(), "inside");
    EXPECT_EQ(p.DeliveredSignature(), "beside");
    // Unlike the price fields, the state is also read from a string, so "0" gives 0.
    EXPECT_EQ(p.PurchaseState(), 0);
    EXPECT_EQ(p.PurchaseTime(), 17);
    EXPECT_TRUE(p.IsAcknowledged());
    const AndroidPurchase bare(nlohmann::json::parse(R"({"purchaseState":"x"})"), "{}", "");
    EXPECT_FALSE(bare.IsAcknowledged());
    EXPECT_NE(bare.PurchaseState(), 0);  // a state that does not read is not Purchased
}

// The dictionary carries the purchase token, but the printed form must not contain it, so that a
// transaction can be logged without giving the token away.
TEST(StoreRecordsTest, TransactionsAreBuiltWithTheirFieldsAndNeverPrintWhatProvesAPurchase) {
    Tavlin::Store::AndroidTransaction::AndroidBuilder b;
    b.SetSignature("sig").SetPurchaseData("{json}").SetPurchaseToken("token-fake");
    b.SetTransactionId("HF.1").SetReceipt("{json}").SetProductIdentifier("com.x.a");
    const auto t = b.Build();
    const auto d = t->ToDictionary();
    EXPECT_EQ(d.at("TransactionId"), "HF.1");
    EXPECT_EQ(d.at("PurchaseToken"), "token-fake");
    EXPECT_EQ(t->ToString().find("token-fake"), std::string::npos);
}

class BillingBridgeTest : public PurchaseFixture {};

// The check runs over bytes, not over the meaning of the JSON, so the text must reach it as the
// store sent it.
TEST_F(BillingBridgeTest, TheSignatureIsCheckedOverTheJsonExactlyAsReceived) {
    const std::string json = R"({"orderId":"HF.1","productId":"com.x.a","purchaseState":0})";
    const std::string key = store->publicKeyPem();
    const std::string signature = store->sign(json);
    std::string why;
    EXPECT_TRUE(hf::store::VerifyPurchaseSignature(key, json, signature, why)) << why;
    // The same purchase written again with other spacing is not what the store signed.
    const std::string rewritten = nlohmann::json::parse(json).dump(1);
    EXPECT_FALSE(hf::store::VerifyPurchaseSignature(key, rewritten, signature, why));
    EXPECT_EQ(why, "the signature does not verify");
    // An empty signature, one that is not base64 and a key that cannot be read must each give
    // false rather than crash or pass.
    EXPECT_FALSE(hf::store::VerifyPurchaseSignature(key, json, "", why));
    EXPECT_FALSE(hf::store::VerifyPurchaseSignature(key, json, "not base64!", why));
    EXPECT_FALSE(hf::store::VerifyPurchaseSignature("no key", json, signature, why));
}

// The store answers with parallel lists. Each signature was made over a different JSON, so a
// pairing shifted by one would show here.
TEST_F(BillingBridgeTest, OwnedPurchasesPairWithTheSignatureOfTheirIndex) {
    const auto a = store->sell("com.hollowfield.hf.dog_wolf", true);
    const auto b = store->sell("com.hollowfield.hf.weapon_twins", true);
    const auto c = store->sell("com.hollowfield.hf.bundle_frost", true);
    std::vector<Tavlin::Store::IAP::PurchasePtr> owned;
    // Copies the list out of the event, for it to be checked after the frames have run.
    const auto token =
        AndroidStoreInterface::queryPurchaseSuccess.add([&](const auto& list, const auto&) { owned = list; });
    // Makes the manager ask the store again for what is owned; the answer arrives within the two
    // frames that follow.
    manager->ClearPurchases();
    runFrames(2);
    // Removed before the first ASSERT, which may leave the test early: the event is static and the
    // listener refers to a local.
    AndroidStoreInterface::queryPurchaseSuccess.remove(token);
    ASSERT_EQ(owned.size(), 3u);
    EXPECT_EQ(owned[0]->DeliveredSignature(), a.signature);
    EXPECT_EQ(owned[1]->DeliveredSignature(), b.signature);
    EXPECT_EQ(owned[2]->DeliveredSignature(), c.signature);
    EXPECT_EQ(owned[2]->Json(), c.json);
}

TEST_F(BillingBridgeTest, AFailureTellsACancelFromOtherFailures) {
    std::vector<std::pair<std::string, FailReason>> seen;
    const auto token = GoogleIABManager::purchaseFailedEvent.add(
        [&](const auto&, const std::string& e, FailReason r) { seen.emplace_back(e, r); });
    // Taken in order, one for each purchase: the first buy is cancelled, the second declined.
    store->nextOutcomes = {Outcome::Cancel, Outcome::Fail};
    buy("hf.tokens_small");
    buy("hf.tokens_small");
    // The listener refers to the local list, so it goes before an ASSERT can end the test.
    GoogleIABManager::purchaseFailedEvent.remove(token);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(std::string("User cancelled"), FailReason::Cancelled));
    EXPECT_EQ(seen[1], std::make_pair(std::string("Payment declined"), FailReason::Other));
}

// A consumable must be consumed before it can be bought again, while a lasting product is only
// acknowledged and stays owned.
TEST_F(BillingBridgeTest, FinishingConsumesConsumablesAndAcknowledgesTheRest) {
    const auto pack = store->sell("com.hollowfield.hf.tokens_small");
    const auto dog = store->sell("com.hollowfield.hf.dog_wolf");
    const auto test = store->sell("android.test.purchased");
    for (const auto& p : {pack, dog, test}) {
        // Builds the record from the sold JSON and signature, then turns it into the transaction
        // that finishing expects.
        const AndroidPurchase record(nlohmann::json::parse(p.json), p.json, p.signature);
        GoogleStoreBinding::finishTransaction(GoogleStoreBinding::transactionForAndroidPurchase(record));
    }
    EXPECT_EQ(storeCalls("Consume com.hollowfield.hf.tokens_small"), 1);
    EXPECT_EQ(storeCalls("Acknowledge com.hollowfield.hf.dog_wolf"), 1);
    // A product the catalogue lacks is consumed; nothing is looked up through a null product.
    EXPECT_EQ(storeCalls("Consume android.test.purchased"), 1);
    // Nothing to compare: the call must simply return when given no transaction.
    GoogleStoreBinding::finishTransaction(nullptr);
}

// Each plug-in object that is read would raise the bridge's count of live objects, so an unchanged
// count shows that the answer was left alone.
TEST_F(BillingBridgeTest, AnAnswerNobodyListensToReadsNothingFromThePlugIn) {
    // Every listener of the receiver's purchase event gone: the answer stays unread at the store.
    auto& event = AndroidStoreInterface::purchaseIapSuccess;
    // This also drops the manager's own listener, which is why no outcome is recorded below.
    event.clear();
    store->redeliver(store->sell("com.hollowfield.hf.tokens_small"));
    // Taken after the delivery is requested and before the frames that carry it out, so only the
    // handling of the answer can change it.
    const std::size_t objects = engine::JavaBridge::current().liveObjects();
    runFrames(2);
    EXPECT_EQ(engine::JavaBridge::current().liveObjects(), objects);
    EXPECT_TRUE(manager->outcomes.empty());
}

}  // namespace
}  // namespace hftest
