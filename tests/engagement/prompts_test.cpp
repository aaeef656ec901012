// The permission gate's texts and settings jump, the permission answers, and the two engagement
// popups with their choices.
#include <gtest/gtest.h>

#include "core/bridges/DevicePlatform.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/Links.h"
#include "engagement/AndroidPermissions.h"
#include "engagement/EngagementPopups.h"
#include "engagement/PushNotifications.h"
#include "engagement/ScreenRecorder.h"
#include "engagement/SocialFixture.h"
#include "engagement/analytics/Analytics.h"
#include "engine/AppInfo.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/ui/SpriteText.h"
#include "platform/NotificationScheduler.h"
#include "platform/PushMessaging.h"
#include "platform/UrlOpener.h"
#include "run/input/ControllerInputManager.h"
#include "ui/Content.h"
#include "ui/Driver.h"
#include "ui/popups/PopupConfigManager.h"
#include "ui/popups/script_popupManager.h"

namespace {

using engine::SystemLanguage;
using LocalId = PlayerProfile::LocalId;
using POPUPS = script_popupManager::POPUPS;
using Tavlin::Analytics::Analytics;

class PromptsTest : public hftest::PopupRootFixture {
  protected:
    // Valid only while a generic popup exists, so call it after something has launched one. The
    // result of the cast is used unchecked.
    GenericPopup& generic() { return *dynamic_cast<GenericPopup*>(popups->GetPopupOfType(POPUPS::GENERIC)); }
    // Events are cleared after the wait, so whatever the popup sends while coming up is not
    // counted as a choice. Taps made before the delay is over would not register.
    template <typename P>
    P& launch(POPUPS kind) {
        auto* p = dynamic_cast<P*>(popups->LaunchPopup(kind, true));
        EXPECT_NE(p, nullptr);
        runSeconds(0.6);  // the input delay
        Analytics::ClearSent();
        return *p;
    }
    // Builds the scene path, for example PopupManager/Popup_RateGame/buttons/ButtonRate. The
    // result is returned so that a test can require the tap, or ignore it when the popup is
    // already closing.
    bool tap(const std::string& popup, const std::string& button) {
        return ui::tap(eng(), "PopupManager/Popup_" + popup + "/buttons/" + button);
    }
    // The Converted value of each event of that name sent since the popup came up.
    static std::vector<std::string> choices(const std::string& name) {
        // The texts are "1" for accepting and "0" for declining. Comparing the whole list with one
        // entry checks both the answer and that it was sent just once.
        std::vector<std::string> out;
        for (const auto& e : Analytics::Sent())
            if (e.Name == name) out.push_back(e.Text("Converted"));
        return out;
    }
    static int timesShown(const char* rule) {
        return PlayerProfile::GetLocalIntUnsafe(PopupConfigManager::TimesShownKey(rule));
    }
};

// ---- the permission gate

TEST_F(PromptsTest, PermissionTextsFallBackToEnglishAndUpperCaseAccentedLetters) {
    EXPECT_EQ(AndroidPermissions::GetErrorMessage(SystemLanguage::Japanese),
              AndroidPermissions::GetErrorMessage(SystemLanguage::English));
    EXPECT_EQ(AndroidPermissions::GetPermissionSettingsMessage(SystemLanguage::Japanese),
              "PERMISSION SETTINGS");
    struct Case {
        SystemLanguage language;
        const char* inMessage;  // a stretch of the upper-cased message
        bool scaled;
        const char* button;
    };
    // The Japanese row repeats the English one because of the fallback. The Spanish and French
    // rows need accented letters raised too: upper-casing ASCII alone would leave "ASí COMO" and
    // miss the match. Those two messages are also shrunk to 0.8 to fit, while the button caption
    // is 0.75 in all four rows.
    const Case cases[] = {
        {SystemLanguage::English, "SAVE YOUR PROGRESS", false, "PERMISSION SETTINGS"},
        {SystemLanguage::Japanese, "SAVE YOUR PROGRESS", false, "PERMISSION SETTINGS"},
        {SystemLanguage::Spanish, "ASÍ COMO", true, "AJUSTES DE PERMISOS"},
        {SystemLanguage::French, "L'ACCÈS À VOS PHOTOS/VIDÉOS", true, "PARAMÈTRES DES PERMISSIONS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::name(c.language));
        // The language is read when the popup is launched, so it has to be set first.
        engine::AppInfo::current().systemLanguage = c.language;
        AndroidPermissions::LaunchErrorPopupQuit();
        GenericPopup& popup = generic();
        EXPECT_NE(popup.message().find(c.inMessage), std::string::npos) << popup.message();
        EXPECT_FLOAT_EQ(popup.textContainer->transform().localScale().x, c.scaled ? 0.8f : 1.0f);
        EXPECT_EQ(popup.okText->text(), c.button);
        EXPECT_FLOAT_EQ(popup.okText->transform().localScale().x, 0.75f);
        // The old popup must be gone before the next row, or generic() could return the one with
        // the previous language's text.
        popups->DismissPopup();
        runSeconds(1.0);
    }
}

// Level 22 sits just below the limit and must start nothing, 23 is the first that opens the page,
// and 31 shows that later levels still do.
TEST_F(PromptsTest, TheSettingsPageOpensFromApiLevel23) {
    for (int level : {22, 23, 31}) {
        SCOPED_TRACE(level);
        // The list grows over the loop, so without clearing it the size check for level 31 would
        // see two activities.
        plugins.device->startedActivities.clear();
        plugins.device->answers.sdkInt = level;
        AndroidPermissions::SendUserToSettings();
        if (level < 23) {
            EXPECT_TRUE(plugins.device->startedActivities.empty());
            continue;
        }
        ASSERT_EQ(plugins.device->startedActivities.size(), 1u);
        const auto& a = plugins.device->startedActivities[0];
        EXPECT_EQ(a.action, "android.settings.APPLICATION_DETAILS_SETTINGS");
        EXPECT_EQ(a.data, "package:" + plugins.device->answers.packageName);
        EXPECT_EQ(a.flags, AndroidPermissions::FLAG_ACTIVITY_NEW_TASK);
    }
}

TEST_F(PromptsTest, PermissionRequestsAreAnsweredThroughTheListener) {
    auto& permissions = *PermissionsManager::Instance();
    runFrames(1);
    using P = PermissionsManager::Permission;
    // The device knows its listener by game object name, so renaming the object without
    // registering again would lose the answers.
    EXPECT_EQ(plugins.device->permissionsListener, permissions.gameObject().name());
    // An empty request counts as allowed, with nothing to explain to the player.
    EXPECT_TRUE(permissions.IsPermissionAllowed({}));
    EXPECT_FALSE(permissions.ShouldShowRequestPermissionRationale({}));
    EXPECT_FALSE(permissions.IsPermissionAllowed({P::WRITE_EXTERNAL_STORAGE}));
    plugins.device->answers.rationalePermissions.insert("android.permission.READ_EXTERNAL_STORAGE");
    // One permission that needs a rationale is enough: only the read permission was put in the
    // set, yet the pair gives true.
    EXPECT_TRUE(permissions.ShouldShowRequestPermissionRationale(
        {P::WRITE_EXTERNAL_STORAGE, P::READ_EXTERNAL_STORAGE}));

    std::vector<bool> answers;
    PermissionsManager::PermissionsRequestReturned().add([&](bool granted) { answers.push_back(granted); });
    permissions.RequestPermissions({P::WRITE_EXTERNAL_STORAGE});
    runFrames(1);
    // The enum value goes out as the full Android permission name, in a single request holding a
    // single entry.
    EXPECT_EQ(plugins.device->permissionRequests,
              std::vector<std::vector<std::string>>{{"android.permission.WRITE_EXTERNAL_STORAGE"}});
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_TRUE(permissions.IsPermissionAllowed({P::WRITE_EXTERNAL_STORAGE}));
    // The answer arrives as text. Of these four only "true" counts as granted; "False", "yes" and
    // the empty text are refusals. With the real answer before them, that makes the five entries
    // checked below.
    for (const char* text : {"true", "False", "yes", ""}) permissions.OnPermissionsRequestReturned(text);
    EXPECT_EQ(answers, (std::vector<bool>{true, true, false, false, false}));
}

// Covers both ways of having no listener: none added yet, and one added and then removed by its
// token. The event is static, so a listener left behind would outlive this test's own variables.
TEST_F(PromptsTest, AnAnswerWithNobodyListeningDoesNothing) {
    auto& permissions = *PermissionsManager::Instance();
    permissions.OnPermissionsRequestReturned("True");
    int raised = 0;
    const auto token = PermissionsManager::PermissionsRequestReturned().add([&](bool) { ++raised; });
    PermissionsManager::PermissionsRequestReturned().remove(token);
    permissions.OnPermissionsRequestReturned("True");
    EXPECT_EQ(raised, 0);
}

// ---- the enable-notifications popup

TEST_F(PromptsTest, EnablingNotificationsTurnsThemOnAndSendsOneEvent) {
    // Holding the token back keeps the check on the subscription alone, without a token arriving
    // midway.
    hf::platform::PushMessaging::current().answerAtOnce = false;
    launch<EnableNotificationsPopup>(POPUPS::ENABLE_NOTIFICATIONS);
    ASSERT_TRUE(tap("EnableNotifications", "ButtonEnable"));
    // A second tap while the popup closes must not send a "0" after the "1". Its result is ignored
    // because the tap may or may not land.
    tap("EnableNotifications", "ButtonNoThanks");  // the popup is on its way out
    runSeconds(1.0);
    EXPECT_EQ(choices("Enable Notifications Popup"), std::vector<std::string>{"1"});
    EXPECT_EQ(PlayerProfile::GetLocalInt(LocalId::NOTIFICATIONS_ENABLED), 1);
    EXPECT_EQ(timesShown("ENABLE_NOTIFICATIONS"), 1);
    // The two are the three-day and seven-day reminders, queued at once and not at the next start.
    EXPECT_EQ(hf::platform::NotificationScheduler::current().Pending().size(), 2u);
    EXPECT_EQ(hf::platform::PushMessaging::current().TokenReceived.size(), 1u);
    EXPECT_FALSE(popups->PopupsActive());
}

TEST_F(PromptsTest, DecliningOrTheBackKeyLeavesNotificationsOff) {
    // Both ways of closing must send a single "0". The shown count is not reset between the
    // passes, so it ends at 2.
    for (bool backKey : {false, true}) {
        SCOPED_TRACE(backKey);
        launch<EnableNotificationsPopup>(POPUPS::ENABLE_NOTIFICATIONS);
        if (backKey)
            ASSERT_TRUE(root->CanHitBack() == false);  // the popup manager took the key
        else
            ASSERT_TRUE(tap("EnableNotifications", "ButtonNoThanks"));
        runSeconds(1.0);
        EXPECT_EQ(choices("Enable Notifications Popup"), std::vector<std::string>{"0"});
        EXPECT_FALSE(popups->PopupsActive());
    }
    EXPECT_EQ(PlayerProfile::GetLocalInt(LocalId::NOTIFICATIONS_ENABLED), 0);
    EXPECT_EQ(timesShown("ENABLE_NOTIFICATIONS"), 2);
    EXPECT_TRUE(hf::platform::NotificationScheduler::current().Pending().empty());
    // Existing() looks without creating. Calling Instance() here would make the facade, and with
    // it the registration that declining must avoid.
    EXPECT_EQ(Tavlin::Notifications::PushNotifications::Existing(), nullptr);
}

// ---- the rate popup

TEST_F(PromptsTest, RatingOpensTheStorePageAndCountsOnlyWhenItOpened) {
    // The rated field serves twice: as the profile value expected and as the number of pages the
    // opener should have opened.
    struct Case {
        const char* name;
        bool failing;
        std::string link;
        int rated;
    };
    const Case cases[] = {
        {"opened", false, "", 1},
        {"no browser", true, "", 0},
        {"not a web address", false, "market://details?id=hollowfield", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first row leaves this at 1, which would make the failing rows look rated if it were
        // not reset.
        PlayerProfile::SetLocalInt(LocalId::RATED_GAME, 0);
        auto& opener = hf::platform::UrlOpener::current();
        opener.failing = c.failing;
        auto& popup = launch<RateGamePopup>(POPUPS::RATE_GAME);
        popup.rateGameLink = c.link;
        // The opener's list is not cleared between rows, so each row compares growth and not the
        // total.
        const std::size_t openedBefore = opener.opened().size();
        ASSERT_TRUE(tap("RateGame", "ButtonRate"));
        runSeconds(1.0);
        // The event records the player's choice, so it is "1" even in the rows where no page
        // opened and the rating does not count.
        EXPECT_EQ(choices("Rate Game Popup"), std::vector<std::string>{"1"});
        EXPECT_EQ(PlayerProfile::GetLocalInt(LocalId::RATED_GAME), c.rated);
        EXPECT_EQ(opener.opened().size() - openedBefore, std::size_t(c.rated));
        if (c.rated) {
            EXPECT_EQ(opener.opened().back(), Tavlin::Core::Links::RateGame());
            // Kept on the device at once, not only in memory.
            EXPECT_NE(
                engine::Prefs::getString(std::string(PlayerProfile::LOCAL_DATA_KEY)).find("\"RATED_GAME\":1"),
                std::string::npos);
        }
        EXPECT_FALSE(popups->PopupsActive());
    }
    // Every launch counts as shown, whether or not the page opened, so three rows give 3.
    EXPECT_EQ(timesShown("RATE_GAME"), 3);
}

TEST_F(PromptsTest, TheBackKeyClosesTheRatePopupOnceWithoutRating) {
    launch<RateGamePopup>(POPUPS::RATE_GAME);
    engine::Input::state().press(engine::KeyCode::Escape);
    runFrames(1);
    // The back key has already started the close, so this late tap must not add a second "0" to
    // the events.
    tap("RateGame", "ButtonLater");
    runSeconds(1.0);
    EXPECT_EQ(choices("Rate Game Popup"), std::vector<std::string>{"0"});
    EXPECT_EQ(PlayerProfile::GetLocalInt(LocalId::RATED_GAME), 0);
    EXPECT_EQ(timesShown("RATE_GAME"), 1);
    EXPECT_FALSE(popups->PopupsActive());
}

TEST_F(PromptsTest, PopupSoundsFollowTheSoundSwitch) {
    auto& popup = launch<RateGamePopup>(POPUPS::RATE_GAME);
    auto* source = popup.getComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    // SOUND_ENABLED 1 means the player switched sound effects off.
    PlayerProfile::SetLocalInt(LocalId::SOUND_ENABLED, 1);
    popup.PlaySoundEffect("sfx_popup_open");
    // The value 1 silences effects, so a check that reads the flag as plain "enabled" would play a
    // sound here.
    EXPECT_EQ(source->oneShots().size(), 0u);
    PlayerProfile::SetLocalInt(LocalId::SOUND_ENABLED, 0);
    popup.PlaySoundEffect("sfx_popup_open");
    popup.PlaySoundEffect("no_such_clip");
    // One sound in total: none while switched off, one for the known clip, and none for the
    // missing name, which is passed over without an error.
    EXPECT_EQ(source->oneShots().size(), 1u);
    // Popup sounds are not scaled by the listener volume, so the player's switch has to be checked
    // before playing.
    EXPECT_TRUE(source->ignoreListenerVolume);
}

// ---- no recording on this platform

TEST_F(PromptsTest, TheScreenRecorderRecordsNothing) {
    ScreenRecorder& recorder = *ScreenRecorder::Instance();
    EXPECT_FALSE(ScreenRecorder::ReplayKitAvailable());
    EXPECT_FALSE(ScreenRecorder::ReplayKitEnabled());
    // The preview flag is raised by hand, because nothing is recorded here that could raise it.
    recorder.OnPreviewAvailable();
    recorder.DiscardRecording();
    EXPECT_TRUE(recorder.PreviewAvailable);  // recording is off: nothing to discard
    // Discarding clears the flag only once recording is switched on, so the same call now has an
    // effect.
    recorder.ToggleRecordingEnabled(true);
    recorder.DiscardRecording();
    EXPECT_FALSE(recorder.PreviewAvailable);
}

}  // namespace
