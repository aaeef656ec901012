#pragma once
// What a command that runs the game needs before it makes its engine: a data dir that is a
// usable folder and held by this process alone, the shipped resources, and the simulated
// clock's start.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Engine.h"

namespace hf::app {

struct Options;

// "2026-01-01T09:30:00Z" as seconds since 1970-01-01 UTC; none for any other form.
std::optional<std::int64_t> parseUtc(std::string_view text);

// The folder of shipped resources for the options: --resources, else the one beside the program.
std::string resourcesFolder(const Options& opts);

// Checks the data dir (made when absent) and the resources, takes the data dir's lock for the
// rest of the process and fills the engine's folders and clock start. Returns 0, or the exit
// status after printing why the game cannot start.
int prepareGame(const Options& opts, engine::EngineConfig& cfg);

// After the game ran: prints each shipped table the game asked for and could not read; true
// when there was one.
bool reportMissingTables(const std::string& command, const std::string& folder);

// Before the game's engine: the shipped weapon and dog tables must load as written. Prints each
// problem (file and row) and returns true when there was one.
bool refuseDamagedTables(const std::string& command, const std::string& folder);

// The sounds started since the audio totals were last cleared, by clip name:
// "pistolShot01 x12, weaponCock x3", or "none".
std::string soundsPlayed();

// Right after the engine is made, before the game runs: a save that cannot be read (a read
// error, a file above the size limit) is refused, with exit status 2, and nothing is written.
// Returns 0, or that status after printing why.
int refuseUnreadableSave(const std::string& command);

// After the game's last save: prints what could not be kept (the preferences' last save, the
// storage journal); true when something was not.
bool reportUnsaved(const std::string& command);

// The lock file in the data dir; the process that holds it writes its id there.
inline constexpr std::string_view kLockFileName = "hollowfield.lock";

// What of the game's own log reaches stderr: errors always, warnings with --verbose, every line
// with --debug.
void setLogLevel(const Options& opts);

// Installs the file faults named by HOLLOWFIELD_FILE_FAULTS (engine/FaultyFileSystem.h) under
// every file the game writes or reads in its data dir. Returns 0, or the exit status after
// printing why the text does not fit.
int installFileFaults();
// HOLLOWFIELD_ANALYTICS_ROTATE_BYTES: the size analytics.jsonl rotates at, for the program's
// tests; a value that is no positive number is a usage error.
int installAnalyticsRotation();
// HOLLOWFIELD_HTTP_STALL_SECONDS: how long a transfer may move no byte before it fails, for the
// program's tests; a value that is no positive number is a usage error.
int installHttpStall();

// SIGINT and SIGTERM set a flag instead of ending the process at once.
void catchInterrupts();
bool interrupted();

}  // namespace hf::app
