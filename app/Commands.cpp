/*
 * Keeps the table of commands and turns argv into one call of a registered function. Registrations
 * fill the table during static initialisation; runCommandLine then splits the words, finds the
 * command and checks options and operands against its spec before it runs the installers and the
 * command. Global options end up in fields of Options, while the command's own stay as words in
 * args, where value, values and flag search for them. A command line that does not fit returns
 * kExitUsage with a message on stderr.
 */
#include "app/Commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>

#include "app/Session.h"

namespace hf::app {
namespace {

struct Command {
    CommandSpec spec;
};

// Static inside the function, so the map is built on first use and registrations from other files
// work in whatever order they are initialised. Being sorted, it also gives the help its order and
// lets a group be found by prefix.
std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> c;
    return c;
}

// Options every command takes; they may come before or after the command words.
const std::vector<OptionSpec>& globalOptions() {
    static const std::vector<OptionSpec> g = {{"--data-dir", "DIR"},
                                              {"--resources", "DIR"},
                                              {"--date", "YYYY-MM-DDTHH:MM:SSZ"},
                                              {"--backend-config", "FILE"},
                                              {"--developer", ""}};
    return g;
}

// A seed option with the value "N" becomes "[--seed N]", a switch just "[--debug]".
std::string optionText(const OptionSpec& o) {
    return "[" + o.name + (o.value.empty() ? "" : " " + o.value) + "]";
}

void printHelp() {
    std::cout
        << "usage: hollowfield [command] [--data-dir DIR] [--resources DIR] [--date YYYY-MM-DDTHH:MM:SSZ] "
           "[options]\n\n"
           "Runs the game headless. Without a command it runs \"run\": boots the game and plays a\n"
           "session the player's way (hollowfield --runs 3 is hollowfield run --runs 3).\n\n"
           "commands:\n";
    for (auto& [name, c] : commands()) std::cout << "  " << name << "\n      " << c.spec.summary << "\n";
    std::cout << "\n--data-dir DIR   where the preferences and every other file of the game go\n"
                 "                 (default: $XDG_DATA_HOME/hollowfield, else ~/.local/share/hollowfield)\n"
                 "--resources DIR  the shipped tables and texts (default: share/hollowfield beside the "
                 "program's folder)\n"
                 "--date TIME      the simulated clock's start in UTC (default: the machine's clock)\n"
                 "--backend-config FILE  the backend's addresses and keys (default: backend.json in the\n"
                 "                 data dir; without one the game plays offline)\n"
                 "--developer      the engine reports a debug build: the developer menu and the\n"
                 "                 run's developer overlay act (builds with the developer menu only)\n"
                 "--version        the program's version\n"
                 "COMMAND --help   the command's own options\n"
                 "Options take their value as the next word or after '=' (--runs=3).\n";
}

void printCommandHelp(const Command& c) {
    std::cout << usageLine(c.spec.name) << "\n\n" << c.spec.summary << "\n";
    if (!c.spec.details.empty())
        std::cout << "\n" << c.spec.details << (c.spec.details.back() == '\n' ? "" : "\n");
}

// An empty or unregistered command name gets the general usage line instead of the command's own.
int usageError(const std::string& command, const std::string& message) {
    std::cerr << "hollowfield" << (command.empty() ? "" : " " + command) << ": " << message << "\n";
    if (!command.empty() && commands().count(command))
        std::cerr << usageLine(command) << "\n";
    else
        std::cerr << "usage: hollowfield [command] [options] (see hollowfield --help)\n";
    return kExitUsage;
}

// The pointer leads into the list itself, so the list must outlive it; both the global options and
// the registered specs live in statics.
const OptionSpec* findOption(const std::vector<OptionSpec>& list, const std::string& name) {
    for (const auto& o : list)
        if (o.name == name) return &o;
    return nullptr;
}

// A word that reads as an option name rather than a value ("--seed", not "-5").
bool looksLikeOption(const std::string& word) {
    // "-5", "-.5" and a lone "-" count as values; "-h" and "--seed" count as options.
    return word.size() > 1 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9') && word[1] != '.';
}

// What was printed must have arrived: a standard output that could not take it fails the command.
int outputWritten(int status) {
    // Cleared so that a reason printed below comes from this flush and not from some earlier call.
    errno = 0;
    std::cout.flush();
    // Looks at the C++ stream, the C buffer and the error mark that stdout keeps from earlier
    // writes, as a loss may show in any of them.
    const bool lost = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
    if (!lost) return status;
    // Saved before anything goes to stderr, since that writing may change errno.
    const int error = errno;
    std::cerr << "hollowfield: cannot write to standard output"
              << (error ? std::string(": ") + std::strerror(error) : "") << "\n";
    // Only a success is turned into a failure; a command that had already failed keeps its own
    // status.
    return status == 0 ? kExitFailed : status;
}

}  // namespace

