#pragma once
// A look at the game as the backend leaves it: the backend settings of --backend-config, the
// wait for the client's login and first inbox load (with the payloads it fetches), and the live
// offers and rules the inbox set, for "ui tree" and "tables store".
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Commands.h"

namespace engine {
class Engine;
}

namespace hf::app {

// Loads the settings of --backend-config into the backend; false (with the reason) when the file
// cannot be used. Nothing to do without the option.
bool UseBackendConfig(const Options& opts, std::string& error);
// Steps frames until the client logged in, read its first inbox and the downloads that started
// ended; false when that did not happen within `wallLimit`.
bool WaitForInbox(engine::Engine& eng, std::chrono::milliseconds wallLimit = std::chrono::seconds(20));
// The live rare set and donation, the coin-store sale, the popup rules and the ad settings.
nlohmann::ordered_json LiveOffersJson();

}  // namespace hf::app
