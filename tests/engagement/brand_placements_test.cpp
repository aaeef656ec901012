// Where a campaign shows: items hidden while it is unavailable or without their picture, the
// results popup's impressions and links, the in-run popup (and the queue told at once when it
// plays nothing), and the armour spawner armed by a shown item.
#include <gtest/gtest.h>

#include <algorithm>

#include "engagement/AdManager.h"
#include "engagement/BrandIntegrationManager.h"
#include "engagement/BrandPlacements.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engagement/analytics/Analytics.h"
#include "engine/AppInfo.h"
#include "engine/Clock.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "engine/ui/Driver.h"
#include "engine/ui/SpriteImage.h"
#include "engine/ui/UIButton.h"
#include "platform/UrlOpener.h"
#include "run/RunFixture.h"
#include "run/script_bonusAction.h"
#include "run/script_bonusPool.h"
#include "store/script_storeMenu.h"
#include "support/BrandCampaign.h"
#include "ui/Content.h"
#include "ui/hud/InGamePopupManager.h"
#include "ui/hud/script_HUDMenu.h"
#include "ui/popups/script_popupManager.h"

namespace hftest {
namespace {

using POPUPS = script_popupManager::POPUPS;
using Tavlin::Analytics::AnalyticEvent;
using Tavlin::Analytics::Analytics;
// The served bundle and the stored campaign entry both use this address, so they speak of the same
// campaign.
constexpr const char* kUrl = "https://cdn.example.test/brand/spring.hfpack";

// The fixture loads a run scene before any campaign is served, so the scene's own banner and
// armour spawner start hidden and unarmed. Tests then serve a campaign, make the player eligible,
// and either raise the event or load the scene again.
class BrandPlacementsTest : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        hf::ui::registerContent(eng());
        // As a static member the hook would carry over into other tests, so it is saved here and
        // restored in TearDown. Left null, expiry is decided by the stored entry that
        // makeEligible() writes.
        savedCheck = BrandIntegrationManager::checkLocalExpiration;
        BrandIntegrationManager::checkLocalExpiration = nullptr;
        loadRunScene();
        brand = BrandIntegrationManager::Instance();
        ASSERT_NE(brand, nullptr);
        // The count is never reset, and more than one item can arm the spawner, so tests ask for 0
        // or for at least 1 and not for an exact number.
        root->showBrandArmor.add([this] { ++armed; });
        // Events sent while the scene was loading are dropped, so the counts in a test start from
        // nothing.
        Analytics::ClearSent();
    }
    void TearDown() override {
        BrandIntegrationManager::checkLocalExpiration = savedCheck;
        // One test takes the device offline; the connection is put back here so that later tests
        // can open links.
        engine::AppInfo::current().internetReachability = engine::NetworkReachability::ViaLocalArea;
        RunFixture::TearDown();
    }
    // Serving a changed campaign at the same address also works: its bytes give another checksum,
    // so the manager loads it anew. Readiness is checked here because every test that calls this
    // builds on it.
    void serve(const BrandCampaign& c) {
        engine::ContentBundleCache::current().serve(kUrl, c.bundle());
        brand->DownloadPayload(kUrl, 3, c.crc());
        runFrames(6);
        ASSERT_TRUE(brand->IsReady());
    }
    // Being ready is not enough to show. The rule also wants three games played and a stored entry
    // that has not ended; this one ends in 3600 * 1000 ms, one hour.
    void makeEligible() {
        PlayerProfile::SetInt(PlayerProfile::CloudId::timesPlayed, 3);
        storeCampaignEntry(kUrl, 3, 1, engine::Clock::utcMillis() + 3600 * 1000);
    }
    // Wired before it wakes, as a scene builds it.
    template <typename Item>
    Item& item(const char* name) {
        // Waking is put off until this scope closes on return. Without it the item would decide
        // whether to show before brandImage is set. Once item() returns, the item has already
        // woken and made its first decision.
        engine::Engine::BuildScope build(eng());
        auto& g = engine::GameObject::create(name);
        auto& i = g.addComponent<Item>();
        i.brandImage = &g.addComponent<engine::SpriteImage>();
        return i;
    }
    // Converted is compared as text and takes three forms in these tests: "null" for a banner or
    // armour impression, "0" for the results popup being shown, and "1" for a link that was
    // opened. Both fields must match for an event to count.
    static int campaignEvents(const std::string& type, const std::string& converted) {
        const auto& sent = Analytics::Sent();
        return int(std::count_if(sent.begin(), sent.end(), [&](const AnalyticEvent& e) {
            return e.Name == "Ad Campaign Event" && e.Text("Impression Type") == type &&
                   e.Text("Converted") == converted;
        }));
    }
    // The true argument includes inactive objects, which is needed because the tests also look at
    // the banner while it is hidden.
    BrandInGameNotification* hudBanner() {
        return script_HUDMenu::instance()->getComponentInChildren<BrandInGameNotification>(true);
    }
    // The spawner is looked up by name on each call, since loadRunScene() builds a new one and a
    // kept reference would point into the old scene.
    static BrandIntegrationArmorSpawner& armourSpawner() {
        engine::GameObject* g = engine::GameObject::find("BrandArmorSpawner");
        EXPECT_NE(g, nullptr);
        return *g->getComponent<BrandIntegrationArmorSpawner>();
    }
    // The button reaches its target by method name, as scene buttons do, so a tap tests that
    // wiring as well as the method. The name must be spelled exactly as the target knows it.
    static engine::UIButton& buttonFor(engine::Behaviour& target, const char* method) {
        auto& b =
            engine::GameObject::create(std::string("button_") + method).addComponent<engine::UIButton>();
        b.scriptWithMethodToInvoke = &target;
        b.methodToInvoke = method;
        return b;
    }

