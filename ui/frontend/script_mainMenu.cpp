/*
 * Drives the title panel: it picks the buttons a device shows, lays them out as a controller grid,
 * shows the lifetime totals and opens the screens, popups and web pages behind the buttons. awake
 * clears the developer settings where the developer menu is not available, start registers a
 * profile reloader that refreshes the totals, and onDestroy removes it. Init catches up on billing
 * and daily challenge unlocks, rebuilds the grid, takes over controller input and may raise the
 * update request. The navigation overrides steer moves around the play button and leave other
 * moves to BaseMenu.
 */
#include "ui/frontend/script_mainMenu.h"

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/localisation/StringExtensions.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/AndroidTVHelpers.h"
#include "engagement/AnalyticsHelper.h"
#include "engagement/BrandPlacements.h"
#include "engagement/script_orvekExtras.h"
#include "engine/AppInfo.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/SpriteControl.h"
#include "progression/boards/SocialManager.h"
#include "progression/boards/script_leaderboardsMenu.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/input/ControllerInputManager.h"
#include "store/PurchaseManager.h"
#include "ui/popups/script_popupManager.h"

using PP = PlayerProfile;

namespace {
// Whatever is not NotReachable counts as online. It says that a network exists, not that a given
// server answers.
bool online() {
    return engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
}
#ifdef HF_DEVELOPER_MENU
constexpr bool kDeveloperMenuBuilt = true;
#else
constexpr bool kDeveloperMenuBuilt = false;
#endif
bool debugBuild() {
    return engine::AppInfo::current().isDebugBuild();
}
bool activeButton(const engine::UIButton* b) {
    return b && b->gameObject().activeInHierarchy();
}
// A stored "True"/"False" text; anything else reads as false.
bool readsTrue(const std::string& text) {
    // Case is dropped, so "True" and "TRUE" both match. The cast matters because std::tolower is
    // undefined for the negative values a plain char can hold.
    std::string lower;
    for (char c : text) lower += char(std::tolower(static_cast<unsigned char>(c)));
    return lower == "true";
}
}  // namespace

// Init shows the button returned here and hides the other, so the grid and the navigation
// overrides compare against the one on screen.
BaseMenu::Button* script_mainMenu::UsedPlayButton() const {
    return AndroidTVHelpers::IsAndroidTV() ? playButtonTV.get() : playButton.get();
}

void script_mainMenu::awake() {
    // Developer settings never survive into play without the developer menu, whether the build
    // lacks the menu or the engine is no debug build.
    if (!debugBuild() || !kDeveloperMenuBuilt) {
        if (debugMenuButton) {
            // The button is hidden and also moved 1000 units up, so activating it again would not
            // by itself put it back in its place.
            debugMenuButton->setActive(false);
            engine::Transform& t = debugMenuButton->transform();
            t.setLocalPosition(t.localPosition() + engine::Vec3(0.0f, 1000.0f, 0.0f));
        }
        PP::SetLocalInt(PP::LocalId::HUD_OFF, 0);
        PP::SetLocalInt(PP::LocalId::INVINCIBLE, 0);
    }
    if (StoreBadgeButtons) StoreBadgeButtons->setActive(false);
}

void script_mainMenu::start() {
    hidingSocialButtons = false;
    // The callback can run long after start, so it tests its reference to the panel before using
    // it.
    reloader_ = PP::AddReloader([self = engine::Ref<script_mainMenu>(this)] {
        if (self) self->LoadProfileValues();
    });
    hasReloader_ = true;
    FillScores();
}

void script_mainMenu::onDestroy() {
    // start may never have run for this object; the flag keeps an unregistered default token from
    // being passed to RemoveReloader.
    if (hasReloader_) PP::RemoveReloader(reloader_);
    hasReloader_ = false;
    stopAllRoutines();
    cancelInvoke();
}

