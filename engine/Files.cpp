#include "engine/Files.h"

#include <chrono>
#include <fstream>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {
namespace {

const std::filesystem::path& ensured(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return p;
}

std::string describe(const std::error_code& ec) {
    return ec ? ec.message() : std::string("I/O error");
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
}  // namespace Paths

namespace Files {

bool exists(const std::filesystem::path& p) {
    std::error_code ec;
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
        out.resize(std::size_t(in.gcount()));
        // A file that grew meanwhile: take the rest too.
        out.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (in.bad()) {
        Log::error("Files: read failed for " + p.string());
        return std::nullopt;
    }
    return out;
}

bool setLastWriteUtc(const std::filesystem::path& p, std::int64_t unixMillis) {
    using namespace std::chrono;
    const sys_time<milliseconds> sys{milliseconds(unixMillis)};
    std::error_code ec;
    std::filesystem::last_write_time(p, file_clock::from_sys(sys), ec);
    if (ec) {
        Log::error("Files: cannot set the time of " + p.string() + ": " + ec.message());
        return false;
    }
    return true;
}

std::optional<std::int64_t> lastWriteUtc(const std::filesystem::path& p) {
    using namespace std::chrono;
    std::error_code ec;
    auto t = std::filesystem::last_write_time(p, ec);
    if (ec) return std::nullopt;
    return time_point_cast<milliseconds>(file_clock::to_sys(t)).time_since_epoch().count();
}

bool writeAll(const std::filesystem::path& p, std::string_view bytes) {
    std::filesystem::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            Log::error("Files: cannot write " + p.string());
            return false;
        }
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            Log::error("Files: write failed for " + p.string());
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, p, ec);
    if (ec) {
        Log::error("Files: cannot replace " + p.string() + ": " + describe(ec));
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return setLastWriteUtc(p, Clock::utcMillis());
}

bool append(const std::filesystem::path& p, std::string_view bytes) {
    {
        std::ofstream out(p, std::ios::binary | std::ios::app);
        if (!out) {
            Log::error("Files: cannot append to " + p.string());
            return false;
        }
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            Log::error("Files: append failed for " + p.string());
            return false;
        }
    }
    return setLastWriteUtc(p, Clock::utcMillis());
}

}  // namespace Files
}  // namespace engine
