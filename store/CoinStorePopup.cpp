/*
 * Runs the coin store popup, the menu button that opens it, and the popup for too few coins.
 * Opening the store fills each pack row, subscribes to completed purchases, sets prices and builds
 * the controller menu, then releases held purchases. The coin texts are read afresh from Money on
 * purchase events, and the menu button's also on tokensUpdated. The sale flag, sale texture and
 * click sound are static and so shared by all instances. The popup for too few coins closes itself
 * before it leads on to the store or a video.
 */
#include "store/CoinStorePopup.h"

#include "core/Hollowfield.h"
#include "core/loading/PrefabLoader.h"
#include "core/localisation/StringExtensions.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/AndroidTVHelpers.h"
#include "engagement/AdData.h"
#include "engagement/AdManager.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engagement/analytics/CTAAnalyticGenerator.h"
#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/AppInfo.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "engine/StaticRegistry.h"
#include "engine/ui/SpriteImage.h"
#include "engine/ui/SpriteText.h"
#include "run/input/ControllerInputManager.h"
#include "store/CoinStoreData.h"
#include "store/Money.h"
#include "store/PerkTokensPopup.h"
#include "store/PurchasableProduct.h"
#include "store/PurchaseManager.h"
#include "store/WatchVideoHelpers.h"
#include "ui/UIHelpers.h"

HF_STATIC_RESET(coinStoreSale) {
    CoinStorePopup::IsOnSpecial = false;
    CoinStorePopup::saleTexture.reset();
    CoinStorePopup::clickAudio.reset();
}

namespace {

using POPUPS = script_popupManager::POPUPS;

bool online() {
    return engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
}

// Without a Hollowfield instance the freemium features count as on.
bool freemiumOff() {
    const Hollowfield* root = Hollowfield::Instance();
    return root && root->deactivateFreemiumFeatures;
}

void showButton(engine::UIButton* button, bool on) {
    // Touches the object just when its state differs, so repeated menu set-ups do not switch it
    // again.
    if (button && button->gameObject().activeSelf() != on) button->gameObject().setActive(on);
}

}  // namespace

// ---- CoinStorePopup

void CoinStorePopup::start() {
    script_popup::start();
    // The sound is static: the first popup to find it keeps it for later ones, and a failed search
    // is tried again by the next start.
    if (!clickAudio)
        if (engine::GameObject* sound = engine::GameObject::find("UIAudio/UIAudioClick"))
            clickAudio = sound->getComponent<engine::AudioSource>();
}

void CoinStorePopup::onDestroy() {
    // Without a purchase manager set up there is nothing to stop following (and none is made now).
    const Hollowfield* root = Hollowfield::Instance();
    // A token of 0 means not subscribed.
    if (purchaseCompleteToken_ && root && hf::store::PurchaseManagerExists(*root))
        if (PurchaseManager* pm = hf::store::Purchases()) pm->OnPurchaseComplete.remove(purchaseCompleteToken_);
    purchaseCompleteToken_ = 0;
}

void CoinStorePopup::PlayClick() {
    if (clickAudio) clickAudio->play();
}

void CoinStorePopup::Trigger(const char* name) {
    if (m_animator) m_animator->setTrigger(name);
}

void CoinStorePopup::Init() {
    // The order matters. The rows must know their product and promotion before prices are
    // refreshed, and InitialiseCoinPacks subscribes to OnPurchaseComplete before held purchases
    // are released at the end, so an event raised by that release still updates the balance text.
    ++inits;
    InitialiseCoinPacks();
    UpdateCoinAmount();
    RefreshPrices();
    InitialiseInput();
    isPopup = true;
    Trigger("In");
    if (watchVideoAnalytics)
        watchVideoAnalytics->LaunchAnalyticEvent(CTAAnalyticGenerator::CountType::Impression);
    UpdateWatchVideoRewardValue();
    hf::store::ReleaseHeldPurchases();
}

void CoinStorePopup::InitialiseCoinPacks() {
    for (CoinItemDefinition& def : coinItemDefinitions) {
        if (def.coin_pack) {
            def.coin_pack->init(&def);
            def.coin_pack->Init(def.coin_packs_id);
            // Follows the product's Init, and comes before RefreshPrices, which then asks for the
            // price with the current sale state.
            def.coin_pack->is_promo(IsOnSpecial);
        }
        if (def.coinValue) {
            const CoinStoreRow* row = CoinStoreData::Instance().GetByCoinID(def.coin_packs_id);
            // A pack id with no row in the coin data, which includes rows dropped for giving no
            // coins, is shown as 0.
            def.coinValue->setText(StringExtensions::FormatCurrency(row ? row->CoinReward : 0));
        }
        SetupSalesImage(def);
    }
    PurchaseManager* pm = hf::store::Purchases();
    // Init can run more than once on the same popup. A token the event still contains is kept, so
    // the balance is not refreshed twice per purchase; a token the event no longer knows is
    // replaced.
    if (pm && !(purchaseCompleteToken_ && pm->OnPurchaseComplete.contains(purchaseCompleteToken_))) {
        // The callback holds a Ref and tests it, as the popup may be gone when the event fires.
        engine::Ref<CoinStorePopup> self(this);
        purchaseCompleteToken_ = pm->OnPurchaseComplete.add([self] {
            if (self) self->UpdateCoinAmount();
        });
    }
}

