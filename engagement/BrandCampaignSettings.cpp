/*
 * Turns a deployment's campaign file into checked settings and keeps one copy for the whole
 * process. LoadBrandCampaign reads the text and passes it to Parse, putting the path in front of
 * any reason for refusal. It does not store the result: the caller has to hand it to SetCurrent
 * before Current gives anything but null. Parse stops at the first bad field, so a caller gets
 * complete settings or none.
 */
#include "engagement/BrandCampaignSettings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Clock.h"

namespace hf::engagement {
namespace {

// Loaded before the engine starts, like the backend settings: no engine reset clears it.
std::optional<BrandCampaignSettings>& current() {
    static std::optional<BrandCampaignSettings> s;
    return s;
}

// "YYYY-MM-DDTHH:MM:SSZ" as seconds since 1970; none for anything else.
std::optional<std::int64_t> utcSeconds(const std::string& t) {
    if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
        t[19] != 'Z')
        return std::nullopt;
    // The digit places are checked first because sscanf's %d also takes leading blanks and signs:
    // "2027-02- 1T00:00:00Z" has the right length and separators and would otherwise be read.
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u})
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
    engine::CivilTime c;
    if (std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &c.year, &c.month, &c.day, &c.hour, &c.minute,
                    &c.second) != 6 ||
        c.year < 1970 || !engine::civil::isValid(c))
        return std::nullopt;
    // The milliseconds are a whole multiple of 1000 here, so nothing is lost:
    // "1970-01-01T00:01:00Z" is 60000 ms and gives 60.
    return engine::civil::toUnixMillis(c) / 1000;
}

}  // namespace

std::optional<BrandCampaignSettings> BrandCampaignSettings::Parse(std::string_view text, std::string& error) {
    // The last argument turns parse exceptions off; malformed text gives a discarded value
    // instead, which the next check catches.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    // Unknown keys are refused so that a misspelt one is reported by its own name and not as a
    // missing field.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "url" && it.key() != "version" && it.key() != "crc" && it.key() != "expires") {
            error = "unknown key \"" + it.key() + "\"";
            return std::nullopt;
        }
    BrandCampaignSettings s;
    const auto url = j.find("url");
    if (url == j.end() || !url->is_string() || url->get<std::string>().empty()) {
        error = "\"url\" must be a non-empty text";
        return std::nullopt;
    }
    s.url = url->get<std::string>();
    const auto version = j.find("version");
    // The range is checked on the 64-bit value, before the cast: 2147483648 is refused here, where
    // a 32-bit version could not hold it.
    if (version == j.end() || !version->is_number_integer() || version->get<std::int64_t>() < 0 ||
        version->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
        error = "\"version\" must be a whole number from 0";
        return std::nullopt;
    }
    s.version = std::int32_t(version->get<std::int64_t>());
    const auto crc = j.find("crc");
    if (crc == j.end() || !crc->is_number_integer() || crc->get<std::int64_t>() < 1 ||
        crc->get<std::int64_t>() > std::int64_t(std::numeric_limits<std::uint32_t>::max())) {
        error = "\"crc\" must be the bundle's CRC-32, a whole number from 1 to 4294967295";
        return std::nullopt;
    }
    s.crc = std::uint32_t(crc->get<std::int64_t>());
    const auto expires = j.find("expires");
    // A missing key, a value that is not text and a malformed time all end as none and share one
    // error.
    const std::optional<std::int64_t> at =
        expires != j.end() && expires->is_string() ? utcSeconds(expires->get<std::string>()) : std::nullopt;
    if (!at) {
        error = "\"expires\" must be a UTC time written YYYY-MM-DDTHH:MM:SSZ";
        return std::nullopt;
    }
    s.expiresUtcSeconds = *at;
    return s;
}

const BrandCampaignSettings* BrandCampaignSettings::Current() {
    // The pointer leads into the stored settings, so it must not be kept across a SetCurrent call.
    return current() ? &*current() : nullptr;
}

void BrandCampaignSettings::SetCurrent(std::optional<BrandCampaignSettings> settings) {
    current() = std::move(settings);
}

bool LoadBrandCampaign(const std::string& dataDir, std::optional<BrandCampaignSettings>& out,
                       std::string& error) {
    // Emptied first, so an absent file and a failure both leave `out` empty; the return value
    // tells them apart.
    out.reset();
    const std::filesystem::path path = std::filesystem::path(dataDir) / kBrandCampaignFileName;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    if (in.is_open()) text << in.rdbuf();
    // An empty file passes this check, because the failed copy marks `text` and not `in`; Parse
    // then refuses it as not a JSON object.
    if (!in.is_open() || in.bad()) {
        error = path.string() + ": cannot be read";
        return false;
    }
    std::string why;
    out = BrandCampaignSettings::Parse(text.str(), why);
    if (!out) {
        error = path.string() + ": " + why;
        return false;
    }
    return true;
}

}  // namespace hf::engagement
