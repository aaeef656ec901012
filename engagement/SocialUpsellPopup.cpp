/*
 * Runs the offer panel from its slide-in until the results take over again. Init fills the panel
 * from the shared SocialUpsellManager and opens the offer; the buttons then call GetItNow or
 * MissOut by method name. A premium weapon goes through the purchase manager, whose broadcasts
 * come back to OnTransactionComplete, while a coin purchase is settled within the button press.
 * Leaving the panel goes through slide("SlideOut"), which closes the offer at once, and
 * TransitionToResults, which hides the panel. offering_ marks the time between and gates the
 * buttons, the Escape key and the checks in update.
 */
#include "engagement/SocialUpsellPopup.h"

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/loading/script_asyncLoading.h"
#include "core/localisation/StringTable.h"
#include "engagement/FacebookPlugin.h"
#include "engagement/InviteFriendsManager.h"
#include "engagement/SocialUpsellManager.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engine/Animation.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/UIButton.h"
#include "progression/results/ResultsManager.h"
#include "run/input/ControllerInputManager.h"
#include "store/CoinProducts.h"
#include "store/PurchasableProduct.h"
#include "store/PurchaseManager.h"
#include "ui/UIAudioManager.h"
#include "ui/popups/PopupBuilders.h"
#include "ui/script_ImageLoader.h"

namespace {

const StringTable* strings() {
    const Hollowfield* root = Hollowfield::Instance();
    return root && root->strings ? root->strings.get() : nullptr;
}

std::string translate(std::string_view id) {
    const StringTable* t = strings();
    return t ? t->Translate(id) : std::string(id);
}

void show(const engine::Ref<engine::SpriteText>& text, const std::string& value) {
    if (text) text->setText(value);
}

PurchaseManager* purchases() {
    return hf::store::Purchases();
}

std::string platformKey() {
    const PurchaseManager* p = purchases();
    return p ? p->weaponPurchaseDataXMLID : std::string(PurchaseManager::kDefaultPlatformKey);
}

}  // namespace

// Switches on only the group it fills. Init hides both groups beforehand, so a panel shown for a
// coin weapon after a premium one does not keep the old price on screen.
void SocialUpsellPopup::PriceNodes::SetupPurchaseInfo(const std::string& originalPrice,
                                                      const std::string& salePrice,
                                                      const std::string& currencyCode) {
    if (group) group->setActive(true);
    show(original, originalPrice);
    show(sale, salePrice);
    show(currency, currencyCode);
}

// The builder adds the Animation before this component, so the lookup can find it even if awake
// runs before the builder assigns m_animator.
void SocialUpsellPopup::awake() {
    BaseMenu::awake();
    if (!m_animator) m_animator = getComponent<engine::Animation>();
}

// BaseMenu has no per-frame work; calling the engine's empty base here would take the panel off
// the update list.
void SocialUpsellPopup::update() {
    Hollowfield* root = Hollowfield::Instance();
    if (offering_ && engine::Input::getKeyDown(engine::KeyCode::Escape) && (!root || root->CanHitBack()))
        MissOut();
    // A pending payment may also end without a broadcast (refused, or dropped by the store).
    if (offering_ && IsPendingPayment() != okShowsPending_) ShowOkCaption();
    // The store grants a success at once only while a store screen shows, which this panel is
    // not: a purchase it started that was held instead is granted here. A paid pending payment
    // waits for OK.
    if (offering_ && trackingPurchase && !IsPendingPayment() && IsPendingPaymentComplete()) {
        PurchaseManager* p = purchases();
        // The promotional product is tried first. The regular one is processed when the promotion
        // has no completed payment or its processing returns false.
        const std::string promo = GetPurchaseID(true);
        if (p && !(p->isPendingPaymentComplete(promo) && p->processPendingPurchase(promo)))
            p->processPendingPurchase(GetPurchaseID(false));
    }
}

