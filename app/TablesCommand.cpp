// "hollowfield tables [weapons|dogs|store] [--freemium]": prints the loaded weapon and dog tables, or
// the store catalogue, as JSON.
#include <iostream>
#include <string>

#include "app/Commands.h"
#include "store/CatalogueDump.h"
#include "weapons/tables/TableDump.h"

namespace hf::app {
namespace {

int tables(const Options& opts) {
    const std::string which = opts.operands.empty() ? std::string() : opts.operands[0];
    if (!which.empty() && which != "weapons" && which != "dogs" && which != "store") {
        std::cerr << "hollowfield tables: no table '" << which << "' (tables: weapons, dogs, store)\n"
                  << usageLine("tables") << "\n";
        return kExitUsage;
    }
    if (which == "store")
        return storetables::DumpCatalogue(opts.flag("--freemium"), opts.resourcesDir, std::cout, std::cerr);
    return weapontables::DumpTables(which, opts.flag("--freemium"), opts.resourcesDir, std::cout, std::cerr);
}

const CommandRegistration reg(
    {"tables",
     "print the weapon and dog tables, or the store catalogue (store), as JSON",
     {{"--freemium", ""}},
     {"[weapons|dogs|store]"},
     tables,
     "weapons|dogs    only that table (default: both)\n"
     "store           the store catalogue: coin packs, bundles, rare sets, donations, reward bands\n"
     "--freemium      the variants loaded with the freemium features switched off\n"
     "A table problem (a missing file, a row the loader reports) is printed on stderr\n"
     "and exits 1."});

}  // namespace
}  // namespace hf::app
