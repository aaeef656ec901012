/*
 * Turns the backend's JSON settings text into one checked settings object and holds the set the
 * process is using. LoadBackendSettings picks and reads the file, Parse validates the text and
 * stops at the first problem with a reason, and SetCurrent stores a result for Current to hand
 * out. Loading does not install the settings, so the caller has to do that.
 */
#include "backend/BackendSettings.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "backend/ServerAddress.h"

namespace hf::backend {
namespace {

std::optional<BackendSettings>& current() {
    static std::optional<BackendSettings> s;
    return s;
}

// Two digits make one byte: "1f" gives 1 * 16 + 15 = 31. Empty text, an odd length or a character
// that is no hex digit fails, and after a bad digit `out` keeps the bytes read before it.
bool hexBytes(const std::string& text, std::vector<std::uint8_t>& out) {
    if (text.empty() || text.size() % 2) return false;
    out.clear();
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(std::uint8_t(hi * 16 + lo));
    }
    return true;
}

}  // namespace

std::optional<BackendSettings> BackendSettings::Parse(std::string_view text, std::string& error) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // Only the place: the message would quote the file's text, secrets included.
        error = "not valid JSON (at byte " + std::to_string(e.byte) + ")";
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    // A key outside this set is refused, so a misspelt optional key is reported instead of quietly
    // leaving its default. A new setting must be listed here as well as read below.
    static const std::set<std::string> known = {
        "server_url",          "zentro_url",     "library_app_key",   "library_secret_hex",
        "library_control_hex", "zentro_app_key", "zentro_app_secret", "allow_insecure_loopback",
        "log_level",           "upgrade_url",    "upgrade_title",     "upgrade_body",
        "upgrade_button"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!known.count(it.key())) {
            error = "unknown key \"" + it.key() + "\"";
            return std::nullopt;
        }
    BackendSettings s;
    // An absent optional key succeeds and leaves `out` as it was, which is how the struct's
    // defaults survive. A key that is present must hold non-empty text even when it is optional.
    auto text_ = [&](const char* key, std::string& out, bool required) {
        const auto it = j.find(key);
        if (it == j.end()) {
            if (required) error = std::string("\"") + key + "\" is missing";
            return !required;
        }
        if (!it->is_string() || it->get<std::string>().empty()) {
            error = std::string("\"") + key + "\" must be a non-empty text";
            return false;
        }
        out = it->get<std::string>();
        return true;
    };
    if (const auto it = j.find("allow_insecure_loopback"); it != j.end()) {
        if (!it->is_boolean()) {
            error = "\"allow_insecure_loopback\" must be true or false";
            return std::nullopt;
        }
        s.allowInsecureLoopback = it->get<bool>();
    }
    std::string secretHex, controlHex, logLevel;
    // The chain stops at the first false, so `error` names the first bad key in this order.
    if (!text_("server_url", s.serverUrl, true) || !text_("library_app_key", s.libraryAppKey, true) ||
        !text_("library_secret_hex", secretHex, true) || !text_("library_control_hex", controlHex, true) ||
        !text_("zentro_url", s.zentroUrl, false) || !text_("zentro_app_key", s.zentroAppKey, false) ||
        !text_("zentro_app_secret", s.zentroAppSecret, false) || !text_("log_level", logLevel, false) ||
        !text_("upgrade_url", s.upgradeUrl, false) || !text_("upgrade_title", s.upgradeTitle, false) ||
        !text_("upgrade_body", s.upgradeBody, false) || !text_("upgrade_button", s.upgradeButton, false))
        return std::nullopt;
    if (!hexBytes(secretHex, s.librarySecret)) {
        error = "\"library_secret_hex\" must be hex digits, two per byte";
        return std::nullopt;
    }
    std::vector<std::uint8_t> control;
    // The size is checked before the copy below, which writes into a fixed array of 16 bytes: 32
    // digits pass, while 30 give 15 bytes and are refused.
    if (!hexBytes(controlHex, control) || control.size() != s.libraryControl.size()) {
        error = "\"library_control_hex\" must be 32 hex digits (16 bytes)";
        return std::nullopt;
    }
    std::copy(control.begin(), control.end(), s.libraryControl.begin());
    std::string why;
    for (const auto& [key, url] : {std::pair<const char*, const std::string*>{"server_url", &s.serverUrl},
                                   {"zentro_url", &s.zentroUrl}}) {
        // Only zentro_url can be empty here, when its key was left out; server_url is required.
        if (url->empty()) continue;
        if (!Tavlin::Ombrel::IsAcceptedServerAddress(*url, s.allowInsecureLoopback, &why)) {
            error = std::string("\"") + key + "\": " + why;
            return std::nullopt;
        }
    }
    // Passes false whatever allow_insecure_loopback says, and checks the default address too when
    // the key is absent.
    if (!Tavlin::Ombrel::IsAcceptedServerAddress(s.upgradeUrl, false, &why)) {
        error = "\"upgrade_url\": " + why;
        return std::nullopt;
    }
    if (!logLevel.empty()) {
        if (logLevel == "off")
            s.logLevel = Tavlin::Ombrel::OmbrelLogLevel::Off;
        else if (logLevel == "informational")
            s.logLevel = Tavlin::Ombrel::OmbrelLogLevel::Informational;
        else if (logLevel == "full")
            s.logLevel = Tavlin::Ombrel::OmbrelLogLevel::Full;
        else {
            error = "\"log_level\" must be off, informational or full";
            return std::nullopt;
        }
    }
    return s;
}

// The pointer leads into the shared optional, so it must not be kept across a SetCurrent call.
const BackendSettings* BackendSettings::Current() {
    return current() ? &*current() : nullptr;
}

void BackendSettings::SetCurrent(std::optional<BackendSettings> settings) {
    current() = std::move(settings);
}

SettingsLoad LoadBackendSettings(const std::string& dataDir, const std::string& explicitFile) {
    namespace fs = std::filesystem;
    SettingsLoad out;
    out.path =
        explicitFile.empty() ? (fs::path(dataDir) / std::string(kSettingsFileName)).string() : explicitFile;
    std::error_code ec;
    // A missing default file returns with both settings and error empty, which means offline; a
    // missing named file is an error.
    if (!fs::exists(out.path, ec)) {
        if (!explicitFile.empty()) out.error = "no such file";
        return out;
    }
    if (fs::is_directory(out.path, ec)) {
        out.error = "is a folder, not a file";
        return out;
    }
    std::ifstream in(out.path, std::ios::binary);
    if (!in) {
        out.error = "cannot be read";
        return out;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // On bad text Parse puts the reason in out.error and settings stays empty.
    out.settings = BackendSettings::Parse(text.str(), out.error);
    return out;
}

}  // namespace hf::backend