    std::function<bool()> savedCheck;
    BrandIntegrationManager* brand = nullptr;
    int armed = 0;
};

TEST_F(BrandPlacementsTest, AnUnavailableCampaignHidesEveryItemAndArmsNothing) {
    serve(BrandCampaign{});  // loaded, but the rule's three games are not played
    auto& menu = item<BrandMainMenuBanner>("menuBanner");
    auto& armoury = item<BrandArmouryBanner>("armouryBanner");
    runFrames(2);
    EXPECT_FALSE(menu.gameObject().activeSelf());
    EXPECT_FALSE(armoury.gameObject().activeSelf());
    ASSERT_NE(hudBanner(), nullptr);
    EXPECT_FALSE(hudBanner()->gameObject().activeSelf());
    EXPECT_EQ(armed, 0);
    EXPECT_FALSE(armourSpawner().canSpawnProps);
    // The prop is default-made because the refusal must come from the unarmed spawner and not from
    // anything about the prop.
    const script_propsSpawner::PropInfo prop;
    EXPECT_FALSE(armourSpawner().CheckSpawnChance(prop));
}

// The items wake while the campaign is unavailable and hide. Once the player is eligible, one
// event lets each decide again: the menu banner has a picture and appears, the armoury banner has
// none and stays hidden.
TEST_F(BrandPlacementsTest, EachItemShowsOnlyWithItsPictureAndHiddenOnesComeBackOnTheEvent) {
    BrandCampaign c;
    c.settings.erase("armouryBanner");
    serve(c);
    auto& menu = item<BrandMainMenuBanner>("menuBanner");
    auto& armoury = item<BrandArmouryBanner>("armouryBanner");
    runFrames(2);
    EXPECT_FALSE(menu.gameObject().activeSelf());
    makeEligible();
    brand->ToggleBrandIntegrationFeature();  // a release build: only the event
    EXPECT_TRUE(menu.gameObject().activeSelf()) << "hidden items stay subscribed";
    EXPECT_EQ(menu.brandImage->textureName, "menu_banner.png");
    EXPECT_EQ(menu.urlLink, "https://acme.example.test/menu");
    EXPECT_FALSE(armoury.gameObject().activeSelf()) << "no armoury picture";
    EXPECT_TRUE(hudBanner()->gameObject().activeSelf());
    EXPECT_GE(armed, 1);
    EXPECT_TRUE(armourSpawner().canSpawnProps);
    const script_propsSpawner::PropInfo prop;
    EXPECT_TRUE(armourSpawner().CheckSpawnChance(prop));

    // The main-menu link, opened: one conversion; offline: the connection popup and none.
    auto& opener = hf::platform::UrlOpener::current();
    // A successful opening does two things: the opener receives the banner's own link and one
    // conversion is recorded.
    ASSERT_TRUE(engine::ui::tap(buttonFor(menu, "LaunchBrandLink")));
    EXPECT_EQ(opener.opened().back(), "https://acme.example.test/menu");
    EXPECT_EQ(campaignEvents("Title Screen Banner", "1"), 1);
    // Offline, the same call must neither open nor count, so conversions stay at 1 and the player
    // gets the generic popup instead.
    engine::AppInfo::current().internetReachability = engine::NetworkReachability::NotReachable;
    menu.LaunchBrandLink();
    EXPECT_EQ(campaignEvents("Title Screen Banner", "1"), 1);
    EXPECT_EQ(script_popupManager::Instance()->KindOf(script_popupManager::Instance()->GetActivePopup()),
              POPUPS::GENERIC);
}

