/*
 * Tells an engine how to build the core scenes and the app root, and holds the builders it runs
 * for them. registerContent hands over configuration resources, zombie packs, the root template
 * and three scenes. The boot builder gives a loader the names and templates of the persistent
 * objects: the app root first, then whatever addBootObject has collected. That list is shared
 * static state, so additions must come before the boot scene is built, and it is emptied on a
 * static reset. Parts that belong to other subsystems are reached through hooks.
 */
#include "core/Content.h"

#include <string>
#include <utility>
#include <vector>

#include "core/Hollowfield.h"
#include "core/app/Hooks.h"
#include "core/config/ConfigManager.h"
#include "core/content/ZombiePackContent.h"
#include "core/content/script_cacheManager.h"
#include "core/loading/BootHandOff.h"
#include "core/loading/script_asyncLoading.h"
#include "core/loading/script_loader.h"
#include "core/localisation/LocalizedFontManager.h"
#include "core/localisation/StringTable.h"
#include "engine/Engine.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/StaticRegistry.h"
#include "engine/ui/SpriteText.h"

namespace hf::core {
namespace {

using engine::GameObject;

// A function-local static exists from its first use, so callers need not care about the order in
// which static objects are initialised.
std::vector<std::pair<std::string, std::string>>& bootObjects() {
    static std::vector<std::pair<std::string, std::string>> objects;
    return objects;
}

void buildBoot() {
    auto& loader = GameObject::create("Loader").addComponent<script_loader>();
    // The two lists run in parallel: prefabs[i] is the template for the object named objects[i].
    // Always push to both. The app root uses the same text for its name and its template.
    loader.objects = {std::string(kAppRootTemplate)};
    loader.prefabs = {std::string(kAppRootTemplate)};
    for (const auto& [name, path] : bootObjects()) {
        loader.objects.push_back(name);
        loader.prefabs.push_back(path);
    }
    // The hand-off object is the fallback, made only when the hook reports that it added no boot
    // flow of its own.
    if (!hooks::addBootFlow()) GameObject::create("BootHandOff").addComponent<BootHandOff>();
}

// The orthographic camera every sprite UI of a scene hangs under.
GameObject& buildUICamera(float inputLockSeconds) {
    GameObject& gui = GameObject::create("GUICamera");
    gui.addComponent<engine::Camera>().orthographic = true;
    hooks::addUICamera(gui, inputLockSeconds);
    return gui;
}

// The front end; its panels come from the menu screens.
void buildFrontEnd() {
    hooks::buildFrontEnd(buildUICamera(0.0f));
}

// Nothing on the loading screen takes a tap, so its input is never locked.
void buildLoading() {
    GameObject& gui = buildUICamera(0.0f);
    GameObject& screen = engine::createChild(gui, "LoadingScreen");
    auto& loading = screen.addComponent<script_asyncLoading>();
    GameObject& label = engine::createChild(screen, "TipLabel");
    loading.textBox = &label.addComponent<engine::SpriteText>();
    // The label starts inactive; the loading script still reaches it through textBox, set above.
    label.setActive(false);
    GameObject& spinner = engine::createChild(screen, "Spinner");
    auto& wheel = spinner.addComponent<engine::Renderer>();
    wheel.meshName = "spinner";
    wheel.setSharedMaterial(engine::Material::create("spinner"));
    loading.spinner = &spinner;
    loading.numTips = 8;
    loading.spinRate = 12.0f;
    loading.segments = 12.0f;
}

}  // namespace

// Without this, entries added for one engine would be added again for the next and appear twice in
// the loader's lists.
HF_STATIC_RESET(bootObjectList) {
    bootObjects().clear();
}

void addBootObject(std::string name, std::string templatePath) {
    bootObjects().emplace_back(std::move(name), std::move(templatePath));
}

// Core's own managers are added and linked to the root's fields first, so the hooks that follow
// receive a root whose strings, fontManager and cacheManager are already set.
void buildAppRoot(GameObject& go) {
    auto& root = go.addComponent<Hollowfield>();
    root.version = "1.0.0";
    auto& strings = go.addComponent<StringTable>();
    strings.languageDefinitions = StringTable::ShippedLanguages();
    strings.baseStringTableName = std::string(StringTable::kShippedBaseName);
    root.strings = &strings;
    root.fontManager = &go.addComponent<LocalizedFontManager>();
    auto& packs = go.addComponent<script_cacheManager>();
    packs.defaultBundlePath = std::string(kDefaultPackPath);
    packs.footballBundlePath = std::string(kFootballPackPath);
    packs.WW2BundlePath = std::string(kWW2PackPath);
    root.cacheManager = &packs;
    hooks::addRunManagers(root);
    hooks::addProgressionManagers(root);
    hooks::addWeaponContent(root);
    hooks::addBackendClient(root);
    hooks::addEngagementManagers(root);
    hooks::addPurchaseManagers(root);
}

Hollowfield& makeAppRoot(engine::Engine& e) {
    // The same guard stands in registerContent, so the template is registered once whichever of
    // the two runs first.
    if (!e.hasTemplate(kAppRootTemplate)) e.registerTemplate(std::string(kAppRootTemplate), buildAppRoot);
    // Call this while no other root is live: a second root destroys its own object when it wakes,
    // and the returned reference points into that object.
    return *e.instantiate(kAppRootTemplate)->getComponent<Hollowfield>();
}

void registerZombiePackContent(engine::Engine& e) {
    hooks::registerZombiePacks(e);
}

void registerContent(engine::Engine& e) {
    Tavlin::Core::RegisterConfigResources(e.service<engine::ResourceStore>());
    registerZombiePackContent(e);
    if (!e.hasTemplate(kAppRootTemplate)) e.registerTemplate(std::string(kAppRootTemplate), buildAppRoot);
    e.registerScene(std::string(kBootScene), 0, buildBoot);
    e.registerScene(std::string(kFrontEndScene), 1, buildFrontEnd);
    // The index comes from the shared constant, 3, and does not follow on from the front end's 1.
    e.registerScene(std::string(kLoadingScene), kLoadingSceneIndex, buildLoading);
}
}  // namespace hf::core
