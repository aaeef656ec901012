/*
 * Fills the daily-challenge banner, runs the countdown to the next daily-challenge dog and drives
 * the two dog popups. The dog parts start from the unlock manager's next dog row and have nothing
 * to show when it is null, while the banner works from the challenge manager. The countdown panel
 * listens for the reward event and sets itself up again on it, and a click on it opens the info
 * popup. The complete popup gives the dog, saves, and only then tries to open the store. Managers
 * are looked up at each use and may be absent.
 */
#include "progression/dailychallenge/DayChallengePanels.h"

#include "core/localisation/StringExtensions.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/Format.h"
#include "engine/Log.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/dailychallenge/DailyChallengePopups.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/StoreTab.h"
#include "store/script_storeMenu.h"
#include "ui/script_ImageLoader.h"
#include "weapons/tables/CompanionData.h"
#include "weapons/tables/WeaponData.h"

namespace {
using POPUPS = script_popupManager::POPUPS;

const CompanionRow* nextDog() {
    const script_unlockManager* unlocks = script_unlockManager::instance();
    return unlocks ? unlocks->GetNextDailyChallengeDogUnlock() : nullptr;
}

// The live manager's count wins; without one the number stored in the profile is used, so the
// countdown still has a value to subtract.
int completedChallenges() {
    const DailyChallengeManager* dcm = dailychallenge::Manager();
    return dcm ? dcm->GetNumberOfChallengesComplete()
               : PlayerProfile::GetInt(PlayerProfile::CloudId::DC_NUM_CHALLENGES_COMPLETE);
}

// With one argument the second stays a null FormatArg, yet both are passed on. If formatting
// fails, the localized pattern itself is returned, so the label is not left without text.
std::string format(std::string_view id, const hf::FormatArg& a, const hf::FormatArg& b = nullptr) {
    const std::string pattern = StringExtensions::Localize(id);
    const hf::FormatArg args[] = {a, b};
    hf::FormatResult r = hf::formatComposite(pattern, std::span<const hf::FormatArg>(args, 2));
    return r ? r.text : pattern;
}

// The order matches the banner's: image type, prefab refresh, then toggle state.
void showDog(script_ImageLoader* loader, const CompanionRow& dog) {
    if (!loader) return;
    loader->imageType(dog.menuData.ImageType);
    loader->UpdatePrefabImage();
    loader->SetToggleState(dog.menuData.ImageStateName);
}

std::string timerText(const DailyChallengeManager& dcm) {
    return StringExtensions::FormatTimer(dcm.GetTimeRemain(), 2);
}
}  // namespace

// ---- banner

void DailyChallengeProgressPanel::Init() {
    // Set even when there is no challenge today; update() then depends on isAchieved alone, which
    // the early return clears.
    isInitialized = true;
    const DailyChallengeManager* dcm = dailychallenge::Manager();
    const DailyChallengeManager::Challenge* today = dcm ? dcm->GetCurrentDailyChallenge() : nullptr;
    if (!today) {
        for (auto* group : {inProgress.get(), completed.get(), completedPurchased.get()})
            if (group) group->setActive(false);
        isAchieved = false;
        return;
    }
    // Sampled here and not refreshed by update(), so a challenge completed while the banner is up
    // changes its groups only when Init runs again.
    isAchieved = dcm->IsChallengeCompleted();
    const bool dog = today->contentType == DailyChallengeManager::ContentType::DOG;
    const script_unlockManager* unlocks = script_unlockManager::instance();
    // Stays false when the reward row or the unlock manager is missing, so a completed challenge
    // then shows the completed group rather than the purchased one.
    bool owned = false;
    if (dog) {
        const CompanionRow* row = dcm->GetDogData();
        owned = row && unlocks && unlocks->IsDogUnlocked(row->cloudID);
    } else {
        const WeaponRow* row = dcm->GetTrialWeaponData();
        owned = row && unlocks && unlocks->IsWeaponUnlocked(row->Index);
    }
    // The three conditions exclude each other, so one group at most is on. Ownership counts only
    // after completion: a reward already owned, with the challenge still open, shows the progress
    // group.
    if (inProgress) inProgress->setActive(!isAchieved);
    if (completed) completed->setActive(isAchieved && !owned);
    if (completedPurchased) completedPurchased->setActive(isAchieved && owned);
    if (isAchieved) {
        if (owned) {
            if (timerPurchased) timerPurchased->setText(timerText(*dcm));
            return;
        }
        if (imageLoader) {
            if (dog) {
                if (const CompanionRow* row = dcm->GetDogData()) {
                    // Both branches set this flag because they share one loader; a value left over
                    // from the other kind of reward would otherwise stay in force.
                    imageLoader->maintainParentsRotation = false;
                    imageLoader->imageType(row->menuData.ImageType);
                    imageLoader->UpdatePrefabImage();
                    imageLoader->SetToggleState(row->ID);
                }
            } else if (const WeaponRow* row = dcm->GetTrialWeaponData()) {
                imageLoader->maintainParentsRotation = true;
                imageLoader->imageType(row->MenuData.ImageType);
                imageLoader->UpdatePrefabImage();
                imageLoader->SetToggleState(row->MenuData.ImageStateName);
            }
        }
        if (timer) timer->setText(timerText(*dcm));
        return;
    }
    if (inProgressText) inProgressText->setText(dailychallenge::ProgressText(*dcm));
    if (rewardText) rewardText->setText(StringExtensions::FormatCurrency(today->rewards));
    if (progressionSlider) progressionSlider->SetValue(dailychallenge::ProgressFraction(*dcm));
}

