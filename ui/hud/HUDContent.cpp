/*
 * Builds the run's HUD and pause menu in code and offers a few helpers that read or drive them.
 * buildHudPanels is the entry point: it takes a scene whose HUD object already carries
 * script_HUDMenu, hangs the child objects under it and stores pointers to them in that component,
 * which is how the HUD's logic reaches its widgets. The pause menu is built under the UI root and
 * linked with the HUD in both directions. The remaining functions find the live HUD or popup
 * manager themselves, to describe the HUD as text, dismiss the top popup, or pause and resume a
 * run through the back key.
 */
#include "ui/hud/HUDContent.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "core/Hollowfield.h"
#include "engagement/BrandPlacements.h"
#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "engine/ui/SpriteImage.h"
#include "engine/ui/SpritePanel.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/dailychallenge/DailyChallengePopups.h"
#include "progression/missions/MicroGoalPopup.h"
#include "progression/missions/MissionContent.h"
#include "progression/missions/MissionDisplay.h"
#include "progression/missions/script_microgoalManager.h"
#include "run/GravePopup.h"
#include "run/effects/script_musicPlayer.h"
#include "run/input/ForceTouchManager.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "ui/hud/HUDDigits.h"
#include "ui/hud/InGamePopupManager.h"
#include "ui/hud/script_HUDMenu.h"
#include "ui/hud/script_pauseMenu.h"
#include "ui/popups/PopupBuilders.h"
#include "ui/popups/script_popupManager.h"
#include "weapons/tables/WeaponData.h"

