#pragma once
// The friend's weapon offer of the results ("SocialUpsell" panel): the friend's picture and name,
// the weapon, and its promotional price, in real money for a premium weapon and in coins
// otherwise. Accepting starts the purchase; declining slides the panel out. The results go on
// when the slide-out ends.
#include <string>
#include <string_view>
#include <vector>

#include "engagement/analytics/AnalyticExtensions.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "ui/BaseMenu.h"
#include "weapons/tables/WeaponData.h"

class script_ImageLoader;
namespace engine {
class Animation;
class SpriteText;
class UIButton;
}  // namespace engine

class SocialUpsellPopup : public BaseMenu {
    HF_BEHAVIOUR(SocialUpsellPopup, BaseMenu)
    HF_METHODS(HF_METHOD(GetItNow), HF_METHOD(MissOut), HF_METHOD(TransitionToResults),
               HF_METHOD(cameraShake))

  public:
    struct ButtonInfo {
        engine::Ref<engine::UIButton> button;
        engine::Ref<engine::SpriteText> text;
    };
    // A price group: the regular price, the offer's and the currency code.
    struct PriceNodes {
        engine::Ref<engine::GameObject> group;
        engine::Ref<engine::SpriteText> original;
        engine::Ref<engine::SpriteText> sale;
        engine::Ref<engine::SpriteText> currency;
        void SetupPurchaseInfo(const std::string& originalPrice, const std::string& salePrice,
                               const std::string& currencyCode);
    };
    struct WeaponInfo {
        engine::Ref<engine::SpriteText> WeaponDescriptionText;
        engine::Ref<engine::SpriteText> WeaponNameText;
    };

    engine::Ref<engine::SpriteText> SocialDescription;
    engine::Ref<engine::SpriteText> LimitedOfferText;
    ButtonInfo ButtonCancel, ButtonOk;
    engine::Ref<engine::Renderer> FriendImage;
    PriceNodes OfferPremiumPriceInfo, OfferCoinPriceInfo;
    WeaponInfo WeaponOfferInfo;
    engine::Ref<script_ImageLoader> imageLoader;
    engine::Ref<engine::Animation> m_animator;
    const WeaponData::Data* m_weaponData = nullptr;
    std::string m_weaponName;
    bool trackingPurchase = false;

    PriceNodes& OfferPriceInfo() { return IsPremium() ? OfferPremiumPriceInfo : OfferCoinPriceInfo; }

    void awake() override;
    void update() override;
    void onDestroy() override { RemoveTrackPurchase(); }

    void Init();
    bool IsPremium() const;
    void SetupWeaponOfferInfo(const std::string& weaponId);
    void SetupPurchaseInfo();
    // The product code of the weapon (the promotion's or the regular one); empty without one.
    std::string GetPurchaseID(bool promo) const;
    std::string GetStringPrice(bool original) const;
    std::string GetCurrencyCode() const;
    bool IsPendingPayment() const;
    bool IsPendingPaymentComplete() const;
    void SetUpInput();
    void GetItNow();
    void MakePurchase();
    void ReportPurchase();
    void SendChoice(AnalyticExtensions::Type type);
    void MissOut();
    void RemoveTrackPurchase();
    void Exit();
    void OnTransactionComplete();
    // The pending broadcast: the OK caption follows the payment's state.
    void OnTransactionComplete(const std::vector<std::string>& productIds);
    // The slide-out's end: the results go on.
    void TransitionToResults();
    void cameraShake();

    // Between the slide-in and the answer.
    bool Offering() const { return offering_; }
    // What the panel did, for reports: "declined", "bought", "purchase started", "purchase not
    // started", "pending purchase processed".
    std::string outcome;

  private:
    void slide(std::string_view clip);
    // "STORE_PENDING" while a payment of the weapon is pending, else "TXT_ACCEPTOFFER".
    void ShowOkCaption();
    bool offering_ = false;
    bool okShowsPending_ = false;
    engine::EventToken purchaseToken_ = 0;
    engine::EventToken pendingToken_ = 0;
};

namespace hf::engagement {
// The "SocialUpsell" panel under `parent`, inactive.
SocialUpsellPopup& buildSocialUpsellPanel(engine::GameObject& parent);
}  // namespace hf::engagement
