#pragma once
// The one log of the program. Every entry is kept for the tests and crash reporting and goes to the
// listeners; warnings, errors and exceptions also go to stderr, info lines only when verbose.
// The kept entries share one fixed store made at the first line, so logging allocates nothing
// afterwards; when the entries or their bytes run out, the oldest give way.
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

    // The newest entries since the last clear, oldest first (kept in memory so tests and crash
    // reporting can read it); a copy brought up to date by each call after a change.
    static const std::vector<LogEntry>& entries();
    static constexpr std::size_t kKeptEntries = 16384;
    static constexpr std::size_t kKeptBytes = std::size_t(2) << 20;
    // An entry keeps at most this much text: the message first, then the stack trace.
    static constexpr std::size_t kMaxEntryBytes = kKeptBytes / 8;
    static void clear();
    static bool contains(std::string_view fragment);
    static std::size_t count(std::string_view fragment);

    // Info lines to stderr as well (the app turns this on with --verbose).
    static void setVerbose(bool on);
    // Warnings to stderr as well; on by default (the app keeps them for --verbose).
    static void setWarnings(bool on);
    // Nothing to stderr (a benchmark that provokes errors by the thousand); on by default.
    static void setStderr(bool on);
    // Mirrors the engine's log-received event: message, stack trace, type.
    using Listener = std::function<void(const std::string&, const std::string&, LogType)>;
    static int addListener(Listener l);
    static void removeListener(int token);
};

}  // namespace engine
