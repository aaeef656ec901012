/*
 * Checks the game's own analytics events: the names they are sent under, the mandatory attributes
 * put in front of the caller's, and the helpers that fill whole events from game state. Most tests
 * load the run scene or set profile values, trigger a sender and then read the event back from
 * Analytics::Sent(), which needs no provider. Since that list also holds whatever earlier steps
 * sent, tests that count events clear it first. The managers the events read hang on the app root,
 * and the fixture adds those that are missing before each test.
 */
#include <gtest/gtest.h>

#include "backend/Zentro.h"
#include "core/app/Managers.h"
#include "engagement/AnalyticsHelper.h"
#include "engagement/BrandIntegrationManager.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engagement/analytics/FunnelEventManager.h"
#include "engine/Clock.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/missions/script_microgoalManager.h"
#include "run/RunFixture.h"
#include "support/BrandCampaign.h"
#include "support/DailyChallengeToday.h"
#include "ui/popups/script_popupManager.h"

namespace hftest {
namespace {

using Tavlin::Analytics::AnalyticEvent;
using Tavlin::Analytics::Analytics;
using Type = AnalyticExtensions::Type;
using A = AnalyticExtensions::Attribute;
using Id = PlayerProfile::CloudId;

TEST(AnalyticNames, MemberNamesWithBlanksForUnderscores) {
    // Size and last value together pin the numbering: 36 members ending at 35 and 82 ending at 81
    // leave no gap when counted from zero, so adding, removing or renumbering a member shows up
    // here.
    EXPECT_EQ(engine::members<Type>().size(), 36u);
    EXPECT_EQ(engine::members<A>().size(), 82u);
    EXPECT_EQ(int(Type::CTA_Event), 35);
    EXPECT_EQ(int(A::Display_Mode), 81);
    struct Case {
        Type type;
        const char* sent;
    };
    for (Case c : {Case{Type::Bad_Run, "Bad Run"}, Case{Type::Trial_Of_The_Vale, "Trial Of The Vale"},
                   Case{Type::challenge, "challenge"}, Case{Type::IVIShown, "IVIShown"},
                   Case{Type::CTA_Event, "CTA Event"}})
        EXPECT_EQ(AnalyticExtensions::GetEventName(c.type), c.sent);
    // The second argument chooses the form: true turns underscores into blanks, false keeps the
    // member's name as it is written. Existing capitals and small letters stay untouched either
    // way, as "version" shows.
    EXPECT_EQ(AnalyticExtensions::GetAttributeName(A::Control_Scheme_Idx, true), "Control Scheme Idx");
    EXPECT_EQ(AnalyticExtensions::GetAttributeName(A::Daily_Challenge_version, true),
              "Daily Challenge version");
    EXPECT_EQ(AnalyticExtensions::GetAttributeName(A::CTA_Category, false), "CTA_Category");
}

TEST(AnalyticNames, NullCheckNamesAbsentAndEmptyValues) {
    // An absent value and an empty text stay distinguishable: the first becomes "null", the second
    // "empty". Numbers go through as their decimal text.
    EXPECT_EQ(AnalyticExtensions::NullCheck(std::optional<std::string>{}), "null");
    EXPECT_EQ(AnalyticExtensions::NullCheck(std::string()), "empty");
    EXPECT_EQ(AnalyticExtensions::NullCheck(static_cast<const char*>(nullptr)), "null");
    EXPECT_EQ(AnalyticExtensions::NullCheck("x"), "x");
    EXPECT_EQ(AnalyticExtensions::NullCheck(12), "12");
    AnalyticEvent e("e");
    // AnalyticEvent drops an empty text when it is added, so SetAttributes has to name absent and
    // empty values first; otherwise both perks would be missing from the event instead of reading
    // "null" and "empty".
    AnalyticExtensions::SetAttributes(e,
                                      {{A::Perk_Dog, std::nullopt}, {A::Perk_Barrels, ""}, {A::Source, "1"}});
    EXPECT_EQ(e.Text("Perk Dog"), "null");
    EXPECT_EQ(e.Text("Perk Barrels"), "empty");
    EXPECT_EQ(e.Text("Source"), "1");
}

// The run tests' app root with the managers these events read.
class EngagementRunFixture : public RunFixture {
  protected:
    // Each manager is added only when the base fixture's root has none yet, so that no second
    // instance of the same type is registered.
    void SetUp() override {
        RunFixture::SetUp();
        if (!hf::core::manager<Zentro>(*root))
            hf::core::addManager(*root, root->gameObject().addComponent<Zentro>());
        if (!hf::core::manager<DailyChallengeManager>(*root))
            hf::core::addManager(*root, root->gameObject().addComponent<DailyChallengeManager>());
    }
};

class MandatoryAttributesTest : public EngagementRunFixture {};

TEST_F(MandatoryAttributesTest, ComeInTheirOrderWithTheirKindsAndTheCallersFollow) {
    loadRunScene();
    // Almost every source gets a value of its own, so an attribute that reads the wrong counter
    // fails on its value and not only on its name.
    PlayerProfile::SetInt(Id::RealMoneyPurchases, 2);
    PlayerProfile::SetString(Id::purchaseCurrency, "EUR");
    PlayerProfile::SetFloat(Id::purchaseAmount, 4.5f);
    PlayerProfile::SetString(Id::firstBoot, "2026-01-01");
    hf::core::manager<script_microgoalManager>(*root)->microgoalLevel = 6;
    stats->timesFinished = 3;
    stats->timesStarted = 4;
    stats->bestDistance = 900;
    stats->totalTime = 77;
    hf::core::manager<Zentro>(*root)->userId = 4242;
    auto e = AnalyticExtensions::CreateEvent(Type::Game_End);
    // The caller's attribute is set before the cohort below, yet it is expected last: the
    // mandatory ones were already in the event when CreateEvent returned.
    AnalyticExtensions::SetInt(e, A::Total_Kills, 5);
    // Adding a name that is already present replaces its value in place. The cohort therefore
    // keeps its position between PurchaseAmount and OmbrelID, which also proves that CreateEvent
    // had put one there.
    e.AddString("ov:Cohort", "override");
    struct Expect {
        const char* name;
        bool text;
        std::string value;
    };
    // The flag tells text from int. The purchase amount is a float in the profile but travels as
    // the text "4.5", and the backend id 4242 is text as well, while the counters stay ints.
    const std::vector<Expect> expected{
        {"ov:LevelEnds", false, "3"},
        {"ov:LevelStarts", false, "4"},
        {"ov:PurchaseCount", false, "2"},
        {"ov:PlayerProgress", false, "6"},
        {"ov:WorldProgress", false, "0"},
        {"ov:Performance", false, "900"},
        {"ov:PlayTime", false, "77"},
        {"ov:Sessions", false, std::to_string(PlayerProfile::GetInt(Id::sessionCount))},
        {"ov:PurchaseCurrency", true, "EUR"},
        {"ov:PurchaseAmount", true, "4.5"},
        {"ov:Cohort", true, "override"},
        {"OmbrelID", true, "4242"},
        {"Total Kills", false, "5"}};
    // The sizes must match before the loop, because it indexes the attributes by the positions of
    // the expected list.
    ASSERT_EQ(e.Attributes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(e.Attributes[i].first, expected[i].name);
        EXPECT_EQ(std::holds_alternative<std::string>(e.Attributes[i].second), expected[i].text);
        if (!expected[i].text) {
            EXPECT_TRUE(std::holds_alternative<int>(e.Attributes[i].second));
        }
        EXPECT_EQ(e.Text(expected[i].name), expected[i].value);
    }
    EXPECT_FALSE(e.Has("AdvertizingID"));
}

TEST_F(MandatoryAttributesTest, EmptyProfileTextsAreLeftOutAndTheBackendIdIsZeroWithoutAClient) {
    loadRunScene();
    // Removing the manager after the scene has loaded leaves the event without a source for the
    // user id; the attribute is still sent, with "0" in place of an id.
    hf::core::removeManager<Zentro>(*root);
    auto e = AnalyticExtensions::CreateEvent("free name");
    EXPECT_EQ(e.Name, "free name");
    EXPECT_FALSE(e.Has("ov:PurchaseCurrency"));
    EXPECT_FALSE(e.Has("ov:PurchaseAmount"));
    EXPECT_EQ(e.Text("OmbrelID"), "0");
    // Funnel events do not go through the mandatory attributes. They carry the id, a version and
    // the step only, and the event name is "funnel." followed by the enum member's name.
    FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 3);
    const AnalyticEvent& funnel = Analytics::Sent().back();
    EXPECT_EQ(funnel.Name, "funnel.nuf");
    ASSERT_EQ(funnel.Attributes.size(), 3u);  // none of the mandatory ones
    EXPECT_EQ(funnel.Text("OmbrelID"), "0");
    EXPECT_EQ(funnel.Text("Version"), "1");
    EXPECT_EQ(funnel.Text("Progression"), "3");
}

TEST_F(MandatoryAttributesTest, WorldProgressIsTheLastModeUnlockedBeforeTheFirstLockedOne) {
    loadRunScene();
    struct Case {
        std::array<int, 4> states;
        int progress;
    };
    // The scan goes from the first mode and stops at the first locked one. For {1, 1, 0, 1} modes
    // 0 and 1 are open and 2 is locked, so the result is 1 and the open mode 3 does not count.
    // With the first mode locked the result is still 0, never negative.
    for (Case c :
         {Case{{1, 1, 0, 1}, 1}, Case{{1, 0, 1, 1}, 0}, Case{{1, 1, 1, 1}, 3}, Case{{0, 1, 1, 1}, 0}}) {
        hf::core::manager<script_unlockManager>(*root)->modeUnlockStates = c.states;
        EXPECT_EQ(AnalyticExtensions::WorldProgress(), c.progress);
    }
    // Today's uncompleted challenge mode counts as open.
    hf::core::manager<script_unlockManager>(*root)->modeUnlockStates = {1, 1, 0, 0};
    // With states {1, 1, 0, 0} the scan alone would give 1. The challenge in HARDCORE opens the
    // next mode for the scan, which then stops at the last one and gives 2.
    hftest::setTodaysChallenge(*hf::core::manager<DailyChallengeManager>(*root),
                               DailyChallengeManager::ContentType::WEAPON, Hollowfield::GAME_MODE::HARDCORE,
                               false, "dc1");
    EXPECT_EQ(AnalyticExtensions::WorldProgress(), 2);
}

// Outside the run scene (the front end's loadout screen) the saved statistics stand in; only
// without an app root does an event go bare, with the error.
TEST_F(MandatoryAttributesTest, OutsideARunTheSavedStatisticsAreCarried) {
    // No run scene is loaded here, so there are no live statistics and the values must come from
    // the profile.
    PlayerProfile::SetInt(Id::timesFinished, 7);
    PlayerProfile::SetInt(Id::bestDistance, 1234);
    auto e = AnalyticExtensions::CreateEvent(Type::Test);
    EXPECT_EQ(e.Text("ov:LevelEnds"), "7");
    EXPECT_EQ(e.Text("ov:Performance"), "1234");
    EXPECT_FALSE(logContains("couldn't get script_trackables instance!"));
}

class AnalyticsHelperTest : public EngagementRunFixture {
  protected:
    // Collects the reason of each bad run in sending order and ignores other events, so events
    // sent by the scene do not disturb the comparison.
    std::vector<std::string> failedConditions() const {
        std::vector<std::string> out;
        for (const auto& e : Analytics::Sent())
            if (e.Name == "Bad Run") out.push_back(e.Text("Failed Condition"));
        return out;
    }
};

TEST_F(AnalyticsHelperTest, BadRunsFollowTheMissingActionsInOrderOnlyAfterTheFirstRun) {
    loadRunScene();
    AnalyticsHelper* helper = AnalyticsHelper::GetInstance();
    ASSERT_NE(helper, nullptr);
    // Loading the scene can send events of its own; clearing keeps them out of the checks below.
    Analytics::ClearSent();
    helper->Report();  // first run not complete
    EXPECT_TRUE(failedConditions().empty());
    // The first report was held back, and the same helper reports once the player counts as
    // returning, so the early call must not use up the report.
    makeReturningPlayer();
    helper->Report();
    EXPECT_EQ(failedConditions(),
              (std::vector<std::string>{"No weapons collected", "No weapons fired", "No zombies killed",
                                        "Didn't steer left or right"}));
    Analytics::ClearSent();
    // Control method 2 is expected back as the text "2" in the event's control scheme attribute.
    PlayerProfile::SetLocalInt(PlayerProfile::LocalId::CONTROL_METHOD, 2);
    // Each of these calls removes one of the first three conditions. Steering is left out on
    // purpose, so exactly one bad run remains to be sent.
    helper->GotWeapon();
    helper->FiredWeapon();
    helper->KilledZombie();
    helper->Report();
    ASSERT_EQ(failedConditions(), std::vector<std::string>{"Didn't steer left or right"});
    EXPECT_EQ(Analytics::Sent().back().Text("Control Scheme Idx"), "2");
    EXPECT_TRUE(Analytics::Sent().back().Has("ov:LevelEnds"));
}

TEST_F(AnalyticsHelperTest, StaticSendersFillTheirEvents) {
    loadRunScene();
    Analytics::ClearSent();
    // Both senders need something to describe, a campaign or today's challenge. Without it they
    // send nothing at all rather than an event with blank fields.
    AnalyticsHelper::SendBrandIntegrationEvent(0, "Title Screen Banner", 1, "Top middle", "Title Screen",
                                               0.0f);
    AnalyticsHelper::SendTrialOfTheValeEvent(AnalyticsHelper::TrialOfTheValeState::STARTED);
    EXPECT_TRUE(Analytics::Sent().empty());  // no campaign, no challenge

    BrandIntegrationManager* brand = BrandIntegrationManager::Instance();
    ASSERT_NE(brand, nullptr);
    // The configuration has to hold a value before its fields can be reached through the arrow on
    // the next line.
    brand->config = BrandIntegrationManager::Config{};
    brand->config->brandID = "acme";
    brand->isReady = true;
    PlayerProfile::SetInt(PlayerProfile::CloudId::timesPlayed, 3);
    // The last argument is a time one hour ahead on the engine's clock, 3600 * 1000 milliseconds.
    storeCampaignEntry("https://cdn.example.test/a.hfpack", 1, 1, engine::Clock::utcMillis() + 3600 * 1000);
    // One text argument is empty and the event then has no Placement attribute, whereas Converted
    // does arrive, as the text "null". Receivers see a difference between a missing attribute and
    // a null one.
    AnalyticsHelper::SendBrandIntegrationEvent(-1, "Results", 2, "", "Results Screen", 1.5f);
    const AnalyticEvent& ad = Analytics::Sent().back();
    EXPECT_EQ(ad.Name, "Ad Campaign Event");
    EXPECT_EQ(ad.Text("Brand"), "acme");
    EXPECT_EQ(ad.Text("Campaign ID"), "acme");
    EXPECT_EQ(ad.Text("Converted"), "null");
    EXPECT_EQ(ad.Text("Impression Seconds"), "1.5");
    EXPECT_EQ(ad.Text("Impression Count"), "2");
    EXPECT_FALSE(ad.Has("Placement"));

    // The helper returns the challenge it stored, so the content text can be set on that same
    // object before the event is sent.
    hftest::setTodaysChallenge(*hf::core::manager<DailyChallengeManager>(*root),
                               DailyChallengeManager::ContentType::DOG, Hollowfield::GAME_MODE::CLASSIC,
                               false, "dc7", DailyChallengeManager::CriteriaType::DISTANCE)
        .content = "wolf";
    // State, criteria and type are sent as the names of their enum members, so renaming a member
    // changes what the receivers get.
    AnalyticsHelper::SendTrialOfTheValeEvent(AnalyticsHelper::TrialOfTheValeState::COMPLETE);
    const AnalyticEvent& trial = Analytics::Sent().back();
    EXPECT_EQ(trial.Name, "Trial Of The Vale");
    EXPECT_EQ(trial.Text("Trial State"), "COMPLETE");
    EXPECT_EQ(trial.Text("Trial ID"), "dc7");
    EXPECT_EQ(trial.Text("Trial Criteria"), "DISTANCE");
    EXPECT_EQ(trial.Text("Trial Type"), "DOG");
    EXPECT_EQ(trial.Text("Trial Content"), "wolf");

    // The origin keeps its underscore: only event and attribute names are rewritten with blanks,
    // not values taken from enum names.
    AnalyticsHelper::SendIVIEvent(AnalyticsHelper::IVIOrigin::Perks_Screen);
    EXPECT_EQ(Analytics::Sent().back().Text("IVIOrigin"), "Perks_Screen");
    AnalyticsHelper::SendDailyChallengeEvent(4);
    EXPECT_EQ(Analytics::Sent().back().Name, "challenge");
    EXPECT_EQ(Analytics::Sent().back().Text("Daily Challenge version"), "1.0");
    EXPECT_EQ(Analytics::Sent().back().Text("Daily Challenge Progression"), "4");
}

TEST_F(AnalyticsHelperTest, APopupReportsItsFunnelStepOncePerDismissalWhenAboveZero) {
    auto& go = engine::GameObject::create("Popup");
    auto& popup = go.addComponent<script_popup>();
    auto& funnel = go.addComponent<PopupFunnelEventController>();
    funnel.m_eventType = FunnelEventManager::EventType::PlayerProgress;
    // A controller without a popup on the same object has nothing to listen to and turns itself
    // off.
    auto& lone = engine::GameObject::create("NoPopup").addComponent<PopupFunnelEventController>();
    EXPECT_FALSE(lone.enabled());
    auto funnels = [] {
        int n = 0;
        // rfind with position 0 matches only at the start of the name, and the comparison adds 1
        // or 0 to the count.
        for (const auto& e : Analytics::Sent()) n += e.Name.rfind("funnel.", 0) == 0;
        return n;
    };
    // The event is raised when the manager has dismissed the shown popup.
    script_popupManager& manager = *script_popupManager::Instance();
    // The table is indexed by the enum's value, so it must reach one past GENERIC before that slot
    // is written.
    manager.popups.resize(std::size_t(script_popupManager::POPUPS::GENERIC) + 1);
    manager.popups[std::size_t(script_popupManager::POPUPS::GENERIC)] = &popup;
    auto showAndDismiss = [&] {
        manager.LaunchPopup(script_popupManager::POPUPS::GENERIC, false);
        popup.Dismiss();
    };
    Analytics::ClearSent();
    // Neither -99 nor 0 is above zero, so both popups are dismissed without a funnel event.
    for (int step : {-99, 0}) {
        funnel.m_funnelProgression = step;
        showAndDismiss();
    }
    EXPECT_EQ(funnels(), 0);
    funnel.m_funnelProgression = 5;
    showAndDismiss();
    // The popup was already dismissed, so this second call must leave the count at one.
    popup.Dismiss();  // not shown: nothing is dismissed and nothing is sent
    ASSERT_EQ(funnels(), 1);
    EXPECT_EQ(Analytics::Sent().back().Name, "funnel.PlayerProgress");
    EXPECT_EQ(Analytics::Sent().back().Text("Progression"), "5");
}

}  // namespace
}  // namespace hftest