// Remembers which state the caption shows, so update rewrites the text only when the payment's
// state differs from it.
void SocialUpsellPopup::ShowOkCaption() {
    okShowsPending_ = IsPendingPayment();
    show(ButtonOk.text, translate(okShowsPending_ ? "STORE_PENDING" : "TXT_ACCEPTOFFER"));
}

void SocialUpsellPopup::Init() {
    for (PriceNodes* p : {&OfferPremiumPriceInfo, &OfferCoinPriceInfo})
        if (p->group) p->group->setActive(false);
    SocialUpsellManager& manager = SocialUpsellManager::Instance();
    // Must run before the rest: it sets m_weaponData and m_weaponName, which the sentence, the
    // weapon picture and, through the product codes, the OK caption rely on.
    SetupWeaponOfferInfo(manager.WeaponName);
    const FriendInfo& friendInfo = manager.CurrentSocialFriend();
    // The renderer gets its own clone, so the manager's current friend keeps a material that is
    // not shared with the panel.
    if (FriendImage && friendInfo.ProfilePic) FriendImage->setMaterial(friendInfo.ProfilePic->clone());
    std::string sentence = translate("TXT_SOCIALITEM");
    // If the friend's and weapon's names cannot be formatted in, the translated sentence is shown
    // as it stands.
    if (const hf::FormatResult r = hf::formatComposite(sentence, friendInfo.Name, m_weaponName))
        sentence = r.text;
    show(SocialDescription, script_asyncLoading::UpperText(sentence));
    if (imageLoader && m_weaponData) {
        imageLoader->imageType(m_weaponData->MenuData.ImageType);
        imageLoader->SetToggleState(m_weaponData->MenuData.ImageStateName);
    }
    ShowOkCaption();
    show(ButtonCancel.text, translate("TXT_NO_THANKS"));
    show(LimitedOfferText, translate("TXT_LIMITEDOFFER"));
    offering_ = true;
    outcome.clear();
    slide("SlideIn");
    if (FacebookPlugin* social = hf::core::manager<FacebookPlugin>())
        if (InviteFriendsManager* invites = social->GetInviteManager()) invites->SocialUpsellSeen();
    SetUpInput();
    ControllerInputManager::SetMenuDelegate(this, 0.8f, true, 0, 0);
}

bool SocialUpsellPopup::IsPremium() const {
    return m_weaponData && m_weaponData->UnlockData.IsPremium;
}

// For an unknown id the panel still opens, but with both price groups hidden. Without weapon data
// IsPremium is false, the product codes are empty and MakePurchase returns at once, so the panel
// can only be declined or left.
void SocialUpsellPopup::SetupWeaponOfferInfo(const std::string& weaponId) {
    m_weaponData = WeaponData::Instance().GetByWeaponID(weaponId);
    if (!m_weaponData) {
        engine::Log::warning("[SocialUpsellPopup] no weapon " + weaponId + " to offer");
        return;
    }
    m_weaponName = translate(m_weaponData->MenuData.TitleName);
    show(WeaponOfferInfo.WeaponNameText, m_weaponName);
    show(WeaponOfferInfo.WeaponDescriptionText, translate("DESC_" + weaponId));
    SetupPurchaseInfo();
}

void SocialUpsellPopup::SetupPurchaseInfo() {
    // Passing true asks for the regular price and false for the offer's, in the order PriceNodes
    // expects them.
    OfferPriceInfo().SetupPurchaseInfo(GetStringPrice(true), GetStringPrice(false), GetCurrencyCode());
}

// A regular product for this platform is required even when the promotional code is asked for: a
// weapon with only a promotional code gives an empty string both ways. With a regular code and no
// promotional entry, false returns the regular code and true returns an empty string, which
// MakePurchase takes as a sale without promotion.
std::string SocialUpsellPopup::GetPurchaseID(bool promo) const {
    if (!m_weaponData) return {};
    const auto& ids = promo ? m_weaponData->StoreData.PromoID : m_weaponData->StoreData.PurchaseID;
    const auto regular = m_weaponData->StoreData.PurchaseID.find(platformKey());
    if (regular == m_weaponData->StoreData.PurchaseID.end() || regular->second.empty()) return {};
    const auto it = ids.find(platformKey());
    return it == ids.end() ? std::string() : it->second;
}

