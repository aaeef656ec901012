/*
 * Tests the app root: what it decides while it is being created, what it keeps afterwards, and how
 * it refuses a second copy of itself. Tests about a single decision use makeBareRoot, while those
 * that need the managers use makeRoot, which instantiates the full template. The root reads the
 * device, the render settings and the profile during creation, so a test must put these in place
 * first. Results are read from the root, the stored profile, the log and call counters in the
 * subsystems it starts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/app_root/AppRootFixture.h"
#include "core/content/script_cacheManager.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/ShaderConst.h"
#include "engagement/AdMediation.h"
#include "engagement/FacebookPhotos.h"
#include "engagement/InterstitialManager.h"
#include "engagement/NotificationHandler.h"
#include "engine/AppInfo.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteUIManager.h"
#include "progression/boards/LeaderboardManager.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/PurchaseManager.h"
#include "ui/popups/script_popupManager.h"

namespace {

using PP = PlayerProfile;
using engine::RuntimePlatform;

class AppRootTest : public hftest::AppRootFixture {};

TEST_F(AppRootTest, DeviceTierFollowsTheStoredSettingMemoryAndroidVersionAndProcessors) {
    struct Case {
        const char* name;
        // No value means the key is absent, as on a first launch, which is not the same as a
        // stored 0.
        std::optional<int> stored;
        int memoryMB;
        const char* os;
        int cpus;
        RuntimePlatform platform;
        bool fast;
        // The tier is written back to the profile, so a decision made at one start is the stored
        // setting of the next.
        int storedAfter;
    };
    const char* android10 = "Android OS 10 / API-29";
    // Memory splits at 1800 MB: 1799 is slow, 1800 is fast. With nothing stored, Android 8.1.0 or
    // a single processor also makes the device slow, while a version that cannot be read does not
    // count against it. Off Android the version and processor checks do not apply. A stored 1
    // skips those two checks but not the one for memory, so 1 GB turns it into 0. A stored 0 stays
    // slow even with 4 GB.
    const std::vector<Case> cases = {
        {"fresh, 1 GB", std::nullopt, 1024, android10, 8, RuntimePlatform::Android, false, 0},
        {"fresh, 1799 MB", std::nullopt, 1799, android10, 8, RuntimePlatform::Android, false, 0},
        {"fresh, 1800 MB", std::nullopt, 1800, android10, 8, RuntimePlatform::Android, true, 1},
        {"fresh, Android 8.1.0", std::nullopt, 2048, "Android OS 8.1.0 / API-27", 4, RuntimePlatform::Android,
         false, 0},
        {"fresh, Android 9", std::nullopt, 2048, "Android OS 9 / API-28", 4, RuntimePlatform::Android, true,
         1},
        {"fresh, Android 10", std::nullopt, 2048, android10, 4, RuntimePlatform::Android, true, 1},
        {"fresh, one processor", std::nullopt, 2048, android10, 1, RuntimePlatform::Android, false, 0},
        {"fresh, no third word", std::nullopt, 2048, "Android OS", 4, RuntimePlatform::Android, true, 1},
        {"fresh, third word not a number", std::nullopt, 2048, "Android OS Pie / API-28", 4,
         RuntimePlatform::Android, true, 1},
        {"fresh, old version off Android", std::nullopt, 2048, "Android OS 5.0 / API-21", 1,
         RuntimePlatform::WindowsPlayer, true, 1},
        {"stored 1, 1 GB", 1, 1024, android10, 8, RuntimePlatform::Android, false, 0},
        {"stored 1, 2 GB, old single-core", 1, 2048, "Android OS 5.0 / API-21", 1, RuntimePlatform::Android,
         true, 1},
        {"stored 0, 4 GB", 0, 4096, android10, 8, RuntimePlatform::Android, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cfg = defaultConfig();
        cfg.platform = c.platform;
        restart(cfg);
        // Device values and the stored setting go in after the restart and before makeBareRoot,
        // because creating the root is what picks the tier.
        engine::AppInfo& device = engine::AppInfo::current();
        device.systemMemoryMB = c.memoryMB;
        device.operatingSystem = c.os;
        device.processorCount = c.cpus;
        if (c.stored) PP::SetLocalInt(PP::LocalId::HIGH_DETAIL, *c.stored);
        makeBareRoot();
        EXPECT_EQ(Hollowfield::isDeviceFast(), c.fast);
        EXPECT_TRUE(PP::HasLocalKey(PP::LocalId::HIGH_DETAIL));
        EXPECT_EQ(PP::GetLocalInt(PP::LocalId::HIGH_DETAIL), c.storedAfter);
        // A fast device leaves the level of detail alone; a slow one never uses the finest.
        EXPECT_EQ(engine::QualitySettings::current().maximumLODLevel, c.fast ? 0 : 1);
    }
}

TEST_F(AppRootTest, SetDeviceFastStoresTheTierAndSetsTheLevelOfDetail) {
    Hollowfield& root = makeBareRoot();
    root.SetDeviceFast(false);
    EXPECT_FALSE(Hollowfield::isDeviceFast());
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::HIGH_DETAIL), 0);
    EXPECT_EQ(engine::QualitySettings::current().maximumLODLevel, 1);
    // Going back to fast has to write level 0 again; merely leaving the level alone, as start-up
    // does for a fast device, would keep the 1 set by the slow call.
    root.SetDeviceFast(true);
    EXPECT_TRUE(Hollowfield::isDeviceFast());
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::HIGH_DETAIL), 1);
    EXPECT_EQ(engine::QualitySettings::current().maximumLODLevel, 0);
}

TEST_F(AppRootTest, FogStartAndLengthArePublishedSquaredAndLinear) {
    engine::RenderSettings& render = engine::RenderSettings::current();
    // Set before the root is made, since the values are published to the shader globals during its
    // creation.
    render.fogStartDistance = 20.0f;
    render.fogEndDistance = 120.5f;
    render.fogColor = engine::Color(0.1f, 0.2f, 0.3f, 1.0f);
    makeBareRoot();
    const engine::ShaderGlobals& g = engine::ShaderGlobals::current();
    EXPECT_EQ(g.getFloat(ShaderConst::FOG_START()), 400.0f);
    // The squared length is the difference of the squares, 14520.25 - 400 = 14120.25, and not the
    // square of the linear length, 100.5 * 100.5 = 10100.25. These numbers fit a float exactly, so
    // comparing with EXPECT_EQ is sound.
    EXPECT_EQ(g.getFloat(ShaderConst::FOG_lENGTH()), 120.5f * 120.5f - 400.0f);
    EXPECT_EQ(g.getFloat(ShaderConst::FOG_START_LINEAR()), 20.0f);
    EXPECT_EQ(g.getFloat(ShaderConst::FOG_LENGTH_LINEAR()), 100.5f);
    EXPECT_EQ(g.getColor(ShaderConst::FOG_COLOR()), render.fogColor);
}

TEST_F(AppRootTest, TheZombiePackIsRestoredFromTheProfileElseDefault) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        std::string pack;
        const char* message;
    };
    for (const Case& c :
         {Case{"none stored", std::nullopt, "Default", "Loaded default zombie pack from profile"},
          Case{"stored", "Football", "Football", "Loaded zombie pack from profile: Football"}}) {
        SCOPED_TRACE(c.name);
        restart();
        // Stored before makeRoot, because the root takes the pack from the profile while it
        // starts.
        if (c.stored) PP::SetLocalString(PP::LocalId::ZOMBIE_PACK_CURRENT, *c.stored);
        Hollowfield& root = makeRoot();
        EXPECT_EQ(root.GetZombiePack(), c.pack);
        EXPECT_TRUE(engine::Log::contains(c.message));
    }
}

TEST_F(AppRootTest, SetZombiePackRaisesTheEventOnceBeforeTheNameChanges) {
    Hollowfield& root = makeBareRoot();
    std::vector<std::pair<std::string, std::string>> seen;  // (new name, name held at that moment)
    // Records the argument together with what the root answers at that moment, which shows whether
    // the event comes before or after the change.
    root.OnZombiePackChanged.add(
        [&](const std::string& name) { seen.emplace_back(name, root.GetZombiePack()); });
    // A new root already holds "Default", so this changes nothing and must stay silent. The second
    // "WW2" below is silent for the same reason.
    root.SetZombiePack("Default");
    EXPECT_TRUE(seen.empty());
    root.SetZombiePack("WW2");
    root.SetZombiePack("WW2");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "WW2");
    // While handlers run, GetZombiePack still gives the old name; a handler that needs the new one
    // has to use its argument.
    EXPECT_EQ(seen[0].second, "Default");
    EXPECT_EQ(root.GetZombiePack(), "WW2");
    EXPECT_EQ(PP::GetLocalString(PP::LocalId::ZOMBIE_PACK_CURRENT), "WW2");
}

TEST_F(AppRootTest, StartUpSetsUpManagersPurchasesAndTheAdCheckOnce) {
    // The count is read from the profile at start-up, so it has to be there before the root is.
    PP::SetInt(PP::CloudId::PLAYTHROUGHS, 3);
    Hollowfield& root = makeRoot();
    engine::GameObject& go = root.gameObject();
    EXPECT_EQ(Hollowfield::Instance(), &root);
    EXPECT_TRUE(go.persistent());
    EXPECT_EQ(root.GetPlaythroughs(), 3);
    EXPECT_TRUE(engine::Log::contains("Playthroughs: 3"));
    EXPECT_EQ(root.GetStoreMenuTab(), 6);
    EXPECT_EQ(root.GetLeaderBoard(), 0);
    EXPECT_EQ(root.GetLeaderboards(), go.getComponent<LeaderboardManager>());
    EXPECT_NE(root.GetLeaderboards(), nullptr);
    EXPECT_EQ(root.GetNotifications(), go.getComponent<NotificationHandler>());
    EXPECT_NE(root.GetNotifications(), nullptr);
    auto* google = go.getComponent<GooglePlayPurchaseManager>();
    ASSERT_NE(google, nullptr);
    EXPECT_TRUE(root.PurchaseManagerExists());
    EXPECT_EQ(root.Purchases(), google);
    EXPECT_TRUE(google->enabled());
    // Billing is set up during creation. The same count is checked again at the end of the test,
    // so a second setup in the first frame would show.
    EXPECT_EQ(google->billingSetups, 1);
    EXPECT_EQ(AdMediation::ValidateIntegrationCalls(), 1);
    EXPECT_NE(root.strings->EntryCount(), 0u);
    // By the end of one frame the links to the brand and ombrel managers must be filled.
    runFrames(1);
    EXPECT_EQ(go.getComponent<FacebookPurchaseManager>(), nullptr);
    EXPECT_EQ(root.GetFacebookPhotos(), go.getComponent<FacebookPhotos>());
    EXPECT_NE(root.brandIntegrationManager.get(), nullptr);
    EXPECT_NE(root.ombrelManager.get(), nullptr);
    EXPECT_EQ(google->billingSetups, 1);
}

TEST_F(AppRootTest, FirstActivationSetsTheFrameRateClearsTheIntroAndStartsInterstitialsOnce) {
    Hollowfield& root = makeBareRoot();
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
    EXPECT_FALSE(root.HasSeenIntroSequence());
    // Creating the component on an active object counts as the first activation, so this is
    // already 1 without a frame.
    EXPECT_EQ(InterstitialManager::InitCalls(), 1);
    // The intro is marked as seen before the object is switched off and on. If the second
    // activation repeated the first-time work, it would clear that mark and raise InitCalls to 2.
    root.IntroSequenceShown();
    root.gameObject().setActive(false);
    root.gameObject().setActive(true);
    EXPECT_TRUE(root.HasSeenIntroSequence());
    EXPECT_FALSE(root.ShouldShowIntroSequence());
    EXPECT_EQ(InterstitialManager::InitCalls(), 1);
}

TEST_F(AppRootTest, ADuplicateRootDestroysItselfAndChangesNothing) {
    Hollowfield& root = makeRoot();
    // State is moved away from its starting values, so a duplicate that overwrote the mode, pack,
    // scene or count would be noticed.
    root.SetMode(Hollowfield::GAME_MODE::HARDCORE);
    root.SetZombiePack("WW2");
    root.SetNextScene("Loading");
    root.PlaythroughFinished();
    // Taken as a baseline, so the check below asks only whether the duplicate added another
    // start-up message.
    const std::size_t setups = engine::Log::count("Playthroughs:");
    Hollowfield& second = makeRoot();
    // The duplicate is marked for destruction but exists until the next frame. Its object and
    // components may be read up to runFrames below and not after it.
    engine::GameObject& dupObject = second.gameObject();
    EXPECT_TRUE(dupObject.destroyPending());
    EXPECT_EQ(Hollowfield::Instance(), &root);
    // No start-up, no purchases, no ad check, no first activation.
    EXPECT_EQ(engine::Log::count("Playthroughs:"), setups);
    // Start-up adds the LeaderboardManager, so its absence shows that the duplicate stopped before
    // that step. The purchase manager is present without start-up, but it must not have been set
    // up.
    EXPECT_EQ(dupObject.getComponent<LeaderboardManager>(), nullptr);
    EXPECT_EQ(dupObject.getComponent<GooglePlayPurchaseManager>()->billingSetups, 0);
    EXPECT_FALSE(second.PurchaseManagerExists());
    EXPECT_EQ(AdMediation::ValidateIntegrationCalls(), 1);
    EXPECT_EQ(InterstitialManager::InitCalls(), 1);
    runFrames(1);
    EXPECT_EQ(Hollowfield::Instance(), &root);
    EXPECT_EQ(root.GetMode(), Hollowfield::GAME_MODE::HARDCORE);
    EXPECT_EQ(root.GetZombiePack(), "WW2");
    EXPECT_EQ(root.GetNextScene(), "Loading");
    EXPECT_EQ(root.GetPlaythroughs(), 1);
    // After the frame only the first root is left.
    EXPECT_EQ(eng().findObjectsOfType<Hollowfield>(true).size(), 1u);
}

TEST_F(AppRootTest, PlaythroughsFollowTheProfileAndTheDeveloperResetClearsThem) {
    Hollowfield& root = makeRoot();
    root.PlaythroughFinished();
    root.PlaythroughFinished();
    EXPECT_EQ(root.GetPlaythroughs(), 2);
    EXPECT_EQ(PP::GetInt(PP::CloudId::PLAYTHROUGHS), 2);
    root.IntroSequenceShown();
    root.microgoalManager->microgoalLevel = 4;
    // Clears the count held by the root, the intro mark and the microgoal level.
    root.Reset();
    EXPECT_EQ(root.GetPlaythroughs(), 0);
    EXPECT_TRUE(root.ShouldShowIntroSequence());
    EXPECT_EQ(root.microgoalManager->microgoalLevel, 0);
    root.OnFacebookProfileLoad();
    EXPECT_TRUE(engine::Log::contains("[Facebook] Profile loaded"));
    // The stored PLAYTHROUGHS is still 2 after Reset, so loading the profile brings the count back
    // from 0 to 2.
    EXPECT_EQ(root.GetPlaythroughs(), 2);
}

TEST_F(AppRootTest, CanHitBackLetsAnOpenPopupTakeTheKeyAndRespectsTheInputBlock) {
    Hollowfield& root = makeBareRoot();
    EXPECT_TRUE(root.CanHitBack());
    // The input block alone is enough to refuse the key, with no popup open.
    engine::SpriteUIManager::current().blockInput = true;
    EXPECT_FALSE(root.CanHitBack());
    engine::SpriteUIManager::current().blockInput = false;

    script_popupManager* popups = script_popupManager::Instance();
    auto& popup = engine::GameObject::create("Popup_Generic").addComponent<GenericPopup>();
    // Popups are found by their enum value used as an index, so the vector needs GENERIC + 1
    // entries before the slot can be filled.
    popups->popups.resize(std::size_t(script_popupManager::POPUPS::GENERIC) + 1);
    popups->popups[std::size_t(script_popupManager::POPUPS::GENERIC)] = &popup;
    ASSERT_NE(popups->LaunchPopup(script_popupManager::POPUPS::GENERIC, false), nullptr);
    ASSERT_TRUE(script_popupManager::PopupsActive());
    // CanHitBack is more than a question: with a popup open it answers false and also closes the
    // popup, so asking again gives true. Call it once per key press.
    EXPECT_FALSE(root.CanHitBack());
    EXPECT_FALSE(script_popupManager::PopupsActive());  // the manager cancelled it
    EXPECT_TRUE(root.CanHitBack());
}

TEST_F(AppRootTest, CurrentMenuPanelNameComesFromTheUIKitsPanelManager) {
    Hollowfield& root = makeBareRoot();
    EXPECT_EQ(root.GetCurrentMenuPanelName(), std::nullopt);
    engine::GameObject& gui = engine::GameObject::create("GUICamera");
    engine::GameObject& uiRoot = engine::GameObject::create("UIRoot");
    uiRoot.transform().setParent(&gui.transform());
    auto& panels = uiRoot.addComponent<engine::SpritePanelManager>();
    // A panel manager with no current panel gives no name, just as when there is no panel manager
    // at all.
    EXPECT_EQ(root.GetCurrentMenuPanelName(), std::nullopt);
    engine::GameObject& menu = engine::GameObject::create("MainMenu");
    menu.transform().setParent(&uiRoot.transform());
    panels.setCurrentPanel(&menu.addComponent<engine::SpritePanel>());
    // The name is that of the game object that carries the current panel.
    EXPECT_EQ(root.GetCurrentMenuPanelName(), std::optional<std::string>("MainMenu"));
}

TEST_F(AppRootTest, SmallAccessorsKeepWhatTheyAreGiven) {
    Hollowfield& root = makeBareRoot();
    EXPECT_EQ(Hollowfield::GetInstance(), &root);
    int armour = 0;
    // Raised with no subscriber, which must do nothing. Only the second call is counted, so armour
    // ends at 1 and the earlier one is not replayed.
    root.ShowArmor();
    root.showBrandArmor.add([&] { ++armour; });
    root.ShowArmor();
    EXPECT_EQ(armour, 1);
    root.SetStoreMenuTab(2);
    root.SetLeaderBoard(3);
    root.SetCurrentMenu("PerksMenu");
    EXPECT_EQ(root.GetStoreMenuTab(), 2);
    EXPECT_EQ(root.GetLeaderBoard(), 3);
    EXPECT_EQ(root.GetCurrentMenu(), "PerksMenu");
    EXPECT_FALSE(Hollowfield::InFrontEnd());
    // InFrontEnd depends on the loaded scene, and loading "UI" turns it from false to true.
    eng().loadSceneNow("UI");
    EXPECT_TRUE(Hollowfield::InFrontEnd());
    EXPECT_EQ(Hollowfield::Instance(), &root);  // kept across the load
}

}  // namespace
