/*
 * Shows the daily challenge's popups around a run: it pays the reward, offers the trial item at
 * its discount, and shows progress and the in-run notice. The popups read their data from
 * DailyChallengeManager, so most texts are skipped when there is no challenge. Collecting pays and
 * records the reward first; a popup launched from the results then goes on to the offer or back to
 * the menu, while another just animates out. Waits for animations and for the popup stack are
 * engine routines. Collect and offer share one way out of a run, which closes the remaining popups
 * before the scene changes.
 */
#include "progression/dailychallenge/DailyChallengePopups.h"

#include <cstdio>

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/bridges/NetworkState.h"
#include "core/localisation/StringExtensions.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/Format.h"
#include "engagement/AdManager.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/dailychallenge/DayChallengePanels.h"
#include "progression/perks/script_perkManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/script_gameGUI.h"
#include "run/script_restarter.h"
#include "store/CoinProducts.h"
#include "store/Money.h"
#include "store/PurchaseManager.h"
#include "ui/UIHelpers.h"
#include "ui/script_ImageLoader.h"
#include "weapons/tables/CompanionData.h"
#include "weapons/tables/WeaponData.h"

namespace {
using POPUPS = script_popupManager::POPUPS;
using ContentType = DailyChallengeManager::ContentType;

// An unassigned label is skipped, so a layout may leave out labels it does not show.
void setText(const engine::Ref<engine::SpriteText>& t, const std::string& text) {
    if (t) t->setText(text);
}

// The remaining time is read from the manager on each call, which lets the update() methods call
// this every frame for a running countdown.
std::string timerText(const DailyChallengeManager& dcm) {
    return StringExtensions::FormatTimer(dcm.GetTimeRemain(), 2);
}

// The translation used as a format with two arguments; on a format error the translation.
std::string format2(std::string_view id, const std::string& a, const std::string& b) {
    const std::string pattern = StringExtensions::Localize(id);
    hf::FormatResult r = hf::formatComposite(pattern, a, b);
    return r ? r.text : pattern;
}

// One-argument counterpart of format2 with the same fallback: a malformed translation shows its
// raw pattern rather than nothing.
std::string format1(std::string_view id, const std::string& a) {
    const std::string pattern = StringExtensions::Localize(id);
    hf::FormatResult r = hf::formatComposite(pattern, a);
    return r ? r.text : pattern;
}

// The purchase manager's platform key; this build's default without one.
std::string platformKey() {
    const PurchaseManager* purchases = hf::core::manager<PurchaseManager>();
    return purchases ? purchases->weaponPurchaseDataXMLID : std::string(PurchaseManager::kDefaultPlatformKey);
}

// Coins as the perk manager counts them, or straight from Money when there is none. The totals on
// the popups and the affordability check both use this, so they cannot disagree about the source.
int balance() {
    const script_perkManager* perks = script_perkManager::instance();
    return perks ? perks->GetNumTokens() : Money::GetAmount();
}

// Today's trial item, owned and affordable at its discount price.
struct TrialItem {
    bool owned = false;
    bool affordable = false;
};

// Works on the active challenge's content: a dog is looked up as a companion row, anything else as
// a trial weapon. Without a challenge both flags stay false.
TrialItem trialItem(const DailyChallengeManager& dcm) {
    TrialItem item;
    const script_unlockManager* unlocks = script_unlockManager::instance();
    const DailyChallengeManager::Challenge* today = dcm.GetActiveData();
    if (!today) return item;
    if (today->contentType == ContentType::DOG) {
        const CompanionRow* dog = dcm.GetDogData();
        // As with weapons, a dog without a row counts as owned, so no offer is made for it. With a
        // row but no unlock manager it counts as not owned.
        item.owned = !dog || (unlocks && unlocks->IsDogUnlocked(dog->cloudID));
        // Having exactly the price is enough: with a discount price of 500, a balance of 500 is
        // affordable and 499 is not.
        item.affordable = dog && balance() >= dog->UnlockData.FastUnlockDiscountCost;
        return item;
    }
    const WeaponRow* weapon = dcm.GetTrialWeaponData();
    // A trial weapon that names no row cannot be offered: it counts as owned.
    item.owned = !weapon || (unlocks && unlocks->IsWeaponUnlocked(weapon->Index));
    // A premium weapon counts as affordable whatever the balance, because MakePurchase() does not
    // sell premium items for coins.
    item.affordable =
        weapon && (weapon->UnlockData.IsPremium || balance() >= weapon->UnlockData.FastUnlockDiscountCost);
    return item;
}

// The dog row is tried first and the trial weapon only when there is no dog. With neither, the
// loader keeps what it was showing.
void showItem(script_ImageLoader* loader, const DailyChallengeManager& dcm) {
    if (!loader) return;
    if (const CompanionRow* dog = dcm.GetDogData()) {
        // Both branches set this flag, so a loader used for a weapon before does not carry its
        // setting over to a dog, or the reverse.
        loader->maintainParentsRotation = false;
        loader->imageType(dog->menuData.ImageType);
        loader->UpdatePrefabImage();
        loader->SetToggleState(dog->ID);
    } else if (const WeaponRow* weapon = dcm.GetTrialWeaponData()) {
        loader->maintainParentsRotation = true;
        loader->imageType(weapon->MenuData.ImageType);
        loader->UpdatePrefabImage();
        loader->SetToggleState(weapon->MenuData.ImageStateName);
    }
}
}  // namespace

