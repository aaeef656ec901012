/*
 * Runs the paused state of a run: what the menu shows, what its buttons change, and how the run is
 * resumed, left or restarted. Init sets up the tabs, the controller grid and the toggles at each
 * pause, and showingControls then decides between missions and controls. Sound, music and steering
 * choices go straight to the PlayerProfile, and Init and restoreScheme read them back from there.
 * UnPause, Quit and Reset each clear the paused flag; UnPause hands back to the HUD, while the
 * other two empty the restart registry before they load a scene.
 */
#include "ui/hud/script_pauseMenu.h"

#include "core/Hollowfield.h"
#include "core/localisation/LocalizedFontManager.h"
#include "core/localisation/StringExtensions.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/AdManager.h"
#include "engine/AppInfo.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "progression/boards/script_achievements.h"
#include "progression/missions/MissionDisplay.h"
#include "progression/missions/script_microgoalManager.h"
#include "run/effects/script_musicPlayer.h"
#include "run/input/ControllerInputManager.h"
#include "run/input/ForceTouchManager.h"
#include "run/input/TouchControls2.h"
#include "run/script_gameGUI.h"
#include "run/script_restarter.h"
#include "ui/hud/script_HUDMenu.h"

using LocalId = PlayerProfile::LocalId;

namespace {
// Follows the four touch schemes 0 to 3 that SetTilt to SetVirtualLeft pass; SetControlScheme
// stores it on every platform but the phones.
constexpr int kKeyboardScheme = 4;

// Also false while there is no root or string table, so callers then take the path for the other
// languages.
bool russian() {
    const Hollowfield* root = Hollowfield::Instance();
    return root && root->strings &&
           root->strings->CurrentLangaugeDefinition().systemLangauge == engine::SystemLanguage::Russian;
}

// Empty without a string table, which lets UnPause compare two calls without checking for the
// table itself.
std::string cultureId() {
    const Hollowfield* root = Hollowfield::Instance();
    return root && root->strings ? root->strings->CurrentLangaugeDefinition().cultureID : std::string();
}

// Without a string table the id itself comes back, so a label would read TXT_FIRE rather than stay
// blank.
std::string translate(std::string_view id) {
    const Hollowfield* root = Hollowfield::Instance();
    return root && root->strings ? root->strings->Translate(id) : std::string(id);
}

bool onPhone() {
    const auto p = engine::AppInfo::current().platform();
    return p == engine::RuntimePlatform::Android || p == engine::RuntimePlatform::IPhonePlayer;
}

// Leaves type untouched when nothing is connected, so callers set it to NONE first; a connected
// controller of type NONE also counts as no controller.
bool controllerOfType(CONTROLLER_TYPE& type) {
    if (!ControllerInputManager::IsControllerConnected()) return false;
    type = ControllerInputManager::GetConnectedControllerType();
    return type != CONTROLLER_TYPE::NONE;
}

void setActive(const engine::Ref<engine::GameObject>& g, bool on) {
    if (g) g->setActive(on);
}

void setText(engine::GameObject* g, const std::string& text) {
    if (auto* t = g ? g->getComponent<engine::SpriteText>() : nullptr) t->setText(text);
}

// Only the alpha is forced. The other channels come from colour when one is given, otherwise from
// the label's present colour.
void setAlpha(engine::GameObject* g, float alpha, const engine::Color* colour = nullptr) {
    auto* t = g ? g->getComponent<engine::SpriteText>() : nullptr;
    if (!t) return;
    engine::Color c = colour ? *colour : t->color();
    c.a = alpha;
    t->setColor(c);
}

void setRenderer(engine::GameObject* g, bool on) {
    if (auto* r = g ? g->getComponent<engine::Renderer>() : nullptr) r->setEnabled(on);
}
}  // namespace

// Accepts a null node and returns null for a missing child, so lookups can be chained and passed
// to the helpers above without checks between them.
engine::GameObject* script_pauseMenu::childOf(engine::GameObject* node, std::string_view name) {
    if (!node) return nullptr;
    engine::Transform* t = node->transform().find(name);
    return t ? &t->gameObject() : nullptr;
}

