// "hollowfield tables [weapons|dogs] [--freemium]": prints the loaded weapon and dog tables as JSON.
#include <iostream>
#include <string>

#include "app/Commands.h"
#include "weapons/TableDump.h"

namespace hf::app {
namespace {

int tables(const Options& opts) {
    std::string which;
    bool nonPremium = false;
    for (const std::string& a : opts.args) {
        if (a == "--freemium") {
            if (nonPremium) {
                std::cerr << "hollowfield: tables: --freemium given twice\n";
                return 2;
            }
            nonPremium = true;
        } else if ((a == "weapons" || a == "dogs") && which.empty()) {
            which = a;
        } else {
            std::cerr << "hollowfield: tables: unexpected '" << a << "'\n"
                      << "usage: hollowfield tables [weapons|dogs] [--freemium]\n";
            return 2;
        }
    }
    return weapontables::DumpTables(which, nonPremium, std::cout, std::cerr);
}

const CommandRegistration reg("tables",
                              "print the weapon and dog tables as JSON: [weapons|dogs] [--freemium] "
                              "(--freemium: the tables loaded with the freemium features switched off)",
                              tables);

}  // namespace
}  // namespace hf::app
