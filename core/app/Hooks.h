#pragma once
// The calls core makes into the later subsystems. Core names each call here and makes it; the
// subsystem that owns the behaviour installs it with HF_INSTALL_HOOKS (in its CoreHooks.cpp), which
// runs at program start-up, so every program that links the game has them all. A hook nobody
// installed does nothing and gives its type's default value.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Object.h"

class FacebookPhotos;
class Hollowfield;
class PerkBoostManager;
class ProfileTable;
class StringTable;
namespace engine {
class Engine;
class Transform;
}  // namespace engine

namespace hf::core {

template <typename Signature>
class Hook;

// One named call; holds a plain function so it is set before any static constructor runs.
template <typename R, typename... A>
class Hook<R(A...)> {
  public:
    using Function = R (*)(A...);
    constexpr explicit Hook(const char* name) : name_(name) {}
    void install(Function fn) { fn_ = fn; }
    bool installed() const { return fn_ != nullptr; }
    const char* name() const { return name_; }
    R operator()(A... args) const {
        if (!fn_) return R();
        return fn_(std::forward<A>(args)...);
    }

  private:
    const char* name_;
    Function fn_ = nullptr;
};

// Runs a subsystem's installs once at static initialisation.
struct HookInstaller {
    explicit HookInstaller(void (*install)()) { install(); }
};

namespace hooks {

using RootStep = Hook<void(Hollowfield&)>;

// ---- the app root, in the order its set-up runs
// Building the root object (hf::core::buildAppRoot), after core's string table, fonts and pack loader:
inline constinit RootStep addRunManagers{"run managers"};                  // the restart registry
inline constinit RootStep addProgressionManagers{"progression managers"};  // perks to daily challenges
inline constinit RootStep addWeaponContent{"weapon content source"};
inline constinit RootStep addBackendClient{"backend client"};        // the client and the ombrel manager
inline constinit RootStep addEngagementManagers{"engagement"};       // brand integration, profile pictures
inline constinit RootStep addPurchaseManagers{"purchase managers"};  // billing stays off until enabled
// Hollowfield::InitialSetup, after the zombie pack:
inline constinit RootStep initControllerInput{"controller input"};
inline constinit RootStep addLeaderboards{"leaderboards"};
inline constinit RootStep addNotifications{"notifications"};
// Hollowfield::awake, after InitialSetup and the look-up of the profile-picture cache:
inline constinit RootStep loadWeaponTable{"weapon table"};
inline constinit RootStep findBackendManagers{"ombrel manager"};
inline constinit RootStep findBrandIntegration{"brand integration"};
inline constinit RootStep setupPurchases{"purchases"};            // also Hollowfield::SetupPurchases
inline constinit RootStep loadStoreCatalogue{"store catalogue"};  // the tables and the stored live offers
inline constinit RootStep validateAds{"ad integration check"};
// Hollowfield::onEnable, the first time:
inline constinit Hook<void()> initInterstitials{"interstitials"};

// ---- what the app root asks later
// The root object's profile-picture cache, kept in `cache`; added when `add` and it has none.
inline constinit Hook<FacebookPhotos*(Hollowfield&, engine::Ref<FacebookPhotos>& cache, bool add)>
    profilePictures{"profile-picture cache"};
inline constinit Hook<bool()> popupTakesBack{"popup back key"};             // an open popup took the back key
inline constinit Hook<void(Hollowfield&)> resetProgress{"progress reset"};  // microgoals and unlocks
inline constinit Hook<bool(const Hollowfield&)> firstWeaponUnlocked{"first weapon unlocked"};
// The perk-boost manager kept in `cache`, or the one found in the loaded scenes.
inline constinit Hook<PerkBoostManager*(engine::Ref<PerkBoostManager>& cache)> findPerkBoosts{"perk boosts"};
// The analytics event "User_Info_Report" with these device facts.
struct UserInfo {
    std::string device, platform, os, version, locale;
};
inline constinit Hook<void(const UserInfo&)> sendUserInfo{"user info report"};

// ---- the profile
// Starts the upload of the cloud table; false when there is no backend client.
inline constinit Hook<bool(std::shared_ptr<ProfileTable>)> uploadCloudProfile{"cloud upload"};
// Puts the local and the server profile to the player; false when there is no one to ask.
inline constinit Hook<bool(std::string, std::shared_ptr<ProfileTable>)> askProfileConflict{"conflict popup"};
inline constinit Hook<void()> refreshUnlockables{"refresh unlockables"};

// ---- content
// Gives every sprite text in the tree its translation.
inline constinit Hook<void(engine::Transform&, const StringTable&)> translateTree{"translate tree"};
// The template of a named image from the weapon content source; empty when there is none.
inline constinit Hook<std::string(std::string_view)> weaponContentImage{"weapon content image"};
// The zombie packs' and the run intro's templates, where none is declared yet.
inline constinit Hook<void(engine::Engine&)> registerZombiePacks{"zombie pack content"};
// Puts the UI camera behaviour on a scene's "GUICamera" while the scene is built: UI input locked
// for `inputLockSeconds` of real time after the scene starts (0: no lock).
inline constinit Hook<void(engine::GameObject& camera, float inputLockSeconds)> addUICamera{"ui camera"};

// ---- the core scenes
// The boot scene's decision where to go after start-up, made beside the loader; false when none
// was made (the scene then hands on to the front end after a few frames).
inline constinit Hook<bool()> addBootFlow{"boot flow"};
// The front end's panels under the scene's "GUICamera".
inline constinit Hook<void(engine::GameObject&)> buildFrontEnd{"front end"};

}  // namespace hooks
}  // namespace hf::core

#define HF_HOOKS_CAT2(a, b) a##b
#define HF_HOOKS_CAT(a, b) HF_HOOKS_CAT2(a, b)
// Installs hooks at program start-up: HF_INSTALL_HOOKS(run) { hooks::x.install(&f); }
#define HF_INSTALL_HOOKS(tag)                                                                      \
    static void HF_HOOKS_CAT(hfInstallHooks_, tag)();                                              \
    static const ::hf::core::HookInstaller HF_HOOKS_CAT(hfHookInstaller_,                          \
                                                        tag){&HF_HOOKS_CAT(hfInstallHooks_, tag)}; \
    static void HF_HOOKS_CAT(hfInstallHooks_, tag)()
