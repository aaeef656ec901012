#include "core/Content.h"

#include <string>
#include <utility>
#include <vector>

#include "backend/OmbrelManager.h"
#include "backend/Zentro.h"
#include "core/Hollowfield.h"
#include "core/config/ConfigManager.h"
#include "core/content/ZombiePackContent.h"
#include "core/content/script_cacheManager.h"
#include "core/loading/BootHandOff.h"
#include "core/loading/script_asyncLoading.h"
#include "core/loading/script_loader.h"
#include "core/localisation/LocalizedFontManager.h"
#include "core/localisation/StringTable.h"
#include "engagement/BrandIntegrationManager.h"
#include "engagement/FacebookPhotos.h"
#include "engine/Engine.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/StaticRegistry.h"
#include "engine/ui/SpriteText.h"
#include "progression/DailyChallengeManager.h"
#include "progression/SocialManager.h"
#include "progression/script_achievements.h"
#include "progression/script_microgoalManager.h"
#include "progression/script_perkManager.h"
#include "progression/script_unlockManager.h"
#include "run/script_restarter.h"
#include "store/PurchaseManager.h"
#include "weapons/WeaponDLCManager.h"

namespace hf::core {
namespace {

using engine::GameObject;

// The app root object with the long-lived managers it holds.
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
    root.restartManager = &go.addComponent<script_restarter>();
    root.perkManager = &go.addComponent<script_perkManager>();
    root.achievements = &go.addComponent<script_achievements>();
    root.unlockManager = &go.addComponent<script_unlockManager>();
    root.microgoalManager = &go.addComponent<script_microgoalManager>();
    root.socialManager = &go.addComponent<SocialManager>();
    root.dailyChallengeManager = &go.addComponent<DailyChallengeManager>();
    root.weaponDLCManager = &go.addComponent<WeaponDLCManager>();
    root.zentro = &go.addComponent<Zentro>();
    go.addComponent<Tavlin::Ombrel::OmbrelManager>();
    go.addComponent<BrandIntegrationManager>();
    go.addComponent<FacebookPhotos>();
    // Billing starts when the root enables it.
    go.addComponent<GooglePlayPurchaseManager>().setEnabled(false);
    go.addComponent<FacebookPurchaseManager>();
}

std::vector<std::pair<std::string, std::string>>& bootObjects() {
    static std::vector<std::pair<std::string, std::string>> objects;
    return objects;
}

void buildBoot() {
    auto& loader = GameObject::create("Loader").addComponent<script_loader>();
    loader.objects = {std::string(kAppRootTemplate)};
    loader.prefabs = {std::string(kAppRootTemplate)};
    for (const auto& [name, path] : bootObjects()) {
        loader.objects.push_back(name);
        loader.prefabs.push_back(path);
    }
    GameObject::create("BootHandOff").addComponent<BootHandOff>();
}

// The front end; its menus come with the menu screens.
void buildFrontEnd() {
    GameObject::create("GUICamera").addComponent<engine::Camera>().orthographic = true;
}

void buildLoading() {
    GameObject& gui = GameObject::create("GUICamera");
    gui.addComponent<engine::Camera>().orthographic = true;
    GameObject& screen = engine::createChild(gui, "LoadingScreen");
    auto& loading = screen.addComponent<script_asyncLoading>();
    GameObject& label = engine::createChild(screen, "TipLabel");
    loading.textBox = &label.addComponent<engine::SpriteText>();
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

HF_STATIC_RESET(bootObjectList) {
    bootObjects().clear();
}

void addBootObject(std::string name, std::string templatePath) {
    bootObjects().emplace_back(std::move(name), std::move(templatePath));
}

void registerContent(engine::Engine& e) {
    Tavlin::Core::RegisterConfigResources(e.service<engine::ResourceStore>());
    registerZombiePackContent(e);
    e.registerTemplate(std::string(kAppRootTemplate), buildAppRoot);
    e.registerScene(std::string(kBootScene), 0, buildBoot);
    e.registerScene(std::string(kFrontEndScene), 1, buildFrontEnd);
    e.registerScene(std::string(kLoadingScene), kLoadingSceneIndex, buildLoading);
}
}  // namespace hf::core
