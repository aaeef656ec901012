/*
 * Lets the player settle a conflict between the cloud profile and the local one in two steps. The
 * comparison popup holds both tables and shows their figures; TakeCloud or KeepLocal opens the
 * confirmation with the tables ordered as kept and lost. Nothing is sent until Confirm, which
 * passes the kept table to the backend client if it is logged in and otherwise leaves the local
 * profile in place. Back closes the confirmation alone, so the comparison can be used again.
 * ChooseProfileAsAPlayer drives the same buttons from code, one press per call.
 */
#include "ui/popups/ProfileConflictPopup.h"

#include "backend/Zentro.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/Format.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Driver.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/UIButton.h"
#include "run/script_moveAction.h"
#include "ui/hud/script_HUDMenu.h"

namespace {

using POPUPS = script_popupManager::POPUPS;

// A label that is not wired up is skipped, so a popup template may leave out some of the figures.
void show(const engine::Ref<engine::SpriteText>& label, const char* format, int value) {
    if (label) label->setText(hf::formatComposite(format, value).text);
}

struct Figures {
    int distance, coins, mission;
};

Figures figures(ProfileTable* table) {
    return {PlayerProfile::GetTotalDistanceFromTable(table), PlayerProfile::GetCoinsFromTable(table),
            PlayerProfile::GetMissionLevelFromTable(table)};
}

void fill(ProfileTable* table, const engine::Ref<engine::SpriteText>& distance,
          const engine::Ref<engine::SpriteText>& coins, const engine::Ref<engine::SpriteText>& mission) {
    const Figures f = figures(table);
    show(distance, "{0:N0}m", f.distance);
    show(coins, "{0:N0}", f.coins);
    show(mission, "{0:N0}", f.mission);
}

// Without an app root or string table the id itself is returned, so the label shows the key
// instead of staying blank.
std::string translate(const std::string& id) {
    Hollowfield* root = Hollowfield::Instance();
    return root && root->strings ? root->strings->Translate(id) : id;
}

bool debugBuild() {
    return engine::Engine::current().config().debugBuild;
}

}  // namespace

void ProfileConflictPopup::Populate(std::shared_ptr<ProfileTable> localTable, std::string localVer,
                                    std::shared_ptr<ProfileTable> cloudTable, std::string cloudVer) {
    // The arguments are empty after these moves, so everything below has to read the members.
    local = std::move(localTable);
    localVersion = std::move(localVer);
    cloud = std::move(cloudTable);
    cloudVersion = std::move(cloudVer);
    fill(cloud.get(), value_cloudBestDistance, value_cloudCoins, value_cloudMission);
    fill(local.get(), value_localBestDistance, value_localCoins, value_localMission);
    if (debugBuild()) {
        for (auto [label, table, version] : {std::tuple{"cloud", cloud.get(), &cloudVersion},
                                             std::tuple{"local", local.get(), &localVersion}}) {
            const Figures f = figures(table);
            engine::Log::info(std::string("QX: ") + label + " - distance: " + std::to_string(f.distance) +
                              " coins: " + std::to_string(f.coins) +
                              " mission level: " + std::to_string(f.mission) + " version: " + *version);
        }
    }
    if (script_moveAction::gameGoing()) {
        if (script_HUDMenu* hud = script_HUDMenu::instance()) hud->Pause(true);
    }
}

// Opens the confirmation with the cloud table as the one to keep. The comparison stays open
// beneath it, because Back must be able to return there and Confirm closes it through the pointer
// passed along.
void ProfileConflictPopup::TakeCloud() {
    script_popupManager* manager = script_popupManager::Instance();
    // A dynamic_cast of null gives null, so a missing manager, a failed launch and a popup of
    // another type all end here with nothing filled in.
    if (auto* confirm = dynamic_cast<ProfileConflictConfirmPopup*>(
            manager ? manager->LaunchPopup(POPUPS::PROFILE_CONFLICT_CONFIRM, true) : nullptr))
        confirm->Populate(this, cloud, local, cloudVersion, false);
}

void ProfileConflictPopup::KeepLocal() {
    script_popupManager* manager = script_popupManager::Instance();
    // The mirror of TakeCloud: the tables swap places and the flag is true. The version handed
    // over is the cloud's in either case, not that of the kept table.
    if (auto* confirm = dynamic_cast<ProfileConflictConfirmPopup*>(
            manager ? manager->LaunchPopup(POPUPS::PROFILE_CONFLICT_CONFIRM, true) : nullptr))
        confirm->Populate(this, local, cloud, cloudVersion, true);
}

