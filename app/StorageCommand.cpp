// "hollowfield storage dump FILE [--key-hex HEX]": replays a journal and prints its key space.
#include <iostream>
#include <optional>

#include "app/Commands.h"
#include "core/storage/StorageDump.h"

namespace hf::app {
namespace {

int dump(const Options& opts) {
    std::optional<std::string> key;
    if (opts.flag("--key-hex")) key = opts.value("--key-hex");
    return Tavlin::Core::Storage::storageDump(opts.operands[0], key, std::cout, std::cerr);
}

const CommandRegistration reg({"storage dump",
                               "replay a journal file and print its key space as JSON; reads only",
                               {{"--key-hex", "HEX"}},
                               {"FILE"},
                               dump});

}  // namespace
}  // namespace hf::app
