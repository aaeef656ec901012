// The daily challenge's popups, banner and dog countdown on the app root's popup manager.
#include <gtest/gtest.h>

#include "core/Content.h"
#include "core/app/Managers.h"
#include "core/bridges/NetworkState.h"
#include "engagement/analytics/Analytics.h"
#include "engine/Input.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "progression/dailychallenge/DailyChallengeFixture.h"
#include "progression/dailychallenge/DailyChallengePopups.h"
#include "progression/dailychallenge/DayChallengePanels.h"
#include "store/Money.h"
#include "store/StoreTab.h"
#include "store/script_menuListItem.h"
#include "store/script_storeMenu.h"
#include "ui/Content.h"
#include "weapons/tables/WeaponData.h"

namespace {

using hftest::DailyChallengeFixture;
using DC = DailyChallengeManager;
using Id = PlayerProfile::CloudId;
using Mode = Hollowfield::GAME_MODE;
using Status = DC::DCRewardStatus;
using POPUPS = script_popupManager::POPUPS;

// Gives each test a level 3 profile with 500 coins and the app root's popup manager. A test makes
// a manager with one challenge through today(), opens the collect popup through collect(), and
// then reads back coins, profile values and the topmost popup. The fixed numbers carry through:
// 500 coins plus the row's 250 reward is the 750 that the payout tests expect.
class DailyChallengeScreensTest : public DailyChallengeFixture {
  protected:
    // The base fixture comes first, because eng() and the profile helpers are used right after it.
    // Both content registrations are made before any test asks the popup manager for a popup.
    void SetUp() override {
        DailyChallengeFixture::SetUp();
        hf::core::registerContent(eng());
        hf::ui::registerContent(eng());
        popups = script_popupManager::Instance();
        setLevel(3);
        setCoins(500);
    }
    // Replaces the manager with one whose table holds a single CLASSIC row: amount 100, reward 250
    // coins. The status is written after the manager is made, so the test starts from exactly that
    // state.
    DC& today(DC::CriteriaType criteria, DC::ContentType type, std::string content, Status status) {
        DC& dc = freshManager({row("today", criteria, 100, Mode::CLASSIC, type, std::move(content), 250)});
        dc.RewardStatus(status);
        return dc;
    }
    // Opens the popup a finished challenge leads to. launchedFromResults has to be set before
    // LaunchPopup, since it decides what collecting does next: with true the player goes on to an
    // offer or the menus, with false the popup only closes.
    DailyChallengeCollectPopup& collect(bool fromResults) {
        auto* p =
            dynamic_cast<DailyChallengeCollectPopup*>(popups->GetPopupOfType(POPUPS::DC_COIN_REWARD_POPUP));
        EXPECT_NE(p, nullptr);
        p->launchedFromResults = fromResults;
        popups->LaunchPopup(POPUPS::DC_COIN_REWARD_POPUP, true);
        return *p;
    }
    // Asks for the kind of the active popup, so a test can check which one is on top before it
    // casts to that class.
    POPUPS topKind() const { return popups->KindOf(popups->GetActivePopup()); }

    // Writing the profile value alone is not enough: Money is loaded again from it so that
    // GetAmount() and the purchases see the new number.
    static void setCoins(int coins) {
        PlayerProfile::SetInt(Id::PERK_TOKENS, coins);
        Money::LoadMoney();
    }

