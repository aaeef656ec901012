#pragma once
// What analytics asks of the game. Analytics sits below the game folders and includes none of
// them; the game installs these with HF_INSTALL_HOOKS (engagement/AnalyticsHooks.cpp). A hook
// nobody installed gives its type's default value.
#include <cstdint>
#include <optional>

#include "core/app/Hooks.h"
#include "engine/Event.h"

namespace engine {
class GameObject;
}

namespace hf::analytics::hooks {

// The run statistics every event carries; none while no statistics exist.
struct RunCounts {
    int timesFinished = 0;
    int timesStarted = 0;
    int bestDistance = 0;
    int totalTime = 0;
};
inline constinit core::Hook<std::optional<RunCounts>()> runCounts{"analytics run counts"};
// The mission level; 0 without a mission manager.
inline constinit core::Hook<int()> missionLevel{"analytics mission level"};
// Whether the mode with this unlock index is open; false without an unlock manager.
inline constinit core::Hook<bool(int)> modeUnlocked{"analytics mode unlocked"};
// The backend's user id; none without a backend client.
inline constinit core::Hook<std::optional<std::int64_t>()> backendUserId{"analytics backend user id"};
// A run is being played; the results flow is showing.
inline constinit core::Hook<bool()> runGoing{"analytics run going"};
inline constinit core::Hook<bool()> resultsShowing{"analytics results showing"};
// The dismissal event of the popup on this object; null when it carries none.
inline constinit core::Hook<engine::Event<>*(engine::GameObject&)> popupDismissed{
    "analytics popup dismissed"};

}  // namespace hf::analytics::hooks
