/*
 * Readies the process for a command that runs the game, and reports afterwards what went wrong.
 * prepareGame takes the data dir first (folder, lock, leftovers), then checks the resources, then
 * publishes the settings that the engine's parts read, and fills the engine configuration last.
 * Failures are told on stderr and come back as an exit status, with 0 meaning go on, so a caller
 * must stop at the first status that is not 0. Two values last for the whole process: the
 * descriptor that holds the lock and the flag that the signal handler sets.
 */
#include "app/Session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <pugixml.hpp>
#include <vector>

#include "app/Commands.h"
#include "backend/BackendSettings.h"
#include "core/storage/KeyValueStorage.h"
#include "engagement/AdSettings.h"
#include "engagement/BrandCampaignSettings.h"
#include "engagement/ExtrasSettings.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/FaultyFileSystem.h"
#include "engine/FileSystem.h"
#include "engine/Files.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "platform/AnalyticsServices.h"
#include "weapons/tables/TableDump.h"

namespace hf::app {
namespace {

namespace fs = std::filesystem;

// The one plain type that the standard lets a signal handler write while ordinary code reads it;
// interrupted() polls it.
volatile std::sig_atomic_t g_interrupted = 0;

// SIGINT and SIGTERM share the flag, so one of each also counts as two. _exit may be called from a
// handler, while exit may not: it would run destructors and flush streams in the middle of
// whatever was interrupted.
void onInterrupt(int) {
    // A second interrupt ends the process at once.
    if (g_interrupted) ::_exit(kExitInterrupted);
    g_interrupted = 1;
}

// Hands the status back so that a caller can print and leave in one return statement.
int fail(int status, const std::string& message) {
    std::cerr << "hollowfield: " << message << "\n";
    return status;
}

// Held until the process ends; the lock goes with it.
int g_lockFd = -1;

// The process id written in the lock file, or an empty string when the text is anything but
// digits: "4312\n" gives "4312". A descriptor of the folder itself cannot be read this way and
// gives the empty string too, which the caller words as "another process".
std::string holderOf(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    std::string text = n > 0 ? std::string(buf, std::size_t(n)) : std::string();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos ? text : std::string();
}

// The lock is the flock on the open descriptor, not the presence of the file. The kernel drops it
// when the process ends, even by a kill, so a lock file left behind blocks nobody. O_CLOEXEC keeps
// a program started from here from inheriting the descriptor and holding the lock on.
int lockDataDir(const fs::path& dir) {
    // flock goes by open file, so opening the same file again here would be refused by this
    // process's own lock.
    if (g_lockFd >= 0) return 0;
    const std::string path = (dir / kLockFileName).string();
    bool ownFile = true;
    // Never through a symbolic link: its target would be overwritten with the process id.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // flock needs no write access, so a read-only descriptor still keeps other games out. ownFile
    // then stops the process id from being written through it.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // A folder we may not write to: the file when it is there, else the folder itself.
        ownFile = false;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        // A symbolic link must not fall through to locking the folder; its ELOOP stays in errno
        // for the message below.
        if (fd < 0 && errno != ELOOP) fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0 && errno == ELOOP)
        return fail(kExitUsage, "cannot lock data dir " + dir.string() + ": " + path +
                                    " is a symbolic link (remove it; the game makes its own)");
    if (fd < 0) return fail(kExitUsage, "cannot lock data dir " + dir.string() + ": " + std::strerror(errno));
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for the other
    // game to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept now, because the read in holderOf and the close may both change errno.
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
        // Emptied before writing, since a shorter id would leave the tail of a longer one: "987\n"
        // over "12345\n" makes "987\n5\n", which holderOf turns down.
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
            // The lock holds without the note of who holds it.
        }
    }
    // Kept open on purpose: closing this descriptor would give up the lock.
    g_lockFd = fd;
    return 0;
}

