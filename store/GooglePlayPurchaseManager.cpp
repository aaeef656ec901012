// The Google Play purchase flow: product details, owned purchases with the pending and delayed
// lists, buying, granting exactly once and finishing at the store, restoring.
#include <algorithm>

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engine/AppInfo.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "store/GoogleStoreBinding.h"
#include "store/Money.h"
#include "store/PurchasableProduct.h"
#include "store/script_perkStoreItem.h"
#include "store/PurchaseLedger.h"
#include "store/PurchaseManager.h"
#include "store/PurchaseVerifier.h"
#include "store/StoreSettings.h"
#include "store/WeaponPackData.h"
#include "ui/UIAudioManager.h"
#include "ui/UIHelpers.h"
#include "ui/popups/script_popupManager.h"

using Tavlin::Store::AndroidSkuInfo;
using Tavlin::Store::Transaction;
using Tavlin::Store::IAP::AndroidPurchase;
using Tavlin::Store::IAP::PurchasePtr;
using POPUPS = script_popupManager::POPUPS;

namespace {

using Id = PlayerProfile::CloudId;

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

void genericPopup(const char* id) {
    if (script_popupManager* popups = script_popupManager::Instance()) popups->LaunchGenericPopup(id);
}

// Purchase raises the darkenator and the store's answers lower it here. It goes only while it is
// the active popup, so another popup that has come on top stays as it is.
void dismissDarkenatorOnTop() {
    script_popupManager* popups = script_popupManager::Find();
    if (popups && popups->GetActivePopup() && popups->KindOf(popups->GetActivePopup()) == POPUPS::DARKENATOR)
        popups->DismissDarkenator();
}

// These events go out under the member name, underscores kept.
void sendEvent(AnalyticExtensions::Type type, AnalyticExtensions::Attribute attribute,
               const std::string& value) {
    auto e = AnalyticExtensions::CreateEvent(std::string(engine::name(type)));
    AnalyticExtensions::SetString(e, attribute, value, true);
    e.Send();
}

}  // namespace

namespace hf::store {
// Purchases that succeeded while no store screen was showing wait in the delayed list. This grants
// them all, setting up the purchase manager first if the root has none yet.
void ReleaseHeldPurchases() {
    if (PurchaseManager* manager = Purchases()) manager->processPendingPurchaseSuccessList();
}

void RestoreFromStore() {
    // Being offline gets its own popup here, before the manager is even fetched, so
    // RestorePurchases only has to deal with billing that is off.
    if (engine::AppInfo::current().internetReachability == engine::NetworkReachability::NotReachable) {
        if (script_popupManager* popups = script_popupManager::Instance())
            popups->LaunchInternetConnectionPopup();
        return;
    }
    if (PurchaseManager* manager = Purchases()) manager->RestorePurchases();
}
}  // namespace hf::store

// ---- set-up

void GooglePlayPurchaseManager::onEnable() {
    using Hub = GoogleIABManager;
    // The order matters: onDisable removes each token by its index in this list. A new handler has
    // to be added at the same place in both functions, and the count of 13 tested there has to
    // grow with it.
    hubTokens_ = {
        Hub::billingSupportedEvent.add([this] { billingSupportedEvent(); }),
        Hub::billingNotSupportedEvent.add([this](const std::string& e) { billingNotSupportedEvent(e); }),
        Hub::queryInventorySucceededEvent.add([this](const auto& d) { queryInventorySucceededEvent(d); }),
        Hub::queryInventoryFailedEvent.add([this](const std::string& e) { queryInventoryFailedEvent(e); }),
        Hub::queryPurchasesSucceededEvent.add(
            [this](const auto& owned, const auto& pending) { queryPurchasesSucceededEvent(owned, pending); }),
        Hub::queryPurchasesFailedEvent.add([this](const std::string& e) { queryPurchasesFailedEvent(e); }),
        Hub::purchaseSucceededEvent.add([this](const PurchasePtr& p) { purchaseSucceededEvent(p); }),
        Hub::purchasePendingSucceededEvent.add(
            [this](const PurchasePtr& p) { purchasePendingSucceededEvent(p); }),
        Hub::purchaseFailedEvent.add([this](const PurchasePtr& p, const std::string& e, Hub::FailReason r) {
            purchaseFailedEvent(p, e, int(r));
        }),
        Hub::consumePurchaseSucceededEvent.add([this](const auto& t) { consumePurchaseSucceededEvent(t); }),
        Hub::consumePurchaseFailedEvent.add([this](const std::string& e) { consumePurchaseFailedEvent(e); }),
        Hub::acknowledgePurchaseSucceededEvent.add(
            [this](const auto& t) { acknowledgePurchaseSucceededEvent(t); }),
        Hub::acknowledgePurchaseFailedEvent.add(
            [this](const std::string& e) { acknowledgePurchaseFailedEvent(e); }),
    };
    // The billing set-up runs when the manager is first active, with the internet reachable.
    if (RightPlatform()) CheckInit();
}