void CoinStorePopup::UpdateCoinAmount() {
    if (!TotalCoinsText) {
        engine::Log::error("[CoinStorePopup] no coin balance text");
        return;
    }
    TotalCoinsText->setText(StringExtensions::FormatCurrency(Money::GetAmount()));
}

void CoinStorePopup::RefreshPrices() {
    for (CoinItemDefinition& def : coinItemDefinitions)
        if (def.coin_pack) def.coin_pack->UpdatePrice();
}

int CoinStorePopup::PrimaryCoinIndex() const {
    for (std::size_t i = 0; i < coinItemDefinitions.size(); ++i)
        if (coinItemDefinitions[i].PrimaryBtn) return int(i);
    return -1;
}

void CoinStorePopup::InitialiseInput() {
    // Starts from an empty menu because OnNodeReactivated runs this again; without the reset the
    // buttons would be added a second time. Packs go in tier 0, video and free deals in tier 1,
    // close in tier 2.
    ResetBaseMenu();
    if (escapeButton) AddBaseMenuButton(escapeButton.get(), 2, false, true);
    const bool videos = WatchVideoHelpers::WatchVideosEnabled();
    // Visibility and menu entry use the same condition, so a hidden video button cannot be reached
    // with a controller. The free deals button below follows the same rule and is left out on
    // Android TV.
    showButton(watchVideoButton.get(), videos);
    if (videos && watchVideoButton) AddBaseMenuButton(watchVideoButton.get(), 1);
    const bool tv = AndroidTVHelpers::IsAndroidTV();
    showButton(freeDealsButton.get(), !tv);
    if (!tv && freeDealsButton) AddBaseMenuButton(freeDealsButton.get(), 1);
    const int primary = PrimaryCoinIndex();
    for (std::size_t i = 0; i < coinItemDefinitions.size(); ++i) {
        CoinItemDefinition& def = coinItemDefinitions[i];
        // A row without a product or button is skipped, but i still counts it, so the comparison
        // with the primary index stays right.
        engine::UIButton* b = def.coin_pack ? def.coin_pack->getComponent<engine::UIButton>() : nullptr;
        if (!b) continue;
        // With two rows flagged primary, at 1 and 3 say, PrimaryCoinIndex gives 1 and row 3 is
        // added as an ordinary button.
        const bool isPrimary = int(i) == primary;
        AddBaseMenuButton(b, 0, isPrimary);
        if (isPrimary) startRoutine(HighlightPrimary(b));
    }
    ControllerInputManager::SetPopupDelegate(this, 0.0f);
}

engine::Routine CoinStorePopup::HighlightPrimary(engine::Ref<engine::UIButton> button) {
    // Waits one fixed step, so the highlight lands after InitialiseInput has finished building the
    // menu. The button is taken as a Ref and tested again afterwards, since it may be destroyed
    // during the wait.
    co_await engine::fixedStep();
    if (!button) co_return;
    ChangeToBaseMenuButton(button.get());
    UpdateCurrentMenuButton(true);
}

void CoinStorePopup::MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton,
                                   bool usePrevTierButton) {
    const int primary = PrimaryCoinIndex();
    // Going down from the video and deals tier lands on the primary pack. If there is no primary
    // row, or it has no product or button, the base class chooses the target.
    if (currentTier == 1 && primary >= 0 && coinItemDefinitions[std::size_t(primary)].coin_pack) {
        if (auto* b = coinItemDefinitions[std::size_t(primary)].coin_pack->getComponent<engine::UIButton>()) {
            ChangeToBaseMenuButton(b);
            UpdateCurrentMenuButton(true);
            return;
        }
    }
    script_popup::MoveDownATier(startAtEndOfTier, specificTier, specificButton, usePrevTierButton);
}

void CoinStorePopup::update() {
    script_popup::update();
    Hollowfield* root = Hollowfield::Instance();
    // Reacts to the press itself, not to a held key, and just while the game root allows going
    // back.
    if (engine::Input::getKeyDown(engine::KeyCode::Escape) && root && root->CanHitBack()) Cancel();
}

