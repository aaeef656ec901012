// The store's small widgets: the rare-set countdown, the store-list items for real money and
// for free coins, the store page buttons and links.
#include <gtest/gtest.h>

#include <chrono>

#include "core/app/Managers.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/Links.h"
#include "engagement/AdManager.h"
#include "engagement/ExtrasSettings.h"
#include "engine/Animation.h"
#include "engine/AppInfo.h"
#include "engine/Clock.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteText.h"
#include "platform/WebPageBridge.h"
#include "progression/perks/script_perkManager.h"
#include "store/ArmouryButton.h"
#include "store/Content.h"
#include "store/DonationsData.h"
#include "store/PurchaseFixture.h"
#include "store/SpecialsData.h"
#include "store/StoreWidgets.h"
#include "store/script_perkStoreItem.h"
#include "ui/UIHelpers.h"

namespace hftest {
namespace {

using namespace std::chrono_literals;
// Milliseconds, to match expiryMillis: 86,400,000 a day, held in 64 bits so that it can be added
// to a UTC time without narrowing.
constexpr std::int64_t kDay = 24LL * 3600 * 1000;

// Works on live offers and the widgets that show them. A test normally sets the offer through
// rareSet and then builds the widget, but several set it again afterwards to see an existing
// widget follow the change.
class StoreWidgetsTest : public PurchaseFixture {
  protected:
    // The store's content is registered with the engine the base fixture provides, so the base
    // SetUp has to come first.
    void SetUp() override {
        PurchaseFixture::SetUp();
        hf::store::registerContent(eng());
    }
    // A live offer ending that many milliseconds from now, as the inbox readers make one.
    template <typename Offer>
    Offer& live(const char* name, const std::string& id, std::int64_t millisLeft) {
        // Offers are found by object name. A second call with the same name renews the existing
        // object, so there is never a second one, and references to the offer stay good. An object
        // already bearing that name must carry the Offer component, as the result is dereferenced
        // unchecked.
        engine::GameObject* go = engine::GameObject::find(name);
        auto& offer =
            go ? *go->getComponent<Offer>() : engine::GameObject::create(name).addComponent<Offer>();
        offer.SetId = id;
        // The expiry is an absolute time taken from the engine's clock at this call, so the time
        // left shrinks as that clock moves on.
        offer.expiryMillis = engine::Clock::utcMillis() + millisLeft;
        return offer;
    }
    void rareSet(std::int64_t millisLeft) {
        SpecialsData::Instance().ActiveRareSet(
            &live<RareSetData>(RareSetData::kObjectName, "harvest_set", millisLeft));
    }
    // The widget as a banner, or on the menus' armoury button template.
    StoreButtonPopulator& widget(bool armoury) {
        // Both branches run two frames before returning, so the widget has had its start and an
        // update by the time a test reads it.
        if (armoury) {
            engine::GameObject& screen = engine::GameObject::create("Screen");
            auto* w = hf::store::BuildArmouryButton(screen).getComponent<StoreButtonPopulator>();
            runFrames(2);
            return *w;
        }
        // The banner has no builder here, so its parts are made by hand. Every field must be set
        // before runFrames, where the widget begins to use them.
        engine::GameObject& go = engine::GameObject::create("StoreButton");
        auto& w = go.addComponent<StoreButtonPopulator>();
        w.iconParent = &engine::createChild(go, "icon");
        w.newIcon = &engine::createChild(go, "new");
        // The animation sits on the group and the text is its child. pulsing() and the countdown
        // checks therefore go through the text's parent, and moving the text elsewhere would break
        // them.
        engine::GameObject& group = engine::createChild(go, "countdown");
        group.addComponent<engine::Animation>().addClip(
            engine::AnimationClip(std::string(StoreButtonPopulator::kPulseClip), 1.0f));
        w.countdownTimer = &engine::createChild(group, "value_timer").addComponent<engine::SpriteText>();
        w.OfferEnds = &engine::createChild(go, "txt_offerEnds").addComponent<engine::SpriteText>();
        runFrames(2);
        return w;
    }
    // Gives the object to destroy with the widget: the parent when there is one, as for a button
    // built under a screen, or else the widget's own object. It climbs one level and no further.
    static engine::GameObject& root(StoreButtonPopulator& w) {
        engine::Transform* parent = w.transform().parent();
        return parent ? parent->gameObject() : w.gameObject();
    }
    static bool pulsing(StoreButtonPopulator& w) {
        return w.countdownTimer->transform()
            .parent()
            ->gameObject()
            .getComponent<engine::Animation>()
            ->isPlaying(StoreButtonPopulator::kPulseClip);
    }
    // Reports the last child, so when an icon is added behind an older one the newer is named. The
    // check for zero comes first because the count is unsigned and subtracting 1 from 0 would wrap
    // round.
    static std::string icon(StoreButtonPopulator& w) {
        engine::Transform& parent = w.iconParent->transform();
        return parent.childCount() ? parent.child(parent.childCount() - 1)->gameObject().name() : "none";
    }
};

// The four cases stand on the two limits: 20 days is beyond two weeks and shows the new flag, 13
// shows the countdown, 6 adds the pulse. At 0 days the countdown is still shown but no longer
// pulses, so the pulse has a lower limit too.
TEST_F(StoreWidgetsTest, TheCountdownShowsFromTwoWeeksAndPulsesInTheLastWeek) {
    struct Case {
        std::int64_t days;
        bool newFlag, countdown, pulse;
    } cases[] = {
        {20, true, false, false}, {13, false, true, false}, {6, false, true, true}, {0, false, true, false}};
    for (bool armoury : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(armoury ? "armoury button" : "banner");
            // Set before the widget is built, so that it finds the offer when it starts.
            rareSet(c.days * kDay);
            StoreButtonPopulator& w = widget(armoury);
            EXPECT_EQ(w.newIcon->activeSelf(), c.newFlag) << c.days << " days";
            EXPECT_EQ(w.countdownTimer->transform().parent()->gameObject().activeSelf(), c.countdown)
                << c.days;
            EXPECT_EQ(pulsing(w), c.pulse) << c.days << " days";
            EXPECT_EQ(icon(w), "rareset_harvest_armory(Clone)");
            // The armoury button words its offer through ArmouryTimer, which has its own test
            // below.
            if (!armoury) {
                EXPECT_EQ(w.OfferEnds->text(), "Offer ends in");
            }
            // Removes the whole widget and lets a frame pass for the destruction to take effect,
            // so that the next case starts without the old one. The offer's object stays and is
            // renewed by rareSet.
            engine::destroy(root(w));
            runFrames(1);
        }
}

// Uses one widget throughout: the offer goes from 20 days to 3, and the wording and the timer icon
// have to change with it.
TEST_F(StoreWidgetsTest, TheArmouryButtonCallsAFreshSetNewAndAnOlderOneEnding) {
    rareSet(20 * kDay);
    StoreButtonPopulator& fresh = widget(true);
    auto timerText = [](StoreButtonPopulator& w) {
        return w.ArmouryTimer->transform()
            .find("txt_timer")
            ->gameObject()
            .getComponent<engine::SpriteText>()
            ->text();
    };
    auto timerIcon = [](StoreButtonPopulator& w) {
        return w.ArmouryTimer->transform().find("img_icon_timer")->gameObject().activeSelf();
    };
    EXPECT_EQ(timerText(fresh), "New rare set!");
    EXPECT_FALSE(timerIcon(fresh));
    EXPECT_FALSE(fresh.countdownTimer->gameObject().activeSelf());
    // No frame runs between this call and the checks, so the widget has to react within
    // ActiveRareSet itself and not at its next update.
    rareSet(3 * kDay);
    EXPECT_EQ(timerText(fresh), "Offer ends in");
    EXPECT_TRUE(timerIcon(fresh));
}

// The donation takes the place of the rare set's icon as soon as it becomes active, although the
// rare set is still running. From then on DonationOverride keeps the artwork, even when the
// campaign is gone and a rare set is announced again.
TEST_F(StoreWidgetsTest, DonationArtworkStaysAfterTheCampaignEnds) {
    rareSet(10 * kDay);
    StoreButtonPopulator& w = widget(false);
    EXPECT_EQ(icon(w), "rareset_harvest_armory(Clone)");
    DonationsData::Instance().ActiveDonation(
        &live<DonationData>(DonationData::kObjectName, "shelter_drive", 5 * kDay));
    EXPECT_TRUE(w.DonationOverride);
    EXPECT_EQ(icon(w), "donation_shelter_armory(Clone)");
    EXPECT_EQ(w.OfferEnds->text(), "Campaign ends in");
    // Null ends the campaign. The new 12-day rare set after it is the event that could bring the
    // old icon back.
    DonationsData::Instance().ActiveDonation(nullptr);
    rareSet(12 * kDay);
    runFrames(2);
    EXPECT_TRUE(w.DonationOverride);
    EXPECT_EQ(icon(w), "donation_shelter_armory(Clone)");
    // icon() looks at the last child alone; this count shows that the harvest icon was really
    // removed and that nothing was added twice.
    EXPECT_EQ(w.iconParent->transform().childCount(), 1u);
}

// LinkFor is static and works on strings, so no engine fixture is needed. The second link has two
// placeholders and both must be replaced; the campaign is appended as "?c=" and left out
// altogether when empty.
TEST(UIStoreButtonLinkTest, EveryStorePlaceholderIsNamedAndTheCampaignAddedWhenThereIsOne) {
    struct Case {
        const char *link, *campaign, *url;
    } cases[] = {
        {"https://x.example/{store}/app", "", "https://x.example/play/app"},
        {"https://{store}.example/{store}", "", "https://play.example/play"},
        {"https://x.example/{store}", "spring", "https://x.example/play?c=spring"},
        {"https://x.example/app", "", "https://x.example/app"},
    };
    for (const Case& c : cases) EXPECT_EQ(UIStoreButtonLink::LinkFor(c.link, c.campaign), c.url) << c.link;
}

TEST_F(StoreWidgetsTest, StoreBadgesOpenTheStorePageFromTheSettings) {
    engine::GameObject& go = engine::GameObject::create("badges");
    auto& google = engine::createChild(go, "google").addComponent<engine::UIButton>();
    auto& badges = go.addComponent<StoreBadges>();
    badges.m_btnGoogleStore = &google;
    // Called by hand once the button field is set, since awake is what gives the button its method
    // to invoke.
    badges.awake();
    EXPECT_EQ(google.methodToInvoke, "OpenStoreGoogle");
    google.Activate();
    runFrames(1);
    auto& calls = hf::platform::WebPageBridge::current().calls;
    // Guards back() below, which is undefined on an empty vector.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().function, "QXOpenURL");
    EXPECT_EQ(calls.back().arguments,
              (std::vector<std::string>{"https://apps.example.com/google/com.hollowfield.hf", "", "0", "0"}));
}

// Builds store-list items one at a time and drives them by direct calls, so no list or pointer
// handling is needed unless a test is about it.
class StoreItemsTest : public PurchaseFixture {
  protected:
    // kind sets the flags that make an item something other than a coin pack. It is a plain
    // function pointer, so a lambda passed here cannot capture anything.
    script_perkStoreItem& item(const std::string& code, void (*kind)(script_perkStoreItem&) = nullptr) {
        engine::GameObject& go = engine::GameObject::create("item " + code);
        engine::GameObject& buy = engine::createChild(go, "BuyButton");
        buy.addComponent<engine::UIButton>();
        engine::createChild(buy, "value_purchasePackPrice").addComponent<engine::SpriteText>();
        // The object is inactive while its parts are filled in, so the item does not start before
        // it has its purchaseID and its kind. Switching it on earlier would start it as an item
        // without a code.
        go.setActive(false);
        auto& i = go.addComponent<script_perkStoreItem>();
        i.buyButton = buy.getComponent<engine::UIButton>();
        i.panelButton = &go.addComponent<engine::UIButton>();
        i.description = &engine::createChild(go, "description").addComponent<engine::SpriteText>();
        i.purchaseID = code;
        if (kind) kind(i);
        go.setActive(true);
        runFrames(2);
        return i;
    }
    // Hands the event straight to the item; the type of event is the one field set.
    static void tap(script_perkStoreItem& i) {
        engine::POINTER_INFO p;
        p.evt = engine::POINTER_INFO::INPUT_EVENT::TAP;
        i.OnInput(p);
    }
};

// The item gets its amount and its text from the purchase code alone: nothing but
// "hf.tokens_small" is given, and 1000 and "1,000 coins" come out.
TEST_F(StoreItemsTest, ACoinPackItemDescribesItsCoinsAndIsToldOfItsPurchase) {
    open(POPUPS::STORE);
    script_perkStoreItem& pack = item("hf.tokens_small");
    EXPECT_EQ(pack.tokenAmount, 1000);
    EXPECT_EQ(pack.description->text(), "1,000 coins");
    pack.RefreshPrice(false);
    EXPECT_EQ(pack.pricing->text(), "€0.99");
    pack.RefreshPrice(true);
    EXPECT_EQ(pack.pricing->text(), "Pending");

    // The balance is compared with its earlier value, so the test doesn't depend on what a new
    // profile starts with: the purchase must add exactly 1000.
    const int before = Money::GetAmount();
    tap(pack);
    runFrames(4);
    EXPECT_EQ(last().result, "bought");
    EXPECT_EQ(Money::GetAmount(), before + 1000);
    EXPECT_EQ(pack.purchaseCallbacks, 1);

    // A failed purchase changes nothing.
    pack.PurchaseCallback(false, false);
    EXPECT_EQ(pack.purchaseCallbacks, 1);

    engine::destroy(pack.gameObject());
    runFrames(1);
    // Destroying the item also takes it out of the purchase manager, which would otherwise keep an
    // entry for an object that is gone.
    EXPECT_EQ(manager->GetItem(full("hf.tokens_small")), nullptr);
}

TEST_F(StoreItemsTest, WithoutInternetATapStartsNoPurchase) {
    script_perkStoreItem& pack = item("hf.tokens_medium");
    // The connection goes after the item is built, so what is tested is the check made at the tap.
    // The player gets a generic popup and the store receives no purchase call.
    engine::AppInfo::current().internetReachability = engine::NetworkReachability::NotReachable;
    tap(pack);
    runFrames(4);
    EXPECT_EQ(top(), POPUPS::GENERIC);
    EXPECT_EQ(storeCalls("Purchase " + full("hf.tokens_medium")), 0);
}

// An owned item stands down in one of two ways: the doubler stays in place with its buy button
// hidden and its panel in another state, while the ads-off item leaves the list.
TEST_F(StoreItemsTest, OwnedDoublerAndAdsOffItemsStandDown) {
    hf::core::manager<script_perkManager>()->DoublerPurchased();
    script_perkStoreItem& doubler = item("hf.doubler", [](script_perkStoreItem& i) { i.doubler = true; });
    EXPECT_EQ(doubler.description->text(), "Double every coin you earn");
    doubler.Init();
    EXPECT_FALSE(doubler.buyButton->gameObject().activeSelf());
    EXPECT_EQ(int(doubler.panelButton->controlState()), 2);

    engine::GameObject& listObject = engine::GameObject::create("list");
    auto& list = listObject.addComponent<engine::SpriteScrollList>();
    script_perkStoreItem& ads = item("hf.disableads", [](script_perkStoreItem& i) { i.disableAds = true; });
    auto& entry = ads.gameObject().addComponent<engine::SpriteListItem>();
    // The list holds the SpriteListItem on the item's own object, and that is what Init has to
    // find in order to remove the item. Init may be called again: it looks at the current state
    // each time.
    list.AddItem(entry);
    ads.Init();
    EXPECT_EQ(list.Count(), 1) << "ads still on: the item stays";
    AdManager::DisableAdsPurchased();
    ads.Init();
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(StoreItemsTest, FreeCoinsItems) {
    engine::GameObject& go = engine::GameObject::create("free");
    engine::GameObject& panel = engine::createChild(go, "panel");
    // The button lies one level down under "panel" and is never assigned to the item. Init has to
    // find it by name among the deeper children, which the check on storeItemButton proves.
    auto& button = engine::createChild(panel, "PurchasePackButton").addComponent<engine::UIButton>();
    auto& video = go.addComponent<script_freeCoinsStoreItem>();
    video.itemType = script_freeCoinsStoreItem::FREE_COINS_TYPE::VIDEO_ADS;
    video.coinRewardLabel = &engine::createChild(go, "reward").addComponent<engine::SpriteText>();
    video.Init(nullptr);
    EXPECT_EQ(video.storeItemButton.get(), &button);
    // The expected text is built from cost, so a change of the reward amount doesn't break the
    // test; the check that follows keeps it from passing with zero.
    EXPECT_EQ(video.coinRewardLabel->text(), "Get " + std::to_string(video.cost) + " coins");
    EXPECT_GT(video.cost, 0);

    // The settings outlive the engine: the test puts them back.
    const hf::engagement::ExtrasSettings previous = hf::engagement::ExtrasSettings::Current();
    hf::engagement::ExtrasSettings extras;
    extras.accountPage = "https://microblog.example.test/maker";
    hf::engagement::ExtrasSettings::SetCurrent(extras);
    std::vector<std::string> opened;
    // The opener records addresses instead of opening them. It holds a reference to the local
    // vector, so it has to be replaced before the test returns.
    Tavlin::Core::Links::SetOpener([&](const std::string& a) { opened.push_back(a); });
    int counterRefreshes = 0;
    UIHelpers::tokensUpdated.add([&] { ++counterRefreshes; });
    auto& follow = engine::GameObject::create("follow").addComponent<script_freeCoinsStoreItem>();
    follow.itemType = script_freeCoinsStoreItem::FREE_COINS_TYPE::TWITTER_FOLLOW;
    follow.removeItemWhenComplete = true;
    engine::GameObject& storeObject = engine::GameObject::create("store");
    follow.Init(&storeObject.addComponent<script_storeMenu>());
    const int before = Money::GetAmount();
    // One press does it all: it opens the account page, refreshes the coin counter once and,
    // because removeItemWhenComplete is set, destroys the item, which is gone after the next
    // frame.
    follow.OnButtonPressed();
    runFrames(1);
    EXPECT_EQ(opened, std::vector<std::string>{"https://microblog.example.test/maker"});
    EXPECT_EQ(counterRefreshes, 1);
    EXPECT_EQ(Money::GetAmount(), before) << "following pays nothing";
    EXPECT_EQ(engine::GameObject::find("follow"), nullptr) << "removed once done";

    // This kind removes itself in Init, with no press and without removeItemWhenComplete being
    // set.
    auto& soon = engine::GameObject::create("soon").addComponent<script_freeCoinsStoreItem>();
    soon.itemType = script_freeCoinsStoreItem::FREE_COINS_TYPE::COMING_SOON;
    soon.Init(nullptr);
    runFrames(1);
    EXPECT_EQ(engine::GameObject::find("soon"), nullptr);

    engine::AppInfo::current().internetReachability = engine::NetworkReachability::NotReachable;
    video.OnButtonPressed();
    EXPECT_EQ(top(), POPUPS::GENERIC);
    // The opener and the settings are shared by the whole program, so both are put back for later
    // tests. The checks above are all EXPECT, so even a failed one still reaches these lines; an
    // ASSERT would skip them.
    Tavlin::Core::Links::SetOpener({});
    hf::engagement::ExtrasSettings::SetCurrent(previous);
}

}  // namespace
}  // namespace hftest