void GooglePlayPurchaseManager::onDisable() {
    using Hub = GoogleIABManager;
    // An empty list means there is nothing to remove, either because onEnable never ran or because
    // the tokens were already cleared below.
    if (hubTokens_.size() != 13) return;
    Hub::billingSupportedEvent.remove(hubTokens_[0]);
    Hub::billingNotSupportedEvent.remove(hubTokens_[1]);
    Hub::queryInventorySucceededEvent.remove(hubTokens_[2]);
    Hub::queryInventoryFailedEvent.remove(hubTokens_[3]);
    Hub::queryPurchasesSucceededEvent.remove(hubTokens_[4]);
    Hub::queryPurchasesFailedEvent.remove(hubTokens_[5]);
    Hub::purchaseSucceededEvent.remove(hubTokens_[6]);
    Hub::purchasePendingSucceededEvent.remove(hubTokens_[7]);
    Hub::purchaseFailedEvent.remove(hubTokens_[8]);
    Hub::consumePurchaseSucceededEvent.remove(hubTokens_[9]);
    Hub::consumePurchaseFailedEvent.remove(hubTokens_[10]);
    Hub::acknowledgePurchaseSucceededEvent.remove(hubTokens_[11]);
    Hub::acknowledgePurchaseFailedEvent.remove(hubTokens_[12]);
    hubTokens_.clear();
}

std::string GooglePlayPurchaseManager::GetShortCode(std::string_view id) const {
    // Ids containing "android.test" keep their full form; the base class shortens the others.
    if (contains(id, "android.test")) return std::string(id);
    return PurchaseManager::GetShortCode(id);
}

void GooglePlayPurchaseManager::Init() {
    // The flags fall before the binding starts, so an event that arrives during init is not
    // overwritten. With queried false, the next billingSupportedEvent asks for the product details
    // again.
    isRestoring = querying = queried = billingEnabled = false;
    ++billingSetups;
    if (!GoogleStoreBinding::init())
        engine::Log::info("[GooglePlayPurchaseManager] no billing plug-in here; purchases stay off");
    // Set even without a billing plug-in: it says that the set-up ran, while billingEnabled says
    // whether the store can be used.
    initialised = true;
}

void GooglePlayPurchaseManager::billingSupportedEvent() {
    engine::Log::info("billingSupportedEvent");
    billingEnabled = true;
    // The event may come more than once; the details are asked for only until one inventory query
    // has succeeded since Init.
    if (!queried) QueryProducts();
}

void GooglePlayPurchaseManager::billingNotSupportedEvent(const std::string& error) {
    engine::Log::info("billingNotSupportedEvent: " + error);
    billingEnabled = false;
}

void GooglePlayPurchaseManager::QueryProducts() {
    // One query at a time: querying stays true until one of the two inventory events clears it.
    if (querying || !billingEnabled) {
        engine::Log::info("Can't query purchases");
        return;
    }
    std::vector<std::string> ids;
    for (const Purchasable& p : Purchases()) ids.push_back(p.id);
    engine::Log::info("Querying IAB purchases: " + std::to_string(ids.size()) + " items");
    // Raised before the call, so that an answer delivered from inside it finds the flag set and
    // can clear it for good.
    querying = true;
    GoogleStoreBinding::queryInventory(ids);
}

