/*
 * Teaches the player to move and fire, lays out the page that fits the connected controller, and
 * stores the steering scheme picked on the controls page. Both popups replace the base Init with a
 * shorter one that lists no buttons. Scheme buttons and controller presses close through the
 * manager's DismissPopup, not through Dismiss, so funnel steps are reported separately for each
 * way out. The node helpers accept null, so a layout that lacks a named node loses just that
 * piece.
 */
#include "ui/popups/TutorialPopups.h"

#include <string_view>

#include "core/Hollowfield.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/analytics/FunnelEventManager.h"
#include "engine/AppInfo.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "run/input/TouchControls2.h"
#include "ui/hud/script_HUDMenu.h"

using LocalId = PlayerProfile::LocalId;

namespace {
constexpr int kTouchScheme = 1;
// The four scheme buttons pass 0 to 3; SetControlScheme puts this in their place when not on a
// phone.
constexpr int kKeyboardScheme = 4;

void funnel(int step) {
    FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, step);
}

bool firstRunDone() {
    const Hollowfield* root = Hollowfield::Instance();
    return root && root->HasCompleteFirstGameRun();
}

// A controller is connected that reports no known type.
bool unknownController() {
    return ControllerInputManager::IsControllerConnected() &&
           ControllerInputManager::GetConnectedControllerType() == CONTROLLER_TYPE::NONE;
}

// The id itself is the fallback, so a label shows TXT_MOVE rather than nothing when the string
// table is missing.
std::string translate(std::string_view id) {
    const Hollowfield* root = Hollowfield::Instance();
    return root && root->strings ? root->strings->Translate(id) : std::string(id);
}

void dismissTop() {
    if (script_popupManager* popups = script_popupManager::Instance()) popups->DismissPopup();
}

void switchControls() {
    if (TouchControls2* controls = TouchControls2::GetInstance()) controls->SwitchControls();
}

void hudClosed() {
    if (script_HUDMenu* hud = script_HUDMenu::GetInstance()) hud->OnPopupClose();
}

// Null in gives null out, as does a name that isn't found, so calls can be nested as in
// hide(child(panel, name)).
engine::GameObject* child(engine::GameObject* node, std::string_view name) {
    if (!node) return nullptr;
    engine::Transform* t = node->transform().find(name);
    return t ? &t->gameObject() : nullptr;
}

void setRenderer(engine::GameObject* g, bool on) {
    if (auto* r = g ? g->getComponent<engine::Renderer>() : nullptr) r->setEnabled(on);
}

void hide(engine::GameObject* g) {
    if (g) g->setActive(false);
}

// Active with its children, showing the translation of the id.
void showWithText(engine::GameObject* g, std::string_view id) {
    if (!g) return;
    g->setActive(true);
    if (auto* t = g->getComponent<engine::SpriteText>()) t->setText(translate(id));
}

void setText(engine::GameObject* g, const std::string& text) {
    if (auto* t = g ? g->getComponent<engine::SpriteText>() : nullptr) t->setText(text);
}

bool onPhone() {
    const auto p = engine::AppInfo::current().platform();
    return p == engine::RuntimePlatform::Android || p == engine::RuntimePlatform::IPhonePlayer;
}
}  // namespace

// ---------------------------------------------------------------- the controls tutorial

void InGameControlsPopup::Init() {
    // Set on the first Init only. Later Inits leave anyKeyToDismiss as it is, including a true
    // that Enable has put there.
    if (!firstShown_) {
        firstShown_ = true;
        disablesHUD = true;
        const TouchControls2* controls = TouchControls2::GetInstance();
        anyKeyToDismiss = unknownController() ||
                          (controls && controls->GetMode() == TouchControls2::CONTROL_MODE::KEYBOARD);
    }
    ResetBaseMenu();
    ControllerInputManager::SetPopupDelegate(this, 0.0f);
    isPopup = true;
}