std::string SocialUpsellPopup::GetStringPrice(bool original) const {
    if (!m_weaponData) return {};
    if (IsPremium()) {
        // The two flags run opposite ways: the original price belongs to the regular product, so
        // original = true looks up promo = false.
        const std::string code = GetPurchaseID(!original);
        PurchaseManager* p = purchases();
        const Purchasable* product = p && !code.empty() ? p->GetPurchaseFromShortCode(code) : nullptr;
        return product ? product->GetPrice() : std::string();
    }
    // Coin prices come straight from the weapon's unlock data and need no store product. Without a
    // string table the bare number is shown.
    const int coins =
        original ? m_weaponData->UnlockData.FastUnlockCost : m_weaponData->UnlockData.FastUnlockDiscountCost;
    const StringTable* t = strings();
    return t ? t->FormatCurrency(coins) : std::to_string(coins);
}

// Coin offers have no currency code. For a premium weapon it is read from the regular product, so
// it is still found when there is no promotion.
std::string SocialUpsellPopup::GetCurrencyCode() const {
    if (!IsPremium()) return {};
    PurchaseManager* p = purchases();
    const std::string code = GetPurchaseID(false);
    const Purchasable* product = p && !code.empty() ? p->GetPurchaseFromShortCode(code) : nullptr;
    return product ? product->CurrencyCode : std::string();
}

// Checks both products, because MakePurchase hands both codes to the cash product and the payment
// may belong to either. Empty codes are skipped rather than passed to the store.
bool SocialUpsellPopup::IsPendingPayment() const {
    const PurchaseManager* p = purchases();
    if (!p) return false;
    const std::string promo = GetPurchaseID(true), regular = GetPurchaseID(false);
    return (!promo.empty() && p->isPendingPayment(promo)) ||
           (!regular.empty() && p->isPendingPayment(regular));
}

bool SocialUpsellPopup::IsPendingPaymentComplete() const {
    const PurchaseManager* p = purchases();
    if (!p) return false;
    const std::string promo = GetPurchaseID(true), regular = GetPurchaseID(false);
    return (!promo.empty() && p->isPendingPaymentComplete(promo)) ||
           (!regular.empty() && p->isPendingPaymentComplete(regular));
}

void SocialUpsellPopup::SetUpInput() {
    ResetBaseMenu();
    if (ButtonCancel.button) AddBaseMenuButton(ButtonCancel.button.get(), 0);
    if (ButtonOk.button) AddBaseMenuButton(ButtonOk.button.get(), 0, true);
}

// A payment that has completed while still marked pending is granted here instead of starting a
// second purchase. In the other case the acceptance is reported after MakePurchase, whatever its
// result, since the event records the player's answer and not a sale.
void SocialUpsellPopup::GetItNow() {
    if (!offering_) return;
    if (IsPendingPayment() && IsPendingPaymentComplete()) {
        if (UIAudioManager* audio = UIAudioManager::Instance())
            audio->PlayAudio(UIAudioManager::AudioType::PURCHASE);
        PurchaseManager* p = purchases();
        const std::string promo = GetPurchaseID(true);
        if (p && !(p->isPendingPaymentComplete(promo) && p->processPendingPurchase(promo)))
            p->processPendingPurchase(GetPurchaseID(false));
        outcome = "pending purchase processed";
        return;
    }
    MakePurchase();
    ReportPurchase();
}

