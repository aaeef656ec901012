// "hollowfield tables [weapons|dogs] [--freemium]": prints the loaded weapon and dog tables as JSON.
#include <iostream>
#include <string>

#include "app/Commands.h"
#include "weapons/tables/TableDump.h"

namespace hf::app {
namespace {

int usage(const std::string& problem) {
    std::cerr << "hollowfield: tables: " << problem << "\n"
              << "usage: hollowfield tables [weapons|dogs] [--freemium]\n";
    return 2;
}

int tables(const Options& opts) {
    std::string which;
    bool nonPremium = false;
    for (const std::string& a : opts.args) {
        if (a == "--freemium") {
            if (nonPremium) return usage("--freemium given twice");
            nonPremium = true;
        } else if (a == "weapons" || a == "dogs") {
            if (!which.empty()) return usage("one table at a time, or none for both");
            which = a;
        } else {
            return usage("unexpected '" + a + "'");
        }
    }
    return weapontables::DumpTables(which, nonPremium, opts.resourcesDir, std::cout, std::cerr);
}

const CommandRegistration reg("tables",
                              "print the weapon and dog tables as JSON: [weapons|dogs] [--freemium] "
                              "(--freemium: the tables loaded with the freemium features switched off)",
                              tables);

}  // namespace
}  // namespace hf::app
