/*
 * Checks that the hooks through which one layer calls another are filled in a program that links
 * the whole game, and that an empty hook is harmless. The first two tests put the hooks' names and
 * installed states in a table and expect true in each row. They install nothing themselves, so
 * installation must already have happened when they run. The last test makes its own hooks and
 * does not depend on the game's.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/BackendHooks.h"
#include "core/app/Hooks.h"
#include "engagement/analytics/AnalyticsHooks.h"

namespace {

using namespace hf::core;

// A program that links the game has every call core makes into a later subsystem.
TEST(HooksTest, EveryHookIsInstalledByItsSubsystem) {
    namespace h = hooks;
    // The table is kept by hand: a new hook is not checked until it has a row here. The state is
    // read while the table is built, and the name goes with it so that a failure can say which
    // hook is empty.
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
        {h::ensurePurchases.name(), h::ensurePurchases.installed()},
        {h::setupPurchases.name(), h::setupPurchases.installed()},
        {h::loadStoreCatalogue.name(), h::loadStoreCatalogue.installed()},
        {h::validateAds.name(), h::validateAds.installed()},
        {h::initInterstitials.name(), h::initInterstitials.installed()},
        {h::popupTakesBack.name(), h::popupTakesBack.installed()},
        {h::resetProgress.name(), h::resetProgress.installed()},
        {h::firstWeaponUnlocked.name(), h::firstWeaponUnlocked.installed()},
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
    // EXPECT rather than ASSERT, so one run names all the empty hooks instead of stopping at the
    // first.
    for (const auto& [name, installed] : all) EXPECT_TRUE(installed) << name;
}

// The services below the game ask it through hooks the game installs.
TEST(HooksTest, EveryServiceHookIsInstalledByTheGame) {
    namespace a = hf::analytics::hooks;
    namespace b = hf::backend::hooks;
    // Two sets share this table, the analytics hooks under a and the backend hooks under b. A new
    // hook in either needs its own row.
    const std::vector<std::pair<const char*, bool>> all = {
        {a::runCounts.name(), a::runCounts.installed()},
        {a::missionLevel.name(), a::missionLevel.installed()},
        {a::modeUnlocked.name(), a::modeUnlocked.installed()},
        {a::backendUserId.name(), a::backendUserId.installed()},
        {a::runGoing.name(), a::runGoing.installed()},
        {a::resultsShowing.name(), a::resultsShowing.installed()},
        {a::popupDismissed.name(), a::popupDismissed.installed()},
        {b::popupsShowing.name(), b::popupsShowing.installed()},
        {b::showProfileConflict.name(), b::showProfileConflict.installed()},
        {b::pushToken.name(), b::pushToken.installed()},
        {b::subscribePushRegistered.name(), b::subscribePushRegistered.installed()},
        {b::registerPushDevice.name(), b::registerPushDevice.installed()},
        {b::queueReengagementNotifications.name(), b::queueReengagementNotifications.installed()},
        {b::unlockFreeZombiePack.name(), b::unlockFreeZombiePack.installed()},
        {b::reinitSocialNetwork.name(), b::reinitSocialNetwork.installed()},
        {b::reconnectToStore.name(), b::reconnectToStore.installed()},
        {b::weaponPackVersions.name(), b::weaponPackVersions.installed()},
    };
    for (const auto& [name, installed] : all) EXPECT_TRUE(installed) << name;
}

TEST(HooksTest, AnUninstalledHookDoesNothingAndGivesTheDefault) {
    // constinit makes the compiler refuse a hook that would need code at start-up to construct it.
    // A static initialiser elsewhere can then install into such a hook without caring which file
    // is initialised first.
    static constinit Hook<int(int)> square{"square"};
    EXPECT_FALSE(square.installed());
    // With nothing installed the call returns the default of its result type, here 0. After
    // install the same call reaches the function, and 3 gives 9.
    EXPECT_EQ(square(3), 0);
    square.install([](int v) { return v * v; });
    EXPECT_EQ(square(3), 9);
    static constinit Hook<std::string(std::string_view)> echo{"echo"};
    // The same rule for a class type: the default is an empty string, not the argument handed
    // back.
    EXPECT_EQ(echo("x"), "");
}

}  // namespace
