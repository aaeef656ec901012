#include "app/Session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "app/Commands.h"
#include "backend/BackendSettings.h"
#include "engine/Clock.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace hf::app {
namespace {

namespace fs = std::filesystem;

volatile std::sig_atomic_t g_interrupted = 0;

void onInterrupt(int) {
    // A second interrupt ends the process at once.
    if (g_interrupted) ::_exit(kExitInterrupted);
    g_interrupted = 1;
}

int fail(int status, const std::string& message) {
    std::cerr << "hollowfield: " << message << "\n";
    return status;
}

// Held until the process ends; the lock goes with it.
int g_lockFd = -1;

std::string holderOf(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    std::string text = n > 0 ? std::string(buf, std::size_t(n)) : std::string();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos ? text : std::string();
}

int lockDataDir(const fs::path& dir) {
    if (g_lockFd >= 0) return 0;
    const std::string path = (dir / kLockFileName).string();
    bool ownFile = true;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // A folder we may not write to: the file when it is there, else the folder itself.
        ownFile = false;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) return fail(kExitUsage, "cannot lock data dir " + dir.string() + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        const std::string holder = holderOf(fd);
        ::close(fd);
        if (error == EWOULDBLOCK)
            return fail(kExitInUse,
                        "data dir " + dir.string() + " is in use by " +
                            (holder.empty() ? std::string("another process") : "process " + holder));
        return fail(kExitUsage, "cannot lock data dir " + dir.string() + ": " + std::strerror(error));
    }
    if (ownFile) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
            // The lock holds without the note of who holds it.
        }
    }
    g_lockFd = fd;
    return 0;
}

}  // namespace

std::optional<std::int64_t> parseUtc(std::string_view t) {
    // YYYY-MM-DDTHH:MM:SSZ
    if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
        t[19] != 'Z')
        return std::nullopt;
    auto digits = [&](std::size_t at, std::size_t n) -> std::optional<int> {
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (t[i] < '0' || t[i] > '9') return std::nullopt;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    const auto y = digits(0, 4), mo = digits(5, 2), d = digits(8, 2), h = digits(11, 2), mi = digits(14, 2),
               s = digits(17, 2);
    if (!y || !mo || !d || !h || !mi || !s || *y < 1970) return std::nullopt;
    engine::CivilTime c;
    c.year = *y;
    c.month = *mo;
    c.day = *d;
    c.hour = *h;
    c.minute = *mi;
    c.second = *s;
    if (!engine::civil::isValid(c)) return std::nullopt;
    return engine::civil::toUnixMillis(c) / 1000;
}

std::string resourcesFolder(const Options& opts) {
    if (!opts.resourcesDir.empty()) return opts.resourcesDir;
    return engine::Paths::shippedResourcesPath().string();
}

int prepareGame(const Options& opts, engine::EngineConfig& cfg) {
    const fs::path dir = opts.dataDir;
    std::error_code ec;
    const fs::file_status st = fs::status(dir, ec);
    if (fs::exists(st)) {
        if (!fs::is_directory(st)) return fail(kExitUsage, "data dir " + dir.string() + " is not a folder");
    } else if (ec && ec != std::errc::no_such_file_or_directory) {
        return fail(kExitUsage, "cannot use data dir " + dir.string() + ": " + ec.message());
    } else {
        fs::create_directories(dir, ec);
        if (ec) return fail(kExitUsage, "cannot create data dir " + dir.string() + ": " + ec.message());
    }
    if (int status = lockDataDir(dir)) return status;

    const std::string resources = resourcesFolder(opts);
    if (!fs::is_directory(resources, ec))
        return fail(kExitUsage,
                    "no shipped resources in " + resources + " (give the folder with --resources DIR)");
    // A folder with none of the tables would play an empty world: refused before it starts.
    bool anyTable = false;
    for (const char* name : {"StringTables/English.xml", "weapon_data.xml", "micro_goals_data.xml",
                             "companion_data.xml", "daily_challenge_data.xml"})
        anyTable = anyTable || fs::is_regular_file(fs::path(resources) / name, ec);
    if (!anyTable)
        return fail(kExitUsage,
                    "no shipped resources in " + resources +
                        ": it holds none of the game's tables (give the folder with --resources DIR)");

    // The backend: settings from the named file or the data dir's backend.json; none is offline.
    const hf::backend::SettingsLoad backend =
        hf::backend::LoadBackendSettings(dir.string(), opts.backendConfig);
    if (!backend.error.empty())
        return fail(kExitUsage, "backend settings " + backend.path + ": " + backend.error);
    if (!backend.settings) engine::Log::info("backend: no settings in " + backend.path + "; playing offline");
    hf::backend::BackendSettings::SetCurrent(backend.settings);

    cfg.persistentDataPath = dir;
    cfg.resourcesPath = resources;
    cfg.utcStartSeconds = opts.date ? *opts.date : std::int64_t(std::time(nullptr));
    return 0;
}

bool reportMissingTables(const std::string& command, const std::string& folder) {
    const auto& missing = engine::Resources::store().failedLoads();
    for (const auto& name : missing)
        std::cerr << "hollowfield " << command << ": the shipped table \"" << name
                  << "\" is missing or unreadable in " << folder << "\n";
    return !missing.empty();
}

void setLogLevel(const Options& opts) {
    const bool debug = opts.flag("--debug");
    engine::Log::setVerbose(debug);
    engine::Log::setWarnings(debug || opts.flag("--verbose"));
}

void catchInterrupts() {
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

bool interrupted() {
    return g_interrupted != 0;
}

}  // namespace hf::app