void script_pauseMenu::SetHiddenRecursively(engine::GameObject* node, bool hidden) {
    if (node) node->setActive(!hidden);
}

void script_pauseMenu::start() {
    if (Hollowfield* root = Hollowfield::Instance()) microgoals = root->microgoalManager.get();
}

// Called by the HUD at each pause, so it must bring every display in line with the profile and the
// current language again, whatever the last pause left behind.
void script_pauseMenu::Init() {
    openedAtFrame_ = engine::Time::frameCount();
    // Init may come before start has fetched the manager, and RefreshTabs below needs it to fill
    // the mission bars.
    if (!microgoals)
        if (Hollowfield* root = Hollowfield::Instance()) microgoals = root->microgoalManager.get();
    RefreshTabs();
    for (engine::GameObject* layout : {mogaPro.get(), mogaPocket.get(), goji.get(), keyboard.get()})
        setRenderer(childOf(layout, "bkg_fader"), false);
    // The grid is filled afresh at each pause because its contents vary: the language and pressure
    // steering buttons are added only when they are shown.
    ResetBaseMenu();
    if (forceTouchToggle) forceTouchToggle->Init();
    if (auto* exit = exitButton ? exitButton->getComponent<engine::UIButton>() : nullptr)
        AddBaseMenuButton(exit, 0);
    // Taken before the player can touch the language button; UnPause compares against it to decide
    // whether the panels need translating again.
    languageOnEnter = cultureId();
    restoreScheme();
    const bool showLanguage = !russian();
    if (langaugeToggle) {
        langaugeToggle->gameObject().setActive(showLanguage);
        if (showLanguage) AddBaseMenuButton(langaugeToggle.get(), 0);
    }
    if (forceTouchToggle && forceTouchToggle->ShouldShow() && forceTouchToggle->forceTouchButton)
        if (auto* b = forceTouchToggle->forceTouchButton->getComponent<engine::UIButton>())
            AddBaseMenuButton(b, 0);
    if (soundButton) AddBaseMenuButton(soundButton.get(), 0);
    if (playButton) AddBaseMenuButton(playButton.get(), 0, true);
    if (microgoalButton) AddBaseMenuButton(microgoalButton.get(), 1);
    if (controlButton) AddBaseMenuButton(controlButton.get(), 1);
    ControllerInputManager::SetMenuDelegate(this, 0.0f, true, 0, 0);
    const Hollowfield* root = Hollowfield::Instance();
    setActive(exitButton, root && root->HasCompleteFirstGameRun());
    // The stored value is inverted despite its name: 1 means silent. A profile holding 1 shows
    // "Off" and one holding 0 shows "On", matching what ToggleSound and ToggleMusic write.
    if (soundToggle)
        soundToggle->SetToggleState(
            std::string_view(PlayerProfile::GetLocalInt(LocalId::SOUND_ENABLED) == 1 ? "Off" : "On"));
    if (musicToggle)
        musicToggle->SetToggleState(
            std::string_view(PlayerProfile::GetLocalInt(LocalId::MUSIC_ENABLED) == 1 ? "Off" : "On"));
}

// Makes the scheme buttons agree with the profile. A stored value without a button, such as a
// negative one or the keyboard scheme when there are only four buttons, leaves everything as it
// is.
void script_pauseMenu::restoreScheme() {
    const int n = PlayerProfile::GetLocalInt(LocalId::CONTROL_METHOD);
    if (n < 0 || n >= int(controlButtons.size())) return;
    // Set before the button's method is invoked: if that method leads to SetControlScheme with the
    // same number, the swap there sees no change and is skipped.
    previousState = n;
    if (engine::UIButton* b = controlButtons[std::size_t(n)].get())
        if (b->scriptWithMethodToInvoke && !b->methodToInvoke.empty())
            b->scriptWithMethodToInvoke->invoke(b->methodToInvoke, 0.0f);
    // The chosen scheme shows its image and the others their button. With n = 2, image 2 is on and
    // button 2 is off, while buttons 0, 1 and 3 stay available.
    for (std::size_t j = 0; j < controlButtonsImages.size(); ++j)
        setActive(controlButtonsImages[j], int(j) == n);
    for (std::size_t j = 0; j < controlButtons.size(); ++j)
        if (controlButtons[j]) controlButtons[j]->gameObject().setActive(int(j) != n);
}