// ---- shared

namespace dailychallenge {

DailyChallengeManager* Manager() {
    return hf::core::manager<DailyChallengeManager>();
}

void CloseRunPopups() {
    script_popupManager* popups = script_popupManager::Find();
    // The count is taken once, so three popups mean at most three dismissals and a popup opened
    // meanwhile cannot prolong the loop. Without a manager n starts at 0 and popups is not
    // dereferenced. A refused dismissal ends the loop.
    for (int n = popups ? popups->GetActivePopupCount() : 0; n > 0 && popups->GetActivePopup(); --n)
        if (!popups->DismissTop()) break;
}

void ReturnToModeSelect() {
    // The popups outlive the scene: what the run showed (the reward, the offer) is closed, or it
    // would stay up over the front end with its buttons already spent.
    CloseRunPopups();
    if (DailyChallengeManager* dcm = Manager()) dcm->CheckCountdownTimer();
    // Stored in the profile before the scene changes, so the choice of panel survives the load.
    PlayerProfile::SetLocalString(PlayerProfile::LocalId::SHOW_PANEL, "DailyChallengeMenu");
    script_gameGUI::SetPaused(false, script_gameGUI::PauseKind::RunStart);
    if (script_restarter* restarter = script_restarter::AppRegistry()) restarter->Clear();
    AdManager::RequestAndPreloadBanners();
    engine::Input::state().setMultiTouchEnabled(false);
    // The destination must be on the app root before the load starts: the scene loaded here is the
    // intermediate "Loading", not the menu itself.
    if (Hollowfield* root = Hollowfield::Instance()) root->SetNextScene("UI");
    engine::Engine::current().loadScene("Loading");
}

// An amount of 500 gives the translated "TXT_COMPLETED", a space and the formatted 500, with the
// unit appended directly for distance. The unit follows the caller's flag, not the challenge's
// criteria, so the two must match.
std::string CompletedText(const DailyChallengeManager& dcm, bool distance) {
    const DailyChallengeManager::Challenge* today = dcm.GetCurrentDailyChallenge();
    if (!today) return {};
    std::string text = StringExtensions::Localize("TXT_COMPLETED") + " " +
                       StringExtensions::FormatInterger(std::int32_t(today->criteria_amount));
    if (distance) text += StringExtensions::Localize("TXT_M");
    return text;
}

// Progress is the pattern's first argument and the required amount its second; translations of
// both keys have to keep to that numbering.
std::string ProgressText(const DailyChallengeManager& dcm) {
    const DailyChallengeManager::Challenge* today = dcm.GetCurrentDailyChallenge();
    if (!today) return {};
    const bool distance = today->criteria == DailyChallengeManager::CriteriaType::DISTANCE;
    return format2(distance ? "TXT_DISTANCE_TRIAL" : "TXT_KILLS_TRIAL",
                   StringExtensions::FormatInterger(std::int32_t(dcm.GetCurrentProgress())),
                   StringExtensions::FormatInterger(std::int32_t(today->criteria_amount)));
}

float ProgressFraction(const DailyChallengeManager& dcm) {
    const DailyChallengeManager::Challenge* today = dcm.GetCurrentDailyChallenge();
    // Without a challenge, or with an amount that cannot be divided by, the bar reads as empty.
    if (!today || today->criteria_amount <= 0) return 0.0f;
    // Converting before the division keeps the fraction: 30 of 120 gives 0.25, not 0.
    return float(dcm.GetCurrentProgress()) / float(today->criteria_amount);
}

}  // namespace dailychallenge