void GooglePlayPurchaseManager::queryInventorySucceededEvent(const std::vector<AndroidSkuInfo>& details) {
    querying = false;
    queried = true;
    for (const AndroidSkuInfo& sku : details) {
        if (Purchasable* p = FindProduct(sku.ProductId()))
            p->SetAndroidData(sku);
        else
            engine::Log::info("Didn't find a matching purchase for " + GetShortCode(sku.ProductId()));
    }
    // The owned purchases are asked for only now, when the product details are in. With
    // isRestoring false the answer merely refills the two lists; nothing is granted until a store
    // screen or a caller releases the held purchases.
    isRestoring = false;
    _paymentPendingPurchaseList.clear();
    _delayedPurchaseSuccessList.clear();
    GoogleStoreBinding::queryPurchases();
}

void GooglePlayPurchaseManager::queryInventoryFailedEvent(const std::string& error) {
    engine::Log::info("queryInventoryFailedEvent: " + error);
    // queried is left alone, so after a first failure the next billingSupportedEvent starts
    // another query.
    querying = false;
}

namespace {
// Compares by purchase token. An empty token matches nothing, so purchases without one are not
// mistaken for each other.
bool sameToken(const PurchasePtr& a, const AndroidPurchase& b) {
    return a && !b.PurchaseToken().empty() && a->PurchaseToken() == b.PurchaseToken();
}
}  // namespace

// One answer, two modes, chosen by isRestoring. Outside a restore it only fills the pending and
// delayed lists. During a restore it brings lasting products back at once and hands the unfinished
// purchases to the store binding, whose consume and acknowledge answers then end the restore.
void GooglePlayPurchaseManager::queryPurchasesSucceededEvent(const std::vector<PurchasePtr>& owned,
                                                             const std::vector<PurchasePtr>& pending) {
    ++ownedAnswers;
    if (!isRestoring) {
        for (const PurchasePtr& p : pending)
            if (p) _paymentPendingPurchaseList.push_back(p);
        for (const PurchasePtr& p : owned) {
            if (!p) continue;
            const Purchasable* product = FindProduct(p->ProductId());
            // Keeps what the player is still owed. A consumable that is still owned has not been
            // consumed, so it stays whatever its acknowledged flag says; a lasting product is
            // settled once acknowledged. Purchases of unknown products are skipped.
            if (!product || (!product->consumable && p->IsAcknowledged())) continue;
            // The same purchase twice is held once.
            const bool held =
                std::any_of(_delayedPurchaseSuccessList.begin(), _delayedPurchaseSuccessList.end(),
                            [&](const PurchasePtr& d) { return sameToken(d, *p); });
            if (!held) _delayedPurchaseSuccessList.push_back(p);
        }
        return;
    }
    if (!owned.empty())
        if (UIAudioManager* audio = UIAudioManager::Instance()) {
            audio->PlayAudio(UIAudioManager::AudioType::SWIPE);
            audio->PlayAudio(UIAudioManager::AudioType::PURCHASE);
        }
    std::vector<PurchasePtr> collected;
    for (const PurchasePtr& p : owned) {
        if (!p) continue;
        const Purchasable* product = FindProduct(p->ProductId());
        if (!product) {
            if (contains(p->ProductId(), "android.test"))
                collected.push_back(p);
            else
                engine::Log::info("Didn't find a matching purchase for " + p->ProductId());
        } else if (product->consumable || !p->IsAcknowledged()) {
            // The same rule as outside a restore: paid for, but not yet consumed or acknowledged,
            // so it still has to be finished at the store.
            collected.push_back(p);
        } else if (IsGenuine(*p)) {
            // Owned for good: only what lasts comes back, never coins.
            PurchaseGrant grant;
            {
                // These purchases are already acknowledged, so they need neither a ledger entry
                // nor a finish. They are granted right here, which is why the branch above calls
                // IsGenuine itself instead of relying on the check in
                // processDelayedPurchaseSuccess. The batch keeps the grant and its save together.
                PlayerProfile::SaveBatch batch;
                grant = ProcessPurchase(product->id, false, "", GrantScope::DurableOnly);
                PlayerProfile::Save();
            }
            Outcome_(*p, "restored", std::move(grant));
        } else {
            Outcome_(*p, "refused");
        }
    }
    // The count and the flag are set before the first purchase is handed over, because answers
    // that reach FinishAnswer during the loop below must already find them. With nothing
    // collected, the restore ends here.
    purchasesToConsume = int(collected.size());
    isRestoring = purchasesToConsume > 0;
    engine::Log::info("Purchases to be consumed or acknowledged: " + std::to_string(purchasesToConsume));
    for (const PurchasePtr& p : collected) GoogleStoreBinding::onPurchaseIapSuccess(p);
}

