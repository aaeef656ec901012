#pragma once
// The deployment's addresses for the device login, the cross-promotion service and the maker's
// links, read from DATA_DIR/extras.json. No file (or a section left out) leaves that feature
// off: no screen, no query.
//
//   {"device_login": {"login_url": "https://...", "graph_url": "https://...",
//                     "application_id": "...", "permissions": ["public_profile"]},
//    "cross_promo": {"host": "https://...", "page_hosts": ["promo.example.test"]},
//    "more_games_host": "https://...", "link_host": "https://...", "account_page": "https://...",
//    "allow_insecure_loopback": false}
//
// Every address is checked as the backend's are: https, or http to the loopback host only when
// "allow_insecure_loopback" is set (tests).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hf::engagement {

inline constexpr std::string_view kExtrasSettingsFileName = "extras.json";

struct DeviceLoginSettings {
    std::string loginUrl;
    std::string graphUrl;
    std::string applicationId;
    std::vector<std::string> permissions;
};

struct CrossPromoSettings {
    std::string host;
    // Hosts the promoted page may come from (exact names, compared without case).
    std::vector<std::string> pageHosts;
};

struct ExtrasSettings {
    std::optional<DeviceLoginSettings> deviceLogin;
    std::optional<CrossPromoSettings> crossPromo;
    std::string moreGamesHost;
    std::string linkHost;
    std::string accountPage;
    bool allowInsecureLoopback = false;

    // None with the reason in `error` for text that is not a valid settings object.
    static std::optional<ExtrasSettings> Parse(std::string_view text, std::string& error);

    static const ExtrasSettings& Current();
    static void SetCurrent(ExtrasSettings settings);

    // An address the game may call: see the checks above.
    bool IsAcceptedAddress(std::string_view address) const;
};

// DATA_DIR/extras.json when it exists (else the empty settings); `error` is set for a file that
// is there and unusable.
std::optional<ExtrasSettings> LoadExtrasSettings(const std::string& dataDir, std::string& error);

}  // namespace hf::engagement