// ---- collect popup

bool DailyChallengeCollectPopup::ShouldLaunch() {
    // The status alone is not enough: both the texts and the payment need the current challenge,
    // so a popup without one would be blank and pay nothing.
    const DailyChallengeManager* dcm = dailychallenge::Manager();
    return dcm && dcm->GetCurrentDailyChallenge() &&
           dcm->RewardStatus() == DailyChallengeManager::DCRewardStatus::ACHIEVED;
}

void DailyChallengeCollectPopup::awake() {
    script_popup::awake();
    if (!m_animator) m_animator = gameObject().getComponent<engine::Animator>();
    // Its own animation ends it: the manager must not deactivate it on dismissal.
    SetMecanimControlled(true);
}

void DailyChallengeCollectPopup::Init() {
    script_popup::Init();
    isPopup = true;
    // Cleared on each showing, so that an instance used again can pay the next reward.
    collected = false;
    // The texts are filled before the "In" trigger, so the popup animates in with its final
    // contents.
    SetupString();
    fire("In");
}

void DailyChallengeCollectPopup::fire(std::string_view trigger) {
    if (m_animator) m_animator->setTrigger(trigger);
}

void DailyChallengeCollectPopup::SetupString() {
    const DailyChallengeManager* dcm = dailychallenge::Manager();
    const DailyChallengeManager::Challenge* today = dcm ? dcm->GetCurrentDailyChallenge() : nullptr;
    if (!today) return;
    const bool isDistance = today->criteria == DailyChallengeManager::CriteriaType::DISTANCE;
    // One of the two blocks is shown, and the completed text goes only to the label of that block.
    if (kills.baseObject) kills.baseObject->setActive(!isDistance);
    if (distance.baseObject) distance.baseObject->setActive(isDistance);
    setText(isDistance ? distance.textObject : kills.textObject,
            dailychallenge::CompletedText(*dcm, isDistance));
    setText(nextTrial, timerText(*dcm));
    const int r = today->rewards;
    // This has to be the balance before payment, since the reward is added to it below. With a
    // reward of 100 and a balance of 250 the labels get +100, a total of 350 and a previous
    // balance of +250, each in currency format.
    const int b = balance();
    for (auto& t : coinText) setText(t, "+" + StringExtensions::FormatCurrency(r));
    for (auto& t : totalCoins) setText(t, StringExtensions::FormatCurrency(r + b));
    for (auto& t : totalCoinsPreReward) setText(t, "+" + StringExtensions::FormatCurrency(b));
}

void DailyChallengeCollectPopup::update() {
    if (nextTrial)
        if (const DailyChallengeManager* dcm = dailychallenge::Manager()) setText(nextTrial, timerText(*dcm));
    script_popup::update();
}