// Each tab has a button for when it is closed and an object for when it is open. With
// showingControls true, the missions button and the controls object are on and their counterparts
// off, and SetControls fills the body.
void script_pauseMenu::RefreshTabs() {
    if (microgoalButton) microgoalButton->gameObject().setActive(showingControls);
    setActive(microgoalButtonObj, !showingControls);
    if (controlButton) controlButton->gameObject().setActive(!showingControls);
    setActive(controlButtonObj, showingControls);
    if (showingControls)
        SetControls();
    else
        SetMicrogoals();
}

void script_pauseMenu::OnMicroGoalPressed() {
    // The flag has to change before RefreshTabs, which reads it to choose the tab.
    showingControls = false;
    RefreshTabs();
}

void script_pauseMenu::OnControlsPressed() {
    showingControls = true;
    RefreshTabs();
}

// Every controller layout is hidden as well as the control group, because SetControls may have
// left either of them up.
void script_pauseMenu::SetMicrogoals() {
    setActive(controlGroup, false);
    setActive(microgoalGroup, true);
    PopulateMicrogoals();
    showingControls = false;
    SetControllerInfoHidden(true);
    setActive(keyboard, false);
}

// Bar i shows goal slot i. A slot without a goal hides its bar, and without a manager all bars are
// hidden; the bar is switched on before it is populated.
void script_pauseMenu::PopulateMicrogoals() {
    for (std::size_t i = 0; i < bars.size(); ++i) {
        script_microgoals* goal = microgoals ? microgoals->GetActiveGoal(int(i)) : nullptr;
        if (!bars[i]) continue;
        bars[i]->gameObject().setActive(goal != nullptr);
        if (!goal) continue;
        bars[i]->Populate(goal);
        bars[i]->SetAnimationProgress(1.0f);
        bars[i]->SetCompleteState(goal->GetAchieved());
    }
    // Levels count from 0 and the display from 1: level 4 reads "5". Without a manager the counter
    // reads "1" and the reward text is left alone.
    const int level = microgoals ? microgoals->microgoalLevel : 0;
    if (missionCounter) missionCounter->setText(std::to_string(level + 1));
    if (rewardValue && microgoals)
        rewardValue->setText(StringExtensions::FormatCurrency(microgoals->GetTokenValue()));
}

// A connected controller wins over the stored scheme, and the keyboard scheme shows neither touch
// buttons nor a layout. Only the remaining case offers the touch schemes, with restoreScheme
// marking the current one.
void script_pauseMenu::SetControls() {
    setActive(microgoalGroup, false);
    showingControls = true;
    CONTROLLER_TYPE type = CONTROLLER_TYPE::NONE;
    if (controllerOfType(type)) {
        setActive(controlGroup, false);
        SetControllerInfoHidden(false);
    } else if (PlayerProfile::GetLocalInt(LocalId::CONTROL_METHOD) == kKeyboardScheme) {
        setActive(controlGroup, false);
        SetControllerInfoHidden(true);
    } else {
        setActive(controlGroup, true);
        SetControllerInfoHidden(true);
        restoreScheme();
    }
}

