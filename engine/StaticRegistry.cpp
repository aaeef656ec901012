/*
 * Collects reset callbacks in one list and runs them in the order they were added.
 */
#include "engine/StaticRegistry.h"

#include <vector>

namespace engine {
namespace {
// Built on first use, so a registration during static initialisation finds it ready.
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> r;
    return r;
}
}  // namespace

void StaticRegistry::add(std::function<void()> reset) { resets().push_back(std::move(reset)); }

void StaticRegistry::resetAll() {
    for (auto& r : resets()) r();
}

}  // namespace engine