// Every table the game reads from the resources folder; each must load as written before the
// game starts, since a game on a missing or cut table saves empty missions over the player's.
constexpr std::string_view kShippedTables[] = {"coin_store_data",
                                               "companion_data",
                                               "companion_non_premium_data",
                                               "credits_english_list",
                                               "credits_french_list",
                                               "credits_german_list",
                                               "credits_italian_list",
                                               "credits_portuguese_list",
                                               "credits_spanish_list",
                                               "daily_challenge_data",
                                               "micro_goals_data",
                                               "micro_goals_non_premium_data",
                                               "perks_upgrade",
                                               "rewards_data",
                                               "rewards_non_premium_data",
                                               "weapon_data",
                                               "weapon_non_premium_data",
                                               "weapons_fueled",
                                               "weapons_rapid_fire",
                                               "weapons_shot",
                                               "weapons_thrown"};

// Parses each table in full and drops the result, so a file cut off in the middle fails on its
// unclosed elements. The first bad table ends the check.
int checkShippedTables(const std::string& folder) {
    for (std::string_view name : kShippedTables) {
        const fs::path file = fs::path(folder) / (std::string(name) + ".xml");
        pugi::xml_document doc;
        const pugi::xml_parse_result result =
            doc.load_file(file.c_str(), pugi::parse_default, pugi::encoding_utf8);
        if (!result || !doc.document_element())
            return fail(kExitFailed, "the shipped table \"" + std::string(name) +
                                         "\" is missing or unreadable in " + folder + " (" +
                                         (result ? "no elements" : result.description()) +
                                         "); nothing was played or saved");
    }
    return 0;
}

// Temporary files of a save that a killed process left ("prefs.json.tmp.PID.N"): the lock says no
// other game uses the folder, so those of this process and of dead ones go.
void removeStaleTemporaries(const fs::path& dir) {
    engine::IFileSystem& files = *engine::DefaultFileSystem();
    engine::IoResult listed;
    for (const std::string& name : files.List(dir.string(), listed)) {
        const std::optional<long> owner = engine::TemporaryFileOwner(name);
        if (!owner || !name.starts_with("prefs.json")) continue;
        // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone proves it
        // gone; EPERM means it lives under another user, so its file stays. This process's own id
        // needs the separate test, because it is alive and its file would be kept otherwise.
        if (*owner != long(::getpid()) && !(::kill(pid_t(*owner), 0) != 0 && errno == ESRCH)) continue;
        // A leftover that cannot be removed is reported but does not stop the game from starting.
        if (engine::IoResult r = files.Remove((dir / name).string()); !r)
            std::cerr << "hollowfield: cannot remove the leftover " << name << ": " << r.message << "\n";
    }
}

}  // namespace

// Checks in three steps: length and separators, then digits, then the calendar. The length test
// comes first, so that the fixed positions read after it are inside the text.
std::optional<std::int64_t> parseUtc(std::string_view t) {
    // YYYY-MM-DDTHH:MM:SSZ
    if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
        t[19] != 'Z')
        return std::nullopt;
    // Takes digits alone, where std::stoi would also accept a sign or leading spaces. "07" goes 0,
    // then 0 * 10 + 7 = 7; four digits at most cannot overflow an int.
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
    // The digits alone would let a month 13 through; the calendar check comes before the
    // conversion.
    if (!engine::civil::isValid(c)) return std::nullopt;
    // The text has no fraction of a second, so the division loses nothing: 1970-01-02T00:00:00Z is
    // 86,400,000 ms and gives 86,400.
    return engine::civil::toUnixMillis(c) / 1000;
}

std::string resourcesFolder(const Options& opts) {
    if (!opts.resourcesDir.empty()) return opts.resourcesDir;
    return engine::Paths::shippedResourcesPath().string();
}