// Hiding closes every layout, whichever controller is connected, so it still works after one has
// been unplugged. Showing opens just the layout for the connected type and does not close the
// others.
void script_pauseMenu::SetControllerInfoHidden(bool hidden) {
    if (hidden) {
        HideMogaControllerInfo(true);
        HideGojiControllerInfo(true);
        HideKeyboard(true);
        HideOdie(true);
        return;
    }
    CONTROLLER_TYPE type = CONTROLLER_TYPE::NONE;
    controllerOfType(type);
    switch (type) {
        case CONTROLLER_TYPE::MOGA_POCKET:
        case CONTROLLER_TYPE::MOGA_PRO:
            HideMogaControllerInfo(false);
            break;
        // This type has no layout of its own and gets the touch scheme buttons. SetControls has
        // just switched their group off, so it is switched on again here.
        case CONTROLLER_TYPE::GREEN_THROTTLE:
            setActive(controlGroup, true);
            restoreScheme();
            break;
        case CONTROLLER_TYPE::BLUE_GOJI:
            HideGojiControllerInfo(false);
            break;
        case CONTROLLER_TYPE::APPLEGAMECONTROLLER:
        case CONTROLLER_TYPE::SHIELD:
        case CONTROLLER_TYPE::THUNDER:
        case CONTROLLER_TYPE::ODIE_CONTROLLER:
        case CONTROLLER_TYPE::GENERIC_GAMEPAD:
            HideOdie(false);
            break;
        case CONTROLLER_TYPE::KEYBOARD:
            HideKeyboard(false);
            break;
        default:
            break;
    }
}

// The two models have separate panels with the same child names. Hiding treats both alike; showing
// picks one by the connected type and closes the other.
void script_pauseMenu::HideMogaControllerInfo(bool hidden) {
    engine::GameObject* p = childOf(mogaPro.get(), "panel_grp");
    engine::GameObject* q = childOf(mogaPocket.get(), "panel_grp");
    if (hidden) {
        SetHiddenRecursively(p, true);
        SetHiddenRecursively(q, true);
        engine::GameObject* proFire = childOf(p, "txt_fire_weapon");
        auto* proFireText = proFire ? proFire->getComponent<engine::SpriteText>() : nullptr;
        // The colour is read from the Pro panel's fire label, or is white if that is missing, and
        // is given to the fire and move labels of both panels with alpha 0.
        const engine::Color keep = proFireText ? proFireText->color() : engine::Color{1, 1, 1, 1};
        for (engine::GameObject* panel : {p, q})
            for (std::string_view name : {"txt_fire_weapon", "txt_move_character"}) {
                engine::GameObject* t = childOf(panel, name);
                setAlpha(t, 0.0f, &keep);
                setRenderer(t, false);
            }
        return;
    }
    CONTROLLER_TYPE type = CONTROLLER_TYPE::NONE;
    controllerOfType(type);
    engine::GameObject* target = q;
    if (type == CONTROLLER_TYPE::MOGA_POCKET) {
        SetHiddenRecursively(p, true);
        SetHiddenRecursively(q, false);
    } else if (type == CONTROLLER_TYPE::MOGA_PRO) {
        SetHiddenRecursively(p, false);
        SetHiddenRecursively(q, true);
        SetHiddenRecursively(childOf(p, "txt_howToUseWeapons"), true);
        target = p;
    }
    // The panel is shared with menu hints that do not apply here, so these are switched off each
    // time it is shown.
    for (std::string_view name : {"txt_menu_select", "txt_menu_back", "img_moga_line02", "img_moga_line03"})
        SetHiddenRecursively(childOf(target, name), true);
    const std::pair<const char*, const char*> texts[] = {{"txt_fire_weapon", "TXT_FIRE"},
                                                         {"txt_move_character", "TXT_MOVE"}};
    // Translated at each showing, so a language changed since the last one is picked up. Alpha and
    // renderer are both set back because the hiding branch cleared both.
    for (const auto& [name, id] : texts) {
        engine::GameObject* t = childOf(target, name);
        setText(t, translate(id));
        setAlpha(t, 1.0f);
        setRenderer(t, true);
    }
}

