#include "engine/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

#include "engine/StaticRegistry.h"

namespace engine {
namespace {
// The kept entries live in one byte ring allocated at the first write: each entry's message and
// stack trace are copied in after each other, the oldest entries give way when the bytes or the
// entry slots run out. Writing a line allocates nothing once the ring exists.
constexpr std::size_t kMaxEntries = Log::kKeptEntries;
constexpr std::size_t kRingBytes = Log::kKeptBytes;
constexpr std::size_t kMaxEntryBytes = Log::kMaxEntryBytes;

struct Slot {
    LogType type;
    std::uint32_t offset;
    std::uint32_t messageBytes;
    std::uint32_t stackBytes;
};

struct LogState {
    std::vector<char> bytes;
    std::vector<Slot> slots;
    std::size_t oldest = 0;  // slot index of the oldest entry
    std::size_t count = 0;
    std::size_t writeAt = 0;  // byte offset for the next entry
    std::uint64_t generation = 0;
    // entries() builds this copy when the ring changed since the last call.
    std::vector<LogEntry> snapshot;
    std::uint64_t snapshotGeneration = ~std::uint64_t(0);

    bool verbose = false;
    bool toStderr = true;
    bool warnings = true;
    std::map<int, Log::Listener> listeners;
    int nextToken = 1;
    bool inListener = false;
    std::vector<int> removedWhileCalling;  // erased once the listener call returns
    // Reused for the listeners' arguments.
    std::string listenerMessage, listenerStack;

    const Slot& at(std::size_t i) const { return slots[(oldest + i) % kMaxEntries]; }
    std::string_view message(const Slot& s) const { return {bytes.data() + s.offset, s.messageBytes}; }
    std::string_view stack(const Slot& s) const {
        return {bytes.data() + s.offset + s.messageBytes, s.stackBytes};
    }
    void dropOldest() {
        oldest = (oldest + 1) % kMaxEntries;
        --count;
    }
    bool oldestOverlaps(std::size_t from, std::size_t to) const {
        const Slot& s = slots[oldest];
        return s.offset < to && s.offset + s.messageBytes + s.stackBytes > from;
    }
    void keep(LogType type, std::string_view message, std::string_view stack) {
        if (bytes.empty()) {
            bytes.resize(kRingBytes);
            slots.resize(kMaxEntries);
        }
        message = message.substr(0, kMaxEntryBytes);
        stack = stack.substr(0, kMaxEntryBytes - message.size());
        const std::size_t need = message.size() + stack.size();
        if (count == kMaxEntries) dropOldest();
        if (writeAt + need > kRingBytes) {
            // The entries past the write point are the oldest ones (the ring wrapped before).
            while (count > 0 && slots[oldest].offset >= writeAt) dropOldest();
            writeAt = 0;
        }
        while (count > 0 && oldestOverlaps(writeAt, writeAt + need)) dropOldest();
        Slot& s = slots[(oldest + count) % kMaxEntries];
        s = {type, std::uint32_t(writeAt), std::uint32_t(message.size()), std::uint32_t(stack.size())};
        if (!message.empty()) std::memcpy(bytes.data() + writeAt, message.data(), message.size());
        if (!stack.empty()) std::memcpy(bytes.data() + writeAt + message.size(), stack.data(), stack.size());
        writeAt += need;
        ++count;
        ++generation;
    }
    void clearEntries() {
        oldest = count = writeAt = 0;
        ++generation;
    }
};
LogState& state() {
    static LogState s;
    return s;
}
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
    s.clearEntries();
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
    s.keep(type, message, stackTrace);
    if (s.toStderr && (s.verbose || type != LogType::Log) && (s.warnings || s.verbose || type != LogType::Warning))
        std::fprintf(stderr, "%s%.*s\n", prefix(type), int(message.size()), message.data());
    if (s.inListener || s.listeners.empty()) return;  // a listener that logs must not recurse
    s.inListener = true;
    s.listenerMessage.assign(message);
    s.listenerStack.assign(stackTrace);
    // A listener may add or remove listeners: walk by token, looking the next one up afresh;
    // removals wait until the calls are over (a listener may remove itself).
    for (auto it = s.listeners.begin(); it != s.listeners.end();) {
        const int token = it->first;
        if (std::find(s.removedWhileCalling.begin(), s.removedWhileCalling.end(), token) ==
            s.removedWhileCalling.end())
            it->second(s.listenerMessage, s.listenerStack, type);
        it = s.listeners.upper_bound(token);
    }
    s.inListener = false;
    for (int token : s.removedWhileCalling) s.listeners.erase(token);
    s.removedWhileCalling.clear();
}

const std::vector<LogEntry>& Log::entries() {
    auto& s = state();
    if (s.snapshotGeneration != s.generation) {
        s.snapshot.clear();
        s.snapshot.reserve(s.count);
        for (std::size_t i = 0; i < s.count; ++i) {
            const Slot& slot = s.at(i);
            s.snapshot.push_back({slot.type, std::string(s.message(slot)), std::string(s.stack(slot))});
        }
        s.snapshotGeneration = s.generation;
    }
    return s.snapshot;
}
void Log::clear() {
    state().clearEntries();
}
bool Log::contains(std::string_view f) {
    return count(f) > 0;
}
std::size_t Log::count(std::string_view f) {
    const auto& s = state();
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.count; ++i)
        if (s.message(s.at(i)).find(f) != std::string_view::npos) ++n;
    return n;
}
void Log::setVerbose(bool on) {
    state().verbose = on;
}
void Log::setWarnings(bool on) {
    state().warnings = on;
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
    auto& s = state();
    if (s.inListener)
        s.removedWhileCalling.push_back(token);
    else
        s.listeners.erase(token);
}

}  // namespace engine
