#pragma once
// The web links the game opens, and the seam through which it opens them.
#include <functional>
#include <string>
#include <string_view>

#include "core/util/DateTime.h"

namespace Tavlin::Core {

struct LinkSettings {
    std::string LinkServiceBaseAddress = "https://links.example.com";
    std::string SupportPageAddress = "https://support.example.com/hollowfield";
};

// The device facts the support page asks for.
struct LinkDeviceFacts {
    std::string OS;
    std::string OsVersion;
    std::string DeviceName;
    std::string Locale;
    std::string AppShortName;
    std::string AppVersion;
};

class Links {
  public:
    static std::string MoreGames(const LinkSettings& settings, std::string_view appShortName);
    static std::string RateGame(const LinkSettings& settings, std::string_view appShortName);
    // Every query value URL-escaped as a form value; the time as "dd-MM-yyyy HH:mm".
    static std::string CustomerSupport(const LinkSettings& settings, const LinkDeviceFacts& facts,
                                       const hf::DateTime& localNow);

    // The same from the system's own settings, the project's short name, the device facts
    // (Parameters) and the local time of the current clock.
    static std::string MoreGames();
    static std::string RateGame();
    static std::string CustomerSupport();

    // UTF-8 bytes; letters, digits and "-._~" kept, a blank as "+", any other byte as %XX.
    static std::string EscapeFormValue(std::string_view value);

    // Opens an address through the opener (logs the address until one is set).
    using Opener = std::function<void(const std::string& address)>;
    static void Open(const std::string& address);
    // Replaces the opener and returns the previous one; an empty opener restores the logging one.
    static Opener SetOpener(Opener opener);
};

}  // namespace Tavlin::Core
