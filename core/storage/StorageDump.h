#pragma once
// `hollowfield storage dump FILE [--key-hex HEX]`: replays a journal file without changing it and
// prints the key space as one JSON object, keys sorted, each entry tagged with its kind.
#include <optional>
#include <ostream>
#include <string>

namespace Tavlin::Core::Storage {

// stdout: {"key":{"t":"Int32","v":5},"list":{"t":"List","v":[...]},"dict":{"t":"Dictionary","v":{...}}}
// stderr: one line with the records verified, the bytes skipped and why replay ended.
// Returns 0 when every record verified, 1 when replay stopped early (a damaged tail, another key;
// what verified is still printed), 2 when the file cannot be opened, has a bad header, or the key
// is not hexadecimal. Without keyHex the configured key is used.
int storageDump(const std::string& file, std::optional<std::string> keyHex, std::ostream& out,
                std::ostream& err);

}  // namespace Tavlin::Core::Storage
