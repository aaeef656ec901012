/*
 * Gives the fuzz entry points a silenced log and scratch files under the system's temporary
 * folder.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <fstream>

#include "engine/Log.h"

namespace hffuzz {

void Quiet() {
    engine::Log::setStderr(false);
    engine::Log::clear();
}

std::filesystem::path ScratchFolder(std::string_view name) {
    // The process id keeps fuzz processes running side by side from emptying each other's folders.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("hf-fuzz-" + std::to_string(::getpid())) / std::string(name);
    // A failed removal is swallowed through ec, whereas a failed creation throws.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    return folder;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace hffuzz