// The labels are written again at each showing, in the current language. Some join two actions on
// one control: select and fire become "TXT_SELECT / TXT_FIRE", with each id translated separately.
void script_pauseMenu::HideGojiControllerInfo(bool hidden) {
    engine::GameObject* p = childOf(goji.get(), "panel_grp");
    if (!p) return;
    p->setActive(!hidden);
    if (hidden) return;
    setText(childOf(p, "txt_menu_left"), translate("TXT_L"));
    setText(childOf(p, "txt_menu_right"), translate("TXT_R"));
    setText(childOf(p, "txt_menu_select"), translate("TXT_SELECT") + " / " + translate("TXT_FIRE"));
    setText(childOf(p, "txt_menu_dismiss"), translate("TXT_BACK") + " / " + translate("TXT_FIRE"));
    setText(childOf(p, "txt_menu_pause"), translate("TXT_PAUSE") + " : X + A");
    SetHiddenRecursively(childOf(p, "txt_howToUseWeapons"), true);
    SetHiddenRecursively(childOf(p, "txt_fire_weapon"), true);
    // Only alpha is raised to full; each label keeps its own colour.
    for (engine::SpriteText* t : p->getComponentsInChildren<engine::SpriteText>(true)) {
        engine::Color c = t->color();
        c.a = 1.0f;
        t->setColor(c);
    }
}

void script_pauseMenu::HideKeyboard(bool hidden) {
    setActive(keyboard, !hidden);
}

void script_pauseMenu::HideOdie(bool hidden) {
    setActive(odie, !hidden);
}

void script_pauseMenu::SetControlScheme(int num) {
    // Off the phones the requested number is ignored, so whichever scheme button is pressed there,
    // the keyboard scheme is stored.
    if (!onPhone()) num = kKeyboardScheme;
    // Going from 1 to 3 brings button 1 back and hides image 1, then hides button 3 and shows
    // image 3. The swap is skipped while no scheme has been restored yet (-1), for the same
    // scheme, and for a number without an image; the choice is still saved below.
    if (previousState != -1 && num != previousState && num < int(controlButtonsImages.size())) {
        if (previousState < int(controlButtons.size()) && controlButtons[std::size_t(previousState)])
            controlButtons[std::size_t(previousState)]->gameObject().setActive(true);
        if (previousState < int(controlButtonsImages.size()))
            setActive(controlButtonsImages[std::size_t(previousState)], false);
        previousState = num;
        if (num < int(controlButtons.size()) && controlButtons[std::size_t(num)])
            controlButtons[std::size_t(num)]->gameObject().setActive(false);
        setActive(controlButtonsImages[std::size_t(num)], true);
    }
    PlayerProfile::SetLocalInt(LocalId::CONTROL_METHOD, num);
    PlayerProfile::Save();
    // The new scheme is already in the profile when the steering is switched and the pressure
    // toggle set up again.
    if (TouchControls2* controls = TouchControls2::GetInstance()) controls->SwitchControls();
    if (forceTouchToggle) forceTouchToggle->Init();
}

// ---------------------------------------------------------------- sound, music, language

void script_pauseMenu::ToggleState(engine::SpriteToggle& toggle) {
    // Flips on and off but keeps the highlight: "ONHIGHLIGHT" becomes "OFFHIGHLIGHT", never plain
    // "Off". The branches exclude one another, so one call flips once, and an unknown state stays
    // as it is.
    const std::string_view s = toggle.StateName();
    if (s == "ONHIGHLIGHT")
        toggle.SetToggleState(std::string_view("OFFHIGHLIGHT"));
    else if (s == "OFFHIGHLIGHT")
        toggle.SetToggleState(std::string_view("ONHIGHLIGHT"));
    else if (s == "On")
        toggle.SetToggleState(std::string_view("Off"));
    else if (s == "Off")
        toggle.SetToggleState(std::string_view("On"));
}

bool script_pauseMenu::IsStateSelected(const engine::SpriteToggle& toggle) {
    const std::string_view s = toggle.StateName();
    return s == "ONHIGHLIGHT" || s == "On";
}

// Changes the highlight but never on or off. Asking for a look the toggle already has matches no
// branch, so repeated calls do no harm.
void script_pauseMenu::UpdateButtonState(engine::SpriteToggle* toggle, bool highlight) {
    if (!toggle) return;
    const std::string_view s = toggle->StateName();
    if (highlight) {
        if (s == "On") toggle->SetToggleState(std::string_view("ONHIGHLIGHT"));
        if (s == "Off") toggle->SetToggleState(std::string_view("OFFHIGHLIGHT"));
    } else {
        if (s == "ONHIGHLIGHT") toggle->SetToggleState(std::string_view("On"));
        if (s == "OFFHIGHLIGHT") toggle->SetToggleState(std::string_view("Off"));
    }
}

