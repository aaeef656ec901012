/*
 * Reads the clip table on first use and declares each valid row to the engine's resources, which
 * then answer the lookups by name. Each public function calls load() first, so callers need no
 * set-up order; the names kept here serve only the listing.
 */
#include "core/data/SoundClips.h"

#include "core/data/XMLHelpers.h"
#include "core/util/Number.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/StaticRegistry.h"

namespace hf::core {
namespace {

bool g_loaded = false;
std::vector<std::string> g_names;

HF_STATIC_RESET(shippedClips) {
    g_loaded = false;
    g_names.clear();
}

void load() {
    if (g_loaded) return;
    // Set before the read, so a table that fails to load is not tried again until the reset clears
    // the flag.
    g_loaded = true;
    XMLHelpers::ForEachRow("sound_clips", [](const pugi::xml_node& n) {
        const std::string name = n.attribute("name").value();
        const float length = hf::parseFloat(n.attribute("length").value()).value_or(0.0f);
        if (name.empty() || length <= 0.0f) {
            engine::Log::error("[sound_clips] a clip needs a name and a length above 0: \"" + name + "\"");
            return;
        }
        engine::Resources::declareClip(name, length);
        g_names.push_back(name);
    });
}

}  // namespace

engine::AudioClipRef ShippedClip(std::string_view name) {
    load();
    engine::AudioClipRef c = engine::Resources::clip(name);
    if (!c) engine::Log::warning("the sound \"" + std::string(name) + "\" is not a shipped clip");
    return c;
}

bool IsShippedClip(std::string_view name) {
    load();
    return engine::Resources::clip(name) != nullptr;
}

const std::vector<std::string>& ShippedClipNames() {
    load();
    return g_names;
}

}  // namespace hf::core
