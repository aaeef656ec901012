/*
 * Runs the settings panel (sound, music, language, control scheme, graphics, support) and the
 * support id line of the credits panel. The profile holds the choices: awake applies sound and
 * music, Init copies the stored values into the toggles, rebuilds the controller grid and shows
 * the matching control layout, and the handlers write changes back. SOUND_ENABLED and
 * MUSIC_ENABLED are inverted, with 0 for on and 1 for off. previousState carries the selected
 * scheme between Init, SetControlScheme and ShowTouchControllerInfo, and languageOnEnter tells
 * ReturnToMainMenu whether the front end must be rebuilt.
 */
#include "ui/frontend/script_settingsMenu.h"

#include "backend/Zentro.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/localisation/LocalizedFontManager.h"
#include "core/localisation/StringExtensions.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/AndroidTVHelpers.h"
#include "core/util/Links.h"
#include "engagement/BrandIntegrationManager.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "progression/perks/script_perkManager.h"
#include "run/input/ControllerInputManager.h"
#include "run/input/ForceTouchManager.h"
#include "ui/popups/script_popupManager.h"
#include "ui/script_menuTransition.h"

using PP = PlayerProfile;
using engine::RuntimePlatform;

namespace {
// The CONTROL_METHOD value for the keyboard, also an index into the control button lists.
// script_debugMenu.cpp writes the same 4 as a plain number, so a change here must be made there
// too.
constexpr int kKeyboardScheme = 4;

RuntimePlatform platform() {
    return engine::AppInfo::current().platform();
}
// Only the two phone platforms count. Elsewhere SetControlScheme forces the keyboard scheme and
// Support opens no page.
bool mobile() {
    return platform() == RuntimePlatform::IPhonePlayer || platform() == RuntimePlatform::Android;
}
bool online() {
    return engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
}
std::string tr(std::string_view id) {
    return StringExtensions::Localize(id);
}
// Null goes in and null comes out. As setActive and setLabel accept that as well, the layout code
// can chain lookups without tests, and a node missing from a layout is skipped.
engine::GameObject* childObject(engine::GameObject* parent, std::string_view path) {
    if (!parent) return nullptr;
    engine::Transform* t = parent->transform().find(path);
    return t ? &t->gameObject() : nullptr;
}
void setLabel(engine::GameObject* parent, std::string_view name, const std::string& text) {
    if (engine::GameObject* g = childObject(parent, name))
        if (auto* label = g->getComponent<engine::SpriteText>()) label->setText(text);
}
void setActive(engine::GameObject* g, bool on) {
    if (g) g->setActive(on);
}
// Looks at the direct parent only. A panel placed deeper in the tree finds no switcher, and its
// navigation buttons then do nothing.
script_menuTransition* switcherAbove(const engine::Transform& t) {
    engine::Transform* parent = t.parent();
    return parent ? parent->gameObject().getComponent<script_menuTransition>() : nullptr;
}
}  // namespace

void script_settingsMenu::awake() {
    // The stored value is inverted: 0 gives full volume and anything else mutes.
    engine::AudioListener::current().volume = PP::GetLocalInt(PP::LocalId::SOUND_ENABLED) != 0 ? 0.0f : 1.0f;
    if (musicTrack) {
        // The music must ignore the listener volume; otherwise switching the sound off would
        // silence it too, and the two settings would not be independent.
        musicTrack->ignoreListenerVolume = true;
        if (PP::GetLocalInt(PP::LocalId::MUSIC_ENABLED) != 0)
            musicTrack->stop();
        else
            musicTrack->play();
    }
    // Written only when the key is absent, so an existing choice is kept. Init reads this value
    // later to find the selected button.
    if (!PP::HasLocalKey(PP::LocalId::CONTROL_METHOD)) PP::SetLocalInt(PP::LocalId::CONTROL_METHOD, 1);
    // The controller layouts start hidden as whole objects; the Show methods must activate the
    // outer object again before its panel can be seen.
    setActive(mogaPro.get(), false);
    setActive(mogaPocket.get(), false);
    setActive(goji.get(), false);
}