void DailyChallengeCollectPopup::OnPurchaseButtonPressed() {
    DailyChallengeManager* dcm = dailychallenge::Manager();
    // Pays once: a second press, or the back key during the exit, finds the reward recorded.
    if (collected || !dcm || dcm->RewardStatus() != DailyChallengeManager::DCRewardStatus::ACHIEVED) return;
    const DailyChallengeManager::Challenge* today = dcm->GetCurrentDailyChallenge();
    if (!today) return;
    // Set before any coins move, so a press arriving during the steps below is turned away by the
    // check above.
    collected = true;
    if (script_perkManager* perks = script_perkManager::instance()) {
        perks->AddTokensEarned(today->rewards, Money::Origin::Daily_Challenge);
        perks->AwardTokens();
    } else {
        engine::Log::error("[DailyChallengeCollectPopup] no coin facade: the reward was not paid");
    }
    // Refreshed after the payment, so the counter picks up the new balance.
    UIHelpers::UpdateTokenCounter();
    dcm->OnRewardsRecieved();
    if (engine::GameObject* sound = engine::GameObject::find("UIAudio/UIAudioPurchase"))
        if (auto* source = sound->getComponent<engine::AudioSource>()) source->play();

    // Evaluated after the payment, so the reward counts towards the price: 400 coins plus a reward
    // of 100 cover a discount price of 500.
    const TrialItem item = trialItem(*dcm);
    // Only the showing after a run's results leads to the offer or the menu; elsewhere the popup
    // just closes and the player stays in the current scene.
    if (!launchedFromResults) {
        StartExitAnim();
        return;
    }
    const Hollowfield* root = Hollowfield::Instance();
    // Without an app root the freemium features count as switched on.
    const bool freemiumOff = root && root->deactivateFreemiumFeatures;
    const bool online = Tavlin::Core::NetworkState::CurrentState() == Tavlin::Core::NetworkStatus::Online;
    // The offer needs an item not yet owned and a connection. With freemium features off it must
    // also be affordable: at a price of 500 and a balance of 400 the player goes back to mode
    // select, while with them on the same player sees the offer.
    if (!item.owned && online && (!freemiumOff || item.affordable))
        LaunchUpsellPopup();
    else
        ReturnToModeSelect();
}

void DailyChallengeCollectPopup::StartExitAnim() {
    if (!script_popupManager::PopupsActive()) return;
    // The popup leaves the stack here but its object stays active, because awake() put it under
    // animation control. The trigger and the routine below depend on that.
    Dismiss();
    fire("Collect");
    startRoutine(DelayDeactivate(), "DelayDeactivate");
}

// Polls once per fixed step until layer 0 of the animator is in a state tagged "Initial", which
// marks the end of the exit animation. Without an animator there is no wait.
engine::Routine DailyChallengeCollectPopup::DelayDeactivate() {
    while (m_animator && !m_animator->currentState(0).isTag("Initial")) co_await engine::fixedStep();
    // No co_await follows, so the rest still runs in this same step although the object is now
    // inactive. The day-complete popup is launched only once this one is gone from view.
    gameObject().setActive(false);
    if (DayChallengeCompletePopup::ShouldLaunch())
        if (script_popupManager* popups = script_popupManager::Instance())
            popups->LaunchPopup(POPUPS::DAY_CHALLENGE_COMPLETE, true);
}

// Tells the two routines below that the collect animation is over, judged by the first child being
// switched off. A missing child or animator also counts as over, or the routines would wait
// forever.
bool DailyChallengeCollectPopup::firstChildInactive() const {
    const engine::Transform* first = transform().child(0);
    return !first || !first->gameObject().activeSelf() || !m_animator;
}

void DailyChallengeCollectPopup::LaunchUpsellPopup() {
    fire("Collect");
    startRoutine(DelayLauchChallengeUpsell(), "DelayLauchChallengeUpsell");
}

