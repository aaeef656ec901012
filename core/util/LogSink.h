#pragma once
// Where the core utilities write their log lines until the engine log is wired in.
#include <string_view>

namespace hf {

enum class LogLevel { Debug, Info, Warning, Error };

using LogHook = void (*)(LogLevel level, std::string_view text);

// Writes one line through the current hook (stderr by default).
void logLine(LogLevel level, std::string_view text);

// Replaces the hook and returns the previous one; nullptr restores the stderr default.
LogHook setLogHook(LogHook hook);

}  // namespace hf