// The scene from SetUp woke before there was a campaign, so the scene is loaded again here. Now
// banner and spawner both wake with the campaign already available, and no later event is there to
// arm the spawner.
TEST_F(BrandPlacementsTest, ARunSceneLoadedWhileTheCampaignShowsHasItsArmourArmed) {
    serve(BrandCampaign{});
    makeEligible();
    loadRunScene();
    runFrames(2);
    ASSERT_NE(hudBanner(), nullptr);
    EXPECT_TRUE(hudBanner()->gameObject().activeSelf());
    EXPECT_TRUE(armourSpawner().canSpawnProps) << "armed whichever of the two woke first";
}

TEST_F(BrandPlacementsTest, TheArmouryBannerShowsItsPictureAndItsTapOpensOnlyTheWebLinkSetOnIt) {
    serve(BrandCampaign{});
    makeEligible();
    // No frames are run after this line: the banner decides as it wakes, at the end of item(), so
    // its state can be checked at once.
    auto& armoury = item<BrandArmouryBanner>("armouryBanner");
    ASSERT_TRUE(armoury.gameObject().activeSelf()) << "decided when it first came on";
    EXPECT_EQ(armoury.brandImage->textureName, "armoury_banner.png");
    EXPECT_TRUE(armoury.urlLink.empty()) << "the campaign sets no armoury link";
    EXPECT_GE(armed, 1);

    struct Case {
        const char* link;
        bool opens;
    };
    const Case cases[] = {
        {"", false},
        {"https://acme.example.test/armoury", true},
        {"HTTP://acme.example.test/armoury?ref=store", true},
        {"javascript:alert(1)", false},
        {"acme://armoury", false},
    };
    auto& opener = hf::platform::UrlOpener::current();
    // One button serves all cases. The link is changed on the banner between taps, so this also
    // shows that the link is read at the tap and not when the button is wired.
    engine::UIButton& tap = buttonFor(armoury, "LaunchBrandLink");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        armoury.urlLink = c.link;
        // The opener keeps its whole list, so each case checks growth from this size: by one for a
        // link that opens, by none for the rest.
        const std::size_t before = opener.opened().size();
        ASSERT_TRUE(engine::ui::tap(tap));
        ASSERT_EQ(opener.opened().size(), before + (c.opens ? 1u : 0u));
        if (c.opens) {
            EXPECT_EQ(opener.opened().back(), c.link);
        }
    }
    EXPECT_EQ(campaignEvents("Banner", "1"), 0) << "the armoury banner reports no conversion";
}