void script_settingsMenu::Init() {
    Hollowfield* root = Hollowfield::Instance();
    strings = root ? root->strings.get() : nullptr;
    // Remembered for ReturnToMainMenu, which compares it with the language in use when the player
    // leaves.
    languageOnEnter = strings ? strings->CurrentLangaugeDefinition().cultureID : std::string();
    const bool tv = AndroidTVHelpers::IsAndroidTV();
    const bool iOS = platform() == RuntimePlatform::IPhonePlayer;

    const int n = PP::GetLocalInt(PP::LocalId::CONTROL_METHOD);
    // A stored number without a matching button selects nothing and leaves previousState as it
    // was.
    if (n >= 0 && n < int(controlButtons.size())) {
        // Set before the button's own method is invoked, so that a SetControlScheme call with the
        // same number finds nothing to swap and merely stores it.
        previousState = n;
        if (Button* b = controlButtons[std::size_t(n)].get(); b && !b->methodToInvoke.empty())
            invoke(b->methodToInvoke, 0.0f);
    }
    if (soundToggle)
        soundToggle->SetToggleState(PP::GetLocalInt(PP::LocalId::SOUND_ENABLED) == 1 ? "Off" : "On");
    if (musicToggle)
        musicToggle->SetToggleState(PP::GetLocalInt(PP::LocalId::MUSIC_ENABLED) == 1 ? "Off" : "On");
    if (kiipToggle) kiipToggle->Hide(true);
    // Goes together with the grid below, which leaves this button out on the same platform;
    // otherwise a controller could land on a hidden button.
    if (iOS) setActive(graphicsButton.get(), false);
    // Found by its child name. If there is no such child, the reference already held stays in use.
    if (engine::Transform* contact = transform().find("ContactUsButton"))
        if (auto* b = contact->gameObject().getComponent<Button>()) contactUsButton = b;

    ResetBaseMenu();
    AddBaseMenuButton(backButton.get(), 0, true, true);
    AddBaseMenuButton(langaugeBtn.get(), 0);
    if (forceTouchToggle) {
        forceTouchToggle->Init();
        if (forceTouchToggle->ShouldShow()) AddBaseMenuButton(forceTouchToggle->getComponent<Button>(), 0);
    }
    if (!iOS && graphicsButton) AddBaseMenuButton(graphicsButton->getComponent<Button>(), 0);
    if (contactUsButton) {
        contactUsButton->gameObject().setActive(!tv);
        // Hidden on TV and therefore also kept out of the grid.
        if (!tv) AddBaseMenuButton(contactUsButton.get(), 0);
    }
    AddBaseMenuButton(creditsButton.get(), 0);
    AddBaseMenuButton(musicButton.get(), 0);
    AddBaseMenuButton(soundButton.get(), 0);
    ControllerInputManager::SetMenuDelegate(this, 0.0f, false, 0, 0);
    // Has to come after previousState is set above, because the touch layout uses it to choose
    // which scheme appears as selected.
    SwapToControllerScheme(ControllerInputManager::IsControllerConnected());
    const script_perkManager* perks = script_perkManager::instance();
    setActive(coinDoublerIcon.get(), perks && perks->HasDoubler());
}

void script_settingsMenu::SwapToControllerScheme(bool showControllerInfo) {
    SwapToControllerScheme(showControllerInfo, ControllerInputManager::GetConnectedControllerType());
}

