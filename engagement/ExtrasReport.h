#pragma once
// What the device login and the cross-promotion did since the last call, in a player's words, for
// the program's walk through the screens. No token, device code or reply text is ever noted.
#include <ostream>
#include <string>

namespace hf::engagement {
void reportExtras(std::string line);
// Writes and forgets the lines noted since the last call.
void tellExtras(std::ostream& out);
}  // namespace hf::engagement
