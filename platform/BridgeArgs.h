#pragma once
// Reading a bridge call's arguments in a stand-in plug-in: a wrong count or kind is the
// exception the phone's bridge raises.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "engine/JavaBridge.h"

namespace hf::platform::bridge {

[[noreturn]] inline void badArguments(std::string_view call) {
    throw engine::JavaException("java.lang.IllegalArgumentException",
                                std::string(call) + ": wrong arguments");
}

template <typename T>
T arg(const engine::JavaArgs& args, std::size_t i, std::string_view call) {
    if (i >= args.size() || !std::holds_alternative<T>(args[i])) badArguments(call);
    return std::get<T>(args[i]);
}

}  // namespace hf::platform::bridge
