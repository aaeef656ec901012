// "hollowfield tables [weapons|dogs|store] [--freemium]": prints the loaded weapon and dog tables, or
// the store catalogue, as JSON.
#include <iostream>
#include <sstream>
#include <string>

#include "app/Commands.h"
#include "app/Content.h"
#include "app/OnlineBoot.h"
#include "core/Content.h"
#include "core/Hollowfield.h"
#include "core/bridges/DevicePlatform.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "store/CatalogueDump.h"
#include "weapons/tables/TableDump.h"

namespace hf::app {
namespace {

// The catalogue with what the backend's inbox made live ("live"), after a login.
int liveStore(const Options& opts, bool nonPremium) {
    std::string error;
    if (!UseBackendConfig(opts, error)) {
        std::cerr << "hollowfield tables: " << error << "\n";
        return kExitUsage;
    }
    std::ostringstream catalogue;
    // The catalogue goes into a string first, so a failed dump returns its own status before an
    // engine is built, and no partial catalogue has reached standard output.
    if (const int status = storetables::DumpCatalogue(nonPremium, opts.resourcesDir, catalogue, std::cerr))
        return status;
    // Parsed into the ordered type so the keys keep the dump's order and "live", added below,
    // comes last.
    nlohmann::ordered_json shown = nlohmann::ordered_json::parse(catalogue.str());
    engine::Log::setVerbose(false);
    engine::Log::setWarnings(false);
    engine::EngineConfig cfg;
    if (!opts.resourcesDir.empty()) cfg.resourcesPath = opts.resourcesDir;
    cfg.persistentDataPath = opts.dataDir;
    // Keeps this run, which logs in and loads the front end, from writing to the player's data
    // dir.
    cfg.readOnlyData = true;
    engine::Engine eng(cfg);
    hf::core::installDevicePlugins();
    // Content is registered on this engine before the scene is loaded by name, and the app root
    // exists by then as well.
    registerAllContent(eng);
    hf::core::makeAppRoot(eng);
    eng.loadSceneNow(std::string(hf::core::kFrontEndScene));
    // On failure only standard error is written here: the catalogue is still held in `shown`, so a
    // reader never gets it without "live".
    if (!WaitForInbox(eng)) {
        std::cerr << "hollowfield tables: the backend's inbox was not read (is the backend up?)\n";
        return kExitFailed;
    }
    shown["live"] = LiveOffersJson();
    std::cout << shown.dump(2) << "\n";
    return 0;
}

int tables(const Options& opts) {
    const std::string which = opts.operands.empty() ? std::string() : opts.operands[0];
    // An empty name is let through and later means weapons and dogs together. The names are
    // repeated in the message and in the registration below, so a new table has to be added in all
    // three places.
    if (!which.empty() && which != "weapons" && which != "dogs" && which != "store") {
        std::cerr << "hollowfield tables: no table '" << which << "' (tables: weapons, dogs, store)\n"
                  << usageLine("tables") << "\n";
        return kExitUsage;
    }
    const bool nonPremium = opts.flag("--freemium");
    // Only the store has a live part; a backend config given with weapons or dogs is not used on
    // this path.
    if (which == "store" && !opts.backendConfig.empty()) return liveStore(opts, nonPremium);
    if (which == "store")
        return storetables::DumpCatalogue(nonPremium, opts.resourcesDir, std::cout, std::cerr);
    return weapontables::DumpTables(which, nonPremium, opts.resourcesDir, std::cout, std::cerr);
}

const CommandRegistration reg(
    {"tables",
     "print the weapon and dog tables, or the store catalogue, as JSON: [weapons|dogs|store] [--freemium]",
     {{"--freemium", ""}},
     {"[weapons|dogs|store]"},
     tables,
     "weapons|dogs    only that table (default: both)\n"
     "store           the store catalogue: coin packs, bundles, rare sets, donations, reward bands\n"
     "--freemium      the variants loaded with the freemium features switched off\n"
     "With --backend-config FILE the game logs in first and \"live\" adds what the\n"
     "backend's inbox made live: rare set, donation, coin-store sale, popup rules, ads.\n"
     "A table problem (a missing file, a row the loader reports) is printed on stderr\n"
     "and exits 1."});

}  // namespace
}  // namespace hf::app