// Shows the layout for the current input and hides the others. A connected controller wins over
// the stored scheme, and a type not listed here shows no layout. Without a controller, a stored 4
// shows the keyboard and any other value shows the touch schemes.
void script_settingsMenu::SwapToControllerScheme(bool showControllerInfo, CONTROLLER_TYPE t) {
    if (showControllerInfo) {
        ShowKeyboardController(t == CONTROLLER_TYPE::KEYBOARD);
        ShowMogaControllerInfo(t == CONTROLLER_TYPE::MOGA_POCKET || t == CONTROLLER_TYPE::MOGA_PRO, t);
        ShowGojiController(t == CONTROLLER_TYPE::BLUE_GOJI);
        ShowOdieController(t == CONTROLLER_TYPE::APPLEGAMECONTROLLER || t == CONTROLLER_TYPE::SHIELD ||
                           t == CONTROLLER_TYPE::THUNDER || t == CONTROLLER_TYPE::ODIE_CONTROLLER ||
                           t == CONTROLLER_TYPE::GENERIC_GAMEPAD);
        ShowTouchControllerInfo(false);
    } else if (PP::GetLocalInt(PP::LocalId::CONTROL_METHOD) == kKeyboardScheme) {
        ShowKeyboardController(true);
        ShowMogaControllerInfo(false);
        ShowGojiController(false);
        ShowTouchControllerInfo(false);
        ShowOdieController(false);
    } else {
        ShowKeyboardController(false);
        // The whole objects are switched off here, while ShowMogaControllerInfo(false) and
        // ShowGojiController(false) only switch off the panel inside them.
        setActive(mogaPro.get(), false);
        setActive(mogaPocket.get(), false);
        setActive(goji.get(), false);
        ShowTouchControllerInfo(true);
        ShowOdieController(false);
    }
}

// The selected scheme appears as an image and the others as buttons. With three schemes and
// previousState 1, image 1 is shown together with buttons 0 and 2. With show false everything is
// hidden.
void script_settingsMenu::ShowTouchControllerInfo(bool show) {
    for (std::size_t j = 0; j < controlButtons.size(); ++j) {
        const bool selected = int(j) == previousState;
        // The image list may be shorter than the button list; a missing image becomes null, which
        // setActive skips.
        engine::GameObject* image = j < controlButtonsImages.size() ? controlButtonsImages[j].get() : nullptr;
        Button* b = controlButtons[j].get();
        setActive(image, show && selected);
        if (b) {
            b->gameObject().setActive(show && !selected);
            b->Hide(!show);
        }
    }
    for (engine::SpriteText* t : {chooseASchemeText.get(), weaponOnlyText.get()})
        if (t) t->Hide(!show);
}

void script_settingsMenu::ShowKeyboardController(bool show) {
    setActive(keyboard.get(), show);
    if (!show || !keyboard) return;
    // The search includes inactive labels, and only those named txt_select get the text.
    if (engine::GameObject* panel = childObject(keyboard.get(), "panel_grp"))
        for (auto* label : panel->getComponentsInChildren<engine::SpriteText>(true))
            if (label->gameObject().name() == "txt_select") label->setText(tr("TXT_FIRE"));
}

void script_settingsMenu::ShowMogaControllerInfo(bool show) {
    ShowMogaControllerInfo(show, ControllerInputManager::GetConnectedControllerType());
}

void script_settingsMenu::ShowMogaControllerInfo(bool show, CONTROLLER_TYPE t) {
    engine::GameObject* p = childObject(mogaPro.get(), "panel_grp");
    engine::GameObject* q = childObject(mogaPocket.get(), "panel_grp");
    setActive(childObject(mogaPro.get(), "bkg_fader"), false);
    setActive(childObject(mogaPocket.get(), "bkg_fader"), false);
    // Hiding stops at the inner panels and leaves the outer objects as they are.
    if (!show) {
        setActive(p, false);
        setActive(q, false);
        return;
    }
    engine::GameObject* target = nullptr;
    engine::GameObject* layout = nullptr;
    std::string title, titleName;
    if (t == CONTROLLER_TYPE::MOGA_POCKET) {
        setActive(p, false);
        setActive(q, true);
        target = q;
        layout = mogaPocket.get();
        title = "MOGA POCKET ";
        titleName = "txt_moga_pocket";
    } else if (t == CONTROLLER_TYPE::MOGA_PRO) {
        setActive(p, true);
        setActive(q, false);
        target = p;
        layout = mogaPro.get();
        title = "MOGA PRO ";
        titleName = "txt_moga_pro";
    } else {
        // Another controller type leaves both panels unchanged; only the faders above have been
        // switched off.
        return;
    }
    // awake switched the outer object off, so activating the inner panel alone would show nothing.
    setActive(layout, true);
    setLabel(target, "txt_fire_weapon", tr("TXT_FIRE"));
    setLabel(target, "txt_menu_back", tr("TXT_BACK"));
    setLabel(target, "txt_menu_player", tr("TXT_MOVE"));
    setLabel(target, "txt_menu_select", tr("TXT_SELECT"));
    // The device name stays untranslated and ends in a space, so the translated word can follow it
    // directly.
    setLabel(target, titleName, title + tr("TXT_CONTROLS"));
}