// cfg is written only after every check has passed. Other effects stay when a later step fails: a
// folder that was made, the lock, and the settings already set as current.
int prepareGame(const Options& opts, engine::EngineConfig& cfg) {
    const fs::path dir = opts.dataDir;
    std::error_code ec;
    // The error-code form does not throw. A missing folder is the one error that leads on to
    // making it; any other, such as a parent that may not be searched, is refused below.
    const fs::file_status st = fs::status(dir, ec);
    if (fs::exists(st)) {
        if (!fs::is_directory(st)) return fail(kExitUsage, "data dir " + dir.string() + " is not a folder");
    } else if (ec && ec != std::errc::no_such_file_or_directory) {
        return fail(kExitUsage, "cannot use data dir " + dir.string() + ": " + ec.message());
    } else {
        // The save holds the player's account: the folder is the owner's alone.
        if (engine::IoResult r = engine::MakeOwnerOnlyFolders(dir.string()); !r)
            return fail(kExitUsage, "cannot create data dir " + dir.string() + ": " + r.message);
    }
    // Must come before the clean-up: without the lock, a temporary file could belong to a game
    // that is saving right now.
    if (int status = lockDataDir(dir)) return status;
    removeStaleTemporaries(dir);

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
    // The test above only tells a wrong folder from a right one. A folder with nothing but
    // StringTables/English.xml passes it and stops here at coin_store_data, with kExitFailed
    // instead of the usage status.
    if (int status = checkShippedTables(resources)) return status;

    // The backend: settings from the named file or the data dir's backend.json; none is offline.
    const hf::backend::SettingsLoad backend =
        hf::backend::LoadBackendSettings(dir.string(), opts.backendConfig);
    // Settings that are there but wrong stop the start, while absent ones are only logged, so a
    // mistake in the file does not quietly turn into offline play.
    if (!backend.error.empty())
        return fail(kExitUsage, "backend settings " + backend.path + ": " + backend.error);
    if (!backend.settings) engine::Log::info("backend: no settings in " + backend.path + "; playing offline");
    hf::backend::BackendSettings::SetCurrent(backend.settings);
    // The ad network's app key and formats: the data dir's ads.json, else the defaults.
    std::string adsError;
    std::optional<hf::engagement::AdSettings> ads = hf::engagement::LoadAdSettings(dir.string(), adsError);
    // Empty only on an error: the defaults come back as a value.
    if (!ads) return fail(kExitUsage, "ad settings " + adsError);
    hf::engagement::AdSettings::SetCurrent(std::move(*ads));
    // A campaign served without the inbox: the data dir's brand_campaign.json, when there.
    std::optional<hf::engagement::BrandCampaignSettings> campaign;
    std::string campaignError;
    // Success is a separate bool here, because an empty campaign is a valid result and could not
    // be told from a failure.
    if (!hf::engagement::LoadBrandCampaign(dir.string(), campaign, campaignError))
        return fail(kExitUsage, "brand campaign " + campaignError);
    hf::engagement::BrandCampaignSettings::SetCurrent(std::move(campaign));
    // The device login, cross-promotion and link hosts: the data dir's extras.json; none leaves them off.
    std::string extrasError;
    std::optional<hf::engagement::ExtrasSettings> extras =
        hf::engagement::LoadExtrasSettings(dir.string(), extrasError);
    if (!extras) return fail(kExitUsage, "extras settings " + extrasError);
    hf::engagement::ExtrasSettings::SetCurrent(std::move(*extras));

    cfg.persistentDataPath = dir;
    cfg.debugBuild = opts.developer;
    cfg.resourcesPath = resources;
    // A date from the options makes the simulated clock start at the same moment each time;
    // otherwise it starts at the machine's time.
    cfg.utcStartSeconds = opts.date ? *opts.date : std::int64_t(std::time(nullptr));
    return 0;
}

// Prints all the problems found, unlike checkShippedTables, which stops at the first.
bool refuseDamagedTables(const std::string& command, const std::string& folder) {
    const std::vector<std::string> problems = weapontables::CheckTables(folder);
    for (const std::string& p : problems) std::cerr << "hollowfield " << command << ": " << p << "\n";
    return !problems.empty();
}

std::string soundsPlayed() {
    std::string s;
    // The separator goes in front of an entry once there is text, so neither end of the list
    // carries a stray comma.
    for (const auto& [clip, n] : engine::AudioListener::current().totals())
        s += (s.empty() ? "" : ", ") + std::string(clip) + " x" + std::to_string(n);
    return s.empty() ? "none" : s;
}