namespace hf::ui {
namespace {
using engine::GameObject;
using PopupType = InGamePopupManager::InGamePopupType;

constexpr float kNotificationLength = 3.0f;  // seconds a notification stays on screen

engine::Renderer& drawn(GameObject& g, const std::string& material) {
    auto& r = g.addComponent<engine::Renderer>();
    r.setSharedMaterial(engine::Material::create(material));
    return r;
}

// Adds a new Animation on each call, so it is meant to be used once per object. The clip does not
// play by itself; it becomes the default clip for whoever starts the animation.
engine::Animation& clip(GameObject& g, const std::string& name, float length, engine::WrapMode wrap) {
    auto& a = g.addComponent<engine::Animation>();
    a.playAutomatically = false;
    a.addClip({name, length, wrap});
    a.defaultClip = name;
    return a;
}

// The method is stored as text, so the compiler cannot check it against the target: renaming a
// method on the menu or the HUD means changing the string passed here as well.
template <typename B = engine::UIButton>
B& button(GameObject& parent, std::string name, engine::Behaviour& target, std::string method) {
    auto& b = child(parent, std::move(name)).addComponent<B>();
    b.scriptWithMethodToInvoke = &target;
    b.methodToInvoke = std::move(method);
    return b;
}

// Makes n digit renderers named by stem and index, so "ammoDigit" with 3 gives ammoDigit0 to
// ammoDigit2, returned in that order. They start disabled, so no digit is drawn until its counter
// enables it.
std::vector<engine::Ref<engine::Renderer>> digits(GameObject& parent, const std::string& stem, int n) {
    std::vector<engine::Ref<engine::Renderer>> out;
    for (int i = 0; i < n; ++i) {
        auto& r = drawn(child(parent, stem + std::to_string(i)), "digitStrip");
        r.meshName = "digit";
        r.setEnabled(false);
        out.emplace_back(&r);
    }
    return out;
}

engine::SpriteToggle& fourStateToggle(GameObject& parent, std::string name) {
    auto& t = child(parent, std::move(name)).addComponent<engine::SpriteToggle>();
    // The order matters to code that works by index: On is 0, Off is 1, and each highlighted form
    // lies two places after its plain one.
    t.states = {"On", "Off", "ONHIGHLIGHT", "OFFHIGHLIGHT"};
    return t;
}

// A notification's clip: on screen for a while, then its end calls Finish.
void notificationClip(GameObject& g) {
    auto& a = g.addComponent<engine::Animation>();
    a.playAutomatically = false;
    engine::AnimationClip c{"anim_inGamePopup", kNotificationLength, engine::WrapMode::Once};
    // The event sits exactly at the clip's end, so changing kNotificationLength moves both
    // together and Finish is not called early.
    c.addEvent({kNotificationLength, "Finish", {}});
    a.addClip(c);
    a.defaultClip = c.name;
}

// Builds each notification as a child of the HUD and registers it in the queue under its type. The
// queue holds pointers to components, so the objects have to live as long as the queue uses them.
// A new kind of notification needs its own object, a notificationClip and an entry in
// queue.popups.
void buildNotifications(GameObject& hud, InGamePopupManager& queue) {
    GameObject& graveObject = child(hud, "GravePopup");
    auto& grave = graveObject.addComponent<GravePopup>();
    grave.nameLabel = &graveObject.addComponent<engine::TextMesh>();
    notificationClip(graveObject);
    queue.popups.push_back({PopupType::SOCIAL_UPSELL_GRAVE, &grave});
    // The goal notice names the goal achieved.
    GameObject& goalObject = child(hud, "MicroGoalPopup");
    label(goalObject, "TXT_GOAL_COMPLETE");
    label(goalObject, "txt_desc_challenges");
    notificationClip(goalObject);
    queue.popups.push_back({PopupType::MICRO_GOAL, &goalObject.addComponent<MicroGoalPopup>()});

    GameObject& brandObject = child(hud, "BrandIntegrationPopup");
    label(brandObject, "BRAND_ARMOUR_POPUP");
    notificationClip(brandObject);
    queue.popups.push_back(
        {PopupType::BRAND_INTEGRATION, &brandObject.addComponent<BrandIntegrationInGamePopup>()});
    // The campaign's banner on the run's screen; it hides itself while no campaign shows.
    GameObject& banner = child(hud, "BrandInGameBanner");
    // The banner is not put in the queue, so the loop at the end of this function does not switch
    // it off.
    banner.addComponent<BrandInGameNotification>().brandImage = &banner.addComponent<engine::SpriteImage>();

    // The challenge notice shows the line of its criterion, kills or distance.
    GameObject& dcObject = child(hud, "DailyChallengeCompletePopup");
    label(dcObject, "TXT_DAILY_CHALLENGE_COMPLETE");
    auto& dc = dcObject.addComponent<DailyChallengeCompleteInGamePopup>();
    // The two fields point at the objects of the value texts, not at the kills_grp and
    // distance_grp objects above them.
    dc.kills = &label(child(dcObject, "kills_grp"), "value_kills").gameObject();
    dc.distance = &label(child(dcObject, "distance_grp"), "value_distance").gameObject();
    notificationClip(dcObject);
    queue.popups.push_back({PopupType::DC_COMPLETE, &dc});
    // Runs last, so that it covers every notification pushed above. One registered after this loop
    // would start out visible.
    for (const auto& pair : queue.popups) pair.popup->gameObject().setActive(false);
}

void buildWeaponDisplay(GameObject& hud, script_HUDMenu& h) {
    GameObject& icon = child(hud, "weaponIcon", false);
    auto& toggle = icon.addComponent<engine::SpriteToggle>();
    // NONE comes first, followed by each distinct ammo icon name in table order. Rows naming "a",
    // "", "b", "a" would give NONE, a, b: empty names are left out and repeats are added once, so
    // several weapons can share one icon state.
    toggle.states = {"NONE"};
    const WeaponData& table = WeaponData::Instance();
    for (int i = 0; i < table.WeaponCount(); ++i)
        if (const WeaponData::Data* row = table.Get(i)) {
            const std::string& type = row->PrefabData.AmmoIconName;
            if (!type.empty() && !toggle.HasState(type)) toggle.states.push_back(type);
        }
    drawn(icon, "weaponIcon");
    clip(icon, "anim_ammoFlash", 0.5f, engine::WrapMode::Loop);
    h.weaponIcon = &toggle;
    h.bayonetIcon = &child(hud, "bayonetIcon", false);

    GameObject& ammoNode = child(hud, "ammoNode");
    GameObject& meterObject = child(ammoNode, "ammoMeter");
    auto& meter = meterObject.addComponent<script_ammoMeter>();
    // Three digits plus a separate decimal point let the meter show whole rounds as well as
    // tenths, the two forms that DescribeHud also tells apart through isFloat.
    meter.digits = digits(meterObject, "ammoDigit", 3);
    meter.decimalPoint = &child(meterObject, "decimalPoint", false);
    clip(meterObject, "anim_ammoScale", 0.3f, engine::WrapMode::Once);
    h.ammoMeter = &meter;
    h.ammoNode = &ammoNode;

    auto& empty = child(hud, "ammoEmpty").addComponent<engine::UIButton>();
    clip(empty.gameObject(), "anim_ammoEmpty", 0.6f, engine::WrapMode::Once);
    empty.Hide(true);
    h.ammoEmpty = &empty;
}

void buildArmour(GameObject& hud, script_HUDMenu& h) {
    GameObject& armour = child(hud, "armorCounter", false);
    auto& counter = armour.addComponent<script_armorCounter>();
    counter.digits = digits(armour, "armorDigit", 3);
    counter.decimalPoint = &child(armour, "decimalPoint", false);
    // The controller is built on the first call and shared by every HUD built later. It is held as
    // const, so anything particular to one HUD belongs in the Animator, not here.
    static const auto flash = [] {
        auto c = std::make_shared<engine::AnimatorController>("armorCounter");
        c->addTrigger("Flash");
        c->addState("anim_immortalityIdle", 1.0f, true);
        c->addState("anim_immortalityIconFlash", 0.4f, true);
        // The trigger name has to match the one added above. This is the controller's only
        // transition, from idle to flash.
        c->addTransition("anim_immortalityIdle", "anim_immortalityIconFlash").onTrigger("Flash");
        return std::shared_ptr<const engine::AnimatorController>(c);
    }();
    auto& animator = armour.addComponent<engine::Animator>();
    animator.setController(flash);
    counter.flashingRedAnimation = &animator;
    clip(armour, "anim_armourPop", 0.4f, engine::WrapMode::Once);
    h.armorCounter = &counter;
}

void buildScores(GameObject& hud, script_HUDMenu& h) {
    h.bestDistance = &label(hud, "value_bestDistance");
    h.bestKills = &label(hud, "value_bestKills");
    GameObject& highlight = child(hud, "distanceHighlight");
    clip(highlight, "anim_bestMarker", 1.0f, engine::WrapMode::Once);
    h.distanceHighlight = &highlight;
    GameObject& distanceNote = child(hud, "distanceNotification", false);
    label(distanceNote, "TXT_NEW_BEST");
    clip(distanceNote, "anim_newBest", 2.0f, engine::WrapMode::Once);
    h.distanceNotification = &distanceNote;
    GameObject& killsNote = child(hud, "killsNotification", false);
    label(killsNote, "TXT_NEW_BEST");
    clip(killsNote, "anim_newBest", 2.0f, engine::WrapMode::Once);
    h.killsNotification = &killsNote;
    // The two counters are not made here but looked up under the HUD, so they must exist before
    // this runs. If one is not found, its field keeps the value it had.
    if (engine::Transform* t = hud.transform().find("distanceCounter")) h.distanceCounter = &t->gameObject();
    if (engine::Transform* t = hud.transform().find("killCounter")) h.killCounter = &t->gameObject();
}

// A controller's help: a dimming background and a panel of texts.
GameObject& controllerLayout(GameObject& parent, std::string name, std::initializer_list<const char*> texts) {
    GameObject& layout = child(parent, std::move(name));
    drawn(child(layout, "bkg_fader"), "bkg_fader");
    GameObject& panel = child(layout, "panel_grp", false);
    for (const char* t : texts) {
        GameObject& g = child(panel, t);
        g.addComponent<engine::SpriteText>();
        drawn(g, "controllerText");
    }
    return layout;
}

// Fills one script_pauseMenu with pointers to all its parts. The menu and the HUD refer to each
// other, and most buttons call back into the menu by method name. The music loader is stored as
// given, without a check for null.
void buildPauseMenu(GameObject& uiRoot, script_HUDMenu& hud, script_musicLoader* music) {
    GameObject& menuObject = child(uiRoot, "PauseMenu");
    menuObject.addComponent<engine::SpritePanel>();
    auto& menu = menuObject.addComponent<script_pauseMenu>();
    menu.hud = &hud;
    menu.musicLoader = music;
    hud.pauseMenu = &menu;

    GameObject& buttons = child(menuObject, "buttons");
    GameObject& exit = button(buttons, "ButtonExit", menu, "Quit").gameObject();
    label(exit, "TXT_EXIT");
    menu.exitButton = &exit;
    button(buttons, "ButtonRestart", menu, "Reset");
    auto& language = button(buttons, "ButtonLanguage", menu, "ToggleLanguages");
    // Each table names its own language under this id: the button shows the language in use.
    label(language.gameObject(), "TXT_LANGUAGE");
    menu.langaugeToggle = &language;

    GameObject& pressureObject = child(buttons, "ForceTouchToggle");
    auto& pressure = pressureObject.addComponent<ForceTouchToggle>();
    // This button calls the toggle component itself, unlike its neighbours, which call the pause
    // menu.
    pressure.forceTouchButton =
        &button(pressureObject, "ButtonForceTouch", pressure, "OnToggle").gameObject();
    menu.forceTouchToggle = &pressure;

    auto& sound = button(buttons, "ButtonSound", menu, "ToggleSound");
    menu.soundButton = &sound;
    menu.soundToggle = &fourStateToggle(sound.gameObject(), "soundToggle");
    auto& musicButton = button(buttons, "ButtonMusic", menu, "ToggleMusic");
    menu.musicButton = &musicButton;
    menu.musicToggle = &fourStateToggle(musicButton.gameObject(), "musicToggle");

    auto& play = button<engine::UIPanelButton>(buttons, "ButtonPlay", menu, "UnPause");
    // Besides calling UnPause, this button names a panel to go to, so the text has to match the
    // HUD object's panel name.
    play.panel = "HUD";
    play.takeFocusFromOtherPanels = false;
    menu.playButton = &play;

    // The two tabs.
    menu.microgoalButton = &button(buttons, "ButtonMissions", menu, "OnMicroGoalPressed");
    menu.microgoalButtonObj = &child(menuObject, "tabMissionsSelected");
    menu.controlButton = &button(buttons, "ButtonControls", menu, "OnControlsPressed");
    menu.controlButtonObj = &child(menuObject, "tabControlsSelected");

    GameObject& missions = child(menuObject, "microgoalGroup");
    menu.missionCounter = &label(missions, "value_missionNumber");
    menu.rewardValue = &label(missions, "value_reward");
    menu.microgoalGroup = &missions;
    GameObject& bars = child(missions, "bars");
    // Bars and summary lines are both built for indexes 0 to NUM_ACTIVE_GOALS - 1, so the same
    // index means the same goal slot in both lists.
    for (int i = 0; i < script_microgoalManager::NUM_ACTIVE_GOALS; ++i)
        menu.bars.emplace_back(&hf::progression::buildGoalBar(bars, i));
    GameObject& lines = child(missions, "summary");
    for (int i = 0; i < script_microgoalManager::NUM_ACTIVE_GOALS; ++i)
        menu.goalLines.emplace_back(&hf::progression::buildGoalLine(lines, i).gameObject());

    GameObject& schemes = child(menuObject, "controlGroup", false);
    // The order sets each button's index, and the settings panel numbers its schemes the same way:
    // SetTilt 0, SetTouch 1, SetVirtualRight 2, SetVirtualLeft 3. Button and selection image are
    // added in the same pass, so index i in one list belongs to index i in the other.
    for (const char* method : {"SetTilt", "SetTouch", "SetVirtualRight", "SetVirtualLeft"}) {
        menu.controlButtons.emplace_back(&button(schemes, std::string("Button") + method, menu, method));
        GameObject& selected = child(schemes, std::string("img") + method, false);
        drawn(selected, "schemeSelected");
        menu.controlButtonsImages.emplace_back(&selected);
    }
    menu.controlGroup = &schemes;

    GameObject& layouts = child(menuObject, "controllerLayouts");
    menu.mogaPro =
        &controllerLayout(layouts, "mogaPro",
                          {"txt_fire_weapon", "txt_move_character", "txt_menu_select", "txt_menu_back",
                           "txt_howToUseWeapons", "img_moga_line02", "img_moga_line03"});
    menu.mogaPocket = &controllerLayout(layouts, "mogaPocket",
                                        {"txt_fire_weapon", "txt_move_character", "txt_menu_select",
                                         "txt_menu_back", "img_moga_line02", "img_moga_line03"});
    menu.goji = &controllerLayout(layouts, "goji",
                                  {"txt_menu_left", "txt_menu_right", "txt_menu_select", "txt_menu_dismiss",
                                   "txt_menu_pause", "txt_howToUseWeapons", "txt_fire_weapon"});
    menu.keyboard = &controllerLayout(layouts, "keyboard", {"txt_keyboard_steer", "txt_keyboard_fire"});
    menu.keyboard->setActive(false);
    GameObject& odie = child(layouts, "odie", false);
    label(odie, "txt_gamepad");
    menu.odie = &odie;
    // Switched off last, once the whole tree is in place. PauseThroughHud later reads this active
    // flag as a sign that the menu has opened.
    menuObject.setActive(false);
}

// Formats with one decimal, so 12.34 becomes "12.3". snprintf cuts off a longer result instead of
// writing past the buffer.
std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(v));
    return text;
}
}  // namespace