// The store decides on its banner once, the first time it opens. Exactly one of two things must
// then happen: the brand item shows and sends one impression, or one banner advert is asked for.
TEST_F(BrandPlacementsTest, TheStoreBannerIsDecidedAtTheStoresFirstOpening) {
    struct Case {
        const char* name;
        bool campaign;
        bool withPicture;
        bool shows;
    };
    // The case without a campaign has to stay first. The manager, the games played and the stored
    // entry all last from one pass to the next, so after a case with a campaign there would still
    // be one.
    const Case cases[] = {
        {"no campaign", false, true, false},
        {"campaign without an armoury picture", true, false, false},
        {"campaign with an armoury picture", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene is needed for each case, because a store that had been opened would keep
        // its earlier decision.
        loadRunScene();  // a store popup that was never opened
        Analytics::ClearSent();
        BrandCampaign campaign;
        if (!c.withPicture) campaign.settings.erase("armouryBanner");
        if (c.campaign) {
            serve(campaign);
            makeEligible();
        }
        // The call count runs on across cases, so it is read before opening: the difference must
        // be 1 when the brand item is absent and 0 when it shows.
        const int adsBefore = AdManager::ShowBannerCalls();
        script_popupManager* popups = script_popupManager::Instance();
        auto* store = dynamic_cast<script_storeMenu*>(popups->LaunchPopup(POPUPS::STORE, true));
        ASSERT_NE(store, nullptr);
        runFrames(2);
        ASSERT_NE(store->brandIntergrationItem, nullptr);
        // The whole chain of parents is tested, not just the item's own switch, since the item
        // could be on inside something that is off.
        EXPECT_EQ(store->brandIntergrationItem->activeInHierarchy(), c.shows);
        EXPECT_EQ(AdManager::ShowBannerCalls(), adsBefore + (c.shows ? 0 : 1))
            << "banner adverts only without it";
        EXPECT_EQ(campaignEvents("Banner", "null"), c.shows ? 1 : 0);
        if (c.shows) {
            EXPECT_EQ(store->brandIntergrationItem->getComponent<engine::SpriteImage>()->textureName,
                      "armoury_banner.png");
        }
    }
}

TEST_F(BrandPlacementsTest, OnlyWebLinksOpen) {
    // LaunchLink needs no campaign and returns whether the link was opened. The opener's list is
    // checked after the refusals and before the good link, so it proves that none of them slipped
    // through.
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "intent://x", ""})
        EXPECT_FALSE(BrandMenuItem::LaunchLink(bad)) << bad;
    EXPECT_TRUE(hf::platform::UrlOpener::current().opened().empty());
    EXPECT_TRUE(BrandMenuItem::LaunchLink("https://acme.example.test/offer"));
}

TEST_F(BrandPlacementsTest, TheResultsPopupShowsTheBrandAndCountsEachOpenedLink) {
    serve(BrandCampaign{});
    makeEligible();
    script_popupManager* popups = script_popupManager::Instance();
    auto* popup = dynamic_cast<BrandResultsPopup*>(popups->LaunchPopup(POPUPS::BRAND_RESULTS_POPUP, true));
    ASSERT_NE(popup, nullptr);
    runFrames(2);
    // Showing the popup counts as one impression with Converted "0"; conversions are counted apart
    // from it, so opening links later does not change this number.
    EXPECT_EQ(campaignEvents("Gifting Interstitial", "0"), 1);
    EXPECT_EQ(popup->brandBackgroundImage->textureName, "results_bg.png");
    EXPECT_EQ(popup->armorImage->textureName, "results_armour.png");
    EXPECT_EQ(popup->urlLink, "https://acme.example.test/offer");
    // Two openings give two conversions and two opened links: repeats are counted and not merged
    // into one.
    popup->LaunchLink();
    popup->LaunchLink();
    EXPECT_EQ(campaignEvents("Gifting Interstitial", "1"), 2);
    EXPECT_EQ(hf::platform::UrlOpener::current().opened().size(), 2u);
    EXPECT_TRUE(popups->IsPopupLaunched(POPUPS::BRAND_RESULTS_POPUP)) << "the popup stays open";
    popup->Cancel();
    // The second of waiting gives a closing popup time to disappear, so finding it still there
    // means that Cancel did not start to close it.
    runSeconds(1);
    EXPECT_TRUE(popups->IsPopupLaunched(POPUPS::BRAND_RESULTS_POPUP)) << "Cancel does nothing";
    // The next button is the way out of this popup, and the wait lets it finish closing before the
    // check.
    popup->OnNextButtonPressed();
    runSeconds(1);
    EXPECT_FALSE(popups->IsPopupLaunched(POPUPS::BRAND_RESULTS_POPUP));
}

