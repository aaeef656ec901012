#pragma once
// The deployment's backend settings, read from a JSON file: "backend.json" in the data dir, or
// the file a command is given. No file means the game plays offline.
//
//   {"server_url": "https://api.example.test", "library_app_key": "...",
//    "library_secret_hex": "00ff...", "library_control_hex": "32 hex digits",
//    "zentro_url": "...", "zentro_app_key": "...", "zentro_app_secret": "...",
//    "allow_insecure_loopback": false, "log_level": "off|informational|full",
//    "upgrade_url": "...", "upgrade_title": "...", "upgrade_body": "...", "upgrade_button": "..."}
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/Request.h"

namespace hf::backend {

inline constexpr std::string_view kSettingsFileName = "backend.json";

struct BackendSettings {
    std::string serverUrl;
    std::string libraryAppKey;
    std::vector<std::uint8_t> librarySecret;
    std::array<std::uint8_t, 16> libraryControl{};
    std::string zentroUrl;
    std::string zentroAppKey;
    std::string zentroAppSecret;
    bool allowInsecureLoopback = false;
    Tavlin::Ombrel::OmbrelLogLevel logLevel = Tavlin::Ombrel::OmbrelLogLevel::Off;
    std::string upgradeTitle = "APP MUST SET";
    std::string upgradeBody = "APP MUST SET";
    std::string upgradeButton = "APP MUST SET";
    std::string upgradeUrl = "https://www.example.com";

    // None with the reason in `error` for text that is not a valid settings object.
    static std::optional<BackendSettings> Parse(std::string_view text, std::string& error);

    // The settings the game boots with; none: offline.
    static const BackendSettings* Current();
    static void SetCurrent(std::optional<BackendSettings> settings);
};

// What a command found: settings, none (no file), or an error for a file that is not valid.
struct SettingsLoad {
    std::optional<BackendSettings> settings;
    std::string error;  // not empty: the file is there and unusable
    std::string path;
};
// `explicitFile` empty: DATA_DIR/backend.json when it exists. A named file must exist.
SettingsLoad LoadBackendSettings(const std::string& dataDir, const std::string& explicitFile);

}  // namespace hf::backend