// The HUD object must already have its script_HUDMenu, which is dereferenced without a check, and
// its distance and kill counters, which buildScores looks up. Meant to run once per scene, since
// it adds components and children each time.
void buildHudPanels(const HudScene& s) {
    s.uiRoot.addComponent<engine::SpritePanelManager>();
    s.hud.addComponent<engine::SpritePanel>();
    auto& hud = *s.hud.getComponent<script_HUDMenu>();
    hud.trackables = &s.stats;
    // A pause button already in the scene is reused, and it must then carry a UIButton; otherwise
    // a new one is made. Either way its target is set below.
    auto& pause = s.hud.transform().find("PauseButton")
                      ? *s.hud.transform().find("PauseButton")->gameObject().getComponent<engine::UIButton>()
                      : child(s.hud, "PauseButton").addComponent<engine::UIButton>();
    pause.scriptWithMethodToInvoke = &hud;
    pause.methodToInvoke = "Pause";
    hud.pauseButton = &pause;

    auto& queue = s.hud.addComponent<InGamePopupManager>();
    hud.inGamePopupMgr = &queue;
    buildNotifications(s.hud, queue);
    buildWeaponDisplay(s.hud, hud);
    buildArmour(s.hud, hud);
    buildScores(s.hud, hud);
    buildPauseMenu(s.uiRoot, hud, s.music);
    hf::progression::buildMissionScreen(s.uiRoot);
}