void CoinStorePopup::SetupSalesImage(CoinItemDefinition& def) {
    if (!def.salesImageSlot) return;
    engine::GameObject* node = def.salesImageSlot->GetNode();
    // When the loader gives no node, the slot's own object is switched instead.
    if (!node) node = &def.salesImageSlot->gameObject();
    // With no sale texture the banner is hidden even if IsOnSpecial is set; with one, the flag
    // alone decides.
    if (!saleTexture) {
        node->setActive(false);
        return;
    }
    node->setActive(IsOnSpecial);
    if (auto* image = node->getComponent<engine::SpriteImage>()) image->SetTexture(saleTexture->name());
}

void CoinStorePopup::Cancel() {
    PlayClick();
    // Dismiss and the closing animation are skipped when no popup is active; the click sound and
    // the banner check below still run.
    if (script_popupManager::PopupsActive()) {
        Dismiss();
        Trigger("Out");
    }
    // The store is a popup here: under the coin store it shows the banner again when it asks.
    if (script_popupManager* popups = script_popupManager::Find())
        if (popups->IsPopupActive(POPUPS::STORE) && !AdManager::AdsDisabled()) AdManager::ShowBannerAds();
}

// The offer wall needs a connection; when offline the player gets the connection popup instead.
// Being static, it can be called without an open coin store.
void CoinStorePopup::FreeDealOnClick() {
    PlayClick();
    if (online()) {
        AdManager::ShowOfferWall();
        return;
    }
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->LaunchInternetConnectionPopup();
}

void CoinStorePopup::WatchVideo() {
    PlayClick();
    WatchVideoHelpers::WatchVideo(InterstitialManager::IVIOrigin::COINSTORE,
                                  InterstitialManager::Reward::CASH);
}

void CoinStorePopup::OnNodeReactivated() {
    script_popup::OnNodeReactivated();
    Trigger("Show");
    // Besides rebuilding the menu, this makes the popup the controller's delegate again and
    // restarts the highlight on the primary pack.
    InitialiseInput();
}

void CoinStorePopup::OnNodeDeactivated() {
    script_popup::OnNodeDeactivated();
    Trigger("Hide");
}

void CoinStorePopup::UpdateWatchVideoRewardValue() {
    if (watchVideoRewardText) WatchVideoHelpers::UpdateWatchVideoRewardValue(*watchVideoRewardText, false);
}

// ---- CoinStoreButton

void CoinStoreButton::start() {
    // Lets onEnable do its check from now on. An enable before start is ignored, as start runs
    // CheckSeen itself.
    started_ = true;
    if (!button) button = getComponent<engine::UIButton>();
    CheckSeen();
    engine::Ref<CoinStoreButton> self(this);
    // Two events can change the count: tokensUpdated and a finished purchase. Each token is kept
    // so that onDestroy can remove its own handler.
    tokensToken_ = UIHelpers::tokensUpdated.add([self] {
        if (self) self->UpdateTokenCount();
    });
    if (PurchaseManager* pm = hf::store::Purchases())
        purchaseToken_ = pm->OnPurchaseComplete.add([self] {
            if (self) self->UpdateTokenCount();
        });
    UpdateTokenCount();
    SetButtonActive(!freemiumOff());
    if (freemiumOff() && notification) notification->setActive(false);
}

void CoinStoreButton::onEnable() {
    if (started_) CheckSeen();
}

void CoinStoreButton::onDestroy() {
    if (tokensToken_) UIHelpers::tokensUpdated.remove(tokensToken_);
    // Asks whether the purchase manager exists before fetching it, for the same reason as in
    // CoinStorePopup::onDestroy.
    if (purchaseToken_ && Hollowfield::Instance() &&
        hf::store::PurchaseManagerExists(*Hollowfield::Instance()))
        if (PurchaseManager* pm = hf::store::Purchases()) pm->OnPurchaseComplete.remove(purchaseToken_);
    tokensToken_ = purchaseToken_ = 0;
}

void CoinStoreButton::CheckSeen() {
    if (!notification) return;
    // Switches the notification off but never on: it stays as the scene has it until the store was
    // visited once or the freemium features are off.
    if (PlayerProfile::GetInt(PlayerProfile::CloudId::NEW_COIN_STORE_VISITED) > 0 || freemiumOff())
        notification->setActive(false);
}

void CoinStoreButton::UpdateTokenCount() {
    if (tokenCount) tokenCount->setText(StringExtensions::FormatCurrency(Money::GetAmount()));
}