engine::Routine DailyChallengeCollectPopup::DelayLauchChallengeUpsell() {
    while (!firstChildInactive()) co_await engine::fixedStep();
    // Checked again after the wait, as the flag is public and may have changed while the animation
    // played.
    if (launchedFromResults) LaunchDailyChallengeUpsellPopup();
}

void DailyChallengeCollectPopup::LaunchDailyChallengeUpsellPopup() {
    script_popupManager* popups = script_popupManager::Instance();
    if (!popups) return;
    // A popup of another type, or none, gives null here, and the offer is then dropped without
    // further action.
    auto* offer = dynamic_cast<DailyChallengeUpsellPopup*>(popups->LaunchPopup(POPUPS::DC_UPSELL, false));
    if (!offer) return;
    offer->Init();
    // The offer's buttons are registered with this collect popup's menu, not with the offer's own;
    // OnNodeReactivated() later registers them with the offer itself.
    offer->SetUpInput(*this);
}

void DailyChallengeCollectPopup::ReturnToModeSelect() {
    fire("Collect");
    startRoutine(DelayReturnToMenu(), "DelayReturnToMenu");
}

// The wait lets the collect animation finish, since the return closes the popups at once.
engine::Routine DailyChallengeCollectPopup::DelayReturnToMenu() {
    while (!firstChildInactive()) co_await engine::fixedStep();
    // The qualification matters: the bare name would call the member function, which would start
    // this routine again instead of leaving.
    dailychallenge::ReturnToModeSelect();
}

// ---- offer popup

void DailyChallengeUpsellPopup::Init() {
    script_popup::Init();
    // Both prices start hidden and come back below only for coin items, so a premium offer cannot
    // show prices left from an earlier one.
    if (originalPriceText) originalPriceText->gameObject().setActive(false);
    if (salePriceText) salePriceText->gameObject().setActive(false);
    // Must be set before IsWeapon() and IsDog(), which read the challenge through it and answer
    // false without it.
    dcm = dailychallenge::Manager();
    // Both rows are cleared because the other methods choose the item by whichever row is set,
    // trying the weapon first. A stale weapon row would hide today's dog.
    m_weaponData = nullptr;
    m_companionData = nullptr;
    contentName.clear();
    if (dcm && IsWeapon()) {
        m_weaponData = dcm->GetTrialWeaponData();
        if (weaponOfferString && m_weaponData) {
            contentName = StringExtensions::Localize(m_weaponData->MenuData.TitleName);
            weaponOfferString->setText(format1("TXT_DC_WEAPON_UPSELL", contentName));
            weaponOfferString->gameObject().setActive(true);
        }
        if (dogOfferString) dogOfferString->gameObject().setActive(false);
    } else if (dcm && IsDog()) {
        m_companionData = dcm->GetDogData();
        if (dogOfferString && m_companionData) {
            // The name's key is built from the row's ID: an ID of "2" would look up
            // "TXT_DOGNAME2".
            contentName = StringExtensions::Localize("TXT_DOGNAME" + m_companionData->ID);
            dogOfferString->setText(format1("TXT_DC_DOG_UPSELL", contentName));
            dogOfferString->gameObject().setActive(true);
        }
        if (weaponOfferString) weaponOfferString->gameObject().setActive(false);
    }
    if (dcm) showItem(contentImage.get(), *dcm);
    // Coin items show both coin prices; store items have no billing here, so no price shows.
    if (!IsPremium() && (m_weaponData || m_companionData)) {
        setText(originalPriceText, GetStringPrice(true));
        setText(salePriceText, GetStringPrice(false));
        if (originalPriceText) originalPriceText->gameObject().setActive(true);
        if (salePriceText) salePriceText->gameObject().setActive(true);
    }
    setText(ButtonOkText, StringExtensions::Localize("TXT_ACCEPTOFFER"));
    setText(LimitedOfferText, StringExtensions::Localize("TXT_LIMITEDOFFER"));
    // Makes a reopened offer respond again: GetItNow(), MissOut() and Exit() do nothing while this
    // is set.
    exitRoutineStarted = false;
}

