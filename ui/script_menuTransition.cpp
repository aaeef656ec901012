/*
 * Moves the front end from one full-screen panel to another in two steps. A menu method stores its
 * target in nextPanel and dismisses the current panel; TransitionFinished, called directly or by
 * the panel manager when the dismissal has steps to play, brings the target in and runs its
 * screen's Init. A panel restored in start skips these steps and is initialised by a later update.
 * Play leaves the scene altogether.
 */
#include "ui/script_menuTransition.h"

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/AndroidTVHelpers.h"
#include "engagement/AdManager.h"
#include "engagement/FacebookPlugin.h"
#include "engagement/InterstitialManager.h"
#include "engine/AppInfo.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "progression/boards/LeaderboardManager.h"
#include "progression/boards/script_leaderboardsMenu.h"
#include "progression/dailychallenge/DailyChallengeModeSelectMenu.h"
#include "progression/modes/script_hardcoreMenu.h"
#include "run/input/ControllerInputManager.h"
#include "ui/frontend/script_creditsMenu.h"
#include "ui/frontend/script_mainMenu.h"
#include "ui/frontend/script_settingsMenu.h"
#include "ui/frontend/script_splashMenu.h"
#include "ui/popups/PopupConfigManager.h"
#include "ui/popups/script_popupManager.h"
#ifdef HF_DEVELOPER_MENU
#include "ui/frontend/script_debugMenu.h"
#endif

using PP = PlayerProfile;

namespace {
bool online() {
    return engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
}
}  // namespace

script_menuTransition::Panel* script_menuTransition::GetPanel(std::string_view panelName) const {
    engine::Transform* child = transform().find(panelName);
    // Null both for a missing child and for a child without a panel component; callers must allow
    // for either.
    return child ? child->gameObject().getComponent<Panel>() : nullptr;
}

script_menuTransition::Panel* script_menuTransition::GetCurrentPanel() const {
    return panelMan ? panelMan->currentPanel() : nullptr;
}

void script_menuTransition::start() {
    panelMan = getComponent<engine::SpritePanelManager>();
    main = GetPanel(kMain);
    settings = GetPanel(kSettings);
    credits = GetPanel(kCredits);
    perks = GetPanel(kPerks);
    leaderboards = GetPanel(kLeaderboards);
    modes = GetPanel(kModes);
    hardcore = GetPanel(kHardcore);
    debugPanel = GetPanel(kDebug);
    delayedInit = nullptr;

    if (PP::HasLocalKey(PP::LocalId::SHOW_PANEL)) {
        const std::string name = PP::GetLocalString(PP::LocalId::SHOW_PANEL);
        Panel* panel = panelMan ? GetPanel(name) : nullptr;
        if (panel) {
            // The manager has woken already: with no current panel the stored one also becomes
            // its initial panel; either way it comes in without a transition.
            if (!panelMan->currentPanel()) panelMan->initialPanel = panel;
            panelMan->BringIn(*panel, true, false);
            panel->gameObject().setActive(true);
            // Only noted here; update runs the screen's Init, so it does not happen inside start.
            delayedInit = panel;
        }
        // Deleted even when no panel matched, so a request is tried once and a bad name does not
        // come back on the next entry.
        PP::DeleteLocalKey(PP::LocalId::SHOW_PANEL);
    } else if (PP::GetLocalInt(PP::LocalId::FACEBOOK_POPUP_SHOWN) == 0 && online()) {
        startRoutine(DivizaVidoPopup(), "DivizaVidoPopup");
    }
    if (panelMan) panelMan->setEnabled(true);
    engine::AudioListener::current().paused = false;
}

void script_menuTransition::update() {
    if (Panel* p = delayedInit.get()) {
        // Cleared before the call so that the restored panel is initialised once and not on each
        // update.
        delayedInit = nullptr;
        Init(p);
    }
}

void script_menuTransition::switchTo(Panel* panel) {
    // Must be stored before the dismissal: with no steps to play, TransitionFinished runs inside
    // DismissCurrent and reads it at once. A null target, from a panel the scene lacks, dismisses
    // the current panel and brings nothing in.
    nextPanel = panel;
    DismissCurrent();
}

void script_menuTransition::Settings() {
    switchTo(settings.get());
}
void script_menuTransition::Perks() {
    switchTo(perks.get());
}
void script_menuTransition::Leaderboards() {
    switchTo(leaderboards.get());
}
void script_menuTransition::Hardcore() {
    switchTo(hardcore.get());
}
void script_menuTransition::DebugPanel() {
    switchTo(debugPanel.get());
}
void script_menuTransition::Credits() {
    if (credits)
        if (auto* list = credits->getComponent<script_textList>()) list->ResetTextList();
    switchTo(credits.get());
}
void script_menuTransition::Modes() {
    AdManager::HideBannerAds();
    switchTo(modes.get());
}

void script_menuTransition::Main() {
    Panel* current = GetCurrentPanel();
    // Main is the only target with this guard. Calling Settings while the settings panel is up
    // dismisses it and brings it in again.
    if (panelMan && current && current == main.get()) return;
    // Has to be decided before switchTo, while the leaderboards panel is still the current one.
    if (current && current == leaderboards.get()) InterstitialManager::Show("return_from_leaderboards");
    ControllerInputManager::OnEnteringMainMenu();
    AdManager::HideBannerAds();
    switchTo(main.get());
}