void CoinStoreButton::SetButtonActive(bool active) {
    if (!button) return;
    // Control, drawing and collider change together, so a switched-off button is neither seen nor
    // hit.
    button->setControlIsEnabled(active);
    if (auto* r = button->getComponent<engine::Renderer>()) r->setEnabled(active);
    if (auto* c = button->getComponent<engine::Collider>()) c->setEnabled(active);
}

void CoinStoreButton::CoinStore() {
    using A = AnalyticExtensions::Attribute;
    auto e = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::Upsell_Button_Click);
    AnalyticExtensions::SetString(e, A::Source, menuName, false);
    e.Send();
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->LaunchPopup(POPUPS::COINSTORE_POPUP, true);
    // Stored in the profile, so CheckSeen keeps the notification hidden on later starts; the line
    // after hides it at once.
    PlayerProfile::SetInt(PlayerProfile::CloudId::NEW_COIN_STORE_VISITED, 1);
    if (notification) notification->setActive(false);
    // Counterpart of CoinStorePopup::Cancel, which shows the banner again when the STORE popup is
    // active and ads are not disabled.
    AdManager::HideBannerAds();
    CTAAnalyticGenerator::GenerateCTAAnalyticEvent(
        "Coin Store Button", CTAAnalyticGenerator::CountType::Conversion,
        CTAAnalyticGenerator::CTACategory::VistCurrencyStore, "Soft");
}

// ---- PerkTokensPopup

void PerkTokensPopup::Init() {
    ResetBaseMenu();
    const bool videos = WatchVideoHelpers::WatchVideosEnabled();
    if (tokenButtonTransform) {
        AddBaseMenuButton(tokenButtonTransform.get(), 0, true);
        // With no video button beside it, the coins button moves to the middle: x becomes 0 while
        // y and z stay.
        if (!videos) {
            engine::Transform& t = tokenButtonTransform->transform();
            engine::Vec3 p = t.localPosition();
            p.x = 0.0f;
            t.setLocalPosition(p);
        }
    }
    if (watchVideoButtonTransform) {
        watchVideoButtonTransform->gameObject().setActive(videos);
        if (videos) {
            AddBaseMenuButton(watchVideoButtonTransform.get(), 0);
            // Found by the name buildPerkTokensPopup gave it; a missing child leaves the text
            // alone. A reward of 50 reads "+50".
            if (engine::Transform* t = watchVideoButtonTransform->transform().find("value_watchVideoReward"))
                if (auto* text = t->gameObject().getComponent<engine::SpriteText>())
                    text->setText("+" + std::to_string(AdData::Get().GetWatchVideoReward(false)));
        }
    }
    if (cancelBtn) AddBaseMenuButton(cancelBtn.get(), 1, false, true);
    ControllerInputManager::SetPopupDelegate(this, 0.0f);
    isPopup = true;
    ShowPulseAnimation(false);
}

// Sets the message and plays the sound; the buttons and the controller are left to the Init
// without arguments. The text is a localisation key, such as the one CoinProduct passes.
void PerkTokensPopup::Init(const std::string& text) {
    if (textContainer) textContainer->setText(StringExtensions::Localize(text));
    if (engine::GameObject* sound = engine::GameObject::find("UIAudio/UIAudioNotEnoughCoins"))
        if (auto* source = sound->getComponent<engine::AudioSource>()) source->play();
}

void PerkTokensPopup::ShowPulseAnimation(bool show) {
    auto* animation = getComponent<engine::Animation>();
    // Without the animation or its clip the pulse does nothing, so callers need not check.
    if (!animation || !animation->getClip(kPulseClip)) return;
    if (show) {
        // Queues the clip just when it is not playing, so repeated calls do not pile up pulses.
        if (!animation->isPlaying(kPulseClip)) animation->playQueued(kPulseClip);
    } else if (animation->isPlaying(kPulseClip)) {
        animation->stop(kPulseClip);
    }
}

void PerkTokensPopup::GetCoins() {
    ShowPulseAnimation(false);
    // Closes this popup before the store is launched, so the two are not stacked.
    Dismiss();
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->LaunchPopup(POPUPS::COINSTORE_POPUP, true);
    AdManager::HideBannerAds();
}

void PerkTokensPopup::WatchVideo() {
    ShowPulseAnimation(false);
    Dismiss();
    WatchVideoHelpers::WatchVideo(InterstitialManager::IVIOrigin::NOCOINSPOPUP,
                                  InterstitialManager::Reward::CASH);
}

void PerkTokensPopup::Cancel() {
    // Sent on this path alone: leaving through GetCoins or WatchVideo does not count as a
    // cancelled upsell.
    AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::Coin_Upsell_Cancelled).Send();
    ShowPulseAnimation(false);
    Dismiss();
}