// The two branches end differently. A premium purchase only starts here and the panel stays up
// until a broadcast arrives; a coin purchase that succeeds closes the panel within this call, and
// one that fails leaves the offer open.
void SocialUpsellPopup::MakePurchase() {
    if (!m_weaponData) return;
    if (IsPremium()) {
        PurchaseManager* p = purchases();
        if (!p) return;
        CashProduct* cash = getComponent<CashProduct>();
        if (!cash) cash = &gameObject().addComponent<CashProduct>();
        const std::string promo = GetPurchaseID(true);
        cash->Init(GetPurchaseID(false), promo);
        // A weapon without a promotional product sells at its regular one.
        cash->is_promo(!promo.empty());
        // Subscribes before the button press below, so a completion broadcast during that press is
        // also heard. The flag keeps a repeated press from adding the handlers twice, which would
        // leave the first pair of tokens overwritten and impossible to remove.
        if (!trackingPurchase) {
            const engine::Ref<SocialUpsellPopup> self(this);
            purchaseToken_ = p->OnPurchaseComplete.add([self] {
                if (self) self->OnTransactionComplete();
            });
            pendingToken_ = PurchasableProduct::PurchasePendingSuccessfulDelegate.add(
                [self](const std::vector<std::string>& ids) {
                    if (self) self->OnTransactionComplete(ids);
                });
            trackingPurchase = true;
        }
        outcome = cash->OnPurchaseButtonPressed() ? "purchase started" : "purchase not started";
        return;
    }
    CoinWeaponsProduct* coins = getComponent<CoinWeaponsProduct>();
    if (!coins) coins = &gameObject().addComponent<CoinWeaponsProduct>();
    coins->is_promo(true);
    coins->Init(m_weaponData->ID);
    if (coins->OnPurchaseButtonPressed()) {
        outcome = "bought";
        Exit();
    }
}

// The player's answer with the offered weapon; the offer is then spent.
void SocialUpsellPopup::SendChoice(AnalyticExtensions::Type type) {
    auto e = AnalyticExtensions::CreateEvent(type);
    // Without weapon data the event still goes out, with index 0 and an empty name.
    AnalyticExtensions::SetInt(e, AnalyticExtensions::Attribute::Weapon_Index,
                               m_weaponData ? m_weaponData->Index : 0);
    AnalyticExtensions::SetString(e, AnalyticExtensions::Attribute::Weapon_Name,
                                  m_weaponData ? m_weaponData->ID : std::string(), true);
    e.Send();
    // Only the manager's copy of the id is cleared. The panel keeps m_weaponData, so a purchase in
    // progress can still look up its product codes.
    SocialUpsellManager::Instance().WeaponName.clear();
}

void SocialUpsellPopup::ReportPurchase() {
    SendChoice(AnalyticExtensions::Type::Social_Upsell_Yes);
}

// The guard makes a second tap, or Escape during the slide-out, do nothing, so the refusal is sent
// once per offer. The handlers are removed before the slide, so a late purchase broadcast cannot
// start it again.
void SocialUpsellPopup::MissOut() {
    if (!offering_) return;
    SendChoice(AnalyticExtensions::Type::Social_Upsell_No);
    RemoveTrackPurchase();
    outcome = "declined";
    slide("SlideOut");
}

// May be called repeatedly: MissOut, Exit and onDestroy all end here, and the flag lets only the
// first call after a subscription remove the tokens.
void SocialUpsellPopup::RemoveTrackPurchase() {
    if (!trackingPurchase) return;
    trackingPurchase = false;
    if (PurchaseManager* p = purchases()) p->OnPurchaseComplete.remove(purchaseToken_);
    PurchasableProduct::PurchasePendingSuccessfulDelegate.remove(pendingToken_);
}

void SocialUpsellPopup::Exit() {
    RemoveTrackPurchase();
    slide("SlideOut");
}

// Only "purchase started" turns into "bought"; another outcome keeps its text. Exit removes the
// handler that is being called, so OnPurchaseComplete has to allow removal during its own
// broadcast.
void SocialUpsellPopup::OnTransactionComplete() {
    if (outcome == "purchase started") outcome = "bought";
    ShowOkCaption();
    Exit();
}

// A pending payment's broadcast does not close the panel; the player still has to answer.
void SocialUpsellPopup::OnTransactionComplete(const std::vector<std::string>& productIds) {
    (void)productIds;
    ShowOkCaption();
}

