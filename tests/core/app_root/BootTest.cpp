#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/app/Parameters.h"
#include "core/app_root/AppRootFixture.h"
#include "core/bridges/DevicePlatform.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "core/storage/KeyValueStorage.h"
#include "engine/Files.h"
#include "engine/Prefs.h"
#include "weapons/tables/WeaponData.h"

namespace {

using PP = PlayerProfile;
using Tavlin::Core::Parameters;
using Tavlin::Core::Storage::KeyValueStorage;

class BootTest : public hftest::AppRootFixture {
  protected:
    // A player who has finished a run: the boot goes to the front end (a new player's goes into
    // the run). Written to the device and picked up by a restart.
    void returningPlayer() {
        PP::SetInt(PP::CloudId::PLAYTHROUGHS, std::max(1, PP::GetInt(PP::CloudId::PLAYTHROUGHS)));
        PP::SetInt(PP::CloudId::NUM_WEAPONS_UNLOCKED, 1);
        PP::SaveToDevice();
        engine::Prefs::save();
        restart();
    }
    // Boots from "boot" on the Android stand-in until the front end is reached.
    void boot() {
        hf::core::installDevicePlugins();
        eng().loadSceneNow(hf::core::kBootScene);
        ASSERT_TRUE(runUntil([&] { return eng().activeSceneName() == "UI"; }, 30));
        runFrames(10);
    }

    std::string journal() {
        return engine::Files::readAll(eng().config().persistentDataPath / "Shared.storage").value_or("");
    }
};

TEST_F(BootTest, BootStartsTheAppRootAndHandsOnToTheFrontEnd) {
    // What an earlier session left on the device.
    PP::SetInt(PP::CloudId::PLAYTHROUGHS, 4);
    PP::SetLocalString(PP::LocalId::ZOMBIE_PACK_CURRENT, "Football");
    returningPlayer();

    boot();
    EXPECT_EQ(eng().activeSceneName(), "UI");
    Hollowfield* root = Hollowfield::Instance();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->gameObject().name(), "Hollowfield");
    // The profile loaded ...
    EXPECT_EQ(root->GetPlaythroughs(), 4);
    EXPECT_EQ(root->GetZombiePack(), "Football");
    // ... the string table in the device's language ...
    ASSERT_TRUE(root->strings);
    EXPECT_EQ(root->strings->CurrentLangaugeDefinition().cultureID, "en-US");
    EXPECT_NE(root->strings->Translate("TXT_INTERNETCONNECTION"), "TXT_INTERNETCONNECTION");
    // ... the tier stored, the weapon table read, and the device facts from the plug-ins.
    EXPECT_TRUE(Hollowfield::isDeviceFast());
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::HIGH_DETAIL), 1);
    EXPECT_GT(WeaponData::Instance().WeaponCount(), 1);
    EXPECT_EQ(Parameters::Language(), "en");
    EXPECT_EQ(Parameters::SessionCount(), 1);

    // The journal was rewritten at start: its header, then the session count.
    const std::string file = journal();
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(file.substr(0, 4), std::string("KV\x01\x00", 4));
    EXPECT_TRUE(KeyValueStorage::Instance().IsJournaling());
}

TEST_F(BootTest, ARestartReplaysTheStorageAndCountsTheNextSession) {
    returningPlayer();
    boot();
    EXPECT_EQ(Parameters::SessionCount(), 1);
    restart();
    EXPECT_FALSE(KeyValueStorage::HasInstance());  // it ended with the last engine
    boot();
    EXPECT_EQ(Parameters::SessionCount(), 2);
    EXPECT_EQ(KeyValueStorage::Instance().LastReplay().end, Tavlin::Core::Storage::ReplayEnd::EndOfFile);
}

TEST_F(BootTest, LoadingTheBootSceneAgainMakesNoSecondRoot) {
    returningPlayer();
    boot();
    Hollowfield* root = Hollowfield::Instance();
    root->SetMode(Hollowfield::GAME_MODE::MASSACRE);
    eng().loadSceneNow(hf::core::kBootScene);
    runFrames(1);
    EXPECT_EQ(Hollowfield::Instance(), root);
    EXPECT_EQ(eng().findObjectsOfType<Hollowfield>(true).size(), 1u);
    EXPECT_EQ(root->GetMode(), Hollowfield::GAME_MODE::MASSACRE);
}

}  // namespace
