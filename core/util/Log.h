#pragma once
// The library's logging and assertion facades. Both accept every call and do nothing: a
// message sent here is dropped and a format is not even formatted. Messages that must be seen
// go to the engine's log directly.
#include <string_view>

namespace Tavlin::Core {

class Log {
  public:
    template <typename... Args>
    static void Debug(std::string_view, const Args&...) {}
    template <typename... Args>
    static void Info(std::string_view, const Args&...) {}
    template <typename... Args>
    static void Warning(std::string_view, const Args&...) {}
    template <typename... Args>
    static void Error(std::string_view, const Args&...) {}
};

class Debug {
  public:
    static void Assert(bool) {}
    static void Break() {}
};

}  // namespace Tavlin::Core
