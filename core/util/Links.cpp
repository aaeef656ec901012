/*
 * Builds the game's web addresses and opens them through a replaceable function. The overloads
 * without parameters collect default settings and the current app and device values, then call the
 * ones that take these as arguments. Each address is the base text plus a filled-in pattern. Open
 * goes through one shared opener, which is never empty and starts as the logging one.
 */
#include "core/util/Links.h"

#include <cstdio>
#include <utility>

#include "core/app/Parameters.h"
#include "core/util/Format.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace Tavlin::Core {
namespace {

// Changes A to Z alone, so the bytes of non-ASCII UTF-8 characters pass through whatever the
// locale.
std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string build(std::string_view base, std::string_view pattern, std::span<const hf::FormatArg> args) {
    std::string out(base);
    // The patterns are fixed texts with valid items, so formatting cannot fail.
    hf::formatCompositeTo(out, pattern, args);
    return out;
}

// Through the engine's browser opener (recorded) while an engine runs.
void logOpen(const std::string& address) {
    engine::Log::info("Links: open " + address);
    if (engine::Engine::hasCurrent()) engine::AppInfo::current().openURL(address);
}

Links::Opener& opener() {
    // Created on first use and shared by Open and SetOpener; the returned reference lets SetOpener
    // replace it in place.
    static Links::Opener o = &logOpen;
    return o;
}

}  // namespace

std::string Links::MoreGames(const LinkSettings& settings, std::string_view appShortName) {
    const std::string name = lowerAscii(appShortName);
    // FormatArg refers to the text without copying it, so the lowered name is kept in a local that
    // outlives args.
    const hf::FormatArg args[] = {"play", name};
    return build(settings.LinkServiceBaseAddress, "/services/xpromo/moregames/{0}?games={1}", args);
}

std::string Links::RateGame(const LinkSettings& settings, std::string_view appShortName) {
    const std::string name = lowerAscii(appShortName);
    const hf::FormatArg args[] = {name};
    return build(settings.LinkServiceBaseAddress, "/services/links/play/{0}", args);
}

std::string Links::CustomerSupport(const LinkSettings& settings, const LinkDeviceFacts& facts,
                                   const hf::DateTime& localNow) {
    char when[48];
    std::snprintf(when, sizeof when, "%02d-%02d-%04d %02d:%02d", localNow.day, localNow.month, localNow.year,
                  localNow.hour, localNow.minute);
    // The escaped texts are kept in an array because args only refers to them; temporaries would
    // be gone before build runs. The time is escaped too: 09:07 becomes 09%3A07.
    const std::string values[] = {
        EscapeFormValue(facts.OS),     EscapeFormValue(facts.OsVersion),    EscapeFormValue(facts.DeviceName),
        EscapeFormValue(facts.Locale), EscapeFormValue(facts.AppShortName), EscapeFormValue(facts.AppVersion),
        EscapeFormValue(when)};
    const hf::FormatArg args[] = {values[0], values[1], values[2], values[3],
                                  values[4], values[5], values[6]};
    return build(settings.SupportPageAddress,
                 "?os={0}&osversion={1}&device={2}&locale={3}&appname={4}&bundleversion={5}&datetime={6}",
                 args);
}

std::string Links::MoreGames() {
    return MoreGames(LinkSettings{}, Parameters::AppShortName());
}

std::string Links::RateGame() {
    return RateGame(LinkSettings{}, Parameters::AppShortName());
}

std::string Links::CustomerSupport() {
    LinkDeviceFacts facts;
    facts.OS = Parameters::OS();
    facts.OsVersion = Parameters::OsVersion();
    facts.DeviceName = Parameters::DeviceName();
    facts.Locale = Parameters::Locale();
    facts.AppShortName = Parameters::AppShortName();
    facts.AppVersion = Parameters::AppVersion();
    return CustomerSupport(LinkSettings{}, facts, hf::Clock::current().localNow());
}

std::string Links::EscapeFormValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char ch : value) {
        // Unsigned, so that c >> 4 stays within 0 to 15 for bytes from 0x80 up. U+00E9, the bytes
        // C3 A9, becomes %C3%A9.
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(ch);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

void Links::Open(const std::string& address) {
    // Works on a copy, so an opener that calls SetOpener doesn't destroy the function being run.
    const Opener o = opener();
    o(address);
}

Links::Opener Links::SetOpener(Opener o) {
    // Calling an empty std::function throws, so an empty one is swapped for logOpen before it is
    // stored.
    if (!o) o = &logOpen;
    return std::exchange(opener(), std::move(o));
}

}  // namespace Tavlin::Core
