#pragma once
// The purchase managers on the app root object. PurchaseManager holds the catalogue of sellable
// products, answers which product an id names and grants a completed purchase
// (ProcessPurchase); GooglePlayPurchaseManager drives the billing service through the billing
// bridge; the other platform managers are empty.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "store/Purchasable.h"
#include "store/StoreRecords.h"

class Hollowfield;
class WeaponPackRow;
class WeaponRow;
class CompanionRow;
class CoinStoreRow;
class script_perkStoreItem;

// What one grant changed, for the purchase's report.
struct PurchaseGrant {
    int coins = 0;
    std::vector<std::string> weapons;  // weapon ids newly unlocked
    std::vector<std::string> dogs;     // dog ids newly owned
    std::vector<std::string> flags;    // "doubler", "dog pack", "ads off"
    // The product named something to grant (false: an unknown product, nothing was due).
    bool matched = false;
    // The granted ids of the success broadcast: the short code, then bundle weapons and dogs.
    std::vector<std::string> ids;
    std::string Describe() const;
};

// The base through which every subsystem reaches purchases.
class PurchaseManager : public engine::Behaviour {
    HF_BEHAVIOUR(PurchaseManager, engine::Behaviour)

  public:
    struct ProductDefinition {
        std::string productID;  // a short code
        bool consumable = false;
    };
    // What a grant may hand out: a restore of an owned purchase grants only what lasts.
    enum class GrantScope { Everything, DurableOnly };

    // The names the shipped settings use; the live values come from the store settings.
    static constexpr std::string_view kDefaultPlatformKey = "google_play_purchase_id";
    static constexpr std::string_view kDefaultProductPrefix = "com.hollowfield.";

    // Raised at the end of every ProcessPurchase.
    engine::Event<> OnPurchaseComplete;
    std::string productPrefix{kDefaultProductPrefix};
    std::vector<ProductDefinition> productDefinitions;
    std::string serverURL;
    // The platform key of the store tables' product ids; empty leaves the table products out.
    std::string weaponPurchaseDataXMLID{kDefaultPlatformKey};
    bool initialised = false;

    void awake() override;
    void start() override;

    // ---- platform operations
    virtual void ReconnectToStore() {}
    virtual std::string GetShortCode(std::string_view id) const;
    virtual void Init() {}
    virtual void Purchase(Purchasable& p) { (void)p; }
    virtual void LaunchUnavailablePopup() {}
    virtual void RestorePurchases() {}
    virtual bool isPendingPayment(std::string_view productId) const {
        (void)productId;
        return false;
    }
    virtual bool isPendingPaymentComplete(std::string_view productId) const {
        (void)productId;
        return false;
    }
    virtual void processPendingPurchaseSuccessList() {}
    virtual bool processPendingPurchase(std::string_view productId) {
        (void)productId;
        return false;
    }
    virtual bool isRestoringPurchases() const { return false; }

    // ---- the catalogue
    // Built once, on first use: the scene definitions, then the table products.
    const std::deque<Purchasable>& Purchases();
    void CheckInit();
    bool IsInitialised() const { return initialised; }
    Purchasable* GetPurchase(std::string_view id);
    Purchasable* GetPurchaseFromShortCode(std::string_view code);
    Purchasable* GetPurchaseCaseInsensitive(std::string_view id);
    // The product a store id names, letter case ignored: the full id, else the short code.
    Purchasable* FindProduct(std::string_view storeId);
    Purchasable* GetPurchaseFromDataID(std::string_view coinPackId);
    const WeaponPackRow* GetPackData(std::string_view id) const;
    const WeaponRow* GetWeaponData(std::string_view id) const;
    const CompanionRow* GetDogData(std::string_view id) const;
    const CoinStoreRow* GetCoinData(std::string_view id) const;
    bool AreIDsForSameProduct(std::string_view firstId, std::string_view secondId) const;

    // The grant routine: turns a completed purchase into its contents and reports what changed.
    PurchaseGrant ProcessPurchase(const std::string& id, bool track, const std::string& receipt,
                                  GrantScope scope = GrantScope::Everything);
    void SendPurchaseSuccessAnalytics(const Purchasable& purchase, const std::string& receipt);
    void UpdateStore();
    void UnlockZombiePack(const std::string& packName);

    // ---- the real-money store items shown, found by their product when a purchase completes
    void RegisterStoreItem(script_perkStoreItem& item);
    void DeregisterStoreItem(script_perkStoreItem& item);
    script_perkStoreItem* GetItem(std::string_view id) const;
    std::vector<engine::Ref<script_perkStoreItem>> storeItems;

  protected:
    // False (logged) when this manager is not the one of the running platform.
    bool RightPlatform() const;