// Called by the event at the end of the slide-out clip, or directly by slide when that clip cannot
// play. Outside the results screen it only hides the panel.
void SocialUpsellPopup::TransitionToResults() {
    gameObject().setActive(false);
    if (ResultsSelector::IsResultsActive())
        if (ResultsManager* results = ResultsSelector::Results()) results->TaskFinished();
}

// Climbs to the nearest object named "GUICamera", starting with the panel itself. If none has that
// name it stops at the topmost parent, and plays that object's animation if it has one.
void SocialUpsellPopup::cameraShake() {
    engine::Transform* t = &transform();
    while (t->parent() && t->gameObject().name() != "GUICamera") t = t->parent();
    if (auto* anim = t->gameObject().getComponent<engine::Animation>()) anim->play();
}

void SocialUpsellPopup::slide(std::string_view clip) {
    // The offer closes when the slide-out begins, not when it ends, so input during the 0.4
    // seconds of movement is ignored.
    if (clip == "SlideOut") offering_ = false;
    if (m_animator && m_animator->play(clip)) return;
    // Without the clip nothing would end the slide: it ends now.
    if (clip == "SlideOut") TransitionToResults();
}

namespace hf::engagement {

// Builds the panel and wires its nodes in code. It is left inactive, and its texts and prices stay
// unfilled until Init runs.
SocialUpsellPopup& buildSocialUpsellPanel(engine::GameObject& parent) {
    using namespace hf::ui;
    engine::GameObject& panel = engine::createChild(parent, "SocialUpsell");
    auto& anim = panel.addComponent<engine::Animation>();
    anim.playAutomatically = false;
    anim.addClip({"SlideIn", 0.4f, engine::WrapMode::Once});
    engine::AnimationClip out{"SlideOut", 0.4f, engine::WrapMode::Once};
    // This event is what lets the results go on after a played slide-out. It sits at the clip's
    // very end, 0.4 of 0.4 seconds, so a change of the clip's length must move it too.
    out.addEvent({0.4f, "TransitionToResults", {}});
    anim.addClip(out);
    auto& p = panel.addComponent<SocialUpsellPopup>();
    p.m_animator = &anim;
    p.SocialDescription = &label(panel, "SocialDescription");
    p.LimitedOfferText = &label(panel, "LimitedOfferText");
    p.FriendImage = &engine::createChild(panel, "FriendImage").addComponent<engine::Renderer>();
    p.imageLoader = &picture(panel, "WeaponImage");
    p.WeaponOfferInfo.WeaponNameText = &label(panel, "WeaponNameText");
    p.WeaponOfferInfo.WeaponDescriptionText = &label(panel, "WeaponDescriptionText");
    for (auto [nodes, name] : {std::pair{&p.OfferPremiumPriceInfo, "OfferPremiumPrice"},
                               std::pair{&p.OfferCoinPriceInfo, "OfferCoinPrice"}}) {
        engine::GameObject& group = engine::createChild(panel, name);
        nodes->group = &group;
        nodes->original = &label(group, "value_original");
        nodes->sale = &label(group, "value_sale");
        nodes->currency = &label(group, "value_currency");
        group.setActive(false);
    }
    // The method is found by name, so the string must match an entry in the popup's HF_METHODS
    // list.
    auto makeButton = [&](const char* name, const char* method, SocialUpsellPopup::ButtonInfo& info) {
        auto& b = engine::createChild(panel, name).addComponent<engine::UIButton>();
        b.scriptWithMethodToInvoke = &p;
        b.methodToInvoke = method;
        info.button = &b;
        info.text = &label(b.gameObject(), std::string("txt_") + name);
    };
    makeButton("ButtonCancel", "MissOut", p.ButtonCancel);
    makeButton("ButtonOk", "GetItNow", p.ButtonOk);
    // MakePurchase looks for these two components on the panel and adds one itself only when it is
    // absent.
    panel.addComponent<CoinWeaponsProduct>();
    panel.addComponent<CashProduct>();
    panel.setActive(false);
    return p;
}

}  // namespace hf::engagement