void DailyChallengeUpsellPopup::SetUpInput(BaseMenu& menu) {
    if (ButtonCancel) menu.AddBaseMenuButton(ButtonCancel.get(), 0, false, false);
    if (ButtonOk) menu.AddBaseMenuButton(ButtonOk.get(), 0, true, true);
}

// Asks the challenge rather than the row pointers, because Init() uses the answer to decide which
// row to load.
bool DailyChallengeUpsellPopup::IsWeapon() const {
    const DailyChallengeManager::Challenge* today = dcm ? dcm->GetActiveData() : nullptr;
    return today && today->contentType == ContentType::WEAPON;
}

bool DailyChallengeUpsellPopup::IsDog() const {
    const DailyChallengeManager::Challenge* today = dcm ? dcm->GetActiveData() : nullptr;
    return today && today->contentType == ContentType::DOG;
}

// Reads the loaded rows, so it answers false until Init() has found one.
bool DailyChallengeUpsellPopup::IsPremium() const {
    if (m_weaponData) return m_weaponData->UnlockData.IsPremium;
    if (m_companionData) return m_companionData->UnlockData.IsPremium;
    return false;
}

std::string DailyChallengeUpsellPopup::GetPurchaseID(bool promo) const {
    const StoreData* store = m_weaponData      ? &m_weaponData->StoreData
                             : m_companionData ? &m_companionData->StoreData
                                               : nullptr;
    if (!store) return {};
    const std::string key = platformKey();
    const auto regular = store->PurchaseID.find(key);
    // The regular id is required even for a promo request: an item without one under this key
    // yields an empty result whatever its PromoID holds.
    if (regular == store->PurchaseID.end()) return {};
    if (!promo) return regular->second;
    const auto p = store->PromoID.find(key);
    return p == store->PromoID.end() ? std::string() : p->second;
}

// With a fast-unlock cost of 1000 and a discount cost of 600, true gives the text for 1000 and
// false the text for 600. With no row loaded the price is 0.
std::string DailyChallengeUpsellPopup::GetStringPrice(bool origional) const {
    int price = 0;
    if (m_weaponData)
        price = origional ? m_weaponData->UnlockData.FastUnlockCost
                          : m_weaponData->UnlockData.FastUnlockDiscountCost;
    else if (m_companionData)
        price = origional ? m_companionData->UnlockData.FastUnlockCost
                          : m_companionData->UnlockData.FastUnlockDiscountCost;
    return StringExtensions::FormatCurrency(price);
}

void DailyChallengeUpsellPopup::GetItNow() {
    if (exitRoutineStarted) return;
    const bool bought = MakePurchase();
    // Reports the acceptance, not the sale: the event is also sent when the purchase did not go
    // through. In that case the offer stays open and each further press reports again.
    ReportPurchase(true);
    if (bought) Exit();
}

