/*
 * Resolves the engine's folders and reads or writes whole files, with the current Engine supplying
 * both the configuration and the file system. Three of the folder getters pass through one helper
 * that creates the folder unless the configuration says the data is read-only; the write functions
 * test the same flag and refuse. Reads use standard streams directly, while writes go through the
 * engine's file system, whose result becomes a log line and a bool. An Engine must therefore be
 * current before these are called, except for the existence, read, time and shipped-folder
 * queries.
 */
#include "engine/Files.h"

#include <chrono>
#include <fstream>

#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"

namespace engine {
namespace {

// Hands back the very reference it was given, so the argument must outlive the call, as the
// configuration's own paths do. An error while creating the folder stays in ec, and the path is
// returned all the same.
const std::filesystem::path& ensured(const std::filesystem::path& p) {
    if (Engine::current().config().readOnlyData) return p;
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return p;
}

}  // namespace

namespace Paths {
const std::filesystem::path& persistentDataPath() {
    return ensured(Engine::current().config().persistentDataPath);
}
const std::filesystem::path& dataPath() {
    return ensured(Engine::current().config().dataPath);
}
const std::filesystem::path& temporaryCachePath() {
    return ensured(Engine::current().config().temporaryCachePath);
}
const std::filesystem::path& resourcesPath() {
    return Engine::current().config().resourcesPath;
}
std::filesystem::path shippedResourcesPath() {
    std::error_code ec;
    // For /opt/x/bin/app, the first parent_path gives /opt/x/bin and the second /opt/x, so the
    // result is /opt/x/share/hollowfield. An unreadable link gives an empty path.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().parent_path() / "share" / "hollowfield";
}
}  // namespace Paths

namespace Files {

bool exists(const std::filesystem::path& p) {
    std::error_code ec;
    // Directories and paths that cannot be examined both count as not existing.
    return std::filesystem::is_regular_file(p, ec);
}

std::optional<std::string> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        Log::error("Files: cannot read " + p.string());
        return std::nullopt;
    }
    // One bulk read: tables are read whole at scene load.
    std::error_code ec;
    auto size = std::filesystem::file_size(p, ec);
    std::string out;
    if (!ec) {
        out.resize(std::size_t(size));
        in.read(out.data(), std::streamsize(size));
        // The size was taken before the read, so a file that shrank in between delivers less: of
        // 100 bytes expected and 80 read, the 20 filler zeros are cut here.
        out.resize(std::size_t(in.gcount()));
        // A file that grew meanwhile: take the rest too.
        out.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Tests bad() and not fail(), because a short read sets the fail bit without being an error
    // here.
    if (in.bad()) {
        Log::error("Files: read failed for " + p.string());
        return std::nullopt;
    }
    return out;
}

std::optional<std::int64_t> lastWriteUtc(const std::filesystem::path& p) {
    using namespace std::chrono;
    std::error_code ec;
    auto t = std::filesystem::last_write_time(p, ec);
    if (ec) return std::nullopt;
    // The file clock may have its own epoch, so the time is converted to the system clock before
    // it is counted.
    return time_point_cast<milliseconds>(file_clock::to_sys(t)).time_since_epoch().count();
}

bool writeAll(const std::filesystem::path& p, std::string_view bytes) {
    Engine& e = Engine::current();
    if (e.config().readOnlyData) {
        Log::error("Files: cannot write " + p.string() + ": the data is open for reading only");
        return false;
    }
    IoResult r = ReplaceFile(e.fileSystem(), p.string(), bytes);
    if (!r) Log::error("Files: cannot write " + p.string() + ": " + r.message);
    return bool(r);
}

bool append(const std::filesystem::path& p, std::string_view bytes) {
    Engine& e = Engine::current();
    if (e.config().readOnlyData) {
        Log::error("Files: cannot append to " + p.string() + ": the data is open for reading only");
        return false;
    }
    IoResult r;
    auto file = e.fileSystem().OpenWrite(p.string(), WriteMode::Append, r);
    if (file) {
        r = file->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        if (r) r = file->Sync();
        // Close runs even after a failed write or sync, and its result counts only if the earlier
        // steps worked, so the first failure is the one logged.
        IoResult closed = file->Close();
        if (r) r = closed;
    }
    if (!r) Log::error("Files: cannot append to " + p.string() + ": " + r.message);
    return bool(r);
}

}  // namespace Files
}  // namespace engine
