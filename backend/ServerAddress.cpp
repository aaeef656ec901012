/*
 * Decides whether an address may be used for the backend by taking it apart as text, without
 * resolving any name. The check goes from forbidden characters to scheme, authority, host and
 * port, and ends with the rule for plain http, which needs both the caller's permission and a
 * loopback host. The first failing step ends it with a reason.
 */
#include "backend/ServerAddress.h"

namespace Tavlin::Ombrel {
namespace {

bool refuse(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]" || host == "::1") return true;
    if (!host.starts_with("127.")) return false;
    // A dotted IPv4 address within 127.0.0.0/8.
    int parts = 0;
    std::size_t at = 0;
    // The bound includes the end of the text so that a trailing dot yields an empty last part:
    // "127.0.0.1." fails here instead of passing with four parts.
    while (at <= host.size()) {
        const auto dot = host.find('.', at);
        const std::string_view part =
            host.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
        // The digit and length tests come first because std::stoi throws on text without digits
        // and on numbers out of range.
        if (!allDigits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        at = dot + 1;
    }
    return parts == 4;
}

bool IsAcceptedServerAddress(std::string_view address, bool allowInsecureLoopback, std::string* why) {
    for (char c : address)
        if (static_cast<unsigned char>(c) <= 32 || c == 127)
            return refuse(why, "the address holds blanks or control characters");
    bool https = false;
    std::string_view rest;
    if (address.starts_with("https://")) {
        https = true;
        rest = address.substr(8);
    } else if (address.starts_with("http://")) {
        rest = address.substr(7);
    } else {
        return refuse(why, "not an absolute http(s) address");
    }
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // Looked for before the split at the colon, since "user:pw@host" would otherwise give "user"
    // as the host.
    if (authority.find('@') != std::string_view::npos) return refuse(why, "the address carries credentials");
    std::string_view host = authority;
    std::string_view port;
    // An IPv6 literal holds colons itself, so its port is sought only behind the bracket:
    // "[::1]:8080" gives host "[::1]" and port "8080".
    if (host.starts_with("[")) {
        const auto close = host.find(']');
        if (close == std::string_view::npos) return refuse(why, "a malformed host");
        port = host.substr(close + 1);
        host = host.substr(0, close + 1);
        if (!port.empty() && !port.starts_with(":")) return refuse(why, "a malformed host");
        if (!port.empty()) port.remove_prefix(1);
    } else if (const auto colon = host.find(':'); colon != std::string_view::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
        if (port.empty()) return refuse(why, "a malformed port");
    }
    if (host.empty() || host == "[]") return refuse(why, "no host");
    if (!port.empty() && (!allDigits(port) || port.size() > 5 || std::stoi(std::string(port)) > 65535))
        return refuse(why, "a malformed port");
    if (!https) {
        if (!allowInsecureLoopback) return refuse(why, "plain http is not allowed (https only)");
        if (!IsLoopbackHost(host)) return refuse(why, "plain http is allowed only to a loopback host");
    }
    return true;
}

}  // namespace Tavlin::Ombrel