// True only when the coin product reports a completed purchase; GetItNow() closes the offer on
// nothing else.
bool DailyChallengeUpsellPopup::MakePurchase() {
    if (IsPremium()) {
        if (Tavlin::Core::NetworkState::CurrentState() != Tavlin::Core::NetworkStatus::Online) {
            if (script_popupManager* popups = script_popupManager::Instance())
                popups->LaunchInternetConnectionPopup();
            return false;
        }
        // No billing on this platform: the request is counted and the offer stays open.
        ++premiumPurchaseRequests;
        engine::Log::info("[DailyChallengeUpsellPopup] store purchase asked for " + GetPurchaseID(true));
        return false;
    }
    if (m_weaponData) {
        // An existing product component is reused, so pressing again after a failed purchase does
        // not pile up components on the popup.
        auto& product = gameObject().getComponent<CoinWeaponsProduct>()
                            ? *gameObject().getComponent<CoinWeaponsProduct>()
                            : gameObject().addComponent<CoinWeaponsProduct>();
        product.is_promo(true);
        product.Init(m_weaponData->ID);
        return product.OnPurchaseButtonPressed();
    }
    if (m_companionData) {
        auto& product = gameObject().getComponent<CoinCompanionProduct>()
                            ? *gameObject().getComponent<CoinCompanionProduct>()
                            : gameObject().addComponent<CoinCompanionProduct>();
        product.is_promo(true);
        product.Init(m_companionData->ID);
        return product.OnPurchaseButtonPressed();
    }
    return false;
}

void DailyChallengeUpsellPopup::ReportPurchase(bool accepted) {
    using T = AnalyticExtensions::Type;
    using A = AnalyticExtensions::Attribute;
    auto e = AnalyticExtensions::CreateEvent(accepted ? T::Daily_Challenge_Upsell_Yes
                                                      : T::Daily_Challenge_Upsell_No);
    if (m_weaponData) {
        AnalyticExtensions::SetString(e, A::Weapon_Index, std::to_string(m_weaponData->Index), true);
        AnalyticExtensions::SetString(e, A::Weapon_Name, m_weaponData->ID, true);
    } else if (const DailyChallengeManager::Challenge* today = dcm ? dcm->GetActiveData() : nullptr) {
        AnalyticExtensions::SetString(e, A::Dog_pack_Name, today->content, true);
    }
    e.Send();
}

void DailyChallengeUpsellPopup::MissOut() {
    // Also reached through Cancel(), so the guard keeps the back key from sending a second refusal
    // once the exit has begun.
    if (exitRoutineStarted) return;
    ReportPurchase(false);
    Exit();
}

void DailyChallengeUpsellPopup::Exit() {
    if (exitRoutineStarted) return;
    exitRoutineStarted = true;
    // On the app root so it outlives the popup's deactivation.
    Hollowfield* root = Hollowfield::Instance();
    // Without an app root the popup runs the routine itself.
    engine::Behaviour& owner = root ? static_cast<engine::Behaviour&>(*root) : *this;
    owner.startRoutine(ExitRoutine(this), "DailyChallengeUpsellExit");
}

// Takes a Ref instead of relying on this, because the routine runs on another object and the popup
// may be gone before it resumes; the loop tests it on each pass.
engine::Routine DailyChallengeUpsellPopup::ExitRoutine(engine::Ref<DailyChallengeUpsellPopup> self) {
    co_await engine::nextFrame();
    // Holds the exit until this offer is the active popup, so one lying on top of it is not
    // dismissed in its place. It also ends when the offer or the popup manager no longer exists.
    for (int frames = 0; self; ++frames) {
        script_popupManager* popups = script_popupManager::Find();
        if (!popups || popups->GetActivePopup() == self.get()) break;
        co_await engine::nextFrame();
    }
    // In the menu scene closing the popup is enough; from any other scene the player still has to
    // be taken back to the menu.
    if (engine::Engine::current().activeSceneName() == "UI") {
        if (script_popupManager* popups = script_popupManager::Find()) popups->DismissPopup();
    } else {
        dailychallenge::ReturnToModeSelect();
    }
}

void DailyChallengeUpsellPopup::Dismiss() {
    script_popup::Dismiss();
}

void DailyChallengeUpsellPopup::OnNodeReactivated() {
    gameObject().setActive(true);
    // The button list is emptied before the buttons are added again, which keeps them from being
    // registered twice after repeated reactivations.
    ResetBaseMenu();
    SetUpInput(*this);
}

// ---- progress popup

