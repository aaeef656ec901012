#pragma once
// The sound clips the game ships: resource "sound_clips", one <clip name=".." length=".."/> per
// clip (length in seconds). Read once per engine on first use.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Audio.h"

namespace hf::core {

// The shipped clip of that name; null, with a warning naming it, when there is none.
engine::AudioClipRef ShippedClip(std::string_view name);
// Whether such a clip ships (no warning).
bool IsShippedClip(std::string_view name);
// Every shipped clip's name, in file order.
const std::vector<std::string>& ShippedClipNames();

}  // namespace hf::core