// Gives one line such as "distance 120, best 300, armour 3.5 s, weapon NONE". Massacre mode
// reports kills and the best kills instead, and a missing best label shows as "-".
std::string DescribeHud() {
    const script_HUDMenu* hud = script_HUDMenu::GetInstance();
    if (!hud) return "no HUD";
    const bool massacre = hud->mode == Hollowfield::GAME_MODE::MASSACRE;
    std::string line = massacre ? "kills " + std::to_string(hud->lastKills)
                                : "distance " + std::to_string(hud->lastDistance);
    const engine::SpriteText* best = massacre ? hud->bestKills.get() : hud->bestDistance.get();
    line += ", best " + (best ? best->text() : std::string("-"));
    const script_armorCounter* armour = hud->armorCounter.get();
    line += ", armour ";
    // The armour value is held in tenths of a second, so 35 reads "3.5 s". A hidden counter counts
    // as no armour, whatever value it still holds.
    line += armour && armour->gameObject().activeSelf() ? number(armour->armor / 10.0f) + " s" : "off";
    // Once the run is over, the weapon held at death is reported in place of the current one, and
    // the ammo is left out below.
    const std::string& weapon = hud->gameActive ? hud->currentType : hud->typeAtDeath;
    line += ", weapon " + weapon;
    // Ammo flagged as float is in tenths, so 25 prints as (2.5); otherwise the value is cut to a
    // whole number, and 25 prints as (25).
    if (hud->gameActive && weapon != "NONE" && hud->ammoMeter)
        line += " (" +
                (hud->ammoMeter->isFloat ? number(hud->ammoMeter->ammo / 10.0f)
                                         : std::to_string(int(hud->ammoMeter->ammo))) +
                ")";
    return line;
}

