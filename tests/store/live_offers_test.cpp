// The live rare set and donation campaign: which row is current, what is on sale, the time left,
// the expiry timer and the events, the restore at start and the item decoration.
#include <gtest/gtest.h>

#include <string>

#include "core/Hollowfield.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "engine/AppInfo.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "store/DonationsData.h"
#include "store/LiveOffer.h"
#include "store/RareSetItemDisplay.h"
#include "store/SpecialsData.h"
#include "weapons/TableFixture.h"

namespace hftest {
namespace {

using LocalId = PlayerProfile::LocalId;
using namespace std::chrono_literals;

// Fixture with three rare sets and two campaigns. Row order matters: set_a and drive_a come first,
// so they are the rows shown when nothing else picks one. A test that wants to prove another
// source was used therefore picks a later row.
class LiveOffersTest : public TableFixture {
  protected:
    void SetUp() override {
        TableFixture::SetUp();
        writeResource("specials_data", table("specials",
                                             "  <s Enabled=\"true\" id=\"set_a\" colour=\"255\"/>\n"
                                             "  <s Enabled=\"true\" id=\"set_b\"/>\n"
                                             "  <s Enabled=\"true\" id=\"set_c\"/>\n"));
        writeResource("donations_data", table("donations",
                                              "  <d Enabled=\"true\" id=\"drive_a\"/>\n"
                                              "  <d Enabled=\"true\" id=\"drive_b\"/>\n"));
        // Both tables have to be written before this call, which starts the app on them.
        restartOnResources();
    }

    // An app root with the texts the countdowns use.
    Hollowfield& rootWithStrings() {
        // The root also carries weaponSpecialOverride, so the precedence test needs it even though
        // it checks no text. Each timer format has one {0} slot for the number, and the two texts
        // without a slot are the fallbacks shown when no time is left.
        engine::GameObject& go = engine::GameObject::create("Hollowfield");
        Hollowfield& root = go.addComponent<Hollowfield>();
        auto& strings = go.addComponent<StringTable>();
        std::string xml = "<strings>";
        // Only the first entry spells out std::pair. That fixes the element type of the list, and
        // the plain braces after it convert to it.
        for (const auto& [name, value] : {std::pair{"TXT_WEEK_TIMER_FORMAT", "{0}w"},
                                          {"TXT_DAY_TIMER_FORMAT", "{0}d"},
                                          {"TXT_HOUR_TIMER_FORMAT", "{0}h"},
                                          {"TXT_MINUTE_TIMER_FORMAT", "{0}m"},
                                          {"TXT_SECOND_TIMER_FORMAT", "{0}s"},
                                          {"TXT_LIMITEDOFFER", "Limited offer"},
                                          {"TXT_CAMPAIGN_ENDS", "Campaign ends in"}})
            xml += std::string("<entry><platform></platform><name>") + name + "</name><value>" + value +
                   "</value></entry>";
        strings.LoadStringTableFromText(xml + "</strings>");
        root.strings = &strings;
        return root;
    }
    // What an inbox reader does when a message switches a set on.
    RareSetData& goLive(const std::string& id, std::int64_t millisLeft, bool promo = false) {
        // One component is reused for the whole test, so a reference from an earlier goLive sees
        // the values of the latest call.
        if (!rareSet)
            rareSet = &engine::GameObject::create(RareSetData::kObjectName).addComponent<RareSetData>();
        // The fields are filled in before the set is made active, because change listeners read
        // SetId while ActiveRareSet runs. A negative millisLeft gives an offer that has already
        // ended.
        rareSet->SetId = id;
        rareSet->isPromo = promo;
        rareSet->expiryMillis = engine::Clock::utcMillis() + millisLeft;
        SpecialsData::Instance().ActiveRareSet(rareSet);
        return *rareSet;
    }
    static void storeRecord(LocalId record, hf::VariantDict entries) {
        PlayerProfile::SetLocalDictionary(record, std::make_shared<ProfileDictionary>(std::move(entries)));
    }
    static std::string current() {
        // GetRareSetData may return null, and "none" turns that into a value the tests can
        // compare.
        const SpecialsData::Data* row = SpecialsData::Instance().GetRareSetData();
        return row ? row->ID : "none";
    }

