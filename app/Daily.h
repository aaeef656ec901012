#pragma once
// The daily challenge as the commands report it.
#include <optional>
#include <string>

#include "core/GameMode.h"

class Hollowfield;

class DailyChallengeManager;

namespace hf::app {
// The mission level: the given one (set and stored by the mission manager) or the saved one.
void restoreMissionLevel(Hollowfield& root, std::optional<int> level);
// Today's challenge mode after the day check on the saved mission level; none (with the reason)
// when there is no challenge today.
std::optional<hf::core::GAME_MODE> dailyChallengeMode(Hollowfield& root, std::string& why);
// "daily challenge 3 (id): KILLS 40 of 100 in MASSACRE, status IN_PROGRESS".
std::string dailyProgressLine(const DailyChallengeManager& dcm);
}  // namespace hf::app
