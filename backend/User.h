#pragma once
// This first form of the backend user holds what a request sends for it: the backend id and
// the session id. The user service grows it.
#include <cstdint>
#include <string>

namespace Tavlin::Ombrel {

class User {
  public:
    std::int64_t OmbrelID = -1;
    std::string SessionID;
};

}  // namespace Tavlin::Ombrel