    // Null until the first goLive. The component belongs to its game object, so the fixture never
    // deletes it.
    RareSetData* rareSet = nullptr;
};

// Sources are stacked from the weakest up, with the weaker ones left in place, so each new result
// shows precedence and not just that the other sources are empty.
TEST_F(LiveOffersTest, TheCurrentSetIsTheOverrideThenTheLiveSetThenTheRecordThenTheFirstRow) {
    Hollowfield& root = rootWithStrings();
    EXPECT_EQ(current(), "set_a") << "nothing live or stored: the first row";
    storeRecord(LocalId::RareWeaponSetActive, {{"rare_set_id", hf::Variant("set_c")}});
    EXPECT_EQ(current(), "set_c");
    goLive("set_b", 60'000);
    EXPECT_EQ(current(), "set_b") << "the live set before the record";

    root.weaponSpecialOverride = "set_a";
    EXPECT_EQ(current(), "set_b") << "a release build ignores the override";
    // The override text is the same as two lines before. Only the build flag changes, so the flag
    // alone decides whether it counts.
    engine::AppInfo::current().setDebugBuild(true);
    EXPECT_EQ(current(), "set_a");
    root.weaponSpecialOverride = "no_such_set";
    EXPECT_EQ(current(), "none") << "an override names its row or none";
    // The build stays a debug one from here on, so a leftover override would hide the live set and
    // the record in the checks below.
    root.weaponSpecialOverride.clear();

    // The record still names set_c here. Getting no row shows that an unknown live id ends the
    // search and does not fall back to the record.
    rareSet->SetId = "gone_set";
    EXPECT_EQ(current(), "none") << "a live id without a row";
    // With no live set the lookup reaches the record again, which can now be tested with an
    // unknown id and then an empty one.
    SpecialsData::Instance().ActiveRareSet(nullptr);
    storeRecord(LocalId::RareWeaponSetActive, {{"rare_set_id", hf::Variant("gone_set")}});
    EXPECT_EQ(current(), "none") << "a stored id without a row";
    storeRecord(LocalId::RareWeaponSetActive, {{"rare_set_id", hf::Variant("")}});
    EXPECT_EQ(current(), "set_a") << "an empty stored id falls through to the first row";

    // Campaigns follow the same order without an override.
    DonationsData& campaigns = DonationsData::Instance();
    EXPECT_EQ(campaigns.GetDonationData()->ID, "drive_a");
    storeRecord(LocalId::DonationActive, {{"donation_id", hf::Variant("drive_b")}});
    EXPECT_EQ(campaigns.GetDonationData()->ID, "drive_b");
    auto& live = engine::GameObject::create(DonationData::kObjectName).addComponent<DonationData>();
    live.SetId = "drive_a";
    campaigns.ActiveDonation(&live);
    // The record still says drive_b, so drive_a can only come from the live campaign, although it
    // is also the first row.
    EXPECT_EQ(campaigns.GetDonationData()->ID, "drive_a");
}

TEST_F(LiveOffersTest, OnlyALivePromotionalSetPutsItsOwnCategoryOnSale) {
    const SpecialsData& sets = SpecialsData::Instance();
    // The record makes set_a the current row and marks it as promotional, yet the sale needs an
    // active RareSetData. A current row alone is not enough.
    storeRecord(LocalId::RareWeaponSetActive,
                {{"rare_set_id", hf::Variant("set_a")}, {"is_promo", hf::Variant(true)}});
    EXPECT_FALSE(sets.IsItemOnSale("set_a")) << "a stored record is not a live set";
    goLive("set_a", 60'000, false);
    EXPECT_FALSE(sets.IsItemOnSale("set_a"));
    goLive("set_a", 60'000, true);
    EXPECT_TRUE(sets.IsItemOnSale("set_a"));
    // The sale is matched against the id of the live set, so another set, the general categories
    // and an empty name stay at full price.
    for (const char* other : {"set_b", "WEAPON", "DOG", ""}) EXPECT_FALSE(sets.IsItemOnSale(other)) << other;
}

TEST_F(LiveOffersTest, ChangeEventsComeOnlyForALiveOffer) {
    SpecialsData& sets = SpecialsData::Instance();
    DonationsData& campaigns = DonationsData::Instance();
    std::vector<std::string> seen;
    // The listeners dereference their argument without a check, which holds only as long as
    // clearing an offer raises no event.
    sets.OnActiveSetChanged.add([&](RareSetData* s) { seen.push_back("set " + s->SetId); });
    campaigns.OnActiveDonationChanged.add([&](DonationData* d) { seen.push_back("donation " + d->SetId); });
    campaigns.OnDonationDataChanged.add([&] { seen.push_back("donation data"); });

    sets.ActiveRareSet(nullptr);
    campaigns.ActiveDonation(nullptr);
    EXPECT_TRUE(seen.empty()) << "none raises nothing; listeners keep their last state";
    RareSetData& live = goLive("set_b", 1000);
    EXPECT_EQ(sets.ActiveRareSet(), &live);
    auto& drive = engine::GameObject::create(DonationData::kObjectName).addComponent<DonationData>();
    drive.SetId = "drive_b";
    campaigns.ActiveDonation(&drive);
    // The vector also pins the order: a new campaign raises OnActiveDonationChanged first and
    // OnDonationDataChanged after it.
    EXPECT_EQ(seen, (std::vector<std::string>{"set set_b", "donation drive_b", "donation data"}));
    // Clearing a set that was live is silent too. The getter returns null, but the count stays at
    // the three events from before.
    sets.ActiveRareSet(nullptr);
    EXPECT_EQ(sets.ActiveRareSet(), nullptr);
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(LiveOffersTest, TheTimeLeftShowsAtMostTwoUnitsAndTheFallbackOnceNoneIsLeft) {
    rootWithStrings();
    const SpecialsData& sets = SpecialsData::Instance();
    EXPECT_EQ(sets.GetTimeRemaining(), "Limited offer") << "no live set";
    EXPECT_EQ(sets.GetTimeRemainingTimeSpan(), SpecialsData::TimeSpan::zero());
    struct Case {
        std::int64_t millisLeft;
        const char* shown;
    };
    // The first case is 219 hours, which is 1 week, 2 days and 3 hours. The two largest units are
    // kept and the 3 hours dropped, just as 3h 4m 5s loses its seconds. With 500 ms left no unit
    // reaches one, so the fallback text appears although the offer has not ended.
    for (const Case& c : {Case{(9 * 24 + 3) * 3600 * 1000LL, "1w 2d"},  // weeks and days, not hours
                          Case{(3 * 3600 + 4 * 60 + 5) * 1000LL, "3h 4m"}, Case{20'000, "20s"},
                          Case{61'000, "1m 1s"}, Case{500, "Limited offer"},  // no whole unit left
                          Case{-1000, "Limited offer"}}) {
        SCOPED_TRACE(c.millisLeft);
        goLive("set_a", c.millisLeft);
        EXPECT_EQ(sets.GetTimeRemaining(), c.shown);
        // The span keeps its milliseconds and its sign, unlike the text. The exact match works
        // because no frame runs between goLive and this check.
        EXPECT_EQ(sets.GetTimeRemainingTimeSpan(), std::chrono::milliseconds(c.millisLeft));
    }
    // The clock moves the countdown on.
    goLive("set_a", 21'000);
    // 21 s less the 2 s run here leaves 19 s, with no new call to ActiveRareSet: the time left is
    // worked out from the clock on each request.
    runSeconds(2.0);
    EXPECT_EQ(sets.GetTimeRemaining(), "19s");

    DonationsData& campaigns = DonationsData::Instance();
    EXPECT_EQ(campaigns.GetTimeRemaining(), "Campaign ends in");
    auto& drive = engine::GameObject::create(DonationData::kObjectName).addComponent<DonationData>();
    drive.expiryMillis = engine::Clock::utcMillis() + 2 * 3600 * 1000 + 30 * 60 * 1000;
    campaigns.ActiveDonation(&drive);
    EXPECT_EQ(campaigns.GetTimeRemaining(), "2h 30m");
    // The end is moved on the campaign that is already active, and the next request picks it up.
    drive.expiryMillis = engine::Clock::utcMillis() - 1;
    EXPECT_EQ(campaigns.GetTimeRemaining(), "Campaign ends in");
    // The span is not clamped at zero. One millisecond past the end it is negative, while the text
    // has gone back to the fallback.
    EXPECT_LT(campaigns.GetTimeRemainingTimeSpan(), DonationsData::TimeSpan::zero());
}

TEST_F(LiveOffersTest, TheExpiryCallbackFiresOnceAtTheEndInScaledTimeAndStandsStillAtTimeScaleZero) {
    RareSetData& live = goLive("set_a", 1000);
    int fired = 0;
    // The wait is set from expiryMillis, so the end has to be in place before the callback is
    // given.
    live.SetOnExpiredCallback([&] { ++fired; });
    runFrames(49);  // 0.98 s of 0.02 s frames
    EXPECT_EQ(fired, 0);
    runFrames(1);  // exactly 1 s
    EXPECT_EQ(fired, 1);
    runSeconds(5.0);
    EXPECT_EQ(fired, 1) << "once";

    // Paused game time: the UTC clock passes the end, the timer does not.
    live.expiryMillis = engine::Clock::utcMillis() + 1000;
    live.SetOnExpiredCallback([&] { ++fired; });
    engine::Time::setTimeScale(0.0f);
    // After 3 s at time scale zero the UTC clock is 2 s past the end, so TimeLeft is negative,
    // while the timer still has its whole second to wait.
    runSeconds(3.0);
    EXPECT_EQ(fired, 1);
    EXPECT_LT(live.TimeLeft(), LiveOfferData::TimeSpan::zero());
    engine::Time::setTimeScale(1.0f);
    // 0.9 s of scaled time is short of the one second, and the 0.2 s after it brings the total to
    // 1.1 s, so the callback fires in that second stretch.
    runSeconds(0.9);
    EXPECT_EQ(fired, 1);
    runSeconds(0.2);
    EXPECT_EQ(fired, 2);

    // A new end replaces the running wait; a null callback is allowed.
    live.expiryMillis = engine::Clock::utcMillis() + 1000;
    // The callbacks add 10 and 100 so that the total tells which one ran. If the first wait
    // survived, fired would be 12 after two seconds and not 2.
    live.SetOnExpiredCallback([&] { fired += 10; });
    live.expiryMillis = engine::Clock::utcMillis() + 3000;
    live.SetOnExpiredCallback([&] { fired += 100; });
    runSeconds(2.0);
    EXPECT_EQ(fired, 2);
    // 3.1 s in all passes the second end, and 2 + 100 = 102 shows that only the replacement fired.
    runSeconds(1.1);
    EXPECT_EQ(fired, 102);
    // The end is already 0.1 s in the past, so two frames are enough for a wait with nothing to
    // call to fall due.
    live.SetOnExpiredCallback(nullptr);
    runFrames(2);
}

TEST_F(LiveOffersTest, LiveOffersSurviveASceneLoad) {
    eng().registerScene("next", 1, [] {});
    RareSetData& live = goLive("set_b", 60'000, true);
    auto& drive = engine::GameObject::create(DonationData::kObjectName).addComponent<DonationData>();
    DonationsData::Instance().ActiveDonation(&drive);
    engine::GameObject::create("scenery");
    eng().loadSceneNow("next");
    runFrames(1);
    // Comparing addresses shows that the same objects are still active after the load, not copies
    // made again from a record.
    EXPECT_EQ(SpecialsData::Instance().ActiveRareSet(), &live);
    EXPECT_EQ(DonationsData::Instance().ActiveDonation(), &drive);
    // No record is stored and set_b is not the first row, so this answer depends on the live set
    // having survived.
    EXPECT_EQ(SpecialsData::Instance().GetRareSetData()->ID, "set_b");
    EXPECT_EQ(live.gameObject().name(), "RareSetData");
}

TEST_F(LiveOffersTest, AtStartAStoredOfferThatHasNotEndedIsLiveAgain) {
    // The two records end one millisecond either side of now, which tests the boundary between
    // restoring an offer and leaving it.
    const std::int64_t now = engine::Clock::utcMillis();
    storeRecord(LocalId::RareWeaponSetActive, {{"rare_set_id", hf::Variant("set_c")},
                                               {"expiry_date_time", hf::Variant(now + 1)},
                                               {"is_promo", hf::Variant(true)},
                                               {"splash_screen_override", hf::Variant("splash_night")}});
    storeRecord(LocalId::DonationActive,
                {{"donation_id", hf::Variant("drive_b")}, {"expiry_date_time", hf::Variant(now - 1)}});
    liveoffers::RestoreStoredOffers();
    const RareSetData* live = SpecialsData::Instance().ActiveRareSet();
    // A fatal check, since the lines below dereference the pointer.
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->SetId, "set_c");
    EXPECT_EQ(live->expiryMillis, now + 1);
    EXPECT_TRUE(live->isPromo);
    EXPECT_EQ(live->ExpiryDateTime().secondsSinceEpoch(), now / 1000);
    EXPECT_EQ(SpecialsData::Instance().SplashScreenOverride, "splash_night");
    EXPECT_TRUE(SpecialsData::Instance().IsItemOnSale("set_c"));
    EXPECT_TRUE(logContains("Loading Offline Rareset info."));
    EXPECT_EQ(DonationsData::Instance().ActiveDonation(), nullptr) << "ended: left for the inbox";
    EXPECT_TRUE(logContains("Refresh Donation Message."));
    // drive_b is not the first row, so the name must come from the record: an ended campaign is no
    // longer live but still selects the current row.
    EXPECT_EQ(DonationsData::Instance().GetDonationData()->ID, "drive_b") << "the record still names the row";
}

TEST_F(LiveOffersTest, TheItemDecorationShowsTheSetIconAndColourOrHidesTheGroup) {
    engine::GameObject& item = engine::GameObject::create("item");
    auto& display = item.addComponent<RareSetItemDisplay>();
    // Icon and border are children of the group, so switching the group off hides them both.
    display.rareSetGroup = &engine::createChild(item, "group");
    display.rareSetIconParent = &engine::createChild(*display.rareSetGroup, "icon");
    display.rareSetBorder = &engine::createChild(*display.rareSetGroup, "border");
    auto& border = display.rareSetBorder->addComponent<engine::Renderer>();
    border.setSharedMaterial(std::make_shared<engine::Material>());
    // An empty template is enough. Its path is the one GetIconAssetName builds from the folder,
    // the row's icon_a and the default ending _single.
    eng().registerTemplate("weapon_menu/Weapons/icon_a_single", [](engine::GameObject&) {});

    display.Init(nullptr);
    EXPECT_FALSE(display.rareSetGroup->activeSelf());
    EXPECT_EQ(display.rareSetIconParent->transform().childCount(), 0u);

    SpecialsData::Data row;
    row.iconPrefabname = "icon_a";
    row.colour = SpecialsData::Instance().GetByID("set_a")->colour;
    EXPECT_EQ(display.GetIconAssetName(row), "weapon_menu/Weapons/icon_a_single");
    display.Init(&row);
    EXPECT_TRUE(display.rareSetGroup->activeSelf());
    ASSERT_EQ(display.rareSetIconParent->transform().childCount(), 1u);
    EXPECT_EQ(display.rareSetIconParent->transform().child(0)->gameObject().name(), "icon_a_single(Clone)");
    // The table's colour 255 fills only the red channel. Channels are divided by 256, so a full
    // one is 255/256 and not 1.0, and alpha is 1.
    EXPECT_EQ(border.material()->color(), (engine::Color{255.0f / 256.0f, 0.0f, 0.0f, 1.0f}));
    // Only the built name is checked for this ending. No template is registered under it, so Init
    // is not run again.
    display.assetPostFix = "_double";
    EXPECT_EQ(display.GetIconAssetName(row), "weapon_menu/Weapons/icon_a_double");
}

}  // namespace
}  // namespace hftest
