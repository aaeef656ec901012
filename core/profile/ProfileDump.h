#pragma once
// Prints what a save holds: both profile tables (and any kept unusable texts) of the preferences
// store in a data folder, as formatted JSON. Reads only; the device identifier and token-like
// values are shown as "<redacted>".
#include <filesystem>
#include <ostream>

// Builds its own engine on the folder, reading only, so no other engine may be running. Returns the
// process exit code: 0 on success, 1 when the folder does not exist or the save is damaged (the
// damage is reported on err; what could be read is still printed).
int ProfileDump(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err);