void GooglePlayPurchaseManager::queryPurchasesFailedEvent(const std::string& error) {
    // Failures are counted too, so ownedAnswers tells that the store replied, not that it replied
    // with purchases.
    ++ownedAnswers;
    engine::Log::info("queryPurchasesFailedEvent: " + error);
}

// ---- buying

void GooglePlayPurchaseManager::Purchase(Purchasable& p) {
    engine::Log::info("Attempting purchase of " + p.shortid);
    // Both refusals come before the darkenator is raised, because only the store's answer lowers
    // it and a refused purchase never gets one.
    if (!p.IsReady()) {
        LaunchUnavailablePopup();
        return;
    }
    // This also catches overlap with packs: a product is refused while a pack containing it awaits
    // payment, and the other way round.
    if (isPendingPayment(p.id)) {
        LaunchPendingPopup();
        return;
    }
    if (script_popupManager* popups = script_popupManager::Instance()) popups->LaunchDarkenator(false);
    // The flow goes on in purchaseSucceededEvent, purchasePendingSucceededEvent or
    // purchaseFailedEvent, each of which takes the darkenator down again.
    GoogleStoreBinding::purchaseProduct(productPrefix + p.shortid);
}

void GooglePlayPurchaseManager::LaunchUnavailablePopup() {
    genericPopup("TXT_CONNECTTOPLAYSTORE");
}

void GooglePlayPurchaseManager::LaunchPendingPopup() {
    genericPopup("STORE_CASH_PENDING_CONFIRMATION");
}

// Decides whether a successful purchase is granted at once or held. The social upsell is a panel
// and is looked for first; the other screens are popups, of which only the active one counts.
bool GooglePlayPurchaseManager::StoreScreenShowing() {
    if (const engine::GameObject* panel = UIHelpers::GetCurrentPanel();
        panel && panel->name() == "SocialUpsell")
        return true;
    const script_popupManager* popups = script_popupManager::Find();
    if (!popups || !popups->GetActivePopup()) return false;
    const POPUPS top = popups->KindOf(popups->GetActivePopup());
    return top == POPUPS::STORE || top == POPUPS::COINSTORE_POPUP || top == POPUPS::GENERIC ||
           top == POPUPS::DC_UPSELL;
}

// Both tests must pass before anything is granted: the state has to be Purchased, and the
// signature has to verify over the purchase's JSON with the store's public key. A key file that
// cannot be read refuses the purchase as well.
bool GooglePlayPurchaseManager::IsGenuine(const AndroidPurchase& p) {
    if (p.PurchaseState() != int(AndroidPurchase::AndroidPurchaseState::Purchased)) {
        engine::Log::warning("[GooglePlayPurchaseManager] purchase of " + p.ProductId() + " is in state " +
                             std::to_string(p.PurchaseState()) + ", not purchased: nothing granted");
        return false;
    }
    const auto key = engine::Files::readAll(hf::store::StoreSettings::Current().PublicKeyPath());
    // Preset for the case where the key is missing: the condition below then stops before the
    // verifier runs, and this text is what the log shows.
    std::string why =
        "no public key of the store (" + hf::store::StoreSettings::Current().publicKeyFile + ")";
    if (key && hf::store::VerifyPurchaseSignature(*key, p.Json(), p.DeliveredSignature(), why)) return true;
    engine::Log::error("[GooglePlayPurchaseManager] purchase of " + p.ProductId() + " refused: " + why);
    return false;
}

// The coin balance is read at the moment of the call, so an outcome recorded after a grant shows
// the balance with that grant included.
void GooglePlayPurchaseManager::Outcome_(const AndroidPurchase& p, std::string result, PurchaseGrant grant) {
    outcomes.push_back({p.ProductId(), std::move(result), std::move(grant), Money::GetAmount()});
}