// Returns true only if this call started a dismissal. A popup that is not ready yet, or is already
// on its way out, is left alone, so calling this repeatedly does not dismiss the same popup twice.
bool TapAwayPopup() {
    script_popupManager* popups = script_popupManager::Find();
    script_popup* top = popups ? popups->GetActivePopup() : nullptr;
    if (!top || !top->Ready() || top->isBeingDismissed) return false;
    top->Dismiss();
    return true;
}

// Plays a full pause and resume with the back key, stepping the engine itself, and records
// distance and run time at both ends of the pause. On failure, error names the first step that
// went wrong, and figures not reached by then are left unset.
PauseReport PauseThroughHud(engine::Engine& e, double seconds) {
    PauseReport r;
    script_HUDMenu* hud = script_HUDMenu::GetInstance();
    if (!hud || !hud->gameActive) {
        r.error = "no run is being played";
        return r;
    }
    if (!hud->pauseMenu) {
        r.error = "the HUD has no pause menu";
        return r;
    }
    const auto distance = [] {
        const script_trackables* t = script_trackables::GetInstance();
        return t ? t->currentDistance : 0;
    };
    auto& input = engine::Input::state();
    // The key has to stay down across one engine step, because a press and release with no step
    // between them would never be seen by a frame.
    const auto tap = [&] {
        input.press(engine::KeyCode::Escape);
        e.step();
        input.release(engine::KeyCode::Escape);
    };
    tap();
    // Both the flag and the visible menu are required. The error text tells a popup that was up
    // from a key press that had no effect.
    if (!script_gameGUI::gamePaused || !hud->pauseMenu->gameObject().activeSelf()) {
        r.error = script_popupManager::PopupsActive() ? "a popup is up" : "the back key did not pause";
        return r;
    }
    r.distancePaused = distance();
    r.runTimePaused = e.time().time;
    // The wait is measured in real time because game time may stand still during a pause, and a
    // loop waiting on it might never end. Zero or negative seconds skip the steps altogether.
    const double until = e.time().realtimeSinceStartup + seconds;
    while (e.time().realtimeSinceStartup < until) e.step();
    // Read before the second tap, so despite their names these values belong to the end of the
    // pause. If they equal the earlier pair, the run stood still while paused.
    r.distanceResumed = distance();
    r.runTimeResumed = e.time().time;
    tap();
    if (script_gameGUI::gamePaused) {
        r.error = "the pause menu did not resume the run";
        return r;
    }
    // Reached only when both taps worked. A failed resume returns above with its error, but with
    // all four figures already filled in.
    r.ok = true;
    return r;
}

}  // namespace hf::ui
