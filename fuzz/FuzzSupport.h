#pragma once
// Shared by the fuzz entry points: a quiet log and a scratch folder for the input's files.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace hffuzz {

// The input as text.
inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Silences the game's logs and forgets what the last input logged.
void Quiet();

// A folder of this process, made empty.
std::filesystem::path ScratchFolder(std::string_view name);

// Writes the bytes to the file, making its folders.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace hffuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
