#pragma once
// The store catalogue as JSON, for checking content without reading the XML: the coin packs with
// their store codes and coins, the bundles, the rare sets, the donation campaigns and the run
// reward bands, every loaded row in row order.
#include <filesystem>
#include <iosfwd>

namespace storetables {

// With nonPremium the variants that load while the app root switches the freemium features off.
// The tables are read from the resources folder given, the shipped one when it is empty.
// Problems of the tables (a missing or malformed file, rows the loaders refuse) go to err after
// the JSON; the result is 0 only when there were none.
int DumpCatalogue(bool nonPremium, const std::filesystem::path& resources, std::ostream& out,
                  std::ostream& err);

}  // namespace storetables