CommandRegistration::CommandRegistration(CommandSpec spec) {
    // Copied first because the next statement moves spec away. A second registration under the
    // same name replaces the first.
    std::string name = spec.name;
    commands()[name] = {std::move(spec)};
}

std::string Options::value(const std::string& name, const std::string& fallback) const {
    // Stops one short of the end, so a name in last place has no value and yields the fallback.
    // The first match wins.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) return args[i + 1];
    return fallback;
}

std::vector<std::string> Options::values(const std::string& name) const {
    std::vector<std::string> found;
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) found.push_back(args[++i]);
    return found;
}

bool Options::flag(const std::string& name) const {
    for (const auto& a : args)
        if (a == name) return true;
    return false;
}

std::string defaultDataDir() {
    // A relative XDG_DATA_HOME is invalid and ignored.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return std::string(x) + "/hollowfield";
    // An empty HOME counts as unset, which leaves a folder below the working directory.
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/hollowfield";
    return "./hollowfield-data";
}

std::string usageLine(const std::string& command) {
    auto it = commands().find(command);
    if (it == commands().end()) return "usage: hollowfield [command] [options]";
    const CommandSpec& spec = it->second.spec;
    // The command word is shown in brackets for run because it may be left out.
    std::string line = "usage: hollowfield " + (command == "run" ? std::string("[run]") : command);
    for (const auto& o : spec.operands) line += " " + o;
    // The dots stand outside the brackets, as in "[--press PATH]...", for an option that may be
    // repeated.
    for (const auto& o : spec.options) line += " " + optionText(o) + (o.repeat ? "..." : "");
    for (const auto& o : globalOptions()) line += " " + optionText(o);
    return line;
}

