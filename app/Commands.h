#pragma once
// The hollowfield command line: "hollowfield [command] [options]". Each command lives in
// its own file in app/ and registers itself here.
#include <functional>
#include <string>
#include <vector>

namespace hf::app {

struct Options {
    std::string dataDir;            // --data-dir, resolved to the default when absent
    std::vector<std::string> args;  // what follows the command word, options included
    // Value of "--name VALUE" among args, or the fallback.
    std::string value(const std::string& name, const std::string& fallback = {}) const;
    bool flag(const std::string& name) const;
};

using CommandFn = std::function<int(const Options&)>;

struct CommandRegistration {
    CommandRegistration(std::string name, std::string help, CommandFn fn);
};

int runCommandLine(int argc, char** argv);
std::string defaultDataDir();

}  // namespace hf::app
