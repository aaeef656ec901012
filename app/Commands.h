#pragma once
// The hollowfield command line: "hollowfield [command] [options]". Each command lives in its own
// file in app/ and registers itself here with the options and operands it takes; a command line
// that does not fit is refused with a usage line before the command runs.
//
//     const CommandRegistration reg({"tables", "print the weapon tables",
//                                    {{"--mode", "classic|massacre"}, {"--verbose"}}, {}, tables});
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hf::app {

struct Options {
    std::string dataDir;                // --data-dir, resolved to the default when absent
    std::string resourcesDir;           // --resources, empty: found beside the program
    std::optional<std::int64_t> date;   // --date, seconds since 1970-01-01 UTC
    std::string backendConfig;          // --backend-config, empty: backend.json in the data dir
    bool developer = false;             // --developer: the engine reports a debug build
    std::vector<std::string> args;      // what follows the command word, options included
    std::vector<std::string> operands;  // the words of args that are not options or their values
    // Value of "--name VALUE" among args, or the fallback.
    std::string value(const std::string& name, const std::string& fallback = {}) const;
    // Every value of an option that may be given more than once, in order.
    std::vector<std::string> values(const std::string& name) const;
    // The option is on the command line (a switch, or an option with its value).
    bool flag(const std::string& name) const;
};

using CommandFn = std::function<int(const Options&)>;

struct OptionSpec {
    std::string name;     // "--seed"
    std::string value;    // what follows it, for the usage line ("N"); empty for a switch
    bool repeat = false;  // may be given more than once ("--press PATH"...)
};

struct CommandSpec {
    std::string name;     // one or two words: "play", "storage dump"
    std::string summary;  // one line for the command list
    std::vector<OptionSpec> options;
    // Words that are not options: "FILE" is required, "[SCENE]" may be left out.
    std::vector<std::string> operands;
    CommandFn fn;
    std::string details = {};  // more lines for "COMMAND --help"
};

struct CommandRegistration {
    explicit CommandRegistration(CommandSpec spec);
};

// Exit statuses shared by the commands.
inline constexpr int kExitFailed = 1;  // the command ran and something it did failed
inline constexpr int kExitUsage = 2;   // a wrong command line or an unusable folder
inline constexpr int kExitInUse = 3;   // another process holds the data dir
inline constexpr int kExitInterrupted = 130;

int runCommandLine(int argc, char** argv);
std::string defaultDataDir();
// "usage: hollowfield play [--seed N] ..." for a registered command.
std::string usageLine(const std::string& command);

}  // namespace hf::app