void script_settingsMenu::ShowGojiController(bool show) {
    engine::GameObject* p = childObject(goji.get(), "panel_grp");
    setActive(childObject(goji.get(), "bkg_fader"), false);
    setActive(p, show);
    // The outer object is only ever activated here. Hiding switches off the inner panel and leaves
    // this one alone.
    if (show) setActive(goji.get(), true);
    setActive(childObject(p, "txt_fire_weapon"), false);
    setActive(childObject(p, "txt_howToUseWeapons"), false);
    if (!show) return;
    setLabel(p, "txt_goji", "GOJI " + tr("TXT_CONTROLS"));
    setLabel(p, "txt_menu_left", tr("TXT_L"));
    setLabel(p, "txt_menu_right", tr("TXT_R"));
    // One control serves both actions, so the label joins the two translated words with a slash.
    setLabel(p, "txt_menu_select", tr("TXT_SELECT") + " / " + tr("TXT_FIRE"));
    setLabel(p, "txt_menu_dismiss", tr("TXT_BACK") + " / " + tr("TXT_FIRE"));
    setLabel(p, "txt_menu_pause", tr("TXT_PAUSE") + " : X + A");
}

void script_settingsMenu::ShowOdieController(bool show) {
    setActive(odie.get(), show);
}

// Swaps the button and image of the old and new scheme, then stores the number. Going from 1 to 2
// brings button 1 back and hides its image, then hides button 2 and shows image 2. The swap needs
// an earlier scheme, a different number and an image for it; the number is stored and saved in any
// case.
void script_settingsMenu::SetControlScheme(int num) {
    // Off phones the requested scheme is ignored, whichever button was pressed.
    if (!mobile()) num = kKeyboardScheme;
    if (previousState != -1 && num != previousState && num >= 0 && num < int(controlButtonsImages.size())) {
        if (std::size_t(previousState) < controlButtons.size()) {
            if (Button* old = controlButtons[std::size_t(previousState)].get())
                old->gameObject().setActive(true);
            setActive(controlButtonsImages[std::size_t(previousState)].get(), false);
        }
        previousState = num;
        if (std::size_t(num) < controlButtons.size())
            if (Button* b = controlButtons[std::size_t(num)].get()) b->gameObject().setActive(false);
        setActive(controlButtonsImages[std::size_t(num)].get(), true);
    }
    PP::SetLocalInt(PP::LocalId::CONTROL_METHOD, num);
    PP::Save();
    // Comes after the store, so whatever it reads from the profile is already the new scheme.
    if (forceTouchToggle) forceTouchToggle->Init();
}

void script_settingsMenu::ControlsChanged(engine::SpriteToggle& control) {
    // The keyboard state is not offered on iPhone and becomes state 0. This must happen before the
    // line below, which stores whatever state the toggle then has.
    if (platform() == RuntimePlatform::IPhonePlayer && control.StateNum() == 4) control.SetToggleState(0);
    PP::SetLocalInt(PP::LocalId::CONTROL_METHOD, control.StateNum());
}

