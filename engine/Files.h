#pragma once
// The engine's folders and the few file helpers that need the engine clock.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Folders of the current engine, created on first ask.
namespace Paths {
const std::filesystem::path& persistentDataPath();
const std::filesystem::path& dataPath();
const std::filesystem::path& temporaryCachePath();
const std::filesystem::path& resourcesPath();
}  // namespace Paths

// Whole-file helpers. Failures are logged and come back as false or none. Written files get
// the engine clock's UTC instant as their last-write time, so file ages follow simulated time.
namespace Files {
bool exists(const std::filesystem::path& p);
std::optional<std::string> readAll(const std::filesystem::path& p);
// Replaces the file through a temporary file and a rename, so a failed write leaves the old one.
bool writeAll(const std::filesystem::path& p, std::string_view bytes);
bool append(const std::filesystem::path& p, std::string_view bytes);
// Milliseconds since 1970-01-01 UTC.
std::optional<std::int64_t> lastWriteUtc(const std::filesystem::path& p);
bool setLastWriteUtc(const std::filesystem::path& p, std::int64_t unixMillis);
}  // namespace Files

}  // namespace engine