void InGameControlsPopup::Enable() {
    // Looks again because a controller may have been connected since the first Init. The flag is
    // only raised here, never lowered.
    if (unknownController()) anyKeyToDismiss = true;
}

void InGameControlsPopup::update() {
    // Ready() holds this back during the input delay. The base update must still run each frame,
    // since it ends that delay and enables the buttons.
    if (anyKeyToDismiss && Ready() && engine::Input::anyKeyDown()) Dismiss();
    script_popup::update();
}

void InGameControlsPopup::Dismiss() {
    // Tested before the funnel call, so a second press while the out clip plays doesn't report the
    // step twice.
    if (isBeingDismissed) return;
    funnel(firstRunDone() ? 18 : 6);
    script_popup::Dismiss();
}

void InGameControlsPopup::InitPopupForControllerType(CONTROLLER_TYPE type, bool showShootingInfo) {
    switch (type) {
        case CONTROLLER_TYPE::MOGA_POCKET:
        case CONTROLLER_TYPE::MOGA_PRO:
            ShowMogaControls(showShootingInfo);
            break;
        case CONTROLLER_TYPE::BLUE_GOJI:
            ShowGojiControls(showShootingInfo);
            break;
        case CONTROLLER_TYPE::APPLEGAMECONTROLLER:
        case CONTROLLER_TYPE::SHIELD:
        case CONTROLLER_TYPE::KEYBOARD:
        case CONTROLLER_TYPE::THUNDER:
        case CONTROLLER_TYPE::ODIE_CONTROLLER:
        case CONTROLLER_TYPE::GENERIC_GAMEPAD:
            ShowKeyboardControls(showShootingInfo);
            break;
        default:
            break;
    }
}

void InGameControlsPopup::ShowKeyboardControls(bool showShootingInfo) {
    gameObject().setActive(true);
    if (fireGroup) fireGroup->setActive(showShootingInfo);
    if (moveGroup) moveGroup->setActive(!showShootingInfo);
}

void InGameControlsPopup::ShowMogaControls(bool showShootingInfo) {
    engine::GameObject* panel = child(&gameObject(), "panel_grp");
    if (!panel) return;
    for (std::string_view name : {"txt_menu_select", "txt_menu_back", "img_moga_line02", "img_moga_line03"})
        hide(child(panel, name));
    showWithText(child(panel, "txt_pressA"), "TXT_PRESSA");
    // Asks the connected controller, not the caller's type; the answer picks both the title node
    // and its words, such as "MOGA POCKET " followed by the translated TXT_CONTROLS.
    const bool pocket = ControllerInputManager::GetConnectedControllerType() == CONTROLLER_TYPE::MOGA_POCKET;
    engine::GameObject* title = child(panel, pocket ? "txt_moga_pocket" : "txt_moga_pro");
    if (showShootingInfo) {
        engine::GameObject* fire = child(panel, "txt_fire_weapon");
        showWithText(fire, "TXT_FIRE");
        // The movement page turns this renderer off, so activating the object alone could leave
        // the text undrawn.
        setRenderer(fire, true);
        engine::GameObject* how = child(panel, "txt_howToUseWeapons");
        showWithText(how, "TXT_HOWTOUSEWEAPONS");
        setRenderer(how, true);
        hide(title);
        setRenderer(title, false);
        hide(child(panel, "img_moga_line04"));
        hide(child(panel, "txt_move_character"));
    } else {
        setText(child(panel, "txt_menu_player"), translate("TXT_MOVE"));
        setText(title, std::string(pocket ? "MOGA POCKET " : "MOGA PRO ") + translate("TXT_CONTROLS"));
        for (std::string_view name : {"txt_howToUseWeapons", "txt_fire_weapon"}) {
            engine::GameObject* g = child(panel, name);
            hide(g);
            setRenderer(g, false);
        }
        hide(child(panel, "img_moga_line01"));
        hide(child(panel, "img_moga_line05"));
    }
}

