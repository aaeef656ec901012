// "hollowfield profile dump": prints both profile tables of the data folder as JSON.
#include <iostream>

#include "app/Commands.h"
#include "core/profile/ProfileDump.h"

namespace hf::app {
namespace {

int profileDump(const Options& opts) {
    return ProfileDump(opts.dataDir, std::cout, std::cerr);
}

const CommandRegistration reg({"profile dump",
                               "print both profile tables of the save as JSON; reads only, exits 1 on damage",
                               {},
                               {},
                               profileDump});

}  // namespace
}  // namespace hf::app