void GooglePlayPurchaseManager::purchaseSucceededEvent(const PurchasePtr& purchase) {
    if (!purchase) return;
    engine::Log::info("purchaseSucceededEvent: " + purchase->ToString());
    dismissDarkenatorOnTop();
    if (FindProduct(purchase->ProductId())) {
        // Without a store screen the purchase is held, so that the grant and its popup do not land
        // in the middle of something else. ReleaseHeldPurchases or processPendingPurchase picks it
        // up later.
        if (StoreScreenShowing()) {
            processDelayedPurchaseSuccess(purchase);
        } else {
            // The store may report a purchase that the owned list already brought in, so the token
            // is compared before it is added.
            const bool held =
                std::any_of(_delayedPurchaseSuccessList.begin(), _delayedPurchaseSuccessList.end(),
                            [&](const PurchasePtr& d) { return sameToken(d, *purchase); });
            if (!held) _delayedPurchaseSuccessList.push_back(purchase);
            Outcome_(*purchase, "held until a store screen shows");
        }
    } else if (contains(purchase->ProductId(), "android.test")) {
        // A test product has no entry among the products, so there is nothing to grant; it is only
        // finished at the store.
        FinishAtStore(*purchase);
        Outcome_(*purchase, "test product finished");
    } else {
        // Finishing would tell the store that the goods were delivered. Left unfinished, the
        // purchase stays with the store and can turn up in a later query.
        engine::Log::error("Didn't find a matching purchase for " + GetShortCode(purchase->ProductId()) +
                           ": left unfinished");
        Outcome_(*purchase, "unknown product");
    }
}

void GooglePlayPurchaseManager::RemovePending(const AndroidPurchase& purchase, const char* why) {
    // Searches from the newest entry back and removes at most one, matched by order id. A purchase
    // that was never pending changes nothing.
    for (auto it = _paymentPendingPurchaseList.rbegin(); it != _paymentPendingPurchaseList.rend(); ++it)
        if (*it && (*it)->OrderId() == purchase.OrderId()) {
            engine::Log::info(std::string(why) + (*it)->ToString());
            // The base of a reverse iterator lies one past the element it refers to, so the step
            // comes first. With three entries and a match on the last, it.base() is the end, while
            // std::next(it).base() is index 2, the entry to erase.
            _paymentPendingPurchaseList.erase(std::next(it).base());
            return;
        }
}

void GooglePlayPurchaseManager::FinishAtStore(const AndroidPurchase& purchase) {
    GoogleStoreBinding::finishTransaction(GoogleStoreBinding::transactionForAndroidPurchase(purchase));
}

// Takes a paid purchase through its checks, grant, save and finish, in that order. Each early
// return leaves an outcome behind, and only a purchase with a saved grant, now or earlier, is
// finished at the store. The purchase must not be null; the code that fills the delayed list drops
// nulls beforehand.
void GooglePlayPurchaseManager::processDelayedPurchaseSuccess(const PurchasePtr& purchase) {
    RemovePending(*purchase, "purchaseSucceededEvent, pending purchase removed ");
    const std::string& token = purchase->PurchaseToken();
    // The token is the key of the ledger. Without one the grant could not be recorded, and a
    // repeated report would grant it again.
    if (token.empty()) {
        engine::Log::error("[GooglePlayPurchaseManager] purchase of " + purchase->ProductId() +
                           " has no token: nothing granted");
        Outcome_(*purchase, "refused");
        return;
    }
    if (!IsGenuine(*purchase)) {
        Outcome_(*purchase, "refused");
        return;
    }
    // Covers an app that stopped after the save but before the finish: the store reports the
    // purchase again, the ledger knows its token, and only the missing finish is made up for.
    if (hf::store::ledger::Has(token)) {
        engine::Log::info("[GooglePlayPurchaseManager] " + purchase->ProductId() +
                          " was granted before: finishing only");
        FinishAtStore(*purchase);
        Outcome_(*purchase, "finished only (granted before)");
        return;
    }
    Purchasable* product = FindProduct(purchase->ProductId());
    if (product) SendPurchaseSuccessAnalytics(*product, purchase->Json());
    PurchaseGrant grant;
    {
        // The grant and its ledger entry reach the device in one save, or neither does.
        PlayerProfile::SaveBatch batch;
        // The token is entered ahead of the grant and taken out again when nothing matched.
        // Otherwise the next report of that purchase would count as granted before and be finished
        // with nothing delivered.
        hf::store::ledger::Add(token);
        OnPurchaseSucceeded(purchase->ProductId(), &grant);
        if (!grant.matched) hf::store::ledger::Remove(token);
        PlayerProfile::Save();
    }
    if (!grant.matched) {
        engine::Log::error("[GooglePlayPurchaseManager] " + purchase->ProductId() +
                           " granted nothing: left unfinished at the store");
        Outcome_(*purchase, "nothing to grant", grant);
        return;
    }
    Outcome_(*purchase, "bought", grant);
    // Runs at the point where the grant is saved but the store does not know it yet, the gap that
    // the ledger check above covers.
    if (beforeFinish) beforeFinish(*purchase);
    // This comes last on purpose. If the finish went first and the app stopped before the save,
    // the store would consider the purchase delivered and the player would have nothing.
    FinishAtStore(*purchase);
}