TEST_F(BrandPlacementsTest, TheInRunPopupPlaysWithoutABannerAndTellsTheQueueAtOnceWhenItPlaysNothing) {
    InGamePopupManager* queue = script_HUDMenu::instance()->inGamePopupMgr.get();
    ASSERT_NE(queue, nullptr);
    // Available, no in-run banner: it plays and is counted; the banner item stays hidden.
    BrandCampaign noBanner;
    // Without a banner picture the HUD item stays hidden, but the popup needs only an available
    // campaign, so the two must be decided separately.
    noBanner.settings.erase("inGameBanner");
    serve(noBanner);
    makeEligible();
    brand->ToggleBrandIntegrationFeature();
    EXPECT_FALSE(hudBanner()->gameObject().activeSelf());
    // Init() puts the queue back to its starting state before each half of the test, so nothing
    // queued earlier delays the popup under test.
    queue->Init();
    auto* popup = dynamic_cast<BrandIntegrationInGamePopup*>(
        queue->QueueUpPopups(InGamePopupManager::InGamePopupType::BRAND_INTEGRATION));
    ASSERT_NE(popup, nullptr);
    runFrames(2);
    EXPECT_EQ(popup->shown, 1);
    EXPECT_EQ(campaignEvents("Armour Pop Up", "null"), 1);

    // A banner, and the campaign gone: nothing plays, and the next popup is not held up.
    queue->Init();
    serve(BrandCampaign{});
    // Zero games make the campaign unavailable although its bundle is loaded, so the popup finds
    // nothing to play when its turn comes.
    PlayerProfile::SetInt(PlayerProfile::CloudId::timesPlayed, 0);
    // The queue reuses its popup object for this kind, which is why the pointer from the first
    // half can be asked for skipped below.
    queue->QueueUpPopups(InGamePopupManager::InGamePopupType::BRAND_INTEGRATION);
    InGamePopup* next = queue->QueueUpPopups(InGamePopupManager::InGamePopupType::MICRO_GOAL);
    ASSERT_NE(next, nullptr);
    // In the first frame the brand popup gives up its turn and sends no impression, so the count
    // stays at 1. In the second frame the queue starts the next popup. Without the early notice
    // the queue would go on waiting for a popup that never plays.
    runFrames(1);
    EXPECT_EQ(popup->skipped, 1);
    EXPECT_EQ(campaignEvents("Armour Pop Up", "null"), 1);
    runFrames(1);
    EXPECT_TRUE(next->gameObject().activeSelf()) << "the queue went on";
}

TEST_F(BrandPlacementsTest, APlacedArmourWearsTheBrandsVest) {
    serve(BrandCampaign{});
    makeEligible();
    BrandIntegrationArmorSpawner& spawner = armourSpawner();
    ASSERT_FALSE(spawner.PropPool().empty());
    engine::GameObject& prop = *spawner.PropPool().front();
    // ResetScripts is what places a pooled prop, and it is also where the pickup goes live and the
    // vest gets its texture, so the checks only hold after this call.
    spawner.ResetScripts(prop, {0.0f, 0.0f, 40.0f});
    auto* pickup = prop.getComponentInChildren<script_bonusAction>(true);
    ASSERT_NE(pickup, nullptr);
    EXPECT_TRUE(pickup->onPlayfield);
    const engine::Transform* vest = prop.transform().find("grave_assault_vest");
    ASSERT_NE(vest, nullptr);
    // The comparison is with the very texture held by the config, not with a picture that looks
    // the same.
    EXPECT_EQ(vest->gameObject().getComponent<engine::Renderer>()->material()->mainTexture(),
              brand->config->bodyArmourTexture);
}

}  // namespace
}  // namespace hftest
