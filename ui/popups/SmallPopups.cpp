/*
 * Implements several small popups: the graphics quality choice, the upgrade message, the notice
 * for an area without controller support and the download progress display. Their Init methods
 * register the popup as the controller's delegate and set up its menu, and the button methods do
 * their work before closing. The downloading popup has no button code here; its update polls the
 * network and the weapon download and closes the popup itself.
 */
#include "ui/popups/SmallPopups.h"

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/AndroidTVHelpers.h"
#include "core/util/Format.h"
#include "engagement/AdManager.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/ui/SpriteText.h"
#include "run/input/ControllerInputManager.h"
#include "weapons/WeaponDLCManager.h"

namespace {

using POPUPS = script_popupManager::POPUPS;

void dismissTop() {
    if (script_popupManager* manager = script_popupManager::Instance()) manager->DismissPopup();
}

std::string translate(const std::string& id) {
    Hollowfield* root = Hollowfield::Instance();
    return root && root->strings ? root->strings->Translate(id) : id;
}

}  // namespace

void GraphicsPopup::Init() {
    script_popup::Init();
    // Starts on the button for the current setting, index 1 when deviceFast is set and 0
    // otherwise. Both fields are in place before InitBaseMenu runs.
    startingButton = Hollowfield::deviceFast ? 1 : 0;
    useDefaultButton = false;
    InitBaseMenu();
    ControllerInputManager::SetPopupDelegate(this, 0.0f);
    isPopup = true;
}

void GraphicsPopup::High() {
    if (Hollowfield* root = Hollowfield::Instance()) root->SetDeviceFast(true);
    PlayerProfile::SaveToDevice();  // a choice is kept at once
    dismissTop();
}

void GraphicsPopup::Low() {
    if (Hollowfield* root = Hollowfield::Instance()) root->SetDeviceFast(false);
    PlayerProfile::SaveToDevice();
    dismissTop();
}

// On Android TV, or with no store address set, the button simply closes the popup.
void UpgradeMessagePopup::OnUpgradePressed() {
    if (!AndroidTVHelpers::IsAndroidTV() && !storePageUrl.empty())
        engine::AppInfo::current().openURL(storePageUrl);
    Dismiss();
}

void NonControllerAreaPopup::Init() {
    ResetBaseMenu();
    // The order of the paths is the order in which the buttons join the menu, Cancel first. A
    // button absent from the template is skipped.
    for (const char* path : {"buttons/ButtonCancel", "buttons/ButtonContinue"})
        if (engine::Transform* t = transform().find(path))
            if (auto* b = t->gameObject().getComponent<engine::UIButton>()) AddBaseMenuButton(b, 0);
    ControllerInputManager::SetPopupDelegate(this, 0.0f);
    isPopup = true;
}

void NonControllerAreaPopup::Continue() {
    // The saved task is resumed before the popup closes.
    ControllerInputManager::ContinueSavedTask();
    script_popup::Dismiss();
}

void DownloadingPopup::start() {
    script_popup::start();
    rotation = 0.0f;
    // Without a root or manager the pointer is not set here; update then shows 0 percent and does
    // not detect a finished download.
    if (Hollowfield* root = Hollowfield::Instance())
        weaponDLCManager = hf::core::manager<WeaponDLCManager>(*root);
}

void DownloadingPopup::Init() {
    ResetBaseMenu();
    ControllerInputManager::SetPopupDelegate(this, 0.0f);
    isPopup = true;
    // Translated once here, because update rebuilds the whole line each frame.
    downloadText = translate("TXT_DOWNLOADING");
}

void DownloadingPopup::SetText(const std::string& text) {
    if (textContainer) textContainer->setText(text);
}

void DownloadingPopup::update() {
    script_popup::update();
    // The spinner moves in steps, not smoothly: spinRate is steps per second, and a step turns it
    // by one segment, so 12 segments give 30 degrees. Subtracting 1 instead of clearing keeps the
    // remainder, so 1.2 leaves 0.2 toward the next step.
    rotation += spinRate * engine::Time::deltaTime();
    if (rotation >= 1.0f) {
        if (spinner && segments > 0.0f)
            spinner->transform().rotate(engine::Vec3(0.0f, 0.0f, 360.0f / segments));
        rotation -= 1.0f;
    }
    script_popupManager* manager = script_popupManager::Instance();
    if (engine::AppInfo::current().internetReachability == engine::NetworkReachability::NotReachable) {
        if (manager) {
            // The flag is raised before the dismissal, so it is already set when DismissPopup
            // runs.
            manager->launchInternetConnectionPopup = true;
            manager->DismissPopup();
        }
        AdManager::StopPreloadingAds();
        // Leaving here keeps the code below from dismissing a second popup in the same frame.
        return;
    }
    if (weaponDLCManager && weaponDLCManager->downloadFinished) {
        if (manager) manager->DismissPopup();
        return;
    }
    const float progress = weaponDLCManager ? weaponDLCManager->GetProgress() : 0.0f;
    // Progress is a fraction, so 0.42 is shown as 42%.
    SetText(downloadText + "... " + hf::formatComposite("{0:N0}", progress * 100.0f).text + "%");
}

void DownloadingPopup::DismissIfOnTop() {
    script_popupManager* manager = script_popupManager::Find();
    // DismissPopup takes no target, so without this test a call after the download popup has gone
    // could close a different one.
    if (manager && manager->IsPopupActive(POPUPS::DOWNLOADING_POPUP)) manager->DismissPopup();
}