// Books the purchase in the profile, grants it, then updates the item, the store, the sound and
// the popup. It does not save; processDelayedPurchaseSuccess does that inside its batch. For an
// unknown product it returns early and leaves out untouched, so the caller sees the grant it
// passed in.
void GooglePlayPurchaseManager::OnPurchaseSucceeded(const std::string& purchaseID, PurchaseGrant* out) {
    engine::Log::info("OnPurchaseSucceeded - " + purchaseID);
    Purchasable* product = FindProduct(purchaseID);
    if (!product) {
        engine::Log::info("Purchase Succeeded with no valid purchase. ID = " + purchaseID);
        return;
    }
    PlayerProfile::SetInt(Id::RealMoneyPurchases, PlayerProfile::GetInt(Id::RealMoneyPurchases) + 1);
    PlayerProfile::SetFloat(Id::purchaseAmount,
                            PlayerProfile::GetFloat(Id::purchaseAmount) + float(product->PurchasePrice));
    PlayerProfile::SetString(Id::purchaseCurrency, product->CurrencyCode);
    PurchaseGrant grant = ProcessPurchase(product->id, true, "");
    // Filled in before the callback and the store update run, and copied because grant is still
    // read below.
    if (out) *out = grant;
    if (grant.matched)
        if (script_perkStoreItem* item = GetItem(product->id)) item->PurchaseCallback(true, isRestoring);
    UpdateStore();
    if (engine::GameObject* sound = engine::GameObject::find("UIAudio/UIAudioIAPPurchased"))
        if (auto* source = sound->getComponent<engine::AudioSource>()) source->play();
    // A restore can deliver several purchases in a row, so the success popup is left out for them.
    if (!isRestoring) genericPopup("STORE_IAP_SUCCEEDED");
}

// ---- delayed and pending purchases

void GooglePlayPurchaseManager::processPendingPurchaseSuccessList() {
    // A grant may lead back into this method. The inner call returns at once, and the outer loop
    // still reaches whatever was appended in the meantime.
    if (_isProcessingDelayedPurchaseSuccessList) return;
    _isProcessingDelayedPurchaseSuccessList = true;
    // Grants may append; the length is read again after each one.
    for (std::size_t i = 0; i < _delayedPurchaseSuccessList.size(); ++i) {
        // A copy, not a reference: an append during the grant can move the list's storage, and the
        // purchase has to outlive that.
        const PurchasePtr p = _delayedPurchaseSuccessList[i];
        processDelayedPurchaseSuccess(p);
    }
    // Refused and unmatched purchases leave the list as well. They were not finished, so the store
    // can still report them in a later query.
    _delayedPurchaseSuccessList.clear();
    _isProcessingDelayedPurchaseSuccessList = false;
}