    script_popupManager* popups = nullptr;
};

// The reward must be paid at most once, however many presses and back keys arrive during the exit.
// Coins, the completed count and the status are all checked, as a second payment would show in any
// of them.
TEST_F(DailyChallengeScreensTest, TheCollectPopupShowsTheRewardAndPaysItOnceWhateverIsPressed) {
    // One completed challenge becomes two by the payout, well short of the five the mastiff needs,
    // so no dog popup gets in the way of the final check that nothing is open.
    PlayerProfile::SetInt(Id::DC_NUM_CHALLENGES_COMPLETE, 1);
    today(DC::CriteriaType::KILLS, DC::ContentType::WEAPON, "pistol", Status::ACHIEVED);
    ASSERT_TRUE(DailyChallengeCollectPopup::ShouldLaunch());
    DailyChallengeCollectPopup& p = collect(false);
    // The three labels split one sum: the reward of 250, the total after it, 500 + 250 = 750, and
    // the 500 held before it.
    EXPECT_EQ(text(p.coinText[0]), "+250");
    EXPECT_EQ(text(p.totalCoins[0]), "750");
    EXPECT_EQ(text(p.totalCoinsPreReward[0]), "+500");
    EXPECT_EQ(text(p.kills.textObject), "Completed 100");
    // Only the line of the challenge's own criterion is on; a KILLS challenge leaves the distance
    // line hidden.
    EXPECT_TRUE(p.kills.baseObject->activeSelf());
    EXPECT_FALSE(p.distance.baseObject->activeSelf());

    // Two presses and a back key land in the same frame, before the exit has run. Paying on each
    // would give 1000 coins or more instead of 750.
    p.OnPurchaseButtonPressed();
    p.OnPurchaseButtonPressed();
    p.Cancel();  // the back key during the exit
    runFrames(3);
    // A late back key, after the popup has gone, must not pay either.
    p.Cancel();
    EXPECT_EQ(Money::GetAmount(), 750);
    EXPECT_EQ(PlayerProfile::GetInt(Id::DC_NUM_CHALLENGES_COMPLETE), 2);
    // REWARDED is the state that keeps the popup from being due again, which the next check
    // confirms.
    EXPECT_EQ(hf::core::manager<DailyChallengeManager>(*root)->RewardStatus(), Status::REWARDED);
    EXPECT_FALSE(DailyChallengeCollectPopup::ShouldLaunch());
    EXPECT_FALSE(p.gameObject().activeSelf()) << "from the mode-select screen it only closes";
    EXPECT_FALSE(popups->GetActivePopup());
}

// Follows the whole chain: the collected reward brings the count to the dog's goal, the dog-won
// popup opens by itself, and its button unlocks the dog and opens the store on it.
TEST_F(DailyChallengeScreensTest, CollectingTheRewardThatEarnsADogAnnouncesItAndItsButtonGivesTheDog) {
    PlayerProfile::SetInt(Id::DC_NUM_CHALLENGES_COMPLETE, 4);  // the shipped mastiff needs 5
    today(DC::CriteriaType::DISTANCE, DC::ContentType::WEAPON, "pistol", Status::ACHIEVED);
    DailyChallengeCollectPopup& p = collect(false);
    EXPECT_EQ(text(p.distance.textObject), "Completed 100m");
    // The count is still 4 here, so the dog is not due; the payout below makes it 5 and with that
    // brings the popup up.
    EXPECT_FALSE(DayChallengeCompletePopup::ShouldLaunch());
    p.OnPurchaseButtonPressed();
    runFrames(2);
    ASSERT_EQ(topKind(), POPUPS::DAY_CHALLENGE_COMPLETE);
    // The cast is dereferenced without a null check because the ASSERT above has already fixed the
    // popup's kind.
    auto& won = *dynamic_cast<DayChallengeCompletePopup*>(popups->GetActivePopup());
    EXPECT_EQ(text(won.completedText), "You completed 5 daily challenges!");
    EXPECT_FALSE(hf::core::manager<script_unlockManager>(*root)->IsDogUnlocked("DOG_PACK_MASTIFF"))
        << "earning does not give the dog";

    // The unlock happens on this click and not when the fifth challenge is paid, so the two checks
    // of IsDogUnlocked sit on either side of it.
    won.OnClick();
    EXPECT_TRUE(hf::core::manager<script_unlockManager>(*root)->IsDogUnlocked("DOG_PACK_MASTIFF"));
    ASSERT_EQ(topKind(), POPUPS::STORE);
    auto& store = *dynamic_cast<script_storeMenu*>(popups->GetActivePopup());
    EXPECT_EQ(store.category, script_storeMenu::CATEGORY::DOGS);
    runFrames(3);
    const int shown = store.GetCurrentIndex();
    const std::vector<engine::GameObject*> items = store.Tab(script_storeMenu::CATEGORY::DOGS)->ItemObjects();
    // The index is signed, so it is tested for being negative before the cast; a -1 cast to size_t
    // would otherwise become a huge number.
    ASSERT_TRUE(shown >= 0 && std::size_t(shown) < items.size());
    // The item is checked by its ID and not by its position, so reordering the dogs in the shop
    // does not break the test.
    EXPECT_EQ(items[std::size_t(shown)]->getComponentInChildren<script_menuListItem>(true)->ID, "mastiff");
    EXPECT_FALSE(DayChallengeCompletePopup::ShouldLaunch()) << "the next dog is not due again";
}

// Covers the case where the offer does appear: opened from the results, online, trial weapon not
// owned. The owned case has its own test below.
TEST_F(DailyChallengeScreensTest, AfterARunTheOfferFollowsOnlyForAnItemNotOwnedWhileOnline) {
    Tavlin::Core::NetworkState::Instance()->SetNetworkState(Tavlin::Core::NetworkStatus::Online);
    today(DC::CriteriaType::KILLS, DC::ContentType::WEAPON, "pistol", Status::ACHIEVED);
    // The trial weapon differs from the row's content: the row says pistol, while the set-up has
    // stored twins. The offer and its analytics event must name the twins, so this is asserted
    // first.
    ASSERT_EQ(PlayerProfile::GetString(Id::DC_CURRENT_TRIAL_CONTENT), "twins");
    collect(true).OnPurchaseButtonPressed();
    runFrames(2);
    ASSERT_EQ(topKind(), POPUPS::DC_UPSELL);
    auto& offer = *dynamic_cast<DailyChallengeUpsellPopup*>(popups->GetActivePopup());
    EXPECT_TRUE(offer.IsWeapon());
    EXPECT_TRUE(offer.IsPremium());
    EXPECT_NE(text(offer.weaponOfferString).find("Try the"), std::string::npos)
        << text(offer.weaponOfferString);
    // The first answer starts the exit and every later one is ignored. That is why one decline
    // event and no purchase request are expected from three calls.
    offer.MissOut();
    offer.MissOut();
    offer.GetItNow();  // ignored once the exit has started
    // Events of other kinds may be in the list as well, so only those with this name are counted,
    // and each must name the offered weapon.
    int declines = 0;
    for (const auto& e : Tavlin::Analytics::Analytics::Sent())
        if (e.Name == "Daily Challenge Upsell No") {
            ++declines;
            EXPECT_EQ(e.Text("Weapon Name"), "twins");
        }
    EXPECT_EQ(declines, 1);
    EXPECT_EQ(offer.premiumPurchaseRequests, 0);
    EXPECT_EQ(root->GetNextScene(), "") << "the exit waits a frame";
    runFrames(2);
    // Going back takes two parts: the panel name stored in the local profile and the change to the
    // UI scene. Both are checked after the frames, as neither the offer nor the click changes
    // scene at once.
    EXPECT_EQ(PlayerProfile::GetLocalString(PlayerProfile::LocalId::SHOW_PANEL), "DailyChallengeMenu");
    EXPECT_EQ(root->GetNextScene(), "UI");
    EXPECT_FALSE(engine::Input::state().multiTouchEnabled());
}

// The day can change while the popup is open, which takes the status away from ACHIEVED. The
// button must then pay nothing, yet still close the popup, or the player would be stuck on it.
TEST_F(DailyChallengeScreensTest, ARewardANewDayDroppedWhileShownPaysNothingAndItsButtonStillCloses) {
    Tavlin::Core::NetworkState::Instance()->SetNetworkState(Tavlin::Core::NetworkStatus::Online);
    // Both ways of opening are tried, since they normally end differently. With nothing paid the
    // coins stay at 500, so the second pass starts from the same amount as the first.
    for (bool fromResults : {true, false}) {
        SCOPED_TRACE(fromResults ? "after a run" : "on the mode-select screen");
        DC& dc = today(DC::CriteriaType::KILLS, DC::ContentType::WEAPON, "pistol", Status::ACHIEVED);
        DailyChallengeCollectPopup& p = collect(fromResults);
        dc.RewardStatus(Status::NOT_STARTED);  // the next day's set-up, under the popup
        p.OnPurchaseButtonPressed();
        runFrames(3);
        EXPECT_EQ(Money::GetAmount(), 500);
        EXPECT_FALSE(popups->GetActivePopup()) << "the popup closes: " << engine::name(topKind());
        EXPECT_FALSE(p.gameObject().activeSelf());
        EXPECT_EQ(root->GetNextScene(), "") << "the results go on in the run scene";
    }
}

// The same run as in the offer test, with one difference: the twins are already owned. Collecting
// still pays 250, but goes directly to the menus.
TEST_F(DailyChallengeScreensTest, AfterARunWithTheTrialItemOwnedTheCollectGoesBackToTheMenus) {
    Tavlin::Core::NetworkState::Instance()->SetNetworkState(Tavlin::Core::NetworkStatus::Online);
    today(DC::CriteriaType::KILLS, DC::ContentType::WEAPON, "pistol", Status::ACHIEVED);
    // The unlock list is indexed by the weapon's table Index, so the ID is looked up in the weapon
    // table first.
    const WeaponData::Data* twins = WeaponData::Instance().GetByWeaponID("twins");
    hf::core::manager<script_unlockManager>(*root)
        ->weaponUnlockData[std::size_t(twins->Index)]
        .weaponUnlocked = true;
    collect(true).OnPurchaseButtonPressed();
    runFrames(2);
    EXPECT_NE(topKind(), POPUPS::DC_UPSELL);
    EXPECT_EQ(root->GetNextScene(), "UI");
    EXPECT_EQ(Money::GetAmount(), 750);
}

// A dog sold for coins needs no store product, so the offer itself takes the coins. The discount
// price must be the one charged: 6,000 is shown as the original and 4,500 as the sale price.
TEST_F(DailyChallengeScreensTest, ACoinDogOfferChargesTheDiscountPriceOrStaysOpenWithTooFewCoins) {
    today(DC::CriteriaType::DISTANCE, DC::ContentType::DOG, "doberman", Status::REWARDED);
    auto* offer = dynamic_cast<DailyChallengeUpsellPopup*>(popups->LaunchPopup(POPUPS::DC_UPSELL, false));
    ASSERT_NE(offer, nullptr);
    // Init() is called directly after the launch, so the prices and the kind of offer are filled
    // in before they are read.
    offer->Init();
    EXPECT_TRUE(offer->IsDog());
    EXPECT_FALSE(offer->IsPremium());
    EXPECT_EQ(text(offer->originalPriceText), "6,000");
    EXPECT_EQ(text(offer->salePriceText), "4,500");
    // 4000 is below the sale price of 4500. The purchase must leave the coins and the dog alone
    // and must not start the exit, so that the player can try again.
    setCoins(4000);
    offer->GetItNow();
    EXPECT_EQ(Money::GetAmount(), 4000);
    EXPECT_FALSE(hf::core::manager<script_unlockManager>(*root)->IsDogUnlocked("DOG_PACK_DOBERMAN"));
    EXPECT_FALSE(offer->exitStarted()) << "too few coins: the offer stays open";
    // The same open offer is pressed again with enough coins: 5000 - 4500 = 500. Charging the
    // original 6000 would have failed here.
    setCoins(5000);
    offer->GetItNow();
    EXPECT_EQ(Money::GetAmount(), 500);
    EXPECT_TRUE(hf::core::manager<script_unlockManager>(*root)->IsDogUnlocked("DOG_PACK_DOBERMAN"));
    EXPECT_TRUE(offer->exitStarted());
}

// Popup and banner read the same profile progress and the same row, so 40 of 100 kills must give
// the same text and a slider at 40 / 100 = 0.4 on both.
TEST_F(DailyChallengeScreensTest, TheProgressPopupAndTheBannerShowTodaysProgress) {
    DC& dc = today(DC::CriteriaType::KILLS, DC::ContentType::WEAPON, "pistol", Status::IN_PROGRESS);
    PlayerProfile::SetInt(Id::DC_CURRENT_PROGRESS, 40);
    auto* progress =
        dynamic_cast<DailyChallengeProgressPopup*>(popups->LaunchPopup(POPUPS::DC_PROGRESS_POPUP, true));
    ASSERT_NE(progress, nullptr);
    progress->SetupString();
    EXPECT_EQ(text(progress->progress), "40 / 100 kills");
    EXPECT_EQ(text(progress->coinText), "[#FFFFFF]Reward[#FFCC00] +250");
    EXPECT_FLOAT_EQ(progress->slider->Value(), 0.4f);
    EXPECT_TRUE(progress->weaponSlot->activeSelf());
    EXPECT_FALSE(progress->dogSlot->activeSelf());

    // The banner is put together by hand, with just the groups, labels and slider that the checks
    // and Init() use.
    engine::GameObject& banner = engine::GameObject::create("banner");
    auto& panel = banner.addComponent<DailyChallengeProgressPanel>();
    // The loop runs over the addresses of the panel's fields, so each field receives a child
    // object of its own and the groups can be switched separately.
    for (auto* group : {&panel.inProgress, &panel.completed, &panel.completedPurchased})
        *group = &engine::createChild(banner, "group");
    panel.inProgressText = &engine::createChild(banner, "progress").addComponent<engine::SpriteText>();
    panel.timerPurchased = &engine::createChild(banner, "timer").addComponent<engine::SpriteText>();
    panel.progressionSlider = &engine::createChild(banner, "slider").addComponent<engine::SpriteSlider>();
    panel.Init();
    EXPECT_TRUE(panel.inProgress->activeSelf());
    EXPECT_FALSE(panel.completed->activeSelf());
    EXPECT_EQ(text(panel.inProgressText), "40 / 100 kills");
    EXPECT_FLOAT_EQ(panel.progressionSlider->Value(), 0.4f);

    // Completed with the trial weapon owned: only the owned group, with the time to the next one.
    dc.RewardStatus(Status::REWARDED);
    const WeaponData::Data* twins = WeaponData::Instance().GetByWeaponID("twins");
    hf::core::manager<script_unlockManager>(*root)
        ->weaponUnlockData[std::size_t(twins->Index)]
        .weaponUnlocked = true;
    // The clock is fixed late in the day, so that the time left does not depend on when the test
    // runs. Only the presence of a text is checked, not its wording.
    setNow({2026, 1, 1, 22, 30, 0});
    panel.Init();
    EXPECT_FALSE(panel.inProgress->activeSelf());
    EXPECT_FALSE(panel.completed->activeSelf());
    EXPECT_TRUE(panel.completedPurchased->activeSelf());
    EXPECT_FALSE(text(panel.timerPurchased).empty());

    // Level 0 leaves the player without a challenge, and the group that was on a moment ago must
    // be switched off again by Init().
    setLevel(0);
    panel.Init();
    EXPECT_FALSE(panel.completedPurchased->activeSelf()) << "no challenge: every group hidden";
}

// The countdown shows the challenges left until the next dog. With the mastiff at 5 and one
// completed, that is 5 - 1 = 4, and one more reward makes it 3.
TEST_F(DailyChallengeScreensTest, TheDogCountdownStepsDownAfterARewardAndHidesWhenTheDogIsDue) {
    PlayerProfile::SetInt(Id::DC_NUM_CHALLENGES_COMPLETE, 1);  // the shipped mastiff needs 5
    DC& dc = today(DC::CriteriaType::KILLS, DC::ContentType::WEAPON, "pistol", Status::ACHIEVED);
    engine::GameObject& go = engine::GameObject::create("dayCounter");
    auto& panel = go.addComponent<DayChallengePanel>();
    engine::GameObject& node = engine::createChild(go, "digit");
    // One digit node is enough, as the counts in this test stay below ten. The node needs both its
    // object and its text component.
    panel.DayCounter.DayCounter.numberNode.push_back({&node, &node.addComponent<engine::SpriteText>()});
    auto shownDigit = [&] { return std::stoi(panel.DayCounter.DayCounter.numberNode[0].value->text()); };
    panel.Init();
    EXPECT_TRUE(go.activeSelf());
    EXPECT_EQ(panel.DayCounter.GetCurrentCount(), 4);
    EXPECT_EQ(shownDigit(), 4);

    // No Init() call follows: the panel learns of the reward from the manager itself. The old
    // count stays up for a while, so that the player sees it step down.
    ASSERT_TRUE(dc.OnRewardsRecieved());  // the panel listens
    EXPECT_EQ(shownDigit(), 4) << "the count before the reward first";
    EXPECT_FALSE(dc.rewardRecieveNotification);
    // The two waits bracket the step: still 4 after 2.9 seconds, 3 after 3.1 seconds in total.
    runSeconds(2.9);
    EXPECT_EQ(shownDigit(), 4);
    runSeconds(0.2);
    EXPECT_EQ(shownDigit(), 3);

    // With 5 of 5 completed nothing is left to count, so the panel hides and the dog-won popup
    // becomes due.
    PlayerProfile::SetInt(Id::DC_NUM_CHALLENGES_COMPLETE, 5);
    panel.Init();
    EXPECT_FALSE(go.activeSelf()) << "the dog is due: the dog-won popup takes over";
    EXPECT_TRUE(DayChallengeCompletePopup::ShouldLaunch());
    hf::core::manager<script_unlockManager>(*root)->UnlockDog("mastiff");
    // The count goes back to 1, which showed a 4 at the start. The panel now hides because the dog
    // is owned, not because of the count.
    PlayerProfile::SetInt(Id::DC_NUM_CHALLENGES_COMPLETE, 1);
    panel.Init();
    EXPECT_FALSE(go.activeSelf()) << "no daily-challenge dog left";
    panel.OnClick();
    EXPECT_FALSE(popups->GetActivePopup()) << "nothing to explain";
    EXPECT_EQ(panel.DayCounter.GetCurrentCount(), 0);
}

}  // namespace

