#pragma once
// What the social network's dialogs did since the last call, in a player's words (the logins
// and the invitations the menus led to), for the program's walk through the screens.
#include <ostream>

namespace hf::engagement {
void tellSocialDialogs(std::ostream& out);
}  // namespace hf::engagement
