#pragma once
// The weapon and dog tables as JSON, for checking content without reading the XML: every loaded
// row in row order with every field, plus the table's counters.
#include <filesystem>
#include <iosfwd>
#include <string_view>

namespace weapontables {

// "weapons", "dogs", or "" for both. With nonPremium the variants that load while the app root
// switches the freemium features off. The tables are read from the resources folder given, the
// shipped one when it is empty. Problems of the table (a missing or malformed file, rows the
// loader reports) go to err after the JSON; the result is 0 only when there were none.
int DumpTables(std::string_view which, bool nonPremium, const std::filesystem::path& resources,
               std::ostream& out, std::ostream& err);

}  // namespace weapontables
