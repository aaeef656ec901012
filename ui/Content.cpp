/*
 * Builds the popup manager and the UI sound source in code and registers the functions that do so
 * as engine templates. Each popup builder makes one popup under the root, fills in the references
 * the popup keeps to its parts and ties its buttons to popup methods. buildPopupManager goes
 * through the popup kinds, picks a builder for each and stores the result under the kind's number.
 * ShowErrorPopup finds the generic popup by that same number, and registerContent installs it as
 * the error hook.
 */
#include "ui/Content.h"

#include <string>

#include "core/util/QXAssertError.h"
#include "engagement/EngagementPopups.h"
#include "engine/AppInfo.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Rendering.h"
#include "engine/ui/SpritePanel.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/dailychallenge/DailyChallengeContent.h"
#include "progression/missions/MissionContent.h"
#include "progression/modes/ModeSelectContent.h"
#include "progression/results/ResultsPopups.h"
#include "store/CoinStoreContent.h"
#include "store/StoreMenuContent.h"
#include "store/script_storeMenu.h"
#include "ui/UIAudioManager.h"
#include "ui/frontend/FrontEnd.h"
#include "ui/popups/PopupBuilders.h"
#include "ui/popups/ProfileConflictPopup.h"
#include "ui/popups/SmallPopups.h"
#include "ui/popups/TutorialPopups.h"
#include "ui/popups/script_popupManager.h"

