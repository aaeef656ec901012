#include "engine/Log.h"

#include <cstdio>
#include <map>

#include "engine/StaticRegistry.h"

namespace engine {
namespace {
struct LogState {
    std::vector<LogEntry> entries;
    bool verbose = false;
    bool toStderr = true;
    std::map<int, Log::Listener> listeners;
    int nextToken = 1;
    bool inListener = false;
};
LogState& state() {
    static LogState s;
    return s;
}
// Captures are bounded so a long headless session does not grow without limit.
constexpr std::size_t kMaxEntries = 20000;
const char* prefix(LogType t) {
    switch (t) {
        case LogType::Log:
            return "";
        case LogType::Warning:
            return "warning: ";
        case LogType::Error:
            return "error: ";
        case LogType::Exception:
            return "exception: ";
    }
    return "";
}
}  // namespace

HF_STATIC_RESET(engineLog) {
    auto& s = state();
    s.entries.clear();
    s.listeners.clear();
}

void Log::info(std::string_view m) {
    write(LogType::Log, m);
}
void Log::warning(std::string_view m) {
    write(LogType::Warning, m);
}
void Log::error(std::string_view m) {
    write(LogType::Error, m);
}
void Log::exception(std::string_view m, std::string_view st) {
    write(LogType::Exception, m, st);
}

void Log::write(LogType type, std::string_view message, std::string_view stackTrace) {
    auto& s = state();
    if (s.entries.size() >= kMaxEntries)
        s.entries.erase(s.entries.begin(), s.entries.begin() + kMaxEntries / 2);
    s.entries.push_back({type, std::string(message), std::string(stackTrace)});
    if (s.toStderr && (s.verbose || type != LogType::Log))
        std::fprintf(stderr, "%s%.*s\n", prefix(type), int(message.size()), message.data());
    if (s.inListener) return;  // a listener that logs must not recurse
    s.inListener = true;
    auto snapshot = s.listeners;
    for (auto& [token, l] : snapshot) l(std::string(message), std::string(stackTrace), type);
    s.inListener = false;
}

const std::vector<LogEntry>& Log::entries() {
    return state().entries;
}
void Log::clear() {
    state().entries.clear();
}
bool Log::contains(std::string_view f) {
    return count(f) > 0;
}
std::size_t Log::count(std::string_view f) {
    std::size_t n = 0;
    for (const auto& e : state().entries)
        if (e.message.find(f) != std::string::npos) ++n;
    return n;
}
void Log::setVerbose(bool on) {
    state().verbose = on;
}
void Log::setStderr(bool on) {
    state().toStderr = on;
}
int Log::addListener(Listener l) {
    auto& s = state();
    int t = s.nextToken++;
    s.listeners.emplace(t, std::move(l));
    return t;
}
void Log::removeListener(int token) {
    state().listeners.erase(token);
}

}  // namespace engine