// Switches between on and off while keeping the highlight: "On" becomes "Off" and "ONHIGHLIGHT"
// becomes "OFFHIGHLIGHT". A state with any other name moves on by the toggle's own order.
void script_settingsMenu::ToggleState(engine::SpriteToggle& toggle) {
    const std::string_view s = toggle.StateName();
    if (s == "On")
        toggle.SetToggleState("Off");
    else if (s == "Off")
        toggle.SetToggleState("On");
    else if (s == "ONHIGHLIGHT")
        toggle.SetToggleState("OFFHIGHLIGHT");
    else if (s == "OFFHIGHLIGHT")
        toggle.SetToggleState("ONHIGHLIGHT");
    else
        toggle.ToggleState();
}

// The highlight does not count: both "on" states mean that the setting is enabled.
bool script_settingsMenu::IsStateSelected(const engine::SpriteToggle& toggle) {
    const std::string_view s = toggle.StateName();
    return s == "On" || s == "ONHIGHLIGHT";
}

// Moves the highlight with the controller cursor and never changes the setting itself. If music
// has id 5 and sound id 6, a step from 5 to 6 turns music from "ONHIGHLIGHT" to "On" and sound
// from "Off" to "OFFHIGHLIGHT". A toggle outside the current tier has a negative id and is left
// alone.
void script_settingsMenu::UpdateButtonState(engine::SpriteToggle* toggle, int previousIndex, int newIndex) {
    if (!toggle) return;
    const int id = FindBaseMenuButtonId(currentTier, toggle);
    if (id < 0) return;
    const bool on = IsStateSelected(*toggle);
    if (id == newIndex)
        toggle->SetToggleState(on ? "ONHIGHLIGHT" : "OFFHIGHLIGHT");
    else if (id == previousIndex)
        toggle->SetToggleState(on ? "On" : "Off");
}

void script_settingsMenu::NextButton() {
    // The cursor stops at the end of the tier, so BaseMenu never gets the chance to move it on
    // from there.
    if (IsOnTheLastButtonOfTheTier()) return;
    // Kept before the base class moves the cursor, because the toggle being left needs its old
    // index to lose the highlight.
    const int before = currentButton;
    BaseMenu::NextButton();
    UpdateButtonState(musicToggle.get(), before, currentButton);
    UpdateButtonState(soundToggle.get(), before, currentButton);
}

void script_settingsMenu::PreviousButton() {
    if (IsOnTheFirstButtonOfTheTier()) return;
    const int before = currentButton;
    BaseMenu::PreviousButton();
    UpdateButtonState(musicToggle.get(), before, currentButton);
    UpdateButtonState(soundToggle.get(), before, currentButton);
}

void script_settingsMenu::ToggleSound() {
    if (!soundToggle) return;
    ToggleState(*soundToggle);
    // Read after the switch, so this is the new state. It is stored inverted and applied to the
    // listener at once.
    const bool on = IsStateSelected(*soundToggle);
    PP::SetLocalInt(PP::LocalId::SOUND_ENABLED, on ? 0 : 1);
    PP::Save();
    engine::AudioListener::current().volume = on ? 1.0f : 0.0f;
}

void script_settingsMenu::ToggleMusic() {
    if (!musicToggle) return;
    ToggleState(*musicToggle);
    const bool on = IsStateSelected(*musicToggle);
    PP::SetLocalInt(PP::LocalId::MUSIC_ENABLED, on ? 0 : 1);
    PP::Save();
    if (musicTrack) {
        // The track ignores the listener volume, so it has to be started and stopped directly.
        if (on)
            musicTrack->play();
        else
            musicTrack->stop();
    }
}

void script_settingsMenu::ToggleLanguages() {
    Hollowfield* root = Hollowfield::Instance();
    StringTable* table = root ? root->strings.get() : nullptr;
    if (!table) return;
    table->ToggleLanguage();
    table->SaveLanguageSettings();
    // A campaign's texts come in the new language too; run on the manager, which outlives the
    // scene the language change rebuilds.
    if (BrandIntegrationManager* brand = BrandIntegrationManager::Instance())
        brand->startRoutine(brand->LoadBrandStrings(), "LoadBrandStrings");
    const auto& language = table->CurrentLangaugeDefinition();
    // For Russian only the language label changes at once; the other texts of the panel wait for
    // the reload in ReturnToMainMenu. Other languages are translated in place.
    if (language.systemLangauge == engine::SystemLanguage::Russian) {
        if (langaugeText) langaugeText->setText(language.stringtableName);
    } else {
        StringExtensions::TranslateRecursively(gameObject());
    }
    // root needs no test here, because the string table checked above came from it.
    if (root->fontManager) root->fontManager->UpdateFontChange();
}

