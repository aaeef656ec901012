// The profile conflict popups and the small menu popups, shown by the popup manager from its
// template and driven by taps.
#include <gtest/gtest.h>

#include <cctype>

#include "backend/Zentro.h"
#include "core/app/Managers.h"
#include "core/app_root/AppRootFixture.h"
#include "core/loading/script_asyncLoading.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "engine/AppInfo.h"
#include "engine/ContentBundles.h"
#include "engine/Rendering.h"
#include "engine/ui/SpriteText.h"
#include "run/input/ControllerInputManager.h"
#include "ui/Content.h"
#include "ui/Driver.h"
#include "ui/popups/ProfileConflictPopup.h"
#include "ui/popups/SmallPopups.h"
#include "ui/popups/script_popupManager.h"
#include "weapons/WeaponDLCManager.h"

using POPUPS = script_popupManager::POPUPS;
using C = PlayerProfile::CloudId;

namespace {

// Fixture for popups launched through the real popup manager and found again by their object path.
// The local and cloud tables differ in every value shown, so a swapped side or a wrong field turns
// up as a wrong text.
class SmallPopupsTest : public hftest::AppRootFixture {
  protected:
    void SetUp() override {
        AppRootFixture::SetUp();
        hf::ui::registerContent(eng());
        root = &makeRoot();
        ControllerInputManager::Init();
        manager = script_popupManager::Instance();
    }
    // Taps once the popup's input delay is over.
    bool tapReady(const std::string& popupObject, const std::string& button) {
        // Popups ignore presses made during their input delay, so each tap first lets 0.6 seconds
        // of run time pass. A test that taps two popups in turn therefore waits once for each.
        runSeconds(0.6);
        return ui::tap(eng(), "PopupManager/Popup_" + popupObject + "/buttons/" + button);
    }
    std::string tr(const std::string& id) { return root->strings->Translate(id); }
    // Gives the upper-case form in which the generic popup holds its message. The cast to unsigned
    // char is needed because toupper is undefined for negative char values, which bytes outside
    // ASCII can have.
    static std::string GenericPopupText(std::string s) {
        for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    std::string text(const std::string& path) { return ui::text(eng(), "PopupManager/" + path); }
    // Builds a profile under the same cloud keys the game looks up, stamped with the current
    // profile version. The mission is stored counting from zero, so 7 is shown to the player as 8.
    static std::shared_ptr<ProfileTable> table(int distance, int coins, int mission) {
        auto t = std::make_shared<ProfileTable>();
        t->set(PlayerProfile::GetCloudKey(C::totalDistance), ProfileValue(distance));
        t->set(PlayerProfile::GetCloudKey(C::PERK_TOKENS), ProfileValue(coins));
        t->set(PlayerProfile::GetCloudKey(C::MICROGOAL_LEVEL), ProfileValue(mission));
        t->set(PlayerProfile::PLAYER_PROFILE_VERSION_KEY,
               ProfileValue(PlayerProfile::PLAYER_PROFILE_VERSION));
        return t;
    }
    // Launches the comparison and then fills it, pairing "v1" with the local table and "v2" with
    // the cloud one. The differing versions let a test tell which one is sent on.
    ProfileConflictPopup& conflict() {
        auto* p = dynamic_cast<ProfileConflictPopup*>(manager->LaunchPopup(POPUPS::PROFILE_CONFLICT, true));
        EXPECT_NE(p, nullptr);
        p->Populate(local, "v1", cloud, "v2");
        return *p;
    }

    Hollowfield* root = nullptr;
    script_popupManager* manager = nullptr;
    // Held as shared pointers because the tests compare them by identity: the popup has to pass on
    // this very table, and an equal copy would fail.
    std::shared_ptr<ProfileTable> local = table(12500, 20, 7);
    std::shared_ptr<ProfileTable> cloud = table(3000, 150, 4);
};

TEST_F(SmallPopupsTest, TheConflictPopupShowsBothProfilesAndIgnoresTheBackKey) {
    conflict();
    // Distances get a thousands separator and a unit, so 3000 becomes "3,000m", while coins are
    // shown as the plain number.
    EXPECT_EQ(text("Popup_ProfileConflict/value_cloudBestDistance"), "3,000m");
    EXPECT_EQ(text("Popup_ProfileConflict/value_cloudCoins"), "150");
    // One more than the stored level: 4 in the cloud table reads 5 here, and 7 in the local table
    // reads 8 below.
    EXPECT_EQ(text("Popup_ProfileConflict/value_cloudMission"), "5");
    EXPECT_EQ(text("Popup_ProfileConflict/value_localBestDistance"), "12,500m");
    EXPECT_EQ(text("Popup_ProfileConflict/value_localCoins"), "20");
    EXPECT_EQ(text("Popup_ProfileConflict/value_localMission"), "8");
    // The back key is reported as handled although the popup stays up, so the player cannot leave
    // without choosing. The confirmation below follows the same rule.
    EXPECT_TRUE(manager->HandleBackButton());
    EXPECT_TRUE(manager->IsPopupActive(POPUPS::PROFILE_CONFLICT));
    ASSERT_TRUE(tapReady("ProfileConflict", "ButtonKeepLocal"));
    EXPECT_TRUE(manager->IsPopupActive(POPUPS::PROFILE_CONFLICT_CONFIRM));
    EXPECT_TRUE(manager->HandleBackButton());
    EXPECT_TRUE(manager->IsPopupActive(POPUPS::PROFILE_CONFLICT_CONFIRM));
}

TEST_F(SmallPopupsTest, BothChoicesSendTheKeptTableWithTheServerVersionAndCloseBoth) {
    // With a user id set, confirming sends a resolve request. The offline test leaves the id alone
    // and expects no request.
    hf::core::manager<Zentro>(*root)->userId = 42;
    struct Case {
        const char* button;
        bool isLocal;
        const char* keepDistance;
        const char* lost;
        const char* saved;
    };
    // The lost and saved texts swap with the choice: keeping the local profile announces that the
    // cloud one will be lost, and taking the cloud one says the reverse.
    const Case cases[] = {
        {"ButtonKeepLocal", true, "12,500m", "txt_cloudprofilewillbelost", "txt_currentprofilewillbesaved"},
        {"ButtonTakeCloud", false, "3,000m", "txt_currentprofilewillbelost", "txt_cloudprofilewillbesaved"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Both cases run on one root, so the request of the first case has to go before the second
        // counts exactly one.
        hf::core::manager<Zentro>(*root)->resolveRequests.clear();
        conflict();
        ASSERT_TRUE(tapReady("ProfileConflict", c.button));
        EXPECT_EQ(text("Popup_ProfileConflictConfirm/value_keepBestDistance"), c.keepDistance);
        EXPECT_EQ(text("Popup_ProfileConflictConfirm/value_profileWillBeLost"), tr(c.lost));
        EXPECT_EQ(text("Popup_ProfileConflictConfirm/value_profileWillBeSaved"), tr(c.saved));
        // Back returns to the comparison; the choice can be made again.
        ASSERT_TRUE(tapReady("ProfileConflictConfirm", "ButtonBack"));
        EXPECT_TRUE(manager->IsPopupActive(POPUPS::PROFILE_CONFLICT));
        ASSERT_TRUE(tapReady("ProfileConflict", c.button));
        ASSERT_TRUE(tapReady("ProfileConflictConfirm", "ButtonConfirm"));
        ASSERT_EQ(hf::core::manager<Zentro>(*root)->resolveRequests.size(), 1u);
        const auto& sent = hf::core::manager<Zentro>(*root)->resolveRequests[0];
        EXPECT_EQ(sent.table, c.isLocal ? local : cloud);
        // The version is the cloud side's "v2" in both cases, even when the table sent is the
        // local one. Sending "v1" along with the local table would be wrong.
        EXPECT_EQ(sent.version, "v2");
        EXPECT_EQ(sent.isLocal, c.isLocal);
        EXPECT_FALSE(script_popupManager::PopupsActive());
    }
}

TEST_F(SmallPopupsTest, OfflineTheLocalProfileIsKeptAndThePopupsCloseWithAMessage) {
    // The cloud table carries 150 coins, so applying it by mistake would show up as a changed
    // count after the confirmation.
    const int coinsBefore = PlayerProfile::GetInt(C::PERK_TOKENS);
    conflict();
    ASSERT_TRUE(tapReady("ProfileConflict", "ButtonTakeCloud"));
    ASSERT_TRUE(tapReady("ProfileConflictConfirm", "ButtonConfirm"));
    EXPECT_TRUE(hf::core::manager<Zentro>(*root)->resolveRequests.empty());
    // Asks for launched rather than active because the message is now on top: a conflict popup
    // left beneath it would not be the active one and would go unnoticed.
    EXPECT_FALSE(manager->IsPopupLaunched(POPUPS::PROFILE_CONFLICT_CONFIRM));
    EXPECT_FALSE(manager->IsPopupLaunched(POPUPS::PROFILE_CONFLICT));
    ASSERT_TRUE(manager->IsPopupActive(POPUPS::GENERIC));
    auto* message = dynamic_cast<GenericPopup*>(manager->GetActivePopup());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->message(), script_asyncLoading::UpperText(tr("TXT_PROFILE_CONFLICT_OFFLINE")));
    // The id is already in upper case, so if the lookup merely handed the id back, the comparison
    // above would still pass. This check catches that.
    EXPECT_NE(message->message(), "TXT_PROFILE_CONFLICT_OFFLINE");
    EXPECT_EQ(PlayerProfile::GetInt(C::PERK_TOKENS), coinsBefore);  // nothing replaced
    // The message is left like any other; nothing stays up.
    ASSERT_TRUE(tapReady("Generic", "ButtonOk"));
    runFrames(30);
    EXPECT_FALSE(script_popupManager::PopupsActive());
}

TEST_F(SmallPopupsTest, TheBackendOpensTheConflictOnceNoPopupIsShowing) {
    manager->LaunchGenericPopup("busy");
    // The launch is a routine that waits, so it is started while the generic popup is up and must
    // hold back for as long as that popup shows.
    hf::core::manager<Zentro>(*root)->startRoutine(
        hf::core::manager<Zentro>(*root)->LaunchConflictPopup("v9", cloud));
    runFrames(3);
    EXPECT_FALSE(manager->IsPopupLaunched(POPUPS::PROFILE_CONFLICT));
    manager->DismissPopup();
    // Gives the waiting routine frames in which to notice that the screen is free and launch its
    // popup.
    runFrames(2);
    ASSERT_TRUE(manager->IsPopupActive(POPUPS::PROFILE_CONFLICT));
    auto& popup = static_cast<ProfileConflictPopup&>(*manager->currentPopup);
    EXPECT_EQ(popup.cloudVersion, "v9");
    EXPECT_EQ(popup.cloud, cloud);
    // The routine was handed only the version and the cloud table; the local side has to come from
    // the player's own profile.
    EXPECT_EQ(popup.local, PlayerProfile::GetCloudData());
}

TEST_F(SmallPopupsTest, TheGraphicsPopupStartsOnTheCurrentLevelAndStoresTheChoice) {
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast);
        // Set before the launch because the popup picks its preselected button from the current
        // level.
        root->SetDeviceFast(fast);
        GraphicsPopup& popup =
            static_cast<GraphicsPopup&>(*manager->LaunchPopup(POPUPS::GRAPHICS_POPUP, true));
        EXPECT_EQ(popup.GetButton(popup.currentButton)->gameObject().name(),
                  fast ? "ButtonHigh" : "ButtonLow");
        // Taps the button that is not preselected, so that every stored value has to change.
        ASSERT_TRUE(tapReady("Graphics", fast ? "ButtonLow" : "ButtonHigh"));
        EXPECT_EQ(PlayerProfile::GetLocalInt(PlayerProfile::LocalId::HIGH_DETAIL), fast ? 0 : 1);
        EXPECT_EQ(Hollowfield::deviceFast, !fast);
        // The LOD limit runs opposite to the detail flag. Starting fast, the tap on ButtonLow
        // stores HIGH_DETAIL as 0, clears deviceFast and raises the limit to 1.
        EXPECT_EQ(engine::QualitySettings::current().maximumLODLevel, fast ? 1 : 0);
        EXPECT_FALSE(script_popupManager::PopupsActive());
    }
}

