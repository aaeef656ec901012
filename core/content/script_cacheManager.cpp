/*
 * Turns a pack name into a new instance of that pack's template, and makes the run intro on
 * request. The named loaders all end in LoadBundle, which instantiates anew on each call, so the
 * path members must be filled before awake or any loader runs.
 */
#include "core/content/script_cacheManager.h"

#include "core/Hollowfield.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace {

// Changes only a to z, independent of locale; other bytes pass through.
std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

}  // namespace

void script_cacheManager::awake() {
    if (engine::Engine::current().activeSceneIndex() == 2) LoadDefaultBundle();
}

engine::GameObject* script_cacheManager::LoadAssetBundle(std::string_view name) {
    const std::string pack = upperAscii(name);
    Hollowfield* root = Hollowfield::Instance();
    // The play-through count is tested before the other names, so at zero even "FOOTBALL" or an
    // unknown name yields the default pack. Without an app root the name alone decides.
    if (pack == "DEFAULT" || (root && root->GetPlaythroughs() == 0)) return LoadDefaultBundle();
    if (pack == "FOOTBALL") return LoadFootballBundle();
    if (pack == "WW2") return LoadWW2Bundle();
    return nullptr;
}

engine::GameObject* script_cacheManager::LoadDefaultBundle() {
    return LoadBundle(defaultBundlePath);
}

engine::GameObject* script_cacheManager::LoadFootballBundle() {
    return LoadBundle(footballBundlePath);
}

engine::GameObject* script_cacheManager::LoadWW2Bundle() {
    return LoadBundle(WW2BundlePath);
}

engine::GameObject* script_cacheManager::LoadBundle(const std::string& path) {
    return engine::Engine::current().instantiate(path);
}

engine::GameObject* script_cacheManager::LoadIntroScene() {
    Hollowfield* root = Hollowfield::Instance();
    if (!root || !root->ShouldShowIntroSequence()) return nullptr;
    engine::Engine& e = engine::Engine::current();
    // Checked before instantiating, because the new object's tag is read straight afterwards for
    // the log.
    if (!e.hasTemplate(IntroTemplate)) {
        engine::Log::info("Failed to load intro");
        return nullptr;
    }
    engine::GameObject* intro = e.instantiate(IntroTemplate);
    engine::Log::info("Loaded intro scene with name: " + std::string(IntroTemplate) +
                      " and tag: " + intro->tag());
    return intro;
}
