// "hollowfield tables [weapons|dogs|store] [--freemium]": prints the loaded weapon and dog tables, or
// the store catalogue, as JSON.
#include <iostream>
#include <string>

#include "app/Commands.h"
#include "store/CatalogueDump.h"
#include "weapons/tables/TableDump.h"

namespace hf::app {
namespace {

int usage(const std::string& problem) {
    std::cerr << "hollowfield: tables: " << problem << "\n"
              << "usage: hollowfield tables [weapons|dogs|store] [--freemium]\n";
    return 2;
}

int tables(const Options& opts) {
    std::string which;
    bool nonPremium = false;
    for (const std::string& a : opts.args) {
        if (a == "--freemium") {
            if (nonPremium) return usage("--freemium given twice");
            nonPremium = true;
        } else if (a == "weapons" || a == "dogs" || a == "store") {
            if (!which.empty()) return usage("one table at a time, or none for both");
            which = a;
        } else {
            return usage("unexpected '" + a + "'");
        }
    }
    if (which == "store")
        return storetables::DumpCatalogue(nonPremium, opts.resourcesDir, std::cout, std::cerr);
    return weapontables::DumpTables(which, nonPremium, opts.resourcesDir, std::cout, std::cerr);
}

const CommandRegistration reg("tables",
                              "print the weapon and dog tables, or the store catalogue (store), as JSON: "
                              "[weapons|dogs|store] [--freemium] "
                              "(--freemium: the tables loaded with the freemium features switched off)",
                              tables);

}  // namespace
}  // namespace hf::app
