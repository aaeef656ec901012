#pragma once
// What the backend client asks of the game. The backend is a service below the game folders and
// includes none of them; the game installs these with HF_INSTALL_HOOKS (ui/CoreHooks.cpp).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/Hooks.h"

class OmbrelMessageReader;
class ProfileTable;
class Zentro;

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

// The weapon-pack version and revision the backend's configuration names.
inline constinit core::Hook<void(int version, int revision)> weaponPackVersions{
    "backend weapon pack versions"};

// The typed inbox readers, bound to the client, in the order a full inbox load runs them.
inline constinit core::Hook<std::vector<std::shared_ptr<OmbrelMessageReader>>(Zentro&)> createMessageReaders{
    "backend inbox readers"};

}  // namespace hf::backend::hooks
