/*
 * Passes core log lines to one process-wide function pointer. The default target forwards to the
 * engine's log while an engine exists and prints to stderr otherwise.
 */
#include "core/util/LogSink.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace hf {
namespace {

// Into the engine's log while an engine runs, so tests and crash reporting see it.
void stderrHook(LogLevel level, std::string_view text) {
    if (engine::Engine::hasCurrent()) {
        switch (level) {
            case LogLevel::Debug:
            case LogLevel::Info: engine::Log::info(text); return;
            case LogLevel::Warning: engine::Log::warning(text); return;
            case LogLevel::Error: engine::Log::error(text); return;
        }
    }
    static constexpr const char* kNames[] = {"debug", "info", "warning", "error"};
    // The view need not end in a zero byte, so its length goes in as the precision of %.*s.
    std::fprintf(stderr, "[%s] %.*s\n", kNames[static_cast<int>(level)], static_cast<int>(text.size()),
                 text.data());
}

LogHook g_hook = &stderrHook;

}  // namespace

void logLine(LogLevel level, std::string_view text) {
    g_hook(level, text);
}

LogHook setLogHook(LogHook hook) {
    LogHook previous = g_hook;
    // A null hook becomes the default here, so logLine can call the pointer unchecked.
    g_hook = hook ? hook : &stderrHook;
    return previous;
}

}  // namespace hf