void ProfileConflictConfirmPopup::Populate(ProfileConflictPopup* comparison,
                                           std::shared_ptr<ProfileTable> keep,
                                           std::shared_ptr<ProfileTable> lose, std::string version,
                                           bool keepLocal) {
    profileConflictPopup = comparison;
    // Only the kept table is stored, since Confirm needs it later. The losing one is used for its
    // figures below and then released by this popup.
    keepTable = std::move(keep);
    newVersion = std::move(version);
    isLocal = keepLocal;
    fill(keepTable.get(), value_keepBestDistance, value_keepCoins, value_keepMission);
    fill(lose.get(), value_deleteBestDistance, value_deleteCoins, value_deleteMission);
    // The two messages name opposite profiles. With isLocal true, the cloud profile is announced
    // as lost and the current one as saved.
    if (txt_profileWillBeLost)
        txt_profileWillBeLost->setText(
            translate(isLocal ? "txt_cloudprofilewillbelost" : "txt_currentprofilewillbelost"));
    if (txt_profileWillBeSaved)
        txt_profileWillBeSaved->setText(
            translate(isLocal ? "txt_currentprofilewillbesaved" : "txt_cloudprofilewillbesaved"));
}

void ProfileConflictConfirmPopup::Confirm() {
    Zentro* zentro = hf::core::manager<Zentro>();
    script_popupManager* manager = script_popupManager::Instance();
    // Offline nothing can be resolved: the device keeps its own profile and both popups close
    // with a message; the backend finds the conflict again at the next login.
    if (!zentro || !zentro->IsLoggedIn()) {
        engine::Log::warning(
            "QX: cannot resolve the profile conflict while offline; the local profile is kept");
        PlayerProfile::SaveToDevice();
        // The confirmation closes first because it lies above the comparison. The message is
        // launched after both, so it is not stacked on popups that are about to go.
        Dismiss();
        if (profileConflictPopup) profileConflictPopup->Dismiss();
        if (manager) manager->LaunchGenericPopup("TXT_PROFILE_CONFLICT_OFFLINE");
        return;
    }
    if (debugBuild()) engine::Log::info(isLocal ? "QX: Resolved to local" : "QX: Resolved to cloud");
    // The device keeps its own copy until the server has answered.
    PlayerProfile::SaveToDevice();
    // keepTable is the profile the player chose, and isLocal tells the client which side it came
    // from. The call comes before the popups are dismissed, while the members it reads are certain
    // to exist.
    zentro->AsyncProfileResolve(keepTable, newVersion, isLocal);
    Dismiss();
    // The comparison is held through a Ref and tested first, as it may be gone by the time the
    // player confirms.
    if (profileConflictPopup) profileConflictPopup->Dismiss();
}

void ProfileConflictConfirmPopup::Back() {
    Dismiss();
}

namespace hf::ui {
namespace {
// Returns the button's name only when the tap went through. A missing group, child or button
// component gives the same empty string as a refused tap.
std::string press(script_popup& popup, const char* name) {
    engine::Transform* buttons = popup.transform().find("buttons");
    engine::Transform* t = buttons ? buttons->find(name) : nullptr;
    auto* button = t ? t->gameObject().getComponent<engine::UIButton>() : nullptr;
    return button && engine::ui::tap(*button) ? std::string(name) : std::string();
}
}  // namespace

std::string ChooseProfileAsAPlayer(script_popup& popup) {
    // On the confirmation the choice has already been made, so the one thing left is to confirm
    // it. Settling a conflict therefore takes two calls: one on the comparison and one on the
    // popup it opens.
    if (dynamic_cast<ProfileConflictConfirmPopup*>(&popup)) return press(popup, "ButtonConfirm");
    auto* conflict = dynamic_cast<ProfileConflictPopup*>(&popup);
    if (!conflict) return {};
    const Figures local = figures(conflict->local.get()), cloud = figures(conflict->cloud.get());
    // Tuples compare from left to right, so mission 7 beats mission 6 whatever the distance. At
    // equal missions, a cloud distance of 900 loses to a local 1200. The comparison is strict, so
    // a full tie keeps the local profile.
    const bool cloudAhead = std::tuple(cloud.mission, cloud.distance, cloud.coins) >
                            std::tuple(local.mission, local.distance, local.coins);
    return press(popup, cloudAhead ? "ButtonTakeCloud" : "ButtonKeepLocal");
}
}  // namespace hf::ui