// Idle until Init has found a completed challenge. Both timers get the same text, so this need not
// know which of the two groups is showing.
void DailyChallengeProgressPanel::update() {
    if (!isInitialized || !isAchieved) return;
    const DailyChallengeManager* dcm = dailychallenge::Manager();
    if (!dcm) return;
    const std::string text = timerText(*dcm);
    if (timer) timer->setText(text);
    if (timerPurchased) timerPurchased->setText(text);
}

// ---- dog countdown

int DayChallengeCounter::GetCurrentCount() const {
    // The dog-won popup may give the last dog while a refresh is pending: nothing left to count.
    const CompanionRow* dog = nextDog();
    // For a dog that needs 10 challenges, 7 completed gives 3. The difference is not clamped: 12
    // completed gives -2, which the panel's greater-than-zero test hides just as it hides 0.
    return dog ? dog->UnlockData.DailyChallengesComplete - completedChallenges() : 0;
}

void DayChallengeCounter::Init() {
    DayCounter.SetCount(GetCurrentCount());
}

void DayChallengeCounter::SetCount(int _count) {
    count = _count;
    DayCounter.SetCount(_count);
}

void DayChallengePanel::onEnable() {
    // A non-zero token means the handler is already added, so enabling the panel again does not
    // make one reward run Init twice. With no manager the token stays 0 and the next enable tries
    // again. Disabling does not unsubscribe: a panel hidden by its own Init still hears rewards
    // and can bring itself back.
    if (subscription_) return;
    if (DailyChallengeManager* dcm = dailychallenge::Manager()) {
        engine::Ref<DayChallengePanel> self = this;
        subscription_ = dcm->OnRewardRecieved.add([self] {
            if (self) self->Init();
        });
    }
}

// Without a manager there is no event to remove the handler from, but the token is cleared all the
// same.
void DayChallengePanel::onDestroy() {
    if (!subscription_) return;
    if (DailyChallengeManager* dcm = dailychallenge::Manager()) dcm->OnRewardRecieved.remove(subscription_);
    subscription_ = 0;
}

void DayChallengePanel::Init() {
    DailyChallengeManager* dcm = dailychallenge::Manager();
    const bool show = nextDog() && dcm && dcm->MissionsUntilDCComplete() && DayCounter.GetCurrentCount() > 0;
    gameObject().setActive(show);
    // Leaving here keeps rewardRecieveNotification set, so the animation waits for the next Init
    // that does show the panel.
    if (!show) return;
    if (dcm->rewardRecieveNotification) {
        // Cleared as it is used, so one reward is animated once and a later Init goes straight to
        // the current number.
        dcm->rewardRecieveNotification = false;
        startRoutine(CounterAnim(), "CounterAnim");
    } else {
        DayCounter.Init();
    }
}

// The reward is already in the completed total, so the number before it is the current count plus
// one: with 3 still needed, 4 is shown for animTime seconds and then 3. The last step computes the
// count afresh instead of keeping the one from before the wait.
engine::Routine DayChallengePanel::CounterAnim() {
    DayCounter.SetCount(DayCounter.GetCurrentCount() + 1);
    co_await engine::seconds(animTime);
    DayCounter.Init();
}

void DayChallengePanel::OnClick() {
    // Checked again at the press, since the info popup fills in nothing without a dog.
    if (!nextDog()) return;
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->LaunchPopup(POPUPS::DAY_CHALLENGE_INFO, true);
}

// ---- dog popups

void DayChallengeInfoPopup::Init() {
    GenericPopup::Init();
    const CompanionRow* dog = nextDog();
    if (!dog) return;
    dayCounter.Init();
    showDog(imageDisplay.get(), *dog);
    // The text names the dog's full requirement, while the counter shows what is left of it: 10
    // and 3 when 7 of 10 are done.
    if (dogUnlockText)
        dogUnlockText->setText(format("DC_INFO_DESC", dog->UnlockData.DailyChallengesComplete,
                                      StringExtensions::Localize(dog->menuData.TitleName)));
}

bool DayChallengeCompletePopup::ShouldLaunch() {
    const script_unlockManager* unlocks = script_unlockManager::instance();
    return unlocks && unlocks->NewDCDogToUnlock();
}

void DayChallengeCompletePopup::Init() {
    GenericPopup::Init();
    const CompanionRow* dog = nextDog();
    if (!dog) return;
    showDog(imageDisplay.get(), *dog);
    if (completedText)
        completedText->setText(format("DC_COMPLETE_DESC", dog->UnlockData.DailyChallengesComplete));
    if (UnlockText)
        UnlockText->setText(
            format("DC_COMPLETE_UNLOCKED", StringExtensions::Localize(dog->menuData.TitleName)));
}

void DayChallengeCompletePopup::OnClick() {
    Dismiss();
    const CompanionRow* dog = nextDog();
    script_unlockManager* unlocks = script_unlockManager::instance();
    // Only a dog that is earned is given: a second press finds it owned and gives nothing more.
    if (!dog || !unlocks || !unlocks->NewDCDogToUnlock(*dog)) return;
    // Taken before the unlock, because nextDog() no longer answers this dog once it is owned and
    // the store has to open on the one just given.
    const std::string id = dog->ID;
    unlocks->UnlockDog(id);
    // Saved before the store is tried, so the unlock is kept even when no popup manager exists or
    // the launch yields no store menu.
    PlayerProfile::Save();
    script_popupManager* popups = script_popupManager::Instance();
    auto* store =
        popups ? dynamic_cast<script_storeMenu*>(popups->LaunchPopup(POPUPS::STORE, true)) : nullptr;
    if (!store) return;
    // The dogs tab is set up first, then its carousel is moved to the new dog.
    store->SetUpTab(script_storeMenu::CATEGORY::DOGS);
    if (StoreTab* dogs = store->Tab(script_storeMenu::CATEGORY::DOGS)) dogs->ResetCarouselToIndex(id);
}
