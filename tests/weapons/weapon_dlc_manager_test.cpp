#include <gtest/gtest.h>

#include <string>

#include "core/Hollowfield.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "support/EngineFixture.h"
#include "weapons/WeaponDLCManager.h"

namespace hftest {
namespace {

using Kind = WeaponDLCManager::DLCAssetType;

class WeaponDLCManagerTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        content = &engine::GameObject::create("content").addComponent<WeaponDLCManager>();
    }
    void declare(const std::string& path) {
        eng().registerTemplate(path, [](engine::GameObject&) {});
    }
    WeaponDLCManager* content = nullptr;
};

TEST_F(WeaponDLCManagerTest, TemplatePathsByKindAndDeviceTier) {
    struct Case {
        Kind kind;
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
        EXPECT_EQ(content->CheckAssetExists(c.name, c.kind), c.exists);
    }
}

TEST_F(WeaponDLCManagerTest, ThePackIsOffWhateverTheObjectCarries) {
    engine::GameObject& go = engine::GameObject::create("root");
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
    EXPECT_FALSE(carried.IsDone());
    EXPECT_EQ(carried.GetProgress(), 0.0f);
}

TEST_F(WeaponDLCManagerTest, TheBundleAddressJoinsItsPartsWithNothingBetween) {
    content->ServerURL = "https://packs.example.test/release/";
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
    declare("DLC/dogs/dog_wolf");
    EXPECT_FALSE(content->IsDownloaded());
    EXPECT_EQ(content->GetAsset("dog_wolf", Kind::DOG), "");
    EXPECT_FALSE(content->CheckAssetExists("dog_wolf", Kind::DOG));
    auto pack = std::make_shared<WeaponDLCManager::ContentBundle>();
    pack->assets["dog_wolf"] = "DLC/dogs/dog_wolf";
    content->bundle = pack;
    EXPECT_TRUE(content->IsDownloaded());
    EXPECT_EQ(content->GetAsset("dog_wolf", Kind::DOG), "DLC/dogs/dog_wolf");
    EXPECT_TRUE(content->CheckAssetExists("dog_wolf", Kind::DOG));
    EXPECT_EQ(content->GetAsset("dog_fox", Kind::DOG), "");
    EXPECT_TRUE(engine::Log::contains("Bundle contents: dog_wolf"));
}

}  // namespace
}  // namespace hftest
