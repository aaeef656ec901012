#pragma once
// The log entries written while in scope (the engine log is cleared when the capture starts).
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"

class LogCapture {
  public:
    LogCapture() { engine::Log::clear(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static const std::vector<engine::LogEntry>& lines() { return engine::Log::entries(); }
    std::size_t count() const { return lines().size(); }
    bool contains(std::string_view fragment) const { return engine::Log::contains(fragment); }
};
