/*
 * Checks that a CTA event reports the totals as they stood before it, and that sending it then
 * raises the total of its own kind. Totals are kept in PlayerProfile under keys made from the
 * count type and the event name, while the session's impression count starts from zero. Events are
 * read back from the list in Analytics::Sent(), which tests clear before looking at what they
 * sent. The later tests cover the flow placement derived from the run and results state, and the
 * buttons that send events when shown or tapped.
 */
#include <gtest/gtest.h>

#include "engagement/analytics/CTAAnalyticGenerator.h"
#include "progression/results/ResultsManager.h"
#include "run/RunFixture.h"

namespace hftest {
namespace {

using Tavlin::Analytics::Analytics;
using G = CTAAnalyticGenerator;

class CTATest : public RunFixture {};

TEST_F(CTATest, EventsCarryTheCountsFromBeforeAndOnlyTheirOwnTotalGrows) {
    loadRunScene();
    Analytics::ClearSent();
    G::GenerateCTAAnalyticEvent("Coin Store Button", G::CountType::Conversion,
                                G::CTACategory::VistCurrencyStore, "Soft");
    const auto first = Analytics::Sent().back();
    EXPECT_EQ(first.Name, "CTA Event");
    EXPECT_TRUE(first.Has("ov:LevelEnds"));
    EXPECT_EQ(first.Text("ImpressionName"), "Coin Store Button");
    EXPECT_EQ(first.Text("CountType"), "Conversion");
    // The reported text matches the enumerator's spelling, so renaming the enumerator must not
    // change this string.
    EXPECT_EQ(first.Text("CTA_Category"), "VistCurrencyStore");
    EXPECT_EQ(first.Text("CTA_SubCategory"), "Soft");
    EXPECT_EQ(first.Text("ImpressionsThisSession"), "0");
    EXPECT_EQ(first.Text("FlowPlacement"), "PreGame");
    EXPECT_EQ(first.Text("RecentGameMode"), "CLASSIC");
    EXPECT_FALSE(first.Has("RecentScreen"));  // no menu panel
    // Text() gives "0" as a string, so only the variant check shows that the count is sent as an
    // integer.
    EXPECT_TRUE(std::holds_alternative<int>(*first.Find("Conversion Count")));
    EXPECT_EQ(first.Text("Conversion Count"), "0");
    EXPECT_EQ(first.Text("Impression Count"), "0");
    // The event said 0 and the stored total is now 1: the event is filled in first and the count
    // raised afterwards.
    EXPECT_EQ(PlayerProfile::GetIntUnsafe("cta_conversion_Coin Store Button"), 1);
    EXPECT_EQ(PlayerProfile::GetIntUnsafe("cta_impression_Coin Store Button"), 0);

    G::GenerateCTAAnalyticEvent("Coin Store Button", G::CountType::Impression,
                                G::CTACategory::VistCurrencyStore, "");
    G::GenerateCTAAnalyticEvent("Coin Store Button", G::CountType::Impression,
                                G::CTACategory::VistCurrencyStore, "");
    const auto& third = Analytics::Sent().back();
    // The first call left one conversion and the second one impression, so the third reports 1 and
    // 1. Its own impression is added after that, which brings the stored total to 2.
    EXPECT_EQ(third.Text("Conversion Count"), "1");
    EXPECT_EQ(third.Text("Impression Count"), "1");
    EXPECT_EQ(third.Text("ImpressionsThisSession"), "1");
    // An empty subcategory leaves the attribute out instead of sending it blank.
    EXPECT_FALSE(third.Has("CTA_SubCategory"));
    EXPECT_EQ(PlayerProfile::GetIntUnsafe("cta_impression_Coin Store Button"), 2);
    EXPECT_EQ(G::GetHistory("Coin Store Button").numImpressionsThisSession, 2);
}

TEST_F(CTATest, TotalsComeBackFromTheProfileButTheSessionCountStartsAgain) {
    // The profile is filled before GetHistory is first asked for this name, so the new history
    // starts from these totals.
    PlayerProfile::SetIntUnsafe("cta_impression_Video", 7);
    PlayerProfile::SetIntUnsafe("cta_conversion_Video", 2);
    CTAHistory& h = G::GetHistory("Video");
    EXPECT_EQ(h.totalImpressions, 7);
    EXPECT_EQ(h.totalConversions, 2);
    EXPECT_EQ(h.numImpressionsThisSession, 0);
    EXPECT_EQ(h.ImpressionProfileID(), "cta_impression_Video");
}

TEST_F(CTATest, FlowPlacementFollowsTheRunAndTheResults) {
    EXPECT_EQ(G::GetFlowPlacement(), G::FlowPlacement::PreGame);
    startPlaying();
    EXPECT_EQ(G::GetFlowPlacement(), G::FlowPlacement::InGame);
    // The placement is checked with a dead run and a current results slot together; neither is
    // tried alone here.
    move->currentState = script_moveAction::GameState::DEAD;
    ResultsSelector::Results()->currentIndex = 0;  // a slot plays
    EXPECT_EQ(G::GetFlowPlacement(), G::FlowPlacement::PostGame);
}

TEST_F(CTATest, ButtonsReportWhatTheyAreSetToAndSwitchVersions) {
    loadRunScene();
    // Hands the tap straight to the button, so no frame or screen position is involved.
    auto tap = [](engine::UIButton& b) {
        engine::POINTER_INFO ptr;
        ptr.evt = engine::POINTER_INFO::INPUT_EVENT::TAP;
        ptr.isTap = true;
        b.OnInput(ptr);
    };
    auto make = [](const char* name, bool impressions, bool conversions) -> CTAEventButton& {
        auto& go = engine::GameObject::create(name);
        // Kept inactive while it is put together. The component reads its settings when it wakes,
        // so waking it earlier would use the flags before they are set.
        go.setActive(false);
        go.addComponent<engine::UIButton>();
        auto& cta = go.addComponent<CTAEventButton>();
        cta.eventName = name;
        cta.category = G::CTACategory::IVI;
        cta.recordImpressions = impressions;
        cta.recordConversions = conversions;
        go.setActive(true);
        return cta;
    };
    CTAEventButton& silent = make("Silent", false, false);
    // With conversions off nothing is attached to the button's input, so the tap below has nothing
    // to call.
    EXPECT_EQ(silent.gameObject().getComponent<engine::UIButton>()->inputDelegateCount(), 0u);
    Analytics::ClearSent();
    silent.onBecameVisible();
    tap(*silent.gameObject().getComponent<engine::UIButton>());
    EXPECT_TRUE(Analytics::Sent().empty());

    CTAEventButton& video = make("Watch Video", true, true);
    video.onBecameVisible();
    tap(*video.button);
    // One event for becoming visible and one for the tap, in that order.
    ASSERT_EQ(Analytics::Sent().size(), 2u);
    EXPECT_EQ(Analytics::Sent()[0].Text("CountType"), "Impression");
    EXPECT_EQ(Analytics::Sent()[1].Text("CountType"), "Conversion");
    EXPECT_EQ(Analytics::Sent()[1].Text("ImpressionName"), "Watch Video");

    auto& regular = engine::GameObject::create("Regular").addComponent<engine::UIButton>();
    auto& cta = engine::GameObject::create("CTA").addComponent<engine::UIButton>();
    auto& holder = engine::GameObject::create("Holder");
    // Inactive for the same reason as above: waking switches the two buttons on and off, so both
    // references must be assigned first.
    holder.setActive(false);
    auto& state = holder.addComponent<CTAStateButton>();
    state.RegularBtn = &regular;
    state.CTABtn = &cta;
    holder.setActive(true);  // wakes: the plain version shows
    EXPECT_TRUE(regular.gameObject().activeSelf());
    EXPECT_FALSE(cta.gameObject().activeSelf());
    state.SetCallToAction(true);
    EXPECT_FALSE(regular.gameObject().activeSelf());
    EXPECT_TRUE(cta.gameObject().activeSelf());
    EXPECT_EQ(state.ActiveBtn(), &cta);
    // GetButton goes by its argument, not by the current state: the CTA version is showing, yet
    // false still gives the regular button.
    EXPECT_EQ(state.GetButton(false), &regular);
}

}  // namespace
}  // namespace hftest
