#include "app/Commands.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>

namespace hf::app {
namespace {
struct Command {
    std::string help;
    CommandFn fn;
};
std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> c;
    return c;
}

void printHelp() {
    std::cout << "usage: hollowfield [command] [--data-dir DIR] [options]\n\n"
                 "Runs the game headless. Without a command it boots the game and steps frames.\n\n"
                 "commands:\n";
    for (auto& [name, c] : commands()) std::cout << "  " << name << "\n      " << c.help << "\n";
    std::cout << "\n--data-dir DIR   where the preferences and every other file of the game go\n"
                 "                 (default: $XDG_DATA_HOME/hollowfield, else ~/.local/share/hollowfield)\n";
}
}  // namespace

CommandRegistration::CommandRegistration(std::string name, std::string help, CommandFn fn) {
    commands()[std::move(name)] = {std::move(help), std::move(fn)};
}

std::string Options::value(const std::string& name, const std::string& fallback) const {
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) return args[i + 1];
    return fallback;
}

bool Options::flag(const std::string& name) const {
    for (const auto& a : args)
        if (a == name) return true;
    return false;
}

std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/hollowfield";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/hollowfield";
    return "./hollowfield-data";
}

int runCommandLine(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    Options opts;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "--help" || words[i] == "-h") {
            printHelp();
            return 0;
        }
        if (words[i] == "--data-dir") {
            if (i + 1 >= words.size()) {
                std::cerr << "hollowfield: --data-dir needs a folder\n";
                return 2;
            }
            opts.dataDir = words[++i];
            continue;
        }
        rest.push_back(words[i]);
    }
    if (opts.dataDir.empty()) opts.dataDir = defaultDataDir();
    // Commands are one or two words ("storage dump"); the longest match wins.
    std::string name = "run";
    std::size_t used = 0;
    if (!rest.empty() && rest[0].rfind("--", 0) != 0) {
        if (rest.size() > 1 && commands().count(rest[0] + " " + rest[1])) {
            name = rest[0] + " " + rest[1];
            used = 2;
        } else if (commands().count(rest[0])) {
            name = rest[0];
            used = 1;
        } else {
            std::cerr << "hollowfield: unknown command '" << rest[0] << "' (see --help)\n";
            return 2;
        }
    }
    opts.args.assign(rest.begin() + std::ptrdiff_t(used), rest.end());
    auto it = commands().find(name);
    if (it == commands().end()) {
        std::cerr << "hollowfield: no command '" << name << "'\n";
        return 2;
    }
    return it->second.fn(opts);
}

}  // namespace hf::app