// Grants only the newest held purchase of this product. The result tells that one was found and
// processed, not that it was granted: a purchase refused by IsGenuine returns true too.
bool GooglePlayPurchaseManager::processPendingPurchase(std::string_view productId) {
    for (auto it = _delayedPurchaseSuccessList.rbegin(); it != _delayedPurchaseSuccessList.rend(); ++it)
        if (*it && AreIDsForSameProduct((*it)->ProductId(), productId)) {
            // Kept by value because the iterator may no longer be valid after the grant; the entry
            // is then found again by its pointer and erased if it is still there.
            const PurchasePtr p = *it;
            processDelayedPurchaseSuccess(p);
            // The grant may have changed the list.
            auto at = std::find(_delayedPurchaseSuccessList.begin(), _delayedPurchaseSuccessList.end(), p);
            if (at != _delayedPurchaseSuccessList.end()) _delayedPurchaseSuccessList.erase(at);
            return true;
        }
    return false;
}

// Asks about purchases already paid for and waiting in the delayed list, whereas isPendingPayment
// asks about those whose payment is still open.
bool GooglePlayPurchaseManager::isPendingPaymentComplete(std::string_view productId) const {
    if (productId.empty()) return false;
    return std::any_of(
        _delayedPurchaseSuccessList.begin(), _delayedPurchaseSuccessList.end(),
        [&](const PurchasePtr& p) { return p && AreIDsForSameProduct(p->ProductId(), productId); });
}

// Looks for the product among the pack's unlocks, dogs and coin packs. An id that names no pack
// gives false, so callers can pass any product id as the pack.
bool GooglePlayPurchaseManager::IsPendingInPack(std::string_view productId, std::string_view packId) const {
    const WeaponPackRow* pack = GetPackData(GetShortCode(packId));
    if (!pack) return false;
    const std::string code = GetShortCode(productId);
    for (const auto* list : {&pack->unlockIDs, &pack->dogIDS, &pack->coinPackIDS})
        for (const std::string& id : *list)
            if (AreIDsForSameProduct(code, id)) return true;
    return false;
}

// Three kinds of overlap count: the same product, a product inside a pending pack, and a pack
// holding a pending product. While a pack with a certain dog awaits payment, that dog counts as
// pending; while the dog alone awaits payment, so does the pack. This keeps the player from paying
// twice for one item.
bool GooglePlayPurchaseManager::isPendingPayment(std::string_view productId) const {
    if (productId.empty()) return false;
    for (const PurchasePtr& p : _paymentPendingPurchaseList) {
        if (!p) continue;
        if (AreIDsForSameProduct(productId, p->ProductId()) || IsPendingInPack(productId, p->ProductId()) ||
            IsPendingInPack(p->ProductId(), productId))
            return true;
    }
    return false;
}

void GooglePlayPurchaseManager::purchasePendingSucceededEvent(const PurchasePtr& purchase) {
    if (!purchase) return;
    engine::Log::info("purchasePendingSucceededEvent: " + purchase->ToString());
    dismissDarkenatorOnTop();
    _paymentPendingPurchaseList.push_back(purchase);
    const std::string code = GetShortCode(purchase->ProductId());
    // Rebuilt for each pending purchase: its own short code first, then the contents if it is a
    // pack, so that listeners can mark each item affected. A pack of two unlocks and one coin pack
    // gives four ids.
    _pendingIdsCache = {code};
    if (const WeaponPackRow* pack = GetPackData(code)) {
        _pendingIdsCache.insert(_pendingIdsCache.end(), pack->unlockIDs.begin(), pack->unlockIDs.end());
        _pendingIdsCache.insert(_pendingIdsCache.end(), pack->coinPackIDS.begin(), pack->coinPackIDS.end());
        _pendingIdsCache.insert(_pendingIdsCache.end(), pack->dogIDS.begin(), pack->dogIDS.end());
    }
    Outcome_(*purchase, "pending");
    PurchasableProduct::PurchasePendingSuccessfulDelegate.invoke(_pendingIdsCache);
    if (!isRestoring) LaunchPendingPopup();
}

