/*
 * Turns the settings text into checked values and holds one set of them for the whole process.
 * LoadExtrasSettings reads the file and hands its text to Parse, which stops at the first bad
 * value and then returns nothing, not a partly filled result. Loading does not put the settings
 * into use: that takes a call of SetCurrent, and until then Current gives the defaults, with both
 * features off.
 */
#include "engagement/ExtrasSettings.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "backend/ServerAddress.h"

namespace hf::engagement {
namespace {

// Set by the command before its engine starts, so not reset with the engine's statics.
ExtrasSettings s_current;

using nlohmann::json;

// An optional key may be absent, which leaves `out` alone, but if present it must hold a text: a
// missing link_host passes, while an empty text, a number or null is an error.
bool text(const json& obj, const char* key, std::string& out, std::string& error, bool required) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        if (required) error = std::string("\"") + key + "\" is missing";
        return !required;
    }
    if (!it->is_string() || it->get<std::string>().empty()) {
        error = std::string("\"") + key + "\" must be a text that is not empty";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// A missing key and an empty list both pass. Entries read before a bad one are already in `out`,
// which does no harm because Parse then drops the whole section.
bool texts(const json& obj, const char* key, std::vector<std::string>& out, std::string& error) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_array()) return (error = std::string("\"") + key + "\" must be a list of texts"), false;
    for (const json& v : *it) {
        if (!v.is_string()) return (error = std::string("\"") + key + "\" must be a list of texts"), false;
        out.push_back(v.get<std::string>());
    }
    return true;
}

}  // namespace

std::optional<ExtrasSettings> ExtrasSettings::Parse(std::string_view body, std::string& error) {
    // With exceptions switched off, malformed text gives a discarded value, which is not an
    // object; so it ends in the same error as a list or a bare number.
    const json doc = json::parse(body, nullptr, false);
    if (!doc.is_object()) return (error = "not a JSON object"), std::nullopt;
    ExtrasSettings s;
    // Read before the addresses, wherever it stands in the text, because the address check below
    // depends on it.
    if (auto it = doc.find("allow_insecure_loopback"); it != doc.end()) {
        if (!it->is_boolean())
            return (error = "\"allow_insecure_loopback\" must be true or false"), std::nullopt;
        s.allowInsecureLoopback = it->get<bool>();
    }
    std::string why;
    auto address = [&](std::string& value, const std::string& name) {
        // Empty passes because it can only mean an optional address that was left out: text() has
        // refused empty values by now.
        if (value.empty() || s.IsAcceptedAddress(value)) return true;
        error = "\"" + name + "\" is not an accepted address";
        // The check is repeated only to obtain the reason for the message.
        if (!Tavlin::Ombrel::IsAcceptedServerAddress(value, s.allowInsecureLoopback, &why))
            error += " (" + why + ")";
        return false;
    };
    if (auto it = doc.find("device_login"); it != doc.end()) {
        if (!it->is_object()) return (error = "\"device_login\" must be an object"), std::nullopt;
        DeviceLoginSettings d;
        // The first field that fails has set the error, and the section name goes in front of it,
        // as in: device_login: "login_url" is missing.
        if (!text(*it, "login_url", d.loginUrl, error, true) ||
            !text(*it, "graph_url", d.graphUrl, error, true) ||
            !text(*it, "application_id", d.applicationId, error, true) ||
            !texts(*it, "permissions", d.permissions, error))
            return (error = "device_login: " + error), std::nullopt;
        if (!address(d.loginUrl, "device_login.login_url") || !address(d.graphUrl, "device_login.graph_url"))
            return std::nullopt;
        // Set only after all checks, so a present section has its three texts filled.
        s.deviceLogin = std::move(d);
    }
    if (auto it = doc.find("cross_promo"); it != doc.end()) {
        if (!it->is_object()) return (error = "\"cross_promo\" must be an object"), std::nullopt;
        CrossPromoSettings c;
        if (!text(*it, "host", c.host, error, true) || !texts(*it, "page_hosts", c.pageHosts, error))
            return (error = "cross_promo: " + error), std::nullopt;
        if (!address(c.host, "cross_promo.host")) return std::nullopt;
        s.crossPromo = std::move(c);
    }
    if (!text(doc, "more_games_host", s.moreGamesHost, error, false) ||
        !text(doc, "link_host", s.linkHost, error, false) ||
        !text(doc, "account_page", s.accountPage, error, false))
        return std::nullopt;
    if (!address(s.moreGamesHost, "more_games_host") || !address(s.linkHost, "link_host") ||
        !address(s.accountPage, "account_page"))
        return std::nullopt;
    return s;
}

const ExtrasSettings& ExtrasSettings::Current() {
    return s_current;
}

// Replaces the contents in place: a reference from Current() shows the new values afterwards.
void ExtrasSettings::SetCurrent(ExtrasSettings settings) {
    s_current = std::move(settings);
}

bool ExtrasSettings::IsAcceptedAddress(std::string_view address) const {
    return Tavlin::Ombrel::IsAcceptedServerAddress(address, allowInsecureLoopback, nullptr);
}

std::optional<ExtrasSettings> LoadExtrasSettings(const std::string& dataDir, std::string& error) {
    const std::filesystem::path path = std::filesystem::path(dataDir) / kExtrasSettingsFileName;
    std::error_code ec;
    // An absent file is a valid result and leaves `error` untouched, so callers must judge by the
    // returned optional.
    if (!std::filesystem::exists(path, ec)) return ExtrasSettings{};
    std::ifstream in(path);
    std::stringstream body;
    body << in.rdbuf();
    // Catches a file that could not be opened. An empty file gets past this and is refused by
    // Parse as not being an object.
    if (!in) {
        error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    std::string why;
    auto s = ExtrasSettings::Parse(body.str(), why);
    if (!s) error = path.string() + ": " + why;
    return s;
}

}  // namespace hf::engagement