void InGameControlsPopup::ShowGojiControls(bool showShootingInfo) {
    engine::GameObject* panel = child(&gameObject(), "panel_grp");
    if (!panel) return;
    // Starts from an empty panel: whatever the other page had shown goes, and only nodes activated
    // below come back.
    for (engine::Transform* c : panel->transform().children()) c->gameObject().setActive(false);
    showWithText(child(panel, "txt_pressA"), "TXT_PRESSA");
    const char* images[2];
    if (showShootingInfo) {
        showWithText(child(panel, "txt_fire_weapon"), "TXT_FIRE");
        engine::GameObject* how = child(panel, "txt_howToUseWeapons");
        showWithText(how, "TXT_HOWTOUSEWEAPONS");
        setRenderer(how, true);
        images[0] = "img_goji_line01";
        images[1] = "img_goji_control01";
    } else {
        showWithText(child(panel, "txt_menu_move"), "TXT_MOVE");
        engine::GameObject* title = child(panel, "txt_goji");
        if (title) title->setActive(true);
        setText(title, "GOJI " + translate("TXT_CONTROLS"));
        images[0] = "img_goji_line03";
        images[1] = "img_goji_control02";
    }
    for (const char* name : images)
        if (engine::GameObject* g = child(panel, name)) g->setActive(true);
}

// On Android or iPhone SetTilt stores 0; elsewhere the same press stores 4. The popup closes
// without passing through Dismiss, so step 6 has to be reported here.
void InGameControlsPopup::SetControlScheme(int num) {
    funnel(6);
    if (!onPhone()) num = kKeyboardScheme;
    PlayerProfile::SetLocalInt(LocalId::CONTROL_METHOD, num);
    dismissTop();
    switchControls();
    hudClosed();
}

// hideLayoutFirst only moves the moment the panel is hidden: before the dismissal for back, after
// it for confirm. Either way the scheme is stored before the controls are told to switch.
void InGameControlsPopup::closeToTouch(bool hideLayoutFirst) {
    PlayerProfile::SetLocalInt(LocalId::CONTROL_METHOD, kTouchScheme);
    switchControls();
    if (hideLayoutFirst) hide(child(&gameObject(), "panel_grp"));
    dismissTop();
    ControllerInputManager::AllowGamePausing(true);
    if (!hideLayoutFirst) hide(child(&gameObject(), "panel_grp"));
    hudClosed();
}

void InGameControlsPopup::SelectButton() {
    closeToTouch(false);
}

void InGameControlsPopup::DismissButton() {
    closeToTouch(true);
}

// ---------------------------------------------------------------- the firing tutorial

void ShootingPopup::Init() {
    if (!firstShown_) {
        firstShown_ = true;
        disablesHUD = true;
    }
    ResetBaseMenu();
    ControllerInputManager::SetPopupDelegate(this, 0.0f);
    isPopup = true;
    // Worked out afresh at each Init, unlike in the controls tutorial, so a known controller turns
    // it off again.
    anyKeyToDismiss = unknownController();
    // The token is kept so a later Init adds no second listener, which would report step 18 twice
    // for one dismissal.
    if (!dismissedToken_) dismissedToken_ = onDismissed.add([] { funnel(18); });
}

void ShootingPopup::Enable() {
    const int n = PlayerProfile::GetLocalInt(LocalId::CONTROL_METHOD);
    if (controls) controls->SetToggleState(n);
    // The range check covers schemes without a label: with four labels, a stored 4 or a negative
    // number lights none.
    if (n >= 0 && n < int(labels.size())) setRenderer(labels[std::size_t(n)].get(), true);
    if (unknownController()) anyKeyToDismiss = true;
}

void ShootingPopup::SelectButton() {
    dismissTop();
    ControllerInputManager::AllowGamePausing(true);
    hudClosed();
}

void ShootingPopup::DismissButton() {
    SelectButton();
}

void ShootingPopup::Dismiss() {
    script_popup::Dismiss();
}
