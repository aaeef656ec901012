/*
 * Checks how weapon-pack content is named, looked up and downloaded through WeaponDLCManager. The
 * fixture gives each test a manager on a new game object; tests then set its public fields
 * directly, register templates and play the server by filling the bundle cache. Lookups answer at
 * once, while downloads run as routines, so those tests step frames before checking the bundle,
 * the completion event or the log. The version number is part of the download address; the
 * revision is not, but a cached pack counts only if it matches.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Hollowfield.h"
#include "engine/AppInfo.h"
#include "engine/ContentBundles.h"
#include "engine/Engine.h"
#include "store/SpecialsData.h"
#include "support/EngineFixture.h"
#include "weapons/WeaponDLCManager.h"

namespace hftest {
namespace {

using Kind = WeaponDLCManager::DLCAssetType;

// The manager belongs to the engine's game object, and content only points at it. A test that
// calls makeEngine() again must create another manager and reassign content before using it.
class WeaponDLCManagerTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        content = &engine::GameObject::create("content").addComponent<WeaponDLCManager>();
    }
    // The builder does nothing because these lookups only ask whether a template is registered
    // under the path; none of them needs an object built from it.
    void declare(const std::string& path) {
        eng().registerTemplate(path, [](engine::GameObject&) {});
    }
    engine::ContentBundleCache& bundles() { return engine::ContentBundleCache::current(); }
    WeaponDLCManager* content = nullptr;
};

TEST_F(WeaponDLCManagerTest, TemplatePathsByKindAndDeviceTier) {
    struct Case {
        Kind kind;
        // Counts only for WEAPON, where it chooses between weaponsHigh and weaponsLow. IMAGE is
        // tried with both values and keeps one folder.
        bool fast;
        const char* name;
        const char* path;
    } cases[] = {
        {Kind::WEAPON, true, "mesh_pistol", "DLC/weaponsHigh/mesh_pistol"},
        {Kind::WEAPON, false, "mesh_pistol_low", "DLC/weaponsLow/mesh_pistol_low"},
        {Kind::IMAGE, true, "weapon_image", "DLC/weapon_menu/Weapons/weapon_image"},
        {Kind::IMAGE, false, "armory_tile", "DLC/weapon_menu/Weapons/armory_tile"},
        {Kind::GRAVE, false, "gravePistol", "DLC/weaponsGrave/gravePistol"},
        {Kind::DOG, true, "dog_wolf", "DLC/dogs/dog_wolf"},
        {Kind::NONE, true, "loose", "DLC/loose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Hollowfield::deviceFast = c.fast;
        // GetWeaponDLCPath joins folder and name as given and adds no suffix, so the slow weapon
        // row has to pass mesh_pistol_low itself. NONE has no folder of its own and lands directly
        // under DLC.
        EXPECT_EQ(content->GetWeaponDLCPath(c.name, c.kind), c.path);
        EXPECT_EQ(content->GetAsset(c.name, c.kind), "");  // nothing declared yet
        declare(c.path);
        EXPECT_EQ(content->GetAsset(c.name, c.kind), c.path);
    }
}

TEST_F(WeaponDLCManagerTest, AWeaponExistsByItsTierTemplate) {
    declare("DLC/weaponsHigh/mesh_pistol");
    declare("DLC/weaponsLow/mesh_shotgun_low");
    declare("DLC/dogs/dog_wolf");
    struct Case {
        bool fast;
        const char* name;
        Kind kind;
        bool exists;
    } cases[] = {
        {true, "mesh_pistol", Kind::WEAPON, true},
        {false, "mesh_pistol", Kind::WEAPON, false},  // the slow tier looks for mesh_pistol_low
        {false, "mesh_shotgun", Kind::WEAPON, true},
        {true, "mesh_shotgun", Kind::WEAPON, false},
        {false, "dog_wolf", Kind::DOG, true},  // no suffix for other kinds
        {false, "dog_wolf_low", Kind::DOG, false},
        {true, "mesh_pistol", Kind::IMAGE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.fast ? " fast" : " slow"));
        Hollowfield::deviceFast = c.fast;
        // Unlike GetWeaponDLCPath, this call takes the plain weapon name and adds _low itself on
        // the slow tier: mesh_shotgun is looked up as DLC/weaponsLow/mesh_shotgun_low. The fast
        // tier does not fall back to that template, so the same name fails there.
        EXPECT_EQ(content->CheckAssetExists(c.name, c.kind), c.exists);
    }
}

TEST_F(WeaponDLCManagerTest, ThePackIsOffWhateverTheObjectCarries) {
    engine::GameObject& go = engine::GameObject::create("root");
    // An inactive object holds back the component's start-up, which leaves time to give the three
    // fields values opposite to the expected ones. Activation then has to overwrite them.
    go.setActive(false);
    auto& carried = go.addComponent<WeaponDLCManager>();
    carried.DLCActive = true;
    carried.WaitForVersionNumber = true;
    carried.checkResourcesFirst = false;
    go.setActive(true);
    EXPECT_FALSE(carried.DLCActive);
    EXPECT_FALSE(carried.WaitForVersionNumber);
    EXPECT_TRUE(carried.checkResourcesFirst);
    EXPECT_TRUE(carried.IsDownloaded());

    // The backend's numbers change nothing while downloads do not wait for them.
    carried.SetVersionNumbersFromOmbrel(9, 5);
    EXPECT_TRUE(engine::Log::contains("DLCVersion: Received from Zentro: ver: 9 rev: 5"));
    EXPECT_EQ(carried.dlcVersion, 7);
    EXPECT_EQ(carried.revision, 3);
    EXPECT_FALSE(carried.versionNumFromOmbrel);
    EXPECT_FALSE(carried.IsVersionUptoDate);
    EXPECT_TRUE(carried.IsDownloaded());
    // IsDone speaks of a finished download attempt and none was started, so it can be false while
    // IsDownloaded is true.
    EXPECT_FALSE(carried.IsDone());
    EXPECT_EQ(carried.GetProgress(), 0.0f);
}

TEST_F(WeaponDLCManagerTest, TheBundleAddressJoinsItsPartsWithNothingBetween) {
    content->ServerURL = "https://packs.example.test/release/";
    // Without a trailing slash here the version runs straight into the address: debug and 12
    // become debug12. The manager supplies only the slash after the version, so a server address
    // must bring its own.
    content->debugServerURL = "https://packs.example.test/debug";
    content->weaponPackName = "weapons";
    EXPECT_EQ(content->GetBundleURL(), "https://packs.example.test/release/7/weaponsA.hfpack");
    content->dlcVersion = 12;
    engine::AppInfo::current().setDebugBuild(true);
    EXPECT_EQ(content->GetServerURL(), content->debugServerURL);
    EXPECT_EQ(content->GetBundleURL(), "https://packs.example.test/debug12/weaponsA.hfpack");
}

TEST_F(WeaponDLCManagerTest, WithThePackOnTemplatesComeOnlyFromALoadedBundle) {
    content->DLCActive = true;
    content->checkResourcesFirst = false;
    content->weaponPackName = "weapons";
    // Registered with the engine, yet not found below: with the pack on and checkResourcesFirst
    // off, the manager asks the bundle alone.
    declare("DLC/dogs/dog_wolf");
    EXPECT_FALSE(content->IsDownloaded());
    EXPECT_EQ(content->GetAsset("dog_wolf", Kind::DOG), "");
    EXPECT_FALSE(content->CheckAssetExists("dog_wolf", Kind::DOG));
    engine::ContentBundle pack;
    pack.assets["dog_wolf"] = "DLC/dogs/dog_wolf";
    // The pack name and version are part of the address, so both must be set before the pack is
    // served under it.
    bundles().serve(content->GetBundleURL(), pack, 2);
    int loaded = 0;
    content->DLCCompleteEvent.add([&] { ++loaded; });
    content->startRoutine(content->GetDownloadedBundle());
    runFrames(3);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(logContains("Loading bundle from cache"));
    EXPECT_TRUE(content->IsDownloaded());
    EXPECT_EQ(content->GetAsset("dog_wolf", Kind::DOG), "DLC/dogs/dog_wolf");
    EXPECT_TRUE(content->CheckAssetExists("dog_wolf", Kind::DOG));
    EXPECT_EQ(content->GetAsset("dog_fox", Kind::DOG), "");
    EXPECT_TRUE(engine::Log::contains("Bundle contents: dog_wolf"));
    // The cached version is what counts: another revision is not downloaded.
    content->revision = 4;
    // The bundle itself is still loaded here, so a loaded pack does not make up for a revision
    // missing from the cache.
    EXPECT_FALSE(content->IsDownloaded());
}

// The splash template comes only from a loaded pack: the override first, else the current set's
// loading-screen image.
TEST_F(WeaponDLCManagerTest, TheSplashTemplateComesFromALoadedPack) {
    const auto resources = dir_.path() / "resources";
    std::filesystem::create_directories(resources);
    const auto writeSets = [&](const std::string& rows) {
        // The temporary stream replaces the whole file and closes at the end of this statement, so
        // the rows are written out before the next engine is made.
        std::ofstream(resources / "specials_data.xml") << "<specials>" + rows + "</specials>";
    };
    writeSets(R"(<s Enabled="true" id="set_a" loading_screen_image="splash_a"/>)"
              R"(<s Enabled="true" id="set_b" loading_screen_image="splash_b"/>)");
    auto cfg = defaultConfig();
    cfg.resourcesPath = resources;
    makeEngine(cfg);
    content = &engine::GameObject::create("content").addComponent<WeaponDLCManager>();
    SpecialsData& sets = SpecialsData::Instance();
    EXPECT_EQ(content->GetSplashPrefab(), "");
    EXPECT_TRUE(logContains("Bundle not yet loaded"));

    auto pack = std::make_shared<engine::ContentBundle>();
    pack->assets = {{"splash_a", "DLC/splash/a"}, {"splash_b", "DLC/splash/b"}, {"splash_x", "DLC/splash/x"}};
    content->bundle = pack;
    RareSetData& live = engine::GameObject::create("RareSetData").addComponent<RareSetData>();
    struct Case {
        const char* active;
        const char* override;
        const char* splash;
    } cases[] = {
        {"", "", "DLC/splash/a"},       // no live set: the first row
        {"set_b", "", "DLC/splash/b"},  // the live set
        {"gone", "", ""},               // a live id without a row names no splash
        {"set_b", "splash_x", "DLC/splash/x"},
        {"set_b", "splash_missing", ""},  // not in the pack
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.active) + "/" + c.override);
        live.SetId = c.active;
        // An empty id in the table stands for no live set and passes null; otherwise the one live
        // object is reused with its SetId changed.
        sets.ActiveRareSet(*c.active ? &live : nullptr);
        sets.SplashScreenOverride = c.override;
        EXPECT_EQ(content->GetSplashPrefab(), c.splash);
    }
    EXPECT_TRUE(logContains("Trying to load splash_x from the weapons DLC bundle"));

    writeSets("");
    makeEngine(cfg);
    content = &engine::GameObject::create("content").addComponent<WeaponDLCManager>();
    content->bundle = pack;
    EXPECT_EQ(content->GetSplashPrefab(), "");  // no set at all
}

// Downloads asked to wait for the backend's version numbers start once they arrive; equal numbers
// with the pack on load the cached pack without fetching it again.
TEST_F(WeaponDLCManagerTest, ADownloadWaitsForTheBackendsVersionNumbersWhenAsked) {
    content->WaitForVersionNumber = true;
    content->weaponPackName = "weapons";
    // Served under version 8 while the manager still starts at 7, so the fetch can succeed only if
    // it takes the number that arrives later.
    bundles().serve("8/weaponsA.hfpack", engine::ContentBundle{{{"splash", "DLC/splash"}}});
    content->DownloadWeaponPack();
    runFrames(3);
    EXPECT_TRUE(logContains("DLCVersion: Waiting for the version numbers from ombrel!"));
    EXPECT_TRUE(bundles().fetched().empty());
    content->SetVersionNumbersFromOmbrel(8, 1);
    EXPECT_EQ(content->dlcVersion, 8);
    EXPECT_EQ(content->revision, 1);
    EXPECT_FALSE(content->IsVersionUptoDate);
    runFrames(3);
    EXPECT_TRUE(logContains("DLCVersion: version number arrived from ombrel."));
    EXPECT_EQ(bundles().fetched(), std::vector<std::string>{"8/weaponsA.hfpack"});
    EXPECT_TRUE(content->IsDone());
    ASSERT_NE(content->bundle, nullptr);

    content->DLCActive = true;
    // Dropping the loaded bundle leaves only the cached copy, which is enough for IsDownloaded;
    // the second, equal pair of numbers then has to load it from there.
    content->bundle.reset();
    EXPECT_TRUE(content->IsDownloaded());
    content->SetVersionNumbersFromOmbrel(8, 1);
    EXPECT_TRUE(content->IsVersionUptoDate);
    runFrames(2);
    ASSERT_NE(content->bundle, nullptr);
    EXPECT_TRUE(content->bundle->contains("splash"));
    EXPECT_EQ(bundles().fetched().size(), 1u);  // from the cache
}

// A fetch waits while the bundle cache is not ready; an address that cannot be reached ends the
// attempt with the error logged and nothing loaded.
TEST_F(WeaponDLCManagerTest, AFetchWaitsForTheCacheAndAnUnreachableAddressEndsTheAttempt) {
    int loaded = 0;
    content->DLCCompleteEvent.add([&] { ++loaded; });
    bundles().ready = false;
    content->DownloadWeaponPack();
    runFrames(3);
    EXPECT_TRUE(logContains("Caching not ready, waiting"));
    EXPECT_TRUE(bundles().fetched().empty());
    EXPECT_FALSE(content->IsDone());
    bundles().ready = true;
    runFrames(3);
    // The cache refuses an address that is not served without a CRC: nothing goes out.
    EXPECT_TRUE(bundles().fetched().empty());
    // Done means the attempt has ended, not that it worked: the bundle stays null and the
    // completion event does not fire.
    EXPECT_TRUE(content->IsDone());
    EXPECT_EQ(content->www, nullptr);
    EXPECT_EQ(content->bundle, nullptr);
    EXPECT_EQ(loaded, 0);
    EXPECT_TRUE(logContains("WeaponDLCManager: Weapon Pack Download ERROR = refused 7/A.hfpack"));
}

}  // namespace
}  // namespace hftest