void DailyChallengeProgressPopup::awake() {
    script_popup::awake();
    // The label's designed colour has to be saved here, because SetupString() turns the label
    // white and could not recover it on a second call.
    if (coinText) textColor = coinText->color();
}

void DailyChallengeProgressPopup::Init() {
    script_popup::Init();
    isPopup = true;
}

// Init() does not call this, unlike in the collect popup, so whoever shows the popup has to call
// it for the texts, bar and item image to be filled.
void DailyChallengeProgressPopup::SetupString() {
    const DailyChallengeManager* dcm = dailychallenge::Manager();
    const DailyChallengeManager::Challenge* today = dcm ? dcm->GetCurrentDailyChallenge() : nullptr;
    if (!today) return;
    setText(progress, dailychallenge::ProgressText(*dcm));
    if (coinText) {
        // The label itself becomes white and the colours come from tags in the text: white for the
        // reward word, the saved colour for the amount.
        coinText->setColor(engine::Color{1, 1, 1, 1});
        // Six hex digits and the terminator take seven characters. The clamp in byte keeps each
        // component at two digits, so the text always fits.
        char hex[8];
        // Clamps to 0..1, scales to 0..255 and rounds to nearest: 0.5 becomes 127.5, then 128,
        // printed as 80; values above 1 give FF.
        auto byte = [](float v) { return int(std::min(std::max(v, 0.0f), 1.0f) * 255.0f + 0.5f); };
        std::snprintf(hex, sizeof hex, "%02X%02X%02X", byte(textColor.r), byte(textColor.g),
                      byte(textColor.b));
        coinText->setText("[#FFFFFF]" + StringExtensions::Localize("TXT_REWARD") + "[#" + hex + "] +" +
                          StringExtensions::FormatCurrency(today->rewards));
    }
    setText(nextTrial, timerText(*dcm));
    setText(totalCoins, StringExtensions::FormatCurrency(balance()));
    if (slider) slider->SetValue(dailychallenge::ProgressFraction(*dcm));
    const bool dog = today->contentType == ContentType::DOG;
    if (weaponSlot) weaponSlot->setActive(!dog);
    if (dogSlot) dogSlot->setActive(dog);
    // Only the slot just switched on gets an image; the hidden one is left as it was.
    engine::GameObject* slot = dog ? dogSlot.get() : weaponSlot.get();
    if (slot) showItem(slot->getComponent<script_ImageLoader>(), *dcm);
}

void DailyChallengeProgressPopup::update() {
    if (nextTrial)
        if (const DailyChallengeManager* dcm = dailychallenge::Manager()) setText(nextTrial, timerText(*dcm));
    script_popup::update();
}

// ---- in-run notice

void DailyChallengeCompleteInGamePopup::LaunchPopup() {
    // The text is set while the notice may still be hidden, so it appears with the right amount.
    // Activation then comes before play(), so the animation starts on an active object.
    SetupPopup();
    gameObject().setActive(true);
    if (auto* anim = gameObject().getComponent<engine::Animation>()) anim->play();
}

void DailyChallengeCompleteInGamePopup::SetupPopup() {
    const DailyChallengeManager* dcm = dailychallenge::Manager();
    const DailyChallengeManager::Challenge* today = dcm ? dcm->GetCurrentDailyChallenge() : nullptr;
    if (!today) return;
    const bool isDistance = today->criteria == DailyChallengeManager::CriteriaType::DISTANCE;
    engine::GameObject* shown = isDistance ? distance.get() : kills.get();
    engine::GameObject* hidden = isDistance ? kills.get() : distance.get();
    if (shown)
        if (auto* text = shown->getComponent<engine::SpriteText>())
            text->setText(dailychallenge::CompletedText(*dcm, isDistance));
    // Hides the parent of the unused label, and with it whatever else sits under that parent. The
    // two labels therefore need separate parents, or the one being shown would vanish too.
    if (hidden && hidden->transform().parent()) hidden->transform().parent()->gameObject().setActive(false);
}