void script_settingsMenu::GraphicsPopup() {
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->LaunchPopup(script_popupManager::POPUPS::GRAPHICS_POPUP, true);
}

// Reloads the scene only if the language differs from the one on entry. Stepping through all
// languages back to the first one therefore just switches panels, and so does a missing string
// table, since the entry value is then compared with itself.
void script_settingsMenu::ReturnToMainMenu() {
    Hollowfield* root = Hollowfield::Instance();
    const std::string now =
        root && root->strings ? root->strings->CurrentLangaugeDefinition().cultureID : languageOnEnter;
    if (now != languageOnEnter) {
        // Every panel is rebuilt in the new language; a second press while it loads adds nothing.
        if (frontEndReloads == 0) {
            // Never set back here, so one panel starts at most one reload.
            ++frontEndReloads;
            engine::Engine::current().loadSceneAsync(1);
        }
        return;
    }
    if (script_menuTransition* switcher = switcherAbove(transform())) switcher->Main();
}

void script_settingsMenu::OpenCredits() {
    if (script_menuTransition* switcher = switcherAbove(transform())) switcher->Credits();
}

void script_settingsMenu::update() {
    if (!engine::Input::getKeyDown(engine::KeyCode::Escape)) return;
    Hollowfield* root = Hollowfield::Instance();
    if (root && root->CanHitBack())
        if (script_menuTransition* switcher = switcherAbove(transform())) switcher->Main();
}

void script_settingsMenu::Support() {
    if (!online()) {
        if (script_popupManager* popups = script_popupManager::Instance())
            popups->LaunchInternetConnectionPopup();
        return;
    }
    // Online but not on a phone, the button does nothing.
    if (!mobile()) return;
    Hollowfield* root = Hollowfield::Instance();
    const std::string id = root && hf::core::manager<Zentro>(*root)
                               ? hf::core::manager<Zentro>(*root)->SupportGetZentroID()
                               : std::string();
    // The id is appended with an ampersand, so the support link must already carry a query part.
    // Without a Zentro manager the parameter stays empty and the page still opens.
    engine::AppInfo::current().openURL(Tavlin::Core::Links::CustomerSupport() + "&currentid=" + id);
}

void script_settingsMenu::DeleteData() {
    PP::DeleteAll();
}

// ---------------------------------------------------------------- credits

void script_creditsMenu::awake() {
    // Hidden until Init has an id to show, so no unfilled line appears.
    if (zentroID) zentroID->gameObject().setActive(false);
}

// Asks for the id each time, so one that was not ready at an earlier opening can appear at a later
// one.
void script_creditsMenu::Init() {
    Hollowfield* root = Hollowfield::Instance();
    const std::string id = root && hf::core::manager<Zentro>(*root)
                               ? hf::core::manager<Zentro>(*root)->SupportGetZentroID()
                               : std::string();
    if (!zentroID) return;
    if (id.empty()) {
        // Hides the line again in case an earlier Init had shown it.
        zentroID->gameObject().setActive(false);
        return;
    }
    zentroID->setText("DIVIZAVIDO ID: " + id);
    zentroID->gameObject().setActive(true);
}

void script_creditsMenu::update() {
    if (!engine::Input::getKeyDown(engine::KeyCode::Escape)) return;
    Hollowfield* root = Hollowfield::Instance();
    // Goes back to the settings panel, from which OpenCredits leads here, and not to the main
    // panel.
    if (root && root->CanHitBack())
        if (script_menuTransition* switcher = switcherAbove(transform())) switcher->Settings();
}
