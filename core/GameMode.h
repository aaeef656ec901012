#pragma once
// The game modes; the app root's (Hollowfield::GAME_MODE) for code that needs no more of the root.
#include "engine/Enum.h"

namespace hf::core {
HF_ENUM(GAME_MODE, int, CLASSIC, HARDCORE, MASSACRE, PITCHBLACK, NUM_MODES)
}  // namespace hf::core
