#pragma once
// The choice between the server's profile and the device's when both changed: a comparison
// popup with one button per profile, and a confirmation that shows what is kept and what is lost
// and sends the choice to the backend client. The back key does nothing on either.
#include <memory>
#include <string>

#include "core/profile/ProfileTable.h"
#include "ui/popups/script_popupManager.h"

class ProfileConflictPopup : public script_popup {
    HF_BEHAVIOUR(ProfileConflictPopup, script_popup)
    HF_METHODS(HF_METHOD(TakeCloud), HF_METHOD(KeepLocal))

    // Stores both profiles with their versions and fills the six figures; during a run it pauses
    // the run through the HUD.
    void Populate(std::shared_ptr<ProfileTable> local, std::string localVersion,
                  std::shared_ptr<ProfileTable> cloud, std::string cloudVersion);
    void TakeCloud();
    void KeepLocal();

    std::string localVersion;
    std::string cloudVersion;
    std::shared_ptr<ProfileTable> local;
    std::shared_ptr<ProfileTable> cloud;
    engine::Ref<engine::SpriteText> value_cloudBestDistance, value_cloudCoins, value_cloudMission;
    engine::Ref<engine::SpriteText> value_localBestDistance, value_localCoins, value_localMission;
};

class ProfileConflictConfirmPopup : public script_popup {
    HF_BEHAVIOUR(ProfileConflictConfirmPopup, script_popup)
    HF_METHODS(HF_METHOD(Confirm), HF_METHOD(Back))

    void Populate(ProfileConflictPopup* comparison, std::shared_ptr<ProfileTable> keep,
                  std::shared_ptr<ProfileTable> lose, std::string version, bool keepLocal);
    // Sends the choice when the backend client is logged in and closes both popups; offline
    // both stay and the connection message comes up.
    void Confirm();
    // Back to the comparison.
    void Back();

    std::shared_ptr<ProfileTable> keepTable;
    std::string newVersion;
    bool isLocal = false;
    engine::Ref<ProfileConflictPopup> profileConflictPopup;
    engine::Ref<engine::SpriteText> value_keepBestDistance, value_keepCoins, value_keepMission;
    engine::Ref<engine::SpriteText> value_deleteBestDistance, value_deleteCoins, value_deleteMission;
    engine::Ref<engine::SpriteText> txt_profileWillBeLost, txt_profileWillBeSaved;
};

namespace hf::ui {
// The choice a player makes on the conflict: the profile with more progress (mission level, then
// total distance, then coins; the device's own on a tie), then its confirmation. Says which
// button was pressed; empty when `popup` is neither conflict popup or the press failed.
std::string ChooseProfileAsAPlayer(script_popup& popup);
}  // namespace hf::ui