namespace {

TEST_F(DailyChallengeScreensTest, TheInRunNoticeShowsTheReachedAmountOnTheLineOfItsCriterion) {
    today(DC::CriteriaType::DISTANCE, DC::ContentType::WEAPON, "pistol", Status::IN_PROGRESS);
    // The amount is changed from 100 to 1000 in the manager's own row, so that the text must also
    // show the thousands separator.
    hf::core::manager<DailyChallengeManager>(*root)->data[0]->criteria_amount = 1000;
    engine::GameObject& go = engine::GameObject::create("DailyChallengeCompletePopup");
    auto& notice = go.addComponent<DailyChallengeCompleteInGamePopup>();
    // Each text gets a parent group of its own, because the notice hides the whole group of the
    // other criterion. With a shared parent both lines would go on and off together.
    for (auto [name, line] : {std::pair{"kills", &notice.kills}, std::pair{"distance", &notice.distance}}) {
        engine::GameObject& group = engine::createChild(go, std::string(name) + "Group");
        engine::GameObject& text = engine::createChild(group, name);
        text.addComponent<engine::SpriteText>();
        *line = &text;
    }
    // Switched off first, so that the active check after LaunchPopup() proves that the launch
    // turned the object on.
    go.setActive(false);
    notice.LaunchPopup();
    EXPECT_TRUE(go.activeSelf());
    EXPECT_EQ(notice.distance->getComponent<engine::SpriteText>()->text(), "Completed 1,000m");
    EXPECT_FALSE(notice.kills->transform().parent()->gameObject().activeSelf());
    EXPECT_TRUE(notice.distance->transform().parent()->gameObject().activeSelf());
}

TEST_F(DailyChallengeScreensTest, PremiumTrialContentIsTheStoreItemsAndNoDownloadIsNeededWithThePackPresent) {
    struct Case {
        DC::ContentType type;
        const char* content;
        bool premium;
    };
    // A weapon row's premium flag comes from the trial weapon: the pistol row counts as premium
    // because its trial is the twins. A dog row is judged by its own dog.
    for (const Case& c :
         {Case{DC::ContentType::WEAPON, "pistol", true},  // the twins have a store product
          Case{DC::ContentType::WEAPON, "shotgun", false}, Case{DC::ContentType::DOG, "wolf", true},
          Case{DC::ContentType::DOG, "doberman", false}}) {
        PlayerProfile::DeleteKey(
            Id::DC_LAST_DAILY_CHALLENGE_DATE);  // a first set-up chooses the trial weapon
        DC& dc = today(DC::CriteriaType::KILLS, c.type, c.content, Status::IN_PROGRESS);
        EXPECT_EQ(dc.IsDailyChallengeContentPremium(), c.premium) << c.content;
        EXPECT_FALSE(dc.CheckIfDLCDownloadNeeded(Mode::CLASSIC)) << c.content;
        // The row is for CLASSIC, so the root is put in that mode before asking whether the
        // challenge's dog takes part in the run.
        root->SetMode(Mode::CLASSIC);
        EXPECT_EQ(dc.IsDailyChallengeDogActive(), c.type == DC::ContentType::DOG) << c.content;
        // For a dog the content ID is the row's own dog. For a weapon it is the trial weapon
        // stored in the profile, not the row's weapon.
        EXPECT_EQ(dc.ContentID(), c.type == DC::ContentType::DOG
                                      ? std::string(c.content)
                                      : PlayerProfile::GetString(Id::DC_CURRENT_TRIAL_CONTENT));
    }
    // The last case left a dog challenge in place that was active at level 3. Dropping to level 2
    // alone must switch it off.
    setLevel(2);
    EXPECT_FALSE(hf::core::manager<DailyChallengeManager>(*root)->IsDailyChallengeDogActive())
        << "below the daily-challenge level";
}

}  // namespace