void script_menuTransition::DismissCurrent() {
    LogCurrentMenuExit();
    if (!panelMan) return;
    if (Panel* current = panelMan->currentPanel()) {
        if (current == main.get()) ControllerInputManager::OnExitingMainMenu();
        // The forward dismissal's step list chooses the path: with steps, the switch is completed
        // by the delegate when the transition ends; with none, the panel is dismissed without
        // animation and the code falls through to TransitionFinished below.
        const auto& out = current->transitions[std::size_t(Panel::TRANSITIONS::DISMISS_FORWARD)];
        if (!out.steps.empty()) {
            // Added before Dismiss so the end of the transition cannot be missed. The handler
            // tests its reference because this object may be gone by then.
            panelMan->AddTempTransitionDelegate([self = engine::Ref<script_menuTransition>(this)] {
                if (self) self->TransitionFinished();
            });
            panelMan->Dismiss(true, true);
            return;
        }
        panelMan->Dismiss(true, false);
    }
    TransitionFinished();
}

void script_menuTransition::TransitionFinished() {
    // While a panel is still current nothing is brought in and nextPanel is kept, so two panels
    // are not up together.
    if (!panelMan || panelMan->currentPanel()) return;
    Panel* next = nextPanel.get();
    // Taken out before BringIn, so a further call finds no target and does not bring the same
    // panel in twice.
    nextPanel = nullptr;
    if (!next) return;
    panelMan->BringIn(*next, true, true);
    Init(next);
}

void script_menuTransition::Init(Panel* panel) {
    if (!panel) return;
    // The panel is not null from here on, so a menu missing from the scene, whose reference is
    // null, cannot match a branch by accident.
    if (panel == main.get()) {
        if (auto* s = panel->getComponent<script_mainMenu>()) s->Init();
    } else if (panel == settings.get()) {
        if (auto* s = panel->getComponent<script_settingsMenu>()) s->Init();
    } else if (panel == credits.get()) {
        if (auto* s = panel->getComponent<script_creditsMenu>()) s->Init();
        if (auto* s = panel->getComponent<script_textList>()) s->Init();
        setUpCreditsBack();
    } else if (panel == modes.get()) {
        if (auto* s = panel->getComponent<DailyChallengeModeSelectMenu>()) s->Init();
    } else if (panel == hardcore.get()) {
        if (auto* s = panel->getComponent<script_hardcoreMenu>()) s->Init();
    } else if (panel == leaderboards.get()) {
        if (auto* s = panel->getComponent<script_leaderboardsMenu>()) s->Init();
    } else if (panel == debugPanel.get()) {
#ifdef HF_DEVELOPER_MENU
        if (auto* s = panel->getComponent<script_debugMenu>()) s->Init();
#endif
    }
    // The perks screen initialises itself once built.
}

void script_menuTransition::setUpCreditsBack() {
    ResetBaseMenu();
    // A missing back button is skipped, but this object still becomes the controller's menu
    // delegate.
    if (engine::Transform* t = transform().find("CreditsMenu/BackButton"))
        if (auto* back = t->gameObject().getComponent<engine::UIButton>())
            AddBaseMenuButton(back, 0, true, true);
    ControllerInputManager::SetMenuDelegate(this, 0.0f, false, 0, 0);
}

void script_menuTransition::Play() {
    LogCurrentMenuExit();
    AdManager::StopPreloadingAds();
    AdManager::HideBannerAds();
    engine::Input::setMultiTouchEnabled(true);
    Hollowfield* root = Hollowfield::Instance();
    // The run scene is only named here; the scene loaded below is "Loading", so the name has to be
    // set first.
    if (root) root->SetNextScene("fenmarch_dynamic");
    if (online() && root)
        if (LeaderboardManager* boards = hf::core::manager<LeaderboardManager>(*root))
            boards->FindTargetScore();
    engine::Engine::current().loadScene("Loading");
}

// Waits 2 s, then checks every 0.5 s whether the plugin is initialised: one ready after 2.7 s is
// noticed at about 3 s. Leaving the main menu during these checks ends the offer.
engine::Routine script_menuTransition::DivizaVidoPopup() {
    co_await engine::seconds(2.0);
    for (;;) {
        FacebookPlugin* social = hf::core::manager<FacebookPlugin>();
        // A missing plugin ends the wait too, and then counts as not logged in, so the offer can
        // still go ahead.
        if (!social || social->IsInitialised()) break;
        co_await engine::seconds(0.5);
        if (!panelMan || panelMan->currentPanel() != main.get()) co_return;
    }
    FacebookPlugin* social = hf::core::manager<FacebookPlugin>();
    if (social && social->IsLoggedIn()) co_return;
    PopupConfigManager* rules = PopupConfigManager::ForAppRoot();
    if (!rules || !rules->ShouldShowPopup("FACEBOOK_CONNECT") || AndroidTVHelpers::IsAndroidTV()) co_return;
    if (script_popupManager* popups = script_popupManager::Instance()) popups->LaunchFacebookConnectPopup();
    // Reached only past all the early exits, so an offer that was dropped leaves the flag at 0 and
    // is tried again when the scene next opens.
    PP::SetLocalInt(PP::LocalId::FACEBOOK_POPUP_SHOWN, 1);
}