  private:
    void BuildCatalogue();
    void ApplySettings();
    std::deque<Purchasable> purchases;
    bool catalogueBuilt_ = false;
};

class GooglePlayPurchaseManager : public PurchaseManager {
    HF_BEHAVIOUR(GooglePlayPurchaseManager, PurchaseManager)
    using AndroidPurchase = Tavlin::Store::IAP::AndroidPurchase;
    using PurchasePtr = Tavlin::Store::IAP::PurchasePtr;

  public:
    bool isRestoring = false;
    int purchasesToConsume = 0;
    bool querying = false;
    bool queried = false;
    bool billingEnabled = false;
    std::vector<PurchasePtr> _delayedPurchaseSuccessList;
    std::vector<PurchasePtr> _paymentPendingPurchaseList;
    std::vector<std::string> _pendingIdsCache;
    bool _clearPurchases = false;
    bool _isProcessingDelayedPurchaseSuccessList = false;

    // Times the billing set-up ran, and owned-purchase answers received (either way).
    int billingSetups = 0;
    int ownedAnswers = 0;
    // Called after a purchase was granted and saved, just before it is finished at the store
    // (the program's crash test stops there).
    std::function<void(const AndroidPurchase&)> beforeFinish;

    // What happened to each completed purchase handed to the flow, in order.
    struct Outcome {
        std::string productId;
        std::string result;  // "granted", "finished only", "refused", "held", "unknown product", ...
        PurchaseGrant grant;
        int wallet = 0;  // coins after it
    };
    std::vector<Outcome> outcomes;

    void onEnable() override;
    void onDisable() override;

    std::string GetShortCode(std::string_view id) const override;
    void Init() override;
    void Purchase(Purchasable& p) override;
    void LaunchUnavailablePopup() override;
    void LaunchPendingPopup();
    void RestorePurchases() override;
    bool isPendingPayment(std::string_view productId) const override;
    bool isPendingPaymentComplete(std::string_view productId) const override;
    void processPendingPurchaseSuccessList() override;
    bool processPendingPurchase(std::string_view productId) override;
    bool isRestoringPurchases() const override { return isRestoring; }
    void ClearPurchases();
    void OnPurchaseSucceeded(const std::string& purchaseID, PurchaseGrant* grant = nullptr);

    // ---- the hub's events
    void billingSupportedEvent();
    void billingNotSupportedEvent(const std::string& error);
    void queryInventorySucceededEvent(const std::vector<Tavlin::Store::AndroidSkuInfo>& details);
    void queryInventoryFailedEvent(const std::string& error);
    void queryPurchasesSucceededEvent(const std::vector<PurchasePtr>& owned,
                                      const std::vector<PurchasePtr>& pending);
    void queryPurchasesFailedEvent(const std::string& error);
    void purchaseSucceededEvent(const PurchasePtr& purchase);
    void purchasePendingSucceededEvent(const PurchasePtr& purchase);
    void purchaseFailedEvent(const PurchasePtr& purchase, const std::string& error, int reason);
    void consumePurchaseSucceededEvent(const std::shared_ptr<Tavlin::Store::Transaction>& transaction);
    void consumePurchaseFailedEvent(const std::string& error);
    void acknowledgePurchaseSucceededEvent(const std::shared_ptr<Tavlin::Store::Transaction>& transaction);
    void acknowledgePurchaseFailedEvent(const std::string& error);

    // A store screen is showing: completed purchases are granted at once.
    static bool StoreScreenShowing();
    // True when the purchase's signature verifies with the settings' public key and its state
    // is Purchased; otherwise logged.
    static bool IsGenuine(const AndroidPurchase& purchase);

  private:
    void QueryProducts();
    void processDelayedPurchaseSuccess(const PurchasePtr& purchase);
    void FinishAtStore(const AndroidPurchase& purchase);
    bool IsPendingInPack(std::string_view productId, std::string_view packId) const;
    void FinishAnswer();
    void RemovePending(const AndroidPurchase& purchase, const char* why);
    void Outcome_(const AndroidPurchase& purchase, std::string result, PurchaseGrant grant = {});
    std::vector<engine::EventToken> hubTokens_;
};

// The social network's purchase manager: empty; the app root destroys it.
class FacebookPurchaseManager : public PurchaseManager {
    HF_BEHAVIOUR(FacebookPurchaseManager, PurchaseManager)
};

class iOSPurchaseManager : public PurchaseManager {
    HF_BEHAVIOUR(iOSPurchaseManager, PurchaseManager)
};

namespace hf::store {
// The app root's purchase manager, set up (Hollowfield::SetupPurchases) on the first read; null
// without a root or when the root object has none.
PurchaseManager* Purchases();
// Whether the root's purchase manager has been set up.
bool PurchaseManagerExists(const Hollowfield& root);
}  // namespace hf::store