void script_mainMenu::Init() {
    const bool tv = AndroidTVHelpers::IsAndroidTV();
    Hollowfield* root = Hollowfield::Instance();
    // Billing starts here when it could not at start-up (no internet then).
    if (root && !root->deactivateFreemiumFeatures)
        if (PurchaseManager* purchases = hf::store::Purchases()) purchases->CheckInit();
    if (root && !tv && hf::core::manager<script_orvekExtras>(*root))
        hf::core::manager<script_orvekExtras>(*root)->CheckCrossPromoReady();
    // A daily-challenge dog earned while its popup was never seen (the game stopped first).
    if (script_unlockManager* unlocks = root ? hf::core::manager<script_unlockManager>(*root) : nullptr)
        if (unlocks->NewDCDogToUnlock()) {
            unlocks->CheckDailyChallengeUnlocks();
            // Saved at once, so the unlock is not lost if the game stops again before the next
            // save.
            PlayerProfile::Save();
        }
    // The search includes inactive children, so the banner is found even while hidden, and
    // ShouldShow decides whether a showing is reported.
    if (BrandMainMenuBanner* banner = getComponentInChildren<BrandMainMenuBanner>(true);
        banner && banner->ShouldShow())
        AnalyticsHelper::SendBrandIntegrationEvent(0, "Title Screen Banner", 1, "Top middle", "Title Screen",
                                                   0.0f);
    if (ButtonsFacebook_Group) ButtonsFacebook_Group->setActive(false);
    if (ButtonsMobile_Group) ButtonsMobile_Group->setActive(true);

    // Buttons of an earlier Init are dropped first, since this method may run again for the same
    // panel and everything below registers them anew.
    ResetBaseMenu();
    if (playButton) playButton->gameObject().setActive(!tv);
    if (playButtonTV) playButtonTV->gameObject().setActive(tv);
    AddBaseMenuButton(UsedPlayButton(), 1, true);
    if (tavlinButton) {
        tavlinButton->setActive(!tv);
        if (tv) AddBaseMenuButton(tavlinButton->getComponent<Button>(), 0);
    }
    if (achievementsButton) {
        achievementsButton->gameObject().setActive(true);
        AddBaseMenuButton(achievementsButton.get(), 0);
    }
    if (leaderboardsButton) leaderboardsButton->gameObject().setActive(true);
    AddBaseMenuButton(leaderboardsButton.get(), 0);
    AddBaseMenuButton(settingsButton.get(), 0);
    if (modesButton) AddBaseMenuButton(modesButton.get(), 0);
    if (merchButton) {
        if (tv) {
            merchButton->gameObject().setActive(false);
            if (leaderboardsButton) leaderboardsButton->gameObject().setActive(false);
        } else {
            merchButton->gameObject().setActive(true);
            AddBaseMenuButton(merchButton.get(), 2);
        }
    } else if (tv && leaderboardsButton) {
        // Covers a panel without a merchandise button, so that the leaderboards button is hidden
        // on TV in both cases.
        leaderboardsButton->gameObject().setActive(false);
    }
    if (debugBuild()) AddBaseMenuButton(debugButton.get(), 2);
    if (StoreBadgeButtons) StoreBadgeButtons->setActive(false);

    ControllerInputManager::SetMenuDelegate(this, 0.0f, true, 0, 0);
    ControllerInputManager::SwitchInputMode(INPUT_MODE::MENU);
    // A controller connected before this panel opened has its connect handling run again, now that
    // the menu mode and delegate above are in place.
    if (ControllerInputManager::IsControllerConnected()) ControllerInputManager::OnControllerConnected();
    FillScores();

    // The update request, once per announced version.
    if (PP::HasLocalKey(PP::LocalId::UPDATE_MESSAGE_SENT) &&
        !readsTrue(PP::GetLocalString(PP::LocalId::UPDATE_MESSAGE_SENT)) && !tv) {
        if (script_popupManager* popups = script_popupManager::Instance())
            popups->LaunchPopup(script_popupManager::POPUPS::UPGRADE_MESSAGE, true);
        // An absent key asks for nothing. A stored "False" launches the popup once, and the "True"
        // written here stops the request at the next Init. On TV the key is left as it is.
        PP::SetLocalString(PP::LocalId::UPDATE_MESSAGE_SENT, "True");
        PP::SaveToDevice();  // asked once per version, even when nothing else is saved
    }
}

// Reads the stored totals afresh on each call, so start, Init and the profile reloader can all use
// it in any order. Either label may be missing.
void script_mainMenu::FillScores() {
    if (totalDistance)
        totalDistance->setText(StringExtensions::FormatDistance(PP::GetInt(PP::CloudId::totalDistance)));
    if (totalKills)
        totalKills->setText(StringExtensions::FormatInterger(PP::GetInt(PP::CloudId::totalKills)));
}

// Escape quits the app from here, but only while the root allows going back. The controller's back
// does not, because DismissButton is empty.
void script_mainMenu::update() {
    if (engine::Input::getKeyDown(engine::KeyCode::Escape)) {
        Hollowfield* root = Hollowfield::Instance();
        if (root && root->CanHitBack()) engine::AppInfo::current().quit();
    }
}

void script_mainMenu::LaunchAchievements() {
    // Counts the requests, whether or not a social manager is found below.
    ++achievementsShown;
    // The game services' achievements screen, or their sign-in while signed out.
    Hollowfield* root = Hollowfield::Instance();
    SocialManager* social = root ? hf::core::manager<SocialManager>(*root) : nullptr;
    // The shared instance is the fallback when there is no root or the root has no such manager.
    if (!social) social = SocialManager::Instance();
    if (social) social->achievements.ShowAchievements();
}

void script_mainMenu::Leaderboards() {
    if (!panelManager) return;
    engine::Transform* parent = transform().parent();
    // The leaderboards panel is found by name among this panel's siblings. If it is renamed or
    // moved to another parent, the button does nothing.
    engine::Transform* boards = parent ? parent->find("LeaderboardsMenu") : nullptr;
    auto* panel = boards ? boards->gameObject().getComponent<engine::SpritePanel>() : nullptr;
    if (!panel) return;
    panelManager->BringIn(*panel);
    if (auto* boards = panel->getComponent<script_leaderboardsMenu>()) boards->Init();
}