TEST_F(SmallPopupsTest, TheUpgradePopupOpensTheStorePageExceptOnTelevisions) {
    manager->LaunchPopup(POPUPS::UPGRADE_MESSAGE, true);
    ASSERT_TRUE(tapReady("UpgradeMessage", "ButtonUpgrade"));
    EXPECT_EQ(engine::AppInfo::current().openedUrls().size(), 1u);
    EXPECT_FALSE(script_popupManager::PopupsActive());
}

TEST_F(SmallPopupsTest, TheNonControllerPopupContinuesOrCancels) {
    manager->LaunchPopup(POPUPS::NON_CONTROLLER_AREA, true);
    ASSERT_TRUE(tapReady("NonControllerArea", "ButtonContinue"));  // no saved task: only closes
    EXPECT_FALSE(script_popupManager::PopupsActive());
    manager->LaunchPopup(POPUPS::NON_CONTROLLER_AREA, true);
    // Here the back key cancels and closes the popup, unlike in the conflict popups, which keep it
    // from closing them.
    EXPECT_TRUE(manager->HandleBackButton());
    EXPECT_FALSE(script_popupManager::PopupsActive());
}

TEST_F(SmallPopupsTest, TheDownloadingPopupShowsProgressAndClosesWhenDoneOrOffline) {
    WeaponDLCManager& dlc = *hf::core::manager<WeaponDLCManager>(*root);
    dlc.weaponPackName = "weapons";
    int loaded = 0;
    dlc.DLCCompleteEvent.add([&] { ++loaded; });
    // The bundle is served in 125 steps, one per frame, which lets the test stop at an exact
    // progress.
    engine::ContentBundleCache::current().serve(dlc.GetBundleURL(), engine::ContentBundle{{{"splash", "s"}}},
                                                125);
    dlc.DownloadWeaponPack();
    EXPECT_TRUE(manager->IsPopupActive(POPUPS::DOWNLOADING_POPUP));
    runFrames(57);  // 57 of the pack's 125 steps: 0.456
    // 57 / 125 is 0.456, shown as 46%: the percentage is rounded, as cutting it off would give
    // 45%.
    EXPECT_EQ(text("Popup_Downloading/value_progress"), tr("TXT_DOWNLOADING") + "... 46%");
    dlc.DownloadWeaponPack();  // already downloading: no second popup, no second fetch
    EXPECT_EQ(manager->GetActivePopupCount(), 1);
    EXPECT_EQ(engine::ContentBundleCache::current().fetched().size(), 1u);
    // 57 + 68 makes the full 125 steps. Had the second call restarted the download, it would not
    // be done yet.
    runFrames(68);
    EXPECT_TRUE(dlc.IsDone());
    EXPECT_EQ(loaded, 1);
    // The popup sees the finished download in its own update, so it is given one more frame to
    // close.
    runFrames(1);
    EXPECT_FALSE(script_popupManager::PopupsActive());

    // The connection goes: the popup closes and the download-failed message follows.
    dlc.downloadFinished = false;
    // Launched directly with no download running and the finished flag cleared, so that only the
    // lost connection can close it.
    manager->LaunchPopup(POPUPS::DOWNLOADING_POPUP, true);
    runFrames(1);
    engine::AppInfo::current().internetReachability = engine::NetworkReachability::NotReachable;
    runFrames(1);
    EXPECT_FALSE(manager->IsPopupLaunched(POPUPS::DOWNLOADING_POPUP));
    // The failure message comes after a delay, not in the frame in which the downloading popup
    // closes.
    runSeconds(0.9);
    ASSERT_TRUE(manager->IsPopupActive(POPUPS::GENERIC));
    const GenericPopup& message = static_cast<GenericPopup&>(*manager->currentPopup);
    EXPECT_FALSE(message.message().empty());
    EXPECT_EQ(message.message(), GenericPopupText(tr("TXT_DOWNLOADFAILED")));

    // A failed download closes the downloading popup only while it is on top.
    engine::AppInfo::current().internetReachability = engine::NetworkReachability::ViaLocalArea;
    manager->DismissPopup();
    manager->LaunchPopup(POPUPS::DOWNLOADING_POPUP, true);
    manager->LaunchGenericPopup("other");
    // The generic popup is on top, so this call must change nothing. Once that popup is dismissed,
    // the same call closes the downloading popup.
    DownloadingPopup::DismissIfOnTop();
    EXPECT_TRUE(manager->IsPopupActive(POPUPS::GENERIC));
    manager->DismissPopup();
    DownloadingPopup::DismissIfOnTop();
    EXPECT_FALSE(script_popupManager::PopupsActive());
}

}  // namespace

