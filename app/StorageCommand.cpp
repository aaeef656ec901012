// "hollowfield storage dump FILE [--key-hex HEX]": replays a journal and prints its key space.
#include <iostream>
#include <optional>

#include "app/Commands.h"
#include "core/storage/StorageDump.h"

namespace hf::app {
namespace {

int dump(const Options& opts) {
    if (opts.args.empty() || opts.args[0].rfind("--", 0) == 0) {
        std::cerr << "usage: hollowfield storage dump FILE [--key-hex HEX]\n";
        return 2;
    }
    std::optional<std::string> key;
    if (opts.flag("--key-hex")) {
        key = opts.value("--key-hex");
        if (key->empty()) {
            std::cerr << "hollowfield: --key-hex needs a value\n";
            return 2;
        }
    }
    return Tavlin::Core::Storage::storageDump(opts.args[0], key, std::cout, std::cerr);
}

const CommandRegistration reg("storage dump",
                              "replay a journal file and print its key space as JSON: FILE [--key-hex HEX]", dump);

}  // namespace
}  // namespace hf::app
