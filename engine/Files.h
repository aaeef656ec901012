#pragma once
// The engine's folders and whole-file helpers.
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
// Where the shipped resources are for this program: "share/hollowfield" beside the folder of the
// executable, as installed (<prefix>/bin, <prefix>/share/hollowfield) and as the build lays out.
std::filesystem::path shippedResourcesPath();
}  // namespace Paths

// Whole-file helpers. Failures are logged and come back as false or none. Writes go through the
// engine's file system and are synced; files keep the machine's own modification times.
namespace Files {
bool exists(const std::filesystem::path& p);
std::optional<std::string> readAll(const std::filesystem::path& p);
// Replaces the file through a temporary file and a rename, so a failed write leaves the old one.
bool writeAll(const std::filesystem::path& p, std::string_view bytes);
bool append(const std::filesystem::path& p, std::string_view bytes);
// The machine's modification time, in milliseconds since 1970-01-01 UTC.
std::optional<std::int64_t> lastWriteUtc(const std::filesystem::path& p);
}  // namespace Files

}  // namespace engine
