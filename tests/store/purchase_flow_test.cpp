// The purchase flow driven through the billing stand-in's messages: every purchase is granted
// once, whatever the store delivers again and whenever the app stops.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/app/Managers.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/analytics/Analytics.h"
#include "engine/AppInfo.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/GoogleStoreBinding.h"
#include "store/PurchaseFixture.h"
#include "store/PurchaseLedger.h"
#include "support/LogCapture.h"

namespace hftest {
namespace {

using Id = PlayerProfile::CloudId;
using Tavlin::Analytics::Analytics;

class PurchaseFlowTest : public PurchaseFixture {};

// Looks for the fragment among entries of type Error, so the same text logged as a plain message
// or a warning does not satisfy a check.
bool loggedError(std::string_view fragment) {
    for (const engine::LogEntry& e : engine::Log::entries())
        if (e.type == engine::LogType::Error && e.message.find(fragment) != std::string::npos) return true;
    return false;
}

// Counts over the whole list of sent events. A test that triggers an event repeatedly has to
// compare with a count taken beforehand.
int sentNamed(const std::string& name) {
    int n = 0;
    for (const auto& e : Analytics::Sent()) n += e.Name == name;
    return n;
}

TEST_F(PurchaseFlowTest, ACoinPackBoughtWithTheCoinStoreOpenIsGrantedConsumedAndNeverAgain) {
    // The grant needs a store screen on show. Without this line the purchase would be held and the
    // balance would stay as it was.
    open(POPUPS::COINSTORE_POPUP);
    const int before = Money::GetAmount();
    buy("hf.tokens_small");
    EXPECT_EQ(last().result, "bought");
    EXPECT_EQ(Money::GetAmount(), before + 1000);
    // Consuming follows the grant and takes the pack off the store's owned list.
    EXPECT_EQ(storeCalls("Consume " + full("hf.tokens_small")), 1);
    EXPECT_TRUE(store->owned.empty());
    EXPECT_EQ(top(), POPUPS::GENERIC);  // the success popup
    EXPECT_EQ(PlayerProfile::GetInt(Id::RealMoneyPurchases), 1);
    EXPECT_EQ(PlayerProfile::GetInt(Id::IAP_DISABLE_ADS), 1);
    EXPECT_EQ(sentNamed("Real Purchase Success"), 1);

    // One grant leaves one ledger entry, and the entry is still there after the consume. A later
    // delivery of the same purchase can thus be told from a new one.
    EXPECT_EQ(hf::store::ledger::Size(), 1);
}

TEST_F(PurchaseFlowTest, ARedeliveredSuccessAndADuplicateOnTheHeldListAreFinishedWithoutASecondGrant) {
    // The purchase is made at the store without passing through the game, and the record is kept
    // so that the very same one can be delivered repeatedly.
    const auto sold = store->sell(full("hf.tokens_medium"));
    open(POPUPS::COINSTORE_POPUP);
    const int before = Money::GetAmount();
    store->redeliver(sold);
    runFrames(3);
    EXPECT_EQ(Money::GetAmount(), before + 3000);
    store->owned.push_back(sold);  // the consume answer was lost; the store still lists it
    store->redeliver(sold);
    runFrames(3);
    // The second delivery still has to be finished, or the store would go on listing it, but it
    // pays nothing: the balance stays at the 3000 from the first.
    EXPECT_EQ(last().result, "finished only (granted before)");
    EXPECT_EQ(Money::GetAmount(), before + 3000);

    // Held twice while no store screen shows, then released: one finish, no grant.
    closeAll();
    store->owned.push_back(sold);
    store->redeliver(sold);
    store->redeliver(sold);
    runFrames(3);
    // Two deliveries of one purchase share a single place on the held list.
    EXPECT_EQ(manager->_delayedPurchaseSuccessList.size(), 1u);
    open(POPUPS::STORE);
    EXPECT_EQ(Money::GetAmount(), before + 3000);
    // Opening the store works through the held entry and empties the list, while the balance stays
    // put because this purchase was paid before.
    EXPECT_TRUE(manager->_delayedPurchaseSuccessList.empty());
}

TEST_F(PurchaseFlowTest, APurchaseCompletedDuringARunIsHeldUntilAStoreScreenOpens) {
    const int before = Money::GetAmount();
    // No store screen is open here, so the successful answer is parked instead of granted.
    buy("hf.tokens_small");
    EXPECT_EQ(last().result, "held until a store screen shows");
    EXPECT_EQ(Money::GetAmount(), before);
    EXPECT_EQ(store->owned.size(), 1u);  // not finished yet
    // While it is held, the payment already counts as complete. Since the store has not been told
    // to consume it, the store would list it again if the app stopped now.
    EXPECT_TRUE(manager->isPendingPaymentComplete(full("hf.tokens_small")));
    // Opening the screen releases the held purchase: the coins are paid, the pack is consumed and
    // the success popup comes up on top.
    open(POPUPS::STORE);
    EXPECT_EQ(Money::GetAmount(), before + 1000);
    EXPECT_TRUE(store->owned.empty());
    EXPECT_EQ(top(), POPUPS::GENERIC);
}

TEST_F(PurchaseFlowTest, APendingPurchaseIsGrantedOnceWhenPaidAndBlocksBuyingItAgainMeanwhile) {
    open(POPUPS::COINSTORE_POPUP);
    const int before = Money::GetAmount();
    // The answer is queued before the purchase, since the store takes it from the queue when the
    // buyer is asked.
    store->nextOutcomes.push_back(Outcome::Pending);
    buy("hf.tokens_large");
    EXPECT_EQ(last().result, "pending");
    EXPECT_EQ(Money::GetAmount(), before);
    EXPECT_TRUE(manager->isPendingPayment(full("hf.tokens_large")));
    // The count is taken after the first attempt, so an equal count later proves that the second
    // attempt stopped before the store.
    const int purchaseCalls = storeCalls("Purchase " + full("hf.tokens_large"));
    buy("hf.tokens_large");  // the pending popup instead of the store's dialog
    EXPECT_EQ(storeCalls("Purchase " + full("hf.tokens_large")), purchaseCalls);

    // A restart rebuilds the pending list from the store.
    restart();
    EXPECT_TRUE(manager->isPendingPayment(full("hf.tokens_large")));
    open(POPUPS::COINSTORE_POPUP);
    // Stops the test if the store has no such pending purchase, because the checks below would
    // then say nothing about a payment that came through.
    ASSERT_TRUE(store->completePending(full("hf.tokens_large")));
    runFrames(3);
    EXPECT_EQ(Money::GetAmount(), before + 7500);
    EXPECT_FALSE(manager->isPendingPayment(full("hf.tokens_large")));
    // A further start with the store open must leave the balance alone. The pack was paid when it
    // completed, and 15000 here would mean a second grant.
    restart();
    open(POPUPS::COINSTORE_POPUP);
    EXPECT_EQ(Money::GetAmount(), before + 7500);
}

TEST_F(PurchaseFlowTest, ACancelledOrRefusedPaymentGrantsNothingAndSaysSo) {
    struct Case {
        Outcome outcome;
        const char* result;
    };
    for (const Case c :
         {Case{Outcome::Cancel, "cancelled"}, Case{Outcome::Fail, "failed: Payment declined"}}) {
        SCOPED_TRACE(c.result);
        // Closes the message of the previous case, which would otherwise satisfy the check for a
        // generic popup on top.
        closeAll();
        open(POPUPS::COINSTORE_POPUP);
        const int before = Money::GetAmount();
        // Events from the first case are still on the list during the second, hence the comparison
        // with this count plus one.
        const int fails = sentNamed("Real_Purchase_Fail");
        store->nextOutcomes.push_back(c.outcome);
        buy("hf.tokens_small");
        // A failure carries the store's own message behind "failed: ", while a cancellation has a
        // fixed result.
        EXPECT_EQ(last().result, c.result);
        EXPECT_EQ(Money::GetAmount(), before);
        EXPECT_EQ(top(), POPUPS::GENERIC);
        // DARKENATOR must be gone after either answer, so that it does not stay up behind the
        // message.
        EXPECT_FALSE(popups().IsPopupActive(POPUPS::DARKENATOR));
        EXPECT_EQ(sentNamed("Real_Purchase_Fail"), fails + 1);
    }
    EXPECT_EQ(PlayerProfile::GetInt(Id::RealMoneyPurchases), 0);
}

TEST_F(PurchaseFlowTest, TheStandInsFileScriptsItsNextAnswersInOrderAndKeepsWhatIsLeft) {
    // Leaves the doubler owned and acknowledged, which is why the store refuses to sell it again
    // further down.
    store->sell(full("hf.doubler"), true);
    const std::filesystem::path file = engine::Paths::persistentDataPath() / hf::platform::kBillingStateFile;
    // The saved state is read back and just next_outcomes is replaced, so the doubler sold above
    // is still in the file after the edit.
    nlohmann::json state = nlohmann::json::parse(*engine::Files::readAll(file));
    state["next_outcomes"] = {"pending", "refund", "fail"};
    engine::Files::writeAll(file, state.dump());
    // Capture begins before the restart because the file is read, and the unknown answer reported,
    // while the store starts.
    LogCapture log;
    restart();
    EXPECT_TRUE(loggedError("next_outcomes lists \"refund\"")) << "an unknown answer is named and left out";
    ASSERT_EQ(store->nextOutcomes, (std::deque<Outcome>{Outcome::Pending, Outcome::Fail}));

    // A product the store refuses to sell shows no dialog: the buyer's answers wait.
    open(POPUPS::COINSTORE_POPUP);
    buy("hf.doubler");
    EXPECT_EQ(last().result, "failed: Item already owned");
    // The refusal came without asking the buyer, so both scripted answers are still queued for a
    // purchase that does.
    EXPECT_EQ(store->nextOutcomes.size(), 2u);
    buy("hf.tokens_small");
    EXPECT_EQ(last().result, "pending");
    // What is left is there at the next start.
    EXPECT_EQ(nlohmann::json::parse(*engine::Files::readAll(file))["next_outcomes"],
              nlohmann::json({"fail"}));
    // The restart proves that the leftover answer comes from the file and not from memory.
    restart();
    open(POPUPS::COINSTORE_POPUP);
    // A different pack is bought this time, because hf.tokens_small is still pending and a second
    // attempt at it would not reach the store.
    buy("hf.tokens_medium");
    EXPECT_EQ(last().result, "failed: Payment declined");
    // Once the last answer is used, the key disappears from the file instead of staying as an
    // empty list.
    EXPECT_FALSE(nlohmann::json::parse(*engine::Files::readAll(file)).contains("next_outcomes"));
}

TEST_F(PurchaseFlowTest, ARestoreBringsBackWhatLastsAndPaysAnUnconsumedPackOnce) {
    // Bought on another install: the bundle acknowledged, a coin pack never consumed.
    store->sell(full("hf.bundle_starter"), true);
    // Sold without the acknowledged flag, so the next start finds it as a purchase that still has
    // to be granted.
    store->sell(full("hf.tokens_small"));
    restart();
    closeAll();
    auto* unlocks = hf::core::manager<script_unlockManager>();
    ASSERT_NE(unlocks, nullptr);
    // The crossbow must be locked beforehand, or its unlocking below would prove nothing about the
    // restore.
    ASSERT_FALSE(unlocks->IsWeaponUnlocked(std::string("crossbow")));
    const int before = Money::GetAmount();
    open(POPUPS::STORE);  // the held coin pack is granted as the store opens
    EXPECT_EQ(Money::GetAmount(), before + 1000);
    manager->RestorePurchases();
    runFrames(5);
    // The flag has to drop once the restore is answered, otherwise the manager would still
    // consider itself restoring.
    EXPECT_FALSE(manager->isRestoring);
    EXPECT_TRUE(unlocks->IsWeaponUnlocked(std::string("crossbow")));
    EXPECT_TRUE(unlocks->IsWeaponUnlocked(std::string("grenade_launcher")));
    // The bundle's own coins are not paid again on a restore, nor is the pack.
    EXPECT_EQ(Money::GetAmount(), before + 1000);
    // The coin pack was consumed when it was granted. The bundle stays owned, which is what lets a
    // restore bring back its weapons.
    ASSERT_EQ(store->owned.size(), 1u);
    EXPECT_EQ(store->owned[0].productId, full("hf.bundle_starter"));

    // A pack the store lists at a restore goes through the normal road once.
    store->sell(full("hf.tokens_medium"));
    // Takes a new baseline, so the 3000 of the medium pack is measured apart from the 1000 paid
    // earlier.
    const int now = Money::GetAmount();
    manager->RestorePurchases();
    runFrames(5);
    EXPECT_EQ(Money::GetAmount(), now + 3000);
    EXPECT_FALSE(manager->isRestoring);
    // The pack was consumed during the restore before, so this one finds no coins to pay and the
    // gain stays at 3000.
    manager->RestorePurchases();
    runFrames(5);
    EXPECT_EQ(Money::GetAmount(), now + 3000);
}

TEST_F(PurchaseFlowTest, ARestartAfterAGrantWhoseConsumeFailedFinishesWithoutASecondGrant) {
    open(POPUPS::COINSTORE_POPUP);
    const int before = Money::GetAmount();
    // Makes one consume fail. The later attempt after the restart is then free to succeed.
    store->failConsumes = 1;
    buy("hf.tokens_small");
    EXPECT_EQ(Money::GetAmount(), before + 1000);
    // The coins are paid although the record is still owned, which shows that the grant comes
    // before the consume and does not depend on its answer.
    EXPECT_EQ(store->owned.size(), 1u);
    EXPECT_EQ(sentNamed("Consume_Purchase_Fail"), 1);
    restart();
    open(POPUPS::COINSTORE_POPUP);
    // After the restart the store lists the pack again. The saved record of the grant turns this
    // delivery into a consume without coins.
    EXPECT_EQ(last().result, "finished only (granted before)");
    EXPECT_EQ(Money::GetAmount(), before + 1000);
    EXPECT_TRUE(store->owned.empty());
}

TEST_F(PurchaseFlowTest, ForgedStateLessOrTokenLessRecordsGrantNothingAndStayUnfinished) {
    open(POPUPS::COINSTORE_POPUP);
    const int before = Money::GetAmount();
    LogCapture log;
    // The product and the delivery are ordinary. The signature is what leads to the refusal.
    store->redeliver(store->forge(full("hf.tokens_small")));
    runFrames(3);
    EXPECT_EQ(last().result, "refused");
    EXPECT_TRUE(log.contains("the signature does not verify"));

    // Signs the given text with the store's key, so the signature check passes and the content of
    // the record decides the outcome.
    auto signedRecord = [&](const std::string& json) {
        hf::platform::BillingStandIn::StoredPurchase p;
        p.json = json;
        p.signature = store->sign(json);
        return p;
    };
    // Refunded, then a record with no token: both signed by the store.
    store->redeliver(signedRecord(R"({"orderId":"HF.9","productId":"com.hollowfield.hf.tokens_small",)"
                                  R"("purchaseState":2,"purchaseToken":"token-fake-refunded"})"));
    // The state is the same as in the record that pays below, so the absent token alone causes
    // this refusal.
    store->redeliver(signedRecord(R"({"orderId":"HF.10","productId":"com.hollowfield.hf.tokens_small",)"
                                  R"("purchaseState":0})"));
    // A signature inside the JSON is not the one verified: the one beside it is.
    store->redeliver(signedRecord(R"({"orderId":"HF.11","productId":"com.hollowfield.hf.tokens_small",)"
                                  R"("purchaseState":0,"purchaseToken":"token-fake-inside","signature":")" +
                                  store->sign("x") + R"("})"));
    runFrames(3);
    // At least four outcomes are needed: the forged record and the three signed ones. With fewer
    // than three, the unsigned subtraction below would wrap to a huge index.
    ASSERT_GE(manager->outcomes.size(), 4u);
    // Walks over the last three outcomes in delivery order. The refunded record and the one
    // without a token are refused, and the last one is bought.
    for (std::size_t i = manager->outcomes.size() - 3; i < manager->outcomes.size(); ++i)
        EXPECT_EQ(manager->outcomes[i].result, i + 1 == manager->outcomes.size() ? "bought" : "refused");
    // Only the well-signed last one paid.
    EXPECT_EQ(Money::GetAmount(), before + 1000);
    EXPECT_EQ(storeCalls("Consume " + full("hf.tokens_small")), 1);
}

TEST_F(PurchaseFlowTest, TestProductsAreFinishedWithoutAGrantAndUnknownProductsAreLeftAlone) {
    open(POPUPS::COINSTORE_POPUP);
    const int before = Money::GetAmount();
    LogCapture log;
    // The id is used as it stands, without the prefix that full() adds for the game's own
    // products.
    store->redeliver(store->sell("android.test.purchased"));
    runFrames(3);
    EXPECT_EQ(last().result, "test product finished");
    // A test product is consumed so that it does not remain owned, yet it pays nothing.
    EXPECT_EQ(storeCalls("Consume android.test.purchased"), 1);
    store->redeliver(store->sell(full("hf.mystery_item")));
    runFrames(3);
    EXPECT_EQ(last().result, "unknown product");
    // An unknown product is not consumed, so it stays on the store's list, and the error names it
    // by its short code.
    EXPECT_EQ(storeCalls("Consume " + full("hf.mystery_item")), 0);
    EXPECT_TRUE(loggedError("Didn't find a matching purchase for hf.mystery_item"));
    EXPECT_EQ(Money::GetAmount(), before);
}

TEST_F(PurchaseFlowTest, ProductIdsMatchWhateverTheirLetterCase) {
    open(POPUPS::COINSTORE_POPUP);
    const int before = Money::GetAmount();
    // The id is sold in mixed case and delivered that way, so the match has to ignore case on the
    // way from the store's record to the catalogue.
    store->redeliver(store->sell("COM.HollowField.HF.Tokens_Small"));
    runFrames(3);
    EXPECT_EQ(last().result, "bought");
    EXPECT_EQ(Money::GetAmount(), before + 1000);
}

TEST_F(PurchaseFlowTest, AnOwnedListWithFewerSignaturesLeavesTheRestUnsigned) {
    store->sell(full("hf.tokens_small"));
    store->sell(full("hf.tokens_medium"));
    // The owned list will carry one signature fewer than it has purchases: two records, one
    // signature.
    store->dropOwnedSignatures = 1;
    // Despite its name, this call ends with both owned records on the held list, since no store
    // screen is open to grant them.
    manager->ClearPurchases();
    runFrames(3);
    ASSERT_EQ(manager->_delayedPurchaseSuccessList.size(), 2u);
    // The second record gets an empty signature. It must not borrow the first one's, which was
    // made for other text.
    EXPECT_TRUE(manager->_delayedPurchaseSuccessList[1]->DeliveredSignature().empty());
    const int before = Money::GetAmount();
    open(POPUPS::COINSTORE_POPUP);
    // The signed small pack pays 1000. The unsigned medium pack would have added 3000, but it is
    // refused and remains the one owned record.
    EXPECT_EQ(Money::GetAmount(), before + 1000);
    EXPECT_EQ(store->owned.size(), 1u);
}

TEST_F(PurchaseFlowTest, BillingStartsOnlyWithTheInternetAndCheckInitTriesAgainOnce) {
    engine::EngineConfig cfg = defaultConfig();
    // The old store is dropped before the engine it was installed on is replaced. The new one is
    // installed on the new engine's bridge.
    store.reset();
    makeEngine(cfg);
    // Connectivity is switched off after the engine exists and before the app root is made, so the
    // manager already starts without internet.
    engine::AppInfo::current().internetReachability = engine::NetworkReachability::NotReachable;
    store = hf::platform::BillingStandIn::install(engine::JavaBridge::current(),
                                                  engine::Paths::persistentDataPath());
    hf::run::ensureAppRoot();
    manager = dynamic_cast<GooglePlayPurchaseManager*>(hf::store::Purchases());
    ASSERT_NE(manager, nullptr);
    runFrames(5);
    EXPECT_EQ(manager->billingSetups, 0);
    // Nothing at all was asked of the store while offline, not even a connection.
    EXPECT_TRUE(store->calls.empty());
    manager->CheckInit();
    EXPECT_EQ(manager->billingSetups, 0);
    engine::AppInfo::current().internetReachability = engine::NetworkReachability::ViaLocalArea;
    // Two calls run back to back with no frame between them. The second comes before the first
    // setup can be answered and must not begin another.
    manager->CheckInit();
    manager->CheckInit();
    runFrames(5);
    EXPECT_EQ(manager->billingSetups, 1);
    EXPECT_TRUE(manager->billingEnabled);
    // Billing being enabled is not the end of the start: the list of owned purchases has to be
    // asked for and answered too.
    EXPECT_GT(manager->ownedAnswers, 0);
}

TEST_F(PurchaseFlowTest, DisablingAndEnablingTheManagerKeepsOneSubscriptionPerEvent) {
    manager->setEnabled(false);
    manager->setEnabled(true);
    // A subscription left over from before the manager was disabled would show here as a size of
    // 2, and one success would then be handled twice.
    EXPECT_EQ(GoogleIABManager::purchaseSucceededEvent.size(), 1u);
    EXPECT_EQ(GoogleIABManager::queryPurchasesSucceededEvent.size(), 1u);
    open(POPUPS::COINSTORE_POPUP);
    const int before = Money::GetAmount();
    buy("hf.tokens_small");
    EXPECT_EQ(Money::GetAmount(), before + 1000);
}

}  // namespace
}  // namespace hftest