void script_mainMenu::LaunchMoreGames() {
    // Without a network the player gets the connection popup and the extras manager is not asked
    // at all.
    if (!online()) {
        if (script_popupManager* popups = script_popupManager::Instance())
            popups->LaunchInternetConnectionPopup();
        return;
    }
    Hollowfield* root = Hollowfield::Instance();
    if (root && hf::core::manager<script_orvekExtras>(*root))
        hf::core::manager<script_orvekExtras>(*root)->LaunchMoreGames();
}

void script_mainMenu::Facebook() {
    Hollowfield* root = Hollowfield::Instance();
    if (root && hf::core::manager<script_orvekExtras>(*root))
        hf::core::manager<script_orvekExtras>(*root)->LikeUsOnFacebook();
}
void script_mainMenu::Twitter() {
    // linkBase has no trailing slash, so the paths added to it, here and in the methods below,
    // must start with one.
    engine::AppInfo::current().openURL(linkBase + "/qx/twitter");
}
void script_mainMenu::Youtube() {
    engine::AppInfo::current().openURL(linkBase + "/qx/youtube");
}
void script_mainMenu::Homepage() {
    engine::AppInfo::current().openURL(homepageUrl);
}
void script_mainMenu::Merchandise() {
    engine::AppInfo::current().openURL(linkBase + "/qx/merch" + (debugBuild() ? "?debug" : ""));
}

// An absent key counts as on, so a setting nobody has touched behaves as enabled. HasKey is asked
// first so that an absent key is not read as a number: absent gives true, 1 gives true and 0 gives
// false.
bool script_mainMenu::ProfileKeyInvalidOrTrue(PP::CloudId id) {
    if (!PP::HasKey(id)) {
        engine::Log::info("ProfileKeyInvalidOrTrue: " + PP::GetCloudKey(id) + " is absent");
        return true;
    }
    const bool on = PP::GetInt(id) != 0;
    engine::Log::info("ProfileKeyInvalidOrTrue: " + PP::GetCloudKey(id) + (on ? " is set" : " is 0"));
    return on;
}

void script_mainMenu::SetEnabledRecursive(engine::GameObject& node, bool enabled) {
    // Passing true includes inactive controls, so one that is shown later already has the right
    // state.
    for (auto* c : node.getComponentsInChildren<engine::SpriteControl>(true)) c->setControlIsEnabled(enabled);
}

void script_mainMenu::SetHiddenRecursive(engine::GameObject& node, bool hide) {
    for (auto* c : node.getComponentsInChildren<engine::SpriteControl>(true)) c->Hide(hide);
}

void script_mainMenu::NextButton() {
    // The null test below matters: without it, an empty grid position would equal a button
    // reference that is not set.
    Button* current = GetButton(currentTier, currentButton);
    Button* play = UsedPlayButton();
    if (current && current == play && activeButton(achievementsButton.get())) {
        // The tier has to change first, because play sits on tier 1 and the target on tier 0; the
        // second call then selects the exact button. Settings takes over when the achievements
        // button is absent or inactive.
        MoveDownATier(false, -1, -1, false);
        ChangeToBaseMenuButton(achievementsButton.get());
    } else if (current && current == play && activeButton(settingsButton.get())) {
        MoveDownATier(false, -1, -1, false);
        ChangeToBaseMenuButton(settingsButton.get());
    } else {
        BaseMenu::NextButton();
    }
}

void script_mainMenu::PreviousButton() {
    Button* current = GetButton(currentTier, currentButton);
    Button* maker = tavlinButton ? tavlinButton->getComponent<Button>() : nullptr;
    if (current && current == UsedPlayButton() && tavlinButton && tavlinButton->activeInHierarchy()) {
        MoveDownATier(false, -1, -1, false);
        ChangeToBaseMenuButton(maker);
    } else if (current && current == settingsButton.get() && AndroidTVHelpers::IsAndroidTV()) {
        // This calls the override below, not BaseMenu directly. As settings is the current button,
        // the -1 passed for the button is replaced by 2 there.
        MoveUpATier(false, -1, -1, false);
    } else {
        BaseMenu::PreviousButton();
    }
}

// The button the player leaves decides where the cursor lands, whatever specificButton the caller
// passed: 2 from leaderboards, settings or achievements, 0 from the maker's button. From other
// buttons the caller's value goes through unchanged.
void script_mainMenu::MoveUpATier(bool startAtEnd, int specificTier, int specificButton,
                                  bool usePrevTierButton) {
    Button* current = GetButton(currentTier, currentButton);
    Button* maker = tavlinButton ? tavlinButton->getComponent<Button>() : nullptr;
    if (current && (current == leaderboardsButton.get() || current == settingsButton.get() ||
                    current == achievementsButton.get()))
        specificButton = 2;
    else if (current && current == maker)
        specificButton = 0;
    BaseMenu::MoveUpATier(startAtEnd, specificTier, specificButton, usePrevTierButton);
}
