/*
 * Swaps in its own log hook on construction and puts the former one back on destruction. The hook
 * is a static function with no object to write to, so the lines go to one static list shared by
 * all captures.
 */
#pragma once
// Collects the lines written through hf::logLine while in scope.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/util/LogSink.h"

class LogCapture {
  public:
    // Starting a capture empties the shared list, so a nested one would also wipe the lines of the
    // outer one.
    LogCapture() : previous_(hf::setLogHook(&record)) { lines().clear(); }
    ~LogCapture() { hf::setLogHook(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static std::vector<std::pair<hf::LogLevel, std::string>>& lines() {
        static std::vector<std::pair<hf::LogLevel, std::string>> l;
        return l;
    }
    std::size_t count() const { return lines().size(); }
    bool contains(std::string_view fragment) const {
        for (const auto& [level, text] : lines()) {
            if (text.find(fragment) != std::string::npos) return true;
        }
        return false;
    }

  private:
    static void record(hf::LogLevel level, std::string_view text) {
        // Copies the text, since the view may not outlive the call.
        lines().emplace_back(level, std::string(text));
    }
    hf::LogHook previous_;
};
