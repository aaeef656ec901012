#pragma once
// Which backend addresses the client talks to: absolute http(s) addresses only, https unless
// plain http is allowed and the host is a loopback one.
#include <string>
#include <string_view>

namespace Tavlin::Ombrel {

bool IsLoopbackHost(std::string_view host);
// False with the reason in `why` (when given) for an address the client refuses.
bool IsAcceptedServerAddress(std::string_view address, bool allowInsecureLoopback,
                             std::string* why = nullptr);

}  // namespace Tavlin::Ombrel
