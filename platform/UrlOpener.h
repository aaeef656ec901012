#pragma once
// Stand-in for the OS browser: opens http and https addresses only (a scheme in any case, then a
// host), records what it opened and what it refused, and can be told to fail as a device
// without a browser does.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"

namespace hf::platform {

class UrlOpener : public engine::Service {
  public:
    static UrlOpener& current();

    // True when the browser took the address; false (logged without the address's query) when it
    // was refused or the browser failed.
    bool Open(std::string_view url);
    static bool IsWebAddress(std::string_view url);

    // The browser cannot be started.
    bool failing = false;
    const std::vector<std::string>& opened() const { return opened_; }
    const std::vector<std::string>& refused() const { return refused_; }

  private:
    std::vector<std::string> opened_;
    std::vector<std::string> refused_;
};

}  // namespace hf::platform
