#pragma once
// What the backend client asks of the game. The backend is a service below the game folders and
// includes none of them; the game installs these with HF_INSTALL_HOOKS (ui/CoreHooks.cpp).
#include <functional>
#include <memory>
#include <string>

#include "core/app/Hooks.h"

class ProfileTable;

namespace hf::backend::hooks {

// A popup is showing, so the conflict popup waits.
inline constinit core::Hook<bool()> popupsShowing{"backend popups showing"};
// Puts the local profile and the server's `table` (of `version`) to the player.
inline constinit core::Hook<void(std::shared_ptr<ProfileTable> table, std::string version)>
    showProfileConflict{"backend profile conflict popup"};

// The push service's token for this device; empty while none has arrived.
inline constinit core::Hook<std::string()> pushToken{"backend push token"};
// Subscribes to the push service's device registration (with the token), while `owner` lives.
inline constinit core::Hook<void(std::function<void(const std::string& token)> handler,
                                 std::weak_ptr<const void> owner)>
    subscribePushRegistered{"backend push registration"};

// Asks the push service to register this device; the token comes through subscribePushRegistered.
inline constinit core::Hook<void()> registerPushDevice{"backend push device registration"};
// Queues the re-engagement notifications again (after a device registration).
inline constinit core::Hook<void()> queueReengagementNotifications{"backend re-engagement notifications"};

// Grants the free zombie pack for connecting the social network (once per profile).
inline constinit core::Hook<void()> unlockFreeZombiePack{"backend free zombie pack"};
// Starts the social plug-in again; once it is up, an open leaderboard screen is refreshed.
inline constinit core::Hook<void()> reinitSocialNetwork{"backend social plug-in init"};
// The purchase manager reconnects to the store.
inline constinit core::Hook<void()> reconnectToStore{"backend store reconnect"};

// The weapon-pack version and revision the backend's configuration names.
inline constinit core::Hook<void(int version, int revision)> weaponPackVersions{
    "backend weapon pack versions"};

}  // namespace hf::backend::hooks