// Looks only at the error the preferences store kept from loading. The caller must stop on a
// status that is not 0, before anything saves.
int refuseUnreadableSave(const std::string& command) {
    const std::string& why = engine::Prefs::store().loadError();
    if (why.empty()) return 0;
    std::cerr << "hollowfield " << command << ": cannot use the save: " << why
              << " (nothing was changed; fix the file or its permissions)\n";
    return kExitUsage;
}

// The two stores fail independently, so both are asked and both may be reported.
bool reportUnsaved(const std::string& command) {
    bool lost = false;
    if (const std::string& why = engine::Prefs::store().lastSaveError(); !why.empty()) {
        std::cerr << "hollowfield " << command << ": the profile was not saved: " << why << "\n";
        lost = true;
    }
    if (const std::string& why = Tavlin::Core::Storage::KeyValueStorage::WriteFailure(); !why.empty()) {
        std::cerr << "hollowfield " << command << ": the storage journal was not written: " << why << "\n";
        lost = true;
    }
    return lost;
}

// Goes by the loads that failed while the game ran, so it can name a table that is not in
// kShippedTables.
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
    // --debug brings the warnings by itself, without --verbose beside it.
    engine::Log::setWarnings(debug || opts.flag("--verbose"));
}

// Unset or empty leaves the real file system in place. Call it before prepareGame if the faults
// are to reach its clean-up too, which asks for the default file system when it runs.
int installFileFaults() {
    const char* text = std::getenv("HOLLOWFIELD_FILE_FAULTS");
    if (!text || !*text) return 0;
    std::string why;
    auto faults = engine::FaultyFileSystem::Parse(text, why);
    if (!faults) return fail(kExitUsage, "HOLLOWFIELD_FILE_FAULTS: " + why);
    engine::InstallDefaultFileSystem(
        std::make_shared<engine::FaultyFileSystem>(engine::RealFileSystem(), std::move(*faults)));
    return 0;
}

namespace {
// The positive whole number the environment variable `name` holds, in `value` (0 when it is not
// set); the exit status after saying why when its text is no such number, else 0.
int positiveFromEnvironment(const char* name, const char* unit, std::uint64_t& value) {
    value = 0;
    const char* text = std::getenv(name);
    if (!text || !*text) return 0;
    const std::string_view v(text);
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // from_chars takes no sign or leading space here and reports a number too large through ec.
    // "10kb" parses as 10 but stops at the k, so the end test refuses it.
    if (ec != std::errc{} || end != v.data() + v.size() || value == 0) {
        // A partly read number such as the 10 of "10kb" is already stored, and must not reach the
        // caller.
        value = 0;
        return fail(kExitUsage,
                    std::string(name) + ": '" + std::string(v) + "' is not a positive number of " + unit);
    }
    return 0;
}
}  // namespace

int installAnalyticsRotation() {
    std::uint64_t bytes = 0;
    if (int status = positiveFromEnvironment("HOLLOWFIELD_ANALYTICS_ROTATE_BYTES", "bytes", bytes))
        return status;
    // 0 can only mean that the variable is not set, as a written 0 is refused above; the outbox
    // then keeps its own size.
    if (bytes) hf::platform::AnalyticsOutbox::setRotateAtBytes(bytes);
    return 0;
}

int installHttpStall() {
    std::uint64_t seconds = 0;
    if (int status = positiveFromEnvironment("HOLLOWFIELD_HTTP_STALL_SECONDS", "seconds", seconds))
        return status;
    // As with the rotation size, 0 means not set and leaves the service's own limit.
    if (seconds) engine::HttpService::setStallSeconds(double(seconds));
    return 0;
}

// The flags stay zero. Without SA_RESETHAND the handler remains for the second signal; without
// SA_RESTART a blocking call such as read returns with EINTR, so its caller gets a chance to look
// at interrupted().
void catchInterrupts() {
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

// Stays true once set, so each long loop can poll it on its own.
bool interrupted() {
    return g_interrupted != 0;
}

}  // namespace hf::app
