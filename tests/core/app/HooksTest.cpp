#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/Hooks.h"

namespace {

using namespace hf::core;

// A program that links the game has every call core makes into a later subsystem.
TEST(HooksTest, EveryHookIsInstalledByItsSubsystem) {
    namespace h = hooks;
    const std::vector<std::pair<const char*, bool>> all = {
        {h::addRunManagers.name(), h::addRunManagers.installed()},
        {h::addProgressionManagers.name(), h::addProgressionManagers.installed()},
        {h::addWeaponContent.name(), h::addWeaponContent.installed()},
        {h::addBackendClient.name(), h::addBackendClient.installed()},
        {h::addEngagementManagers.name(), h::addEngagementManagers.installed()},
        {h::addPurchaseManagers.name(), h::addPurchaseManagers.installed()},
        {h::initControllerInput.name(), h::initControllerInput.installed()},
        {h::addLeaderboards.name(), h::addLeaderboards.installed()},
        {h::addNotifications.name(), h::addNotifications.installed()},
        {h::loadWeaponTable.name(), h::loadWeaponTable.installed()},
        {h::findBackendManagers.name(), h::findBackendManagers.installed()},
        {h::findBrandIntegration.name(), h::findBrandIntegration.installed()},
        {h::setupPurchases.name(), h::setupPurchases.installed()},
        {h::loadStoreCatalogue.name(), h::loadStoreCatalogue.installed()},
        {h::validateAds.name(), h::validateAds.installed()},
        {h::initInterstitials.name(), h::initInterstitials.installed()},
        {h::profilePictures.name(), h::profilePictures.installed()},
        {h::popupTakesBack.name(), h::popupTakesBack.installed()},
        {h::resetProgress.name(), h::resetProgress.installed()},
        {h::firstWeaponUnlocked.name(), h::firstWeaponUnlocked.installed()},
        {h::findPerkBoosts.name(), h::findPerkBoosts.installed()},
        {h::sendUserInfo.name(), h::sendUserInfo.installed()},
        {h::uploadCloudProfile.name(), h::uploadCloudProfile.installed()},
        {h::askProfileConflict.name(), h::askProfileConflict.installed()},
        {h::refreshUnlockables.name(), h::refreshUnlockables.installed()},
        {h::translateTree.name(), h::translateTree.installed()},
        {h::weaponContentImage.name(), h::weaponContentImage.installed()},
        {h::registerZombiePacks.name(), h::registerZombiePacks.installed()},
        {h::addBootFlow.name(), h::addBootFlow.installed()},
        {h::buildFrontEnd.name(), h::buildFrontEnd.installed()},
        {h::addUICamera.name(), h::addUICamera.installed()},
    };
    for (const auto& [name, installed] : all) EXPECT_TRUE(installed) << name;
}

TEST(HooksTest, AnUninstalledHookDoesNothingAndGivesTheDefault) {
    static constinit Hook<int(int)> square{"square"};
    EXPECT_FALSE(square.installed());
    EXPECT_EQ(square(3), 0);
    square.install([](int v) { return v * v; });
    EXPECT_EQ(square(3), 9);
    static constinit Hook<std::string(std::string_view)> echo{"echo"};
    EXPECT_EQ(echo("x"), "");
}

}  // namespace