// Moves the highlight with the controller's selection. The grid holds buttons, and the toggle
// belongs to the button that is its parent node, so both indices are compared through that parent.
// If neither matches, the toggle is left alone.
void script_pauseMenu::UpdateButtonState(engine::SpriteToggle* toggle, int previousIndex, int newIndex) {
    if (!toggle) return;
    engine::Transform* parent = toggle->transform().parent();
    const auto isParent = [&](int index) {
        Button* b = GetButton(currentTier, index);
        return b && parent && &b->gameObject() == &parent->gameObject();
    };
    if (isParent(previousIndex))
        UpdateButtonState(toggle, false);
    else if (isParent(newIndex))
        UpdateButtonState(toggle, true);
}

void script_pauseMenu::ToggleSound() {
    if (!soundToggle) return;
    // The toggle flips first and is then read back, so its look is the source for the stored value
    // and the volume. Turning it on stores 0 and sets the volume to 1.
    ToggleState(*soundToggle);
    const bool on = IsStateSelected(*soundToggle);
    PlayerProfile::SetLocalInt(LocalId::SOUND_ENABLED, on ? 0 : 1);
    PlayerProfile::Save();
    engine::AudioListener::current().volume = on ? 1.0f : 0.0f;
}

void script_pauseMenu::ToggleMusic() {
    if (!musicToggle) return;
    ToggleState(*musicToggle);
    const bool on = IsStateSelected(*musicToggle);
    PlayerProfile::SetLocalInt(LocalId::MUSIC_ENABLED, on ? 0 : 1);
    PlayerProfile::Save();
    // The choice is already saved, so a missing player loses nothing. Turning music off stops it
    // at once, while turning it on only marks it to play on resume, because the run is still
    // paused.
    script_musicPlayer* player = musicLoader ? musicLoader->musicPlayer.get() : nullptr;
    if (!player) return;
    if (on)
        player->playOnResume = true;
    else
        player->StopMusic();
}

void script_pauseMenu::ToggleLanguages() {
    Hollowfield* root = Hollowfield::Instance();
    if (!root || !root->strings) return;
    root->strings->ToggleLanguage();
    root->strings->SaveLanguageSettings();
    // Other languages are applied to this menu straight away. For Russian only the button's label
    // changes, to the string table's name; the fonts and the remaining texts wait for UnPause.
    if (!russian()) {
        StringExtensions::TranslateRecursively(gameObject());
    } else if (langaugeToggle) {
        if (auto* label = langaugeToggle->gameObject().getComponentInChildren<engine::SpriteText>(true))
            label->setText(root->strings->CurrentLangaugeDefinition().stringtableName);
    }
}

// ---------------------------------------------------------------- navigation

void script_pauseMenu::NextButton() {
    // At the end of the tier the selection stays put, so the highlights must not be touched
    // either.
    if (IsOnTheLastButtonOfTheTier()) return;
    // The base class moves currentButton, so the old index is kept to clear the highlight on the
    // toggle being left.
    const int old = currentButton;
    BaseMenu::NextButton();
    UpdateButtonState(musicToggle.get(), old, currentButton);
    UpdateButtonState(soundToggle.get(), old, currentButton);
}

void script_pauseMenu::PreviousButton() {
    if (IsOnTheFirstButtonOfTheTier()) return;
    const int old = currentButton;
    BaseMenu::PreviousButton();
    UpdateButtonState(musicToggle.get(), old, currentButton);
    UpdateButtonState(soundToggle.get(), old, currentButton);
}

void script_pauseMenu::MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton,
                                   bool usePrevTierButton) {
    BaseMenu::MoveUpATier(startAtEndOfTier, specificTier, specificButton, usePrevTierButton);
    if (currentTier == 2) UpdateButtonState(soundToggle.get(), true);
}