void GooglePlayPurchaseManager::purchaseFailedEvent(const PurchasePtr& purchase, const std::string& error,
                                                    int reason) {
    dismissDarkenatorOnTop();
    const bool cancelled = reason == int(Tavlin::Store::IAP::IAPManager::PurchaseFailReason::Cancelled);
    engine::Log::info("purchaseFailedEvent: " + error + " " + (cancelled ? "Cancelled" : "Other") + error);
    // A failed payment is no longer pending. Were the entry kept, isPendingPayment would go on
    // refusing the product and the packs around it.
    if (purchase) RemovePending(*purchase, "purchaseFailedEvent, pending purchase removed ");
    sendEvent(AnalyticExtensions::Type::Real_Purchase_Fail, AnalyticExtensions::Attribute::Error_String,
              error);
    // Built by hand because purchase may be null here, while Outcome_ needs one to read the
    // product id from.
    outcomes.push_back({purchase ? purchase->ProductId() : "",
                        cancelled ? "cancelled" : "failed: " + error,
                        {},
                        Money::GetAmount()});
    genericPopup("STORE_IAP_DISABLED_TITLE");
}

// ---- finish answers

void GooglePlayPurchaseManager::FinishAnswer() {
    // Ordinary purchases are finished through the same events; their answers must not touch the
    // restore's count.
    if (!isRestoring) return;
    // The test sees the value before the decrement. With two purchases to finish, the first answer
    // sees 2 and leaves 1; the second sees 1, leaves 0 and ends the restore.
    if (purchasesToConsume-- == 1) isRestoring = false;
}

void GooglePlayPurchaseManager::consumePurchaseSucceededEvent(const std::shared_ptr<Transaction>& t) {
    engine::Log::info("consumePurchaseSucceededEvent: " + (t ? t->ToString() : std::string()));
    sendEvent(AnalyticExtensions::Type::Consume_Purchase_Success, AnalyticExtensions::Attribute::IAP_ID,
              t ? t->ProductIdentifier : "");
    FinishAnswer();
}

void GooglePlayPurchaseManager::acknowledgePurchaseSucceededEvent(const std::shared_ptr<Transaction>& t) {
    engine::Log::info("acknowledgePurchaseSucceededEvent: " + (t ? t->ToString() : std::string()));
    // Acknowledgements go out under the same event type as consumed purchases, with an empty id
    // when the store sends no transaction.
    sendEvent(AnalyticExtensions::Type::Consume_Purchase_Success, AnalyticExtensions::Attribute::IAP_ID,
              t ? t->ProductIdentifier : "");
    FinishAnswer();
}

void GooglePlayPurchaseManager::consumePurchaseFailedEvent(const std::string& error) {
    engine::Log::info("consumePurchaseFailedEvent: " + error);
    sendEvent(AnalyticExtensions::Type::Consume_Purchase_Fail, AnalyticExtensions::Attribute::Error_String,
              error);
    // A failure counts as an answer too. Otherwise one failed finish would leave isRestoring set,
    // and the success popup would stay away from later purchases.
    FinishAnswer();
}

void GooglePlayPurchaseManager::acknowledgePurchaseFailedEvent(const std::string& error) {
    engine::Log::info("acknowledgePurchaseFailedEvent: " + error);
    sendEvent(AnalyticExtensions::Type::Consume_Purchase_Fail, AnalyticExtensions::Attribute::Error_String,
              error);
    FinishAnswer();
}

// ---- restore

void GooglePlayPurchaseManager::RestorePurchases() {
    engine::Log::info("RestorePurchases Started");
    // Billing may be off although the internet is reachable, for instance when the device has no
    // billing plug-in.
    if (!billingEnabled) {
        engine::Log::info("Can't restore purchases - billing isn't enabled");
        LaunchUnavailablePopup();
        return;
    }
    // The mode is set before the query because the answer is handled according to it. Held
    // purchases can be dropped: the store still lists them as owned and unfinished, so the restore
    // collects them again.
    isRestoring = true;
    _paymentPendingPurchaseList.clear();
    _delayedPurchaseSuccessList.clear();
    GoogleStoreBinding::queryPurchases();
}

void GooglePlayPurchaseManager::ClearPurchases() {
    _clearPurchases = true;
    // Outside a restore the answer appends pending purchases without looking for duplicates, so
    // the lists have to be empty before the query goes out.
    _paymentPendingPurchaseList.clear();
    _delayedPurchaseSuccessList.clear();
    GoogleStoreBinding::queryPurchases();
}
