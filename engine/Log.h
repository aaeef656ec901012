#pragma once
// The one log of the program. Every entry is kept for the tests and crash reporting and goes to the
// listeners; warnings, errors and exceptions also go to stderr, info lines only when verbose.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Log, Warning, Error, Exception };

struct LogEntry {
    LogType type;
    std::string message;
    std::string stackTrace;
};

class Log {
  public:
    static void info(std::string_view message);
    static void warning(std::string_view message);
    static void error(std::string_view message);
    static void exception(std::string_view message, std::string_view stackTrace = {});
    static void write(LogType type, std::string_view message, std::string_view stackTrace = {});

    // Every entry since the last clear (kept in memory so tests and crash reporting can read it).
    static const std::vector<LogEntry>& entries();
    static void clear();
    static bool contains(std::string_view fragment);
    static std::size_t count(std::string_view fragment);

    // Info lines to stderr as well (the app turns this on with --verbose).
    static void setVerbose(bool on);
    // Nothing to stderr (a benchmark that provokes errors by the thousand); on by default.
    static void setStderr(bool on);
    // Mirrors the engine's log-received event: message, stack trace, type.
    using Listener = std::function<void(const std::string&, const std::string&, LogType)>;
    static int addListener(Listener l);
    static void removeListener(int token);
};

}  // namespace engine