void script_pauseMenu::MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton,
                                     bool usePrevTierButton) {
    // Remembered because the base call changes currentTier; the sound highlight is cleared only
    // when tier 2 was really left.
    const int from = currentTier;
    BaseMenu::MoveDownATier(startAtEndOfTier, specificTier, specificButton, usePrevTierButton);
    if (from == 2 && currentTier != 2) UpdateButtonState(soundToggle.get(), false);
}

// ---------------------------------------------------------------- leaving the menu

void script_pauseMenu::UnPause() {
    // Does not bring the HUD panel back itself; update does that before calling here. The run is
    // released first, then the touch controls, and the HUD last, as its own UnPause leaves time
    // and the paused flag to this one.
    HideMogaControllerInfo(true);
    HideGojiControllerInfo(true);
    script_gameGUI::SetPaused(false, script_gameGUI::PauseKind::Menu);
    if (TouchControls2* controls = TouchControls2::GetInstance()) controls->Enable();
    if (hud) hud->UnPause();
    // Compares with the language at opening, so switching there and back costs nothing. After a
    // real change the texts are translated from the parent node, which reaches the panels beside
    // this menu too. For Russian the fonts are changed before the texts.
    if (cultureId() != languageOnEnter) {
        Hollowfield* root = Hollowfield::Instance();
        if (russian() && root && root->fontManager) {
            root->fontManager->ChangeAllFonts();
            root->fontManager->UpdateFontChange();
        }
        if (engine::Transform* parent = transform().parent())
            StringExtensions::TranslateRecursively(parent->gameObject());
    }
}

// Makes the back key resume the run, unless the root refuses it through CanHitBack; without a root
// nothing refuses.
void script_pauseMenu::update() {
    // The key that opened the menu in this frame does not close it again.
    if (!engine::Input::getKeyDown(engine::KeyCode::Escape) || engine::Time::frameCount() == openedAtFrame_)
        return;
    Hollowfield* root = Hollowfield::Instance();
    if (root && !root->CanHitBack()) return;
    if (engine::Transform* parent = transform().parent())
        if (auto* panels = parent->gameObject().getComponent<engine::SpritePanelManager>())
            panels->BringIn("HUD");
    UnPause();
}

void script_pauseMenu::onApplicationPause(bool paused) {
    // Back from the background: the paused run stays silent.
    if (!paused && isActiveAndEnabled()) engine::AudioListener::current().paused = true;
}

void script_pauseMenu::Quit() {
    // The audio pause goes too: the front end is not paused.
    script_gameGUI::SetPaused(false, script_gameGUI::PauseKind::Menu);
    // Emptied before the scene goes, for the same reason as in Reset.
    if (script_restarter* registry = script_restarter::AppRegistry()) registry->Clear();
    Hollowfield* root = Hollowfield::Instance();
    if (root && root->microgoalManager) root->microgoalManager->StopMonitoringGoals(false);
    if (root && root->achievements) root->achievements->StopCheckingAchievements(false);
    // Read by the front end to choose its opening panel, so it is stored before the scene change.
    PlayerProfile::SetLocalString(LocalId::SHOW_PANEL, "MainMenu");
    AdManager::RequestAndPreloadBanners();
    engine::Input::setMultiTouchEnabled(false);
    // The "Loading" scene comes in between, so the real destination has to be set before it is
    // loaded.
    if (root) root->SetNextScene("UI");
    engine::Engine::current().loadScene("Loading");
}

// Undoes what pausing did, then loads the run scene directly, without the "Loading" scene Quit
// goes through. Banners are stopped and hidden and multi-touch is switched on, the opposite of
// what Quit prepares for the front end.
void script_pauseMenu::Reset() {
    script_gameGUI::SetPaused(false, script_gameGUI::PauseKind::Menu);
    if (TouchControls2* controls = TouchControls2::GetInstance()) controls->Enable();
    AdManager::StopPreloadingAds();
    AdManager::HideBannerAds();
    SetControllerInfoHidden(true);
    engine::Input::setMultiTouchEnabled(true);
    // None of this run's components may be restarted once the scene they live in has gone.
    if (script_restarter* registry = script_restarter::AppRegistry()) registry->Clear();
    engine::Engine::current().loadScene("fenmarch_dynamic");
}