namespace hf::ui {
namespace {

using engine::GameObject;
using POPUPS = script_popupManager::POPUPS;

using hf::ui::button;
using hf::ui::label;
using hf::ui::popupObject;

GenericPopup& buildGeneric(GameObject& root) {
    auto& p = popupObject<GenericPopup>(root, "Generic");
    p.textContainer = &label(p.gameObject(), "value_message");
    // The button is tied to the popup by the string "Dismiss". Whoever renames a popup method must
    // change its string as well, here and in the other builders, because the compiler does not
    // compare the two.
    engine::UIButton& ok = button(p.gameObject(), "ButtonOk", p, "Dismiss");
    p.okButton = &ok;
    p.okText = &label(ok.gameObject(), "txt_ok");
    return p;
}

// Three figures of a profile, named by prefix ("value_cloud", "value_keep", ...).
void figures(GameObject& popup, const std::string& prefix, engine::Ref<engine::SpriteText>& distance,
             engine::Ref<engine::SpriteText>& coins, engine::Ref<engine::SpriteText>& mission) {
    // The three references are the popup's own fields, set here. The prefix "value_cloud" gives
    // the labels "value_cloudBestDistance", "value_cloudCoins" and "value_cloudMission".
    distance = &label(popup, prefix + "BestDistance");
    coins = &label(popup, prefix + "Coins");
    mission = &label(popup, prefix + "Mission");
}

ProfileConflictPopup& buildConflict(GameObject& root) {
    auto& p = popupObject<ProfileConflictPopup>(root, "ProfileConflict");
    GameObject& go = p.gameObject();
    // The three fields have the same type, so a swapped pair would compile and show a figure in
    // the wrong place. Their order is distance, coins, mission.
    figures(go, "value_cloud", p.value_cloudBestDistance, p.value_cloudCoins, p.value_cloudMission);
    figures(go, "value_local", p.value_localBestDistance, p.value_localCoins, p.value_localMission);
    button(go, "ButtonTakeCloud", p, "TakeCloud");
    button(go, "ButtonKeepLocal", p, "KeepLocal");
    return p;
}

ProfileConflictConfirmPopup& buildConflictConfirm(GameObject& root) {
    auto& p = popupObject<ProfileConflictConfirmPopup>(root, "ProfileConflictConfirm");
    GameObject& go = p.gameObject();
    // The figures are grouped by outcome, kept or deleted, instead of cloud or local: the popup is
    // built before the player has chosen, so either profile can end up in either group.
    figures(go, "value_keep", p.value_keepBestDistance, p.value_keepCoins, p.value_keepMission);
    figures(go, "value_delete", p.value_deleteBestDistance, p.value_deleteCoins, p.value_deleteMission);
    p.txt_profileWillBeLost = &label(go, "value_profileWillBeLost");
    p.txt_profileWillBeSaved = &label(go, "value_profileWillBeSaved");
    button(go, "ButtonConfirm", p, "Confirm");
    button(go, "ButtonBack", p, "Back");
    return p;
}

GraphicsPopup& buildGraphics(GameObject& root) {
    auto& p = popupObject<GraphicsPopup>(root, "Graphics");
    label(p.gameObject(), "TXT_GRAPHICS");
    button(p.gameObject(), "ButtonLow", p, "Low");
    button(p.gameObject(), "ButtonHigh", p, "High");
    return p;
}

UpgradeMessagePopup& buildUpgrade(GameObject& root) {
    auto& p = popupObject<UpgradeMessagePopup>(root, "UpgradeMessage");
    p.storePageUrl = "https://hollowfield.example/store";
    label(p.gameObject(), "TXT_UPGRADE_MESSAGE");
    button(p.gameObject(), "ButtonUpgrade", p, "OnUpgradePressed");
    button(p.gameObject(), "ButtonLater", p, "Dismiss");
    return p;
}

NonControllerAreaPopup& buildNonController(GameObject& root) {
    auto& p = popupObject<NonControllerAreaPopup>(root, "NonControllerArea");
    label(p.gameObject(), "TXT_NON_CONTROLLER_AREA");
    button(p.gameObject(), "ButtonCancel", p, "Cancel");
    button(p.gameObject(), "ButtonContinue", p, "Continue");
    return p;
}

DownloadingPopup& buildDownloading(GameObject& root) {
    auto& p = popupObject<DownloadingPopup>(root, "Downloading");
    p.textContainer = &label(p.gameObject(), "value_progress");
    p.spinner = &engine::createChild(p.gameObject(), "spinner");
    return p;
}

// The controls tutorial: the four touch schemes, and a controller's layout with its move and
// fire groups.
InGameControlsPopup& buildControls(GameObject& root, POPUPS kind) {
    // The kind's name becomes the object's name, which keeps the five kinds that share this
    // builder apart under the manager.
    auto& p = popupObject<InGameControlsPopup>(root, std::string(engine::name(kind)));
    GameObject& go = p.gameObject();
    label(go, "TXT_CONTROLS");
    if (kind == POPUPS::CONTROLS) {
        // Each string serves twice: "SetTilt" gives the object name "ButtonSetTilt" and is also
        // the popup method that the button calls.
        for (const char* method : {"SetTilt", "SetTouch", "SetVirtualRight", "SetVirtualLeft"})
            button(go, std::string("Button") + method, p, method);
        return p;
    }
    // The two kinds differ only in their last text. Like CONTROLS, they return before fireGroup
    // and moveGroup are assigned, so code that uses those groups has to allow for popups without
    // them.
    if (kind == POPUPS::MOGA_POCKET || kind == POPUPS::MOGA_PRO) {
        GameObject& panel = engine::createChild(go, "panel_grp");
        for (const char* name : {"txt_pressA", "txt_menu_select", "txt_menu_back", "txt_fire_weapon",
                                 "txt_howToUseWeapons", "txt_move_character", "txt_menu_player",
                                 kind == POPUPS::MOGA_POCKET ? "txt_moga_pocket" : "txt_moga_pro"}) {
            GameObject& t = engine::createChild(panel, name);
            t.addComponent<engine::SpriteText>();
            t.addComponent<engine::Renderer>();
        }
        for (const char* name :
             {"img_moga_line01", "img_moga_line02", "img_moga_line03", "img_moga_line04", "img_moga_line05"})
            engine::createChild(panel, name).addComponent<engine::Renderer>();
        return p;
    }
    // Of the kinds that buildPopupManager sends here, only KEYBOARD_CONTROLS and ODIE_CONTROLS get
    // this far.
    p.fireGroup = &engine::createChild(go, "fireGroup");
    label(*p.fireGroup, "TXT_HOWTOUSEWEAPONS");
    p.moveGroup = &engine::createChild(go, "moveGroup");
    label(*p.moveGroup, "TXT_MOVE");
    return p;
}

// The firing tutorial: one label per steering scheme, shown for the stored one.
ShootingPopup& buildShooting(GameObject& root) {
    auto& p = popupObject<ShootingPopup>(root, "SHOOTING");
    GameObject& go = p.gameObject();
    auto& controls = engine::createChild(go, "controls").addComponent<engine::SpriteToggle>();
    // The states and the labels below follow the same order, so index 2 is STICK_LEFT in both. A
    // new scheme needs an entry at the same place in each list.
    controls.states = {"TILT", "TOUCH", "STICK_LEFT", "STICK_RIGHT", "KEYBOARD"};
    p.controls = &controls;
    for (const char* name : {"TXT_SHOOT_TILT", "TXT_SHOOT_TOUCH", "TXT_SHOOT_STICK_LEFT",
                             "TXT_SHOOT_STICK_RIGHT", "TXT_SHOOT_KEYBOARD"}) {
        GameObject& l = engine::createChild(go, name);
        l.addComponent<engine::SpriteText>();
        // The renderers start disabled, so no scheme's text is visible until one of them is
        // switched on; otherwise all five would be drawn together.
        l.addComponent<engine::Renderer>().setEnabled(false);
        p.labels.emplace_back(&l);
    }
    button(go, "ButtonOk", p, "Dismiss");
    return p;
}

// A popup whose screen is not built yet: a title and a close button.
script_popup& buildMinimal(GameObject& root, POPUPS kind) {
    // The kind's name supplies both the object name and, after "TXT_", the label name, so a kind
    // without a builder of its own needs no further data.
    auto& p = popupObject<script_popup>(root, std::string(engine::name(kind)));
    label(p.gameObject(), "TXT_" + std::string(engine::name(kind)));
    button(p.gameObject(), "ButtonClose", p, "Dismiss");
    return p;
}

void buildPopupManager(GameObject& root) {
    // The popups and the blocker are built under this root, so keeping it across scene loads keeps
    // them too, and the references stored in the manager stay valid.
    root.dontDestroyOnLoad();
    auto& manager = root.addComponent<script_popupManager>();
    manager.localPopups = true;

    GameObject& blocker = engine::createChild(root, "InputBlocker");
    auto& blockerScript = blocker.addComponent<script_inputblocker>();
    blockerScript.bspanel = &blocker.addComponent<engine::SpritePanel>();
    auto& background = engine::createChild(blocker, "background").addComponent<engine::UIButton>();
    // The tap is delivered by object and method name, so both fields are needed: the background
    // button calls OnTap on the blocker's script, which sits on the parent object.
    background.scriptWithMethodToInvoke = &blockerScript;
    background.methodToInvoke = "OnTap";
    blockerScript.background = &background;
    manager.inputBlocker = &blocker;

    // A popup's index is its kind's number. The list gets its full size first, so that the loop
    // can assign by index and lookups need no search.
    manager.popups.resize(std::size_t(POPUPS::NUM_GAME_POPUPS));
    // This counts from 0 up to NUM_GAME_POPUPS, so the kinds must be numbered without gaps and
    // NUM_GAME_POPUPS must stay last.
    for (int i = 0; i < int(POPUPS::NUM_GAME_POPUPS); ++i) {
        const POPUPS kind = POPUPS(i);
        script_popup* popup = nullptr;
        switch (kind) {
            case POPUPS::GENERIC:
                popup = &buildGeneric(root);
                break;
            case POPUPS::PROFILE_CONFLICT:
                popup = &buildConflict(root);
                break;
            case POPUPS::PROFILE_CONFLICT_CONFIRM:
                popup = &buildConflictConfirm(root);
                break;
            case POPUPS::GRAPHICS_POPUP:
                popup = &buildGraphics(root);
                break;
            case POPUPS::UPGRADE_MESSAGE:
                popup = &buildUpgrade(root);
                break;
            case POPUPS::NON_CONTROLLER_AREA:
                popup = &buildNonController(root);
                break;
            case POPUPS::DOWNLOADING_POPUP:
                popup = &buildDownloading(root);
                break;
            case POPUPS::STORE:
                popup = &hf::store::buildStorePopup(root);
                break;
            case POPUPS::COINSTORE_POPUP:
                popup = &hf::store::buildCoinStorePopup(root);
                break;
            case POPUPS::PERK_TOKENS:
                popup = &hf::store::buildPerkTokensPopup(root);
                break;
            case POPUPS::ZOMBIE_PACK:
                popup = &hf::store::buildZombiePackPopup(root);
                break;
            case POPUPS::CONTROLS:
            case POPUPS::MOGA_POCKET:
            case POPUPS::MOGA_PRO:
            case POPUPS::KEYBOARD_CONTROLS:
            case POPUPS::ODIE_CONTROLS:
                popup = &buildControls(root, kind);
                break;
            case POPUPS::SHOOTING:
                popup = &buildShooting(root);
                break;
            default:
                // These builders return null for a kind they do not handle, and the first one that
                // returns a popup wins. buildMinimal returns a reference, so popup is set for
                // every kind that ends up here, which the second switch relies on when it writes
                // through the pointer.
                popup = hf::progression::buildMissionPopup(root, kind);
                if (!popup) popup = hf::progression::buildDailyChallengePopup(root, kind);
                if (!popup) popup = hf::progression::buildResultsPopup(root, kind);
                if (!popup) popup = hf::engagement::buildEngagementPopup(root, kind);
                if (!popup) popup = &buildMinimal(root, kind);
                break;
        }
        // The tutorials pause the run and hide the HUD's play overlay while they are up.
        switch (kind) {
            // This is a separate switch because the flags do not depend on which builder ran.
            // FORCE_TOUCH_NUF, for instance, has no case above and comes from the default chain,
            // yet it gets the same flags as the control tutorials.
            case POPUPS::CONTROLS:
            case POPUPS::SHOOTING:
            case POPUPS::MOGA_POCKET:
            case POPUPS::MOGA_PRO:
            case POPUPS::KEYBOARD_CONTROLS:
            case POPUPS::ODIE_CONTROLS:
            case POPUPS::FORCE_TOUCH_NUF:
                popup->pauseGame = true;
                popup->disablesHUD = true;
                break;
            default:
                break;
        }
        manager.popups[std::size_t(i)] = popup;
    }
    // Only the popups and the blocker are switched off. The root stays active, so the manager
    // itself can run while nothing is shown.
    for (auto& p : manager.popups)
        if (p) p->gameObject().setActive(false);
    blocker.setActive(false);
}

void buildUIAudioManager(GameObject& root) {
    auto& source = root.addComponent<engine::AudioSource>();
    // The source has to stay silent when it is created; sounds are chosen later by type.
    source.playOnAwake = false;
    auto& manager = root.addComponent<UIAudioManager>();
    manager.source = &source;
    // The loop covers the whole enum, so a new sound type gets a definition without a change here.
    // NONE stands for no sound and gets none.
    for (UIAudioManager::AudioType type : engine::members<UIAudioManager::AudioType>()) {
        if (type == UIAudioManager::AudioType::NONE) continue;
        UIAudioManager::AudioDefinition d;
        d.type = type;
        RandomAudioPicker::AudioDefinition clip;
        // The clip name is built from the type's name: a type X would get "ui_X". Each picker
        // holds this single clip, so its random choice has one possible result.
        clip.audioClip = engine::AudioClip::make("ui_" + engine::name(type), 0.25f);
        clip.oneShot = true;
        d.audioPicker.AudioDefinitions.push_back(clip);
        manager.audioDefinitions.push_back(std::move(d));
    }
}

}  // namespace

bool ShowErrorPopup(const std::string& error) {
    // The order matters: the application info is asked for only once an engine is known to exist,
    // so an error raised before or after the engine's lifetime just returns false.
    if (!engine::Engine::hasCurrent() || !engine::AppInfo::current().isDebugBuild()) return false;
    script_popupManager* manager = script_popupManager::Instance();
    const auto kind = script_popupManager::POPUPS::GENERIC;
    // Without a generic popup only the log entry remains.
    if (!manager || std::size_t(kind) >= manager->popups.size() ||
        !manager->popups[std::size_t(kind)].as<GenericPopup>())
        return false;
    // LaunchPopup hands back the base type and may return no popup at all. The cast turns both a
    // null and a popup of another type into null, so the text is set only on a real GenericPopup.
    auto* popup = dynamic_cast<GenericPopup*>(manager->LaunchPopup(kind, true));
    if (!popup) return false;
    popup->SetText(error);
    return true;
}

// The templates are registered as builder functions, under the names by which they are later
// requested. The popup manager's name comes from kTemplate, so the class and this registration
// cannot drift apart. The hook drops ShowErrorPopup's result, so whoever raises an error is not
// told whether a popup appeared.
void registerContent(engine::Engine& e) {
    e.registerTemplate("UIAudioManager", buildUIAudioManager);
    e.registerTemplate(std::string(script_popupManager::kTemplate), buildPopupManager);
    registerFrontEndContent(e);
    hf::progression::registerModeSelectContent(e);
    // Error popups go through the popup manager from here on.
    QXAssertError::SetPopupHook([](const std::string& error) { ShowErrorPopup(error); });
}

}  // namespace hf::ui