int runCommandLine(int argc, char** argv) {
    // Each line reaches a pipe as soon as it is written.
    std::cout << std::unitbuf;
    // "--name=value" is "--name value", with the value taken as given even when it reads as an option.
    std::vector<std::string> words;
    std::vector<bool> inlined;  // the word was the value after '='
    for (int a = 1; a < argc; ++a) {
        const std::string w = argv[a];
        const std::size_t eq = w.find('=');
        // Only the first '=' splits, so "--a=b=c" has the value "b=c". A word without leading
        // dashes stays whole, and so does "--=x", which has no name. Each push to words has its
        // match in inlined, since the two are read by the same index.
        if (w.rfind("--", 0) == 0 && eq != std::string::npos && eq > 2) {
            words.push_back(w.substr(0, eq));
            inlined.push_back(false);
            words.push_back(w.substr(eq + 1));
            inlined.push_back(true);
        } else {
            words.push_back(w);
            inlined.push_back(false);
        }
    }

    // The command: the longest run of leading words that names one ("storage dump"), else "run".
    std::string name = "run";
    // How many words named the command. Zero means run was assumed, which also makes --help print
    // the general help.
    std::size_t used = 0;
    // Global options may come first: skip them when looking for the command words.
    std::size_t first = 0;
    while (first < words.size() && findOption(globalOptions(), words[first])) first += 2;
    // An option in this place means that no command was named, as in "--runs 3", and run takes it.
    if (first < words.size() && !looksLikeOption(words[first])) {
        const std::string& w = words[first];
        // The two-word name is tried first; otherwise a command named by the first word alone
        // would hide it and leave the second word as an operand.
        if (first + 1 < words.size() && commands().count(w + " " + words[first + 1])) {
            name = w + " " + words[first + 1];
            used = 2;
        } else if (commands().count(w)) {
            name = w;
            used = 1;
        } else {
            // A group word alone ("storage") points to its commands.
            std::string group;
            // The space after the word keeps "back" from matching "backend ping".
            for (const auto& [n, c] : commands())
                if (n.starts_with(w + " ")) group += (group.empty() ? "" : ", ") + std::string("'") + n + "'";
            // In the sorted table the first name not below the word and its space belongs to the
            // group, so with a non-empty group lower_bound has an entry to give.
            if (!group.empty())
                return usageError("", "'" + w + "' needs a command word: " + group + " (see " +
                                          "hollowfield " + commands().lower_bound(w + " ")->first +
                                          " --help)");
            return usageError("", "unknown command '" + w + "' (see hollowfield --help)");
        }
        // Both lists lose the same range so that their indexes still agree. Global options in
        // front of the command stay and are parsed below.
        words.erase(words.begin() + std::ptrdiff_t(first), words.begin() + std::ptrdiff_t(first + used));
        inlined.erase(inlined.begin() + std::ptrdiff_t(first),
                      inlined.begin() + std::ptrdiff_t(first + used));
    }
    // Throws for a name that is not in the table, so leaving out the command word relies on a
    // registered run.
    const Command& command = commands().at(name);
    const std::string shown = used ? name : "";

    Options opts;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // Acted on when the loop gets here: a wrong option before it is refused first, and nothing
        // after it is looked at.
        if (w == "--help" || w == "-h") {
            if (used)
                printCommandHelp(command);
            else
                printHelp();
            return outputWritten(0);
        }
        if (w == "--version") {
            std::cout << "hollowfield " << HF_VERSION << "\n";
            return outputWritten(0);
        }
        const OptionSpec* global = findOption(globalOptions(), w);
        // A global option hides a command's own option of the same name.
        const OptionSpec* own = global ? nullptr : findOption(command.spec.options, w);
        const std::string cmd = shown.empty() ? "run" : shown;
        const bool valueAfterEquals = i + 1 < words.size() && inlined[i + 1];
        if (!global && !own) {
            if (looksLikeOption(w)) return usageError(cmd, "unknown option " + w);
            // Operands go into both lists: operands is what gets counted below, args keeps the
            // order of the command's words.
            opts.operands.push_back(w);
            opts.args.push_back(w);
            continue;
        }
        const OptionSpec& spec = global ? *global : *own;
        // The set covers global and own options alike, and insert reports whether the name was
        // already there.
        if (!seen.insert(w).second && !spec.repeat) return usageError(cmd, w + " is given more than once");
        std::string value;
        // "--debug=1" is refused here, while in "--debug 1" the 1 is left to be taken as an
        // operand.
        if (spec.value.empty() && valueAfterEquals) return usageError(cmd, w + " takes no value");
        if (!spec.value.empty()) {
            // A following word that reads as an option is not swallowed as the value, unless '='
            // tied it to the name: "--name --x" is an error, "--name=--x" is accepted, and "--seed
            // -5" passes because of the digit.
            if (i + 1 >= words.size() || (looksLikeOption(words[i + 1]) && !valueAfterEquals))
                return usageError(cmd, w + " needs a value (" + spec.value + ")");
            // Moves the index on, so the loop does not meet the value as a word of its own.
            value = words[++i];
        }
        // Global options are stored in their fields and left out of args, so a command does not
        // find them with value or flag.
        if (global) {
            if (w == "--data-dir") {
                if (value.empty()) return usageError(cmd, "--data-dir needs a folder, not an empty name");
                opts.dataDir = value;
            } else if (w == "--resources") {
                if (value.empty()) return usageError(cmd, "--resources needs a folder, not an empty name");
                opts.resourcesDir = value;
            } else if (w == "--backend-config") {
                if (value.empty()) return usageError(cmd, "--backend-config needs a file, not an empty name");
                opts.backendConfig = value;
            } else if (w == "--developer") {
#ifdef HF_DEVELOPER_MENU
                opts.developer = true;
#else
                return usageError(cmd,
                                  "--developer: this build has no developer menu (configure with "
                                  "-DHF_DEVELOPER_MENU=ON in a debug build)");
#endif
            } else if (w == "--date") {
                // An empty result marks a time that could not be read, and it is refused before
                // the command can take it for an absent --date.
                opts.date = parseUtc(value);
                if (!opts.date) return usageError(cmd, "--date needs a UTC time like 2026-01-01T09:30:00Z");
            }
            continue;
        }
        opts.args.push_back(w);
        if (!spec.value.empty()) opts.args.push_back(value);
    }
    const auto& wanted = command.spec.operands;
    // A leading bracket marks an operand as optional: FILE and [SCENE] accept one or two words.
    // Required operands have to stand first in the spec, because the message below names the
    // missing one by the number of words given.
    const std::size_t required = std::size_t(
        std::count_if(wanted.begin(), wanted.end(), [](const std::string& o) { return o[0] != '['; }));
    if (opts.operands.size() < required || opts.operands.size() > wanted.size()) {
        const std::string cmd = shown.empty() ? "run" : shown;
        if (opts.operands.size() < required)
            return usageError(cmd, "missing " + wanted[opts.operands.size()]);
        // The index is the number of operands allowed, which is the position of the first one too
        // many.
        return usageError(cmd, "unexpected word '" + opts.operands[wanted.size()] + "'");
    }
    if (opts.dataDir.empty()) opts.dataDir = defaultDataDir();
    // These run only once the command line has been accepted, and a non-zero status from one of
    // them ends the program before the command starts.
    if (int status = installFileFaults()) return status;
    if (int status = installAnalyticsRotation()) return status;
    if (int status = installHttpStall()) return status;
    int status = kExitFailed;
    // filesystem_error is itself a std::exception, so its handler has to come first; it counts as
    // an unusable folder with status 2, other exceptions as a failure with status 1.
    try {
        status = command.spec.fn(opts);
    } catch (const std::filesystem::filesystem_error& e) {
        std::cerr << "hollowfield: " << e.what() << "\n";
        status = kExitUsage;
    } catch (const std::exception& e) {
        std::cerr << "hollowfield: failed: " << e.what() << "\n";
        status = kExitFailed;
    }
    // A command that threw passes through here as well, so what it had printed is still flushed
    // and checked.
    return outputWritten(status);
}

}  // namespace hf::app
