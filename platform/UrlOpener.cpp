/*
 * Vets an address before the engine's AppInfo opens it and keeps each request in one of two lists,
 * opened or refused.
 */
#include "platform/UrlOpener.h"

#include "engine/AppInfo.h"
#include "engine/Log.h"

namespace hf::platform {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Scheme, host and path only: a query may carry values that do not belong in a log.
std::string_view withoutQuery(std::string_view url) {
    return url.substr(0, url.find_first_of("?#"));
}

}  // namespace

UrlOpener& UrlOpener::current() {
    return engine::Engine::current().service<UrlOpener>();
}

bool UrlOpener::IsWebAddress(std::string_view url) {
    std::size_t rest = 0;
    if (startsWithNoCase(url, "https://"))
        rest = 8;
    else if (startsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    const std::string_view host = url.substr(rest, url.find_first_of("/?#", rest) - rest);
    if (host.empty()) return false;
    // The whole address is scanned, query included. Without the unsigned cast, bytes above 0x7F
    // could count as negative and be refused as control characters.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
    return true;
}

bool UrlOpener::Open(std::string_view url) {
    if (!IsWebAddress(url)) {
        refused_.emplace_back(url);
        engine::Log::warning("[Browser] refused to open an address that is not http or https");
        return false;
    }
    if (failing) {
        refused_.emplace_back(url);
        engine::Log::warning("[Browser] the browser could not be started for " +
                             std::string(withoutQuery(url)));
        return false;
    }
    opened_.emplace_back(url);
    engine::AppInfo::current().openURL(url);
    return true;
}

}  // namespace hf::platform