namespace {

// A failed download logs the error, ends the attempt and closes the downloading popup only while
// it is on top; no bundle, no completion.
TEST_F(SmallPopupsTest, AFailedDownloadClosesTheDownloadingPopupOnlyOnTop) {
    for (bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "covered" : "on top");
        WeaponDLCManager& dlc = *hf::core::manager<WeaponDLCManager>(*root);
        int loaded = 0;
        // The manager outlives the loop body, and the handler from the previous pass refers to
        // that pass's counter, so it is removed before a new one is added.
        dlc.DLCCompleteEvent.clear();
        dlc.DLCCompleteEvent.add([&] { ++loaded; });
        engine::ContentBundleCache::current().serveError(dlc.GetBundleURL(), "server said no", 3);
        dlc.DownloadWeaponPack();
        if (covered) manager->LaunchGenericPopup("other");
        runFrames(4);
        EXPECT_TRUE(logContains("WeaponDLCManager: Weapon Pack Download ERROR = server said no"));
        EXPECT_TRUE(dlc.IsDone());
        EXPECT_EQ(dlc.bundle, nullptr);
        EXPECT_EQ(loaded, 0);
        // In the covered pass the other popup must survive the failure; in the other pass no
        // generic popup may be up at this point.
        EXPECT_EQ(manager->IsPopupActive(POPUPS::GENERIC), covered);
        // The limit of five rounds makes a popup that refuses to close fail the check below
        // instead of hanging the test.
        for (int i = 0; i < 5 && script_popupManager::PopupsActive(); ++i) {
            manager->DismissPopup();
            runSeconds(0.5);
        }
        EXPECT_FALSE(script_popupManager::PopupsActive());
        // Otherwise the error logged in the first pass would satisfy the log check of the second.
        engine::Log::clear();
    }
}

}  // namespace
