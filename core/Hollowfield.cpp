/*
 * Runs the application's start-up from the first root that wakes and keeps the state that outlives
 * a scene. awake claims the single instance, configures storage, then reads device facts, runs
 * InitialSetup and calls the subsystem hooks, in that order because later steps read what earlier
 * ones prepared. Device tier and zombie pack are restored from the local profile and written back
 * by their setters. Managers of other subsystems sit in a list searched by key, through free
 * functions that fall back to the live instance.
 */
#include "core/Hollowfield.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "core/app/Application.h"
#include "core/app/Hooks.h"
#include "core/app/Parameters.h"
#include "core/content/script_cacheManager.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "core/storage/KeyValueStorage.h"
#include "core/util/ShaderConst.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "engine/StaticRegistry.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteUIManager.h"

namespace hooks = hf::core::hooks;

namespace {
engine::Ref<Hollowfield> s_instance;
}  // namespace

bool Hollowfield::deviceFast = true;

// These statics outlive an engine, so they return to their starting values here; otherwise the
// next engine would inherit the last device tier.
HF_STATIC_RESET(hollowfieldInstance) {
    s_instance.reset();
    Hollowfield::deviceFast = true;
}

Hollowfield* Hollowfield::Instance() {
    return s_instance.get();
}

namespace {

using Tavlin::Core::Storage::KeyValueStorage;

// The storage the app root configured ends with its engine, so the next engine (an app restart,
// the next test) replays the file again.
class AppRootStorage : public engine::Service {
  public:
    // True only when configureStorage set the storage up. A storage that was in use before the
    // root woke belongs to someone else, and shutdown leaves it alone.
    bool owned = false;
    void shutdown() override {
        if (!owned) return;
        owned = false;
        // An instance exists only once something has used the storage, so a configured but unused
        // one has nothing to dispose of. The empty configuration then replaces this engine's paths
        // and pause hook.
        if (KeyValueStorage::HasInstance()) KeyValueStorage::Instance().Dispose();
        KeyValueStorage::Configure({});
    }
};

// Configures the journal in the persistent data folder, with the pause signal, unless the
// storage is already in use.
void configureStorage() {
    if (KeyValueStorage::HasInstance()) return;
    Tavlin::Core::Storage::KeyValueStorageConfig config;
    config.persistentDataPath = engine::Paths::persistentDataPath().string();
    config.fileSystem = engine::Engine::current().config().fileSystem;
    config.readOnly = engine::Engine::current().config().readOnlyData;
    config.subscribeToPause = &Tavlin::Core::Application::SubscribeScoped;
    KeyValueStorage::Configure(std::move(config));
    engine::Engine::current().service<AppRootStorage>().owned = true;
}

// Both limits are exclusive: 1800 MB is not low memory, and major version 9 is not too old.
constexpr int kSlowMemoryMB = 1800;
constexpr int kFirstFastAndroid = 9;

// The major version in an Android description ("Android OS 8.1.0 / API-27": 8), from the
// first point-separated piece of its third word; none when that is missing or not a number.
std::optional<int> androidMajorVersion(std::string_view description) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < description.size()) {
        while (at < description.size() && description[at] == ' ') ++at;
        // With no further space, find returns npos and min turns that into the end of the text.
        // After trailing spaces, end equals at, so no empty word is added.
        const std::size_t end = std::min(description.find(' ', at), description.size());
        if (end > at) words.push_back(description.substr(at, end - at));
        at = end;
    }
    if (words.size() < 3) return std::nullopt;
    // Without a point, find gives npos and the whole word is kept, so "9" works as well as
    // "8.1.0".
    const std::string_view piece = words[2].substr(0, words[2].find('.'));
    int value = 0;
    auto [p, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The number must fill the whole piece: "8" passes, while "8x", an empty piece or a value too
    // large for int gives none.
    if (piece.empty() || ec != std::errc{} || p != piece.data() + piece.size()) return std::nullopt;
    return value;
}

}  // namespace

void Hollowfield::awake() {
    gameObject().dontDestroyOnLoad();
    if (s_instance && s_instance.get() != this) {
        // A second root (the boot scene loaded again): it goes and touches nothing.
        engine::destroy(gameObject());
        return;
    }
    // The instance is set before any start-up step, so a manager look-up without an explicit root
    // already finds this one.
    s_instance = this;
    // This has to come before Parameters and the profile touch the storage: once an instance
    // exists, configureStorage returns without applying the data folder or the pause signal.
    configureStorage();
    // The device facts: the storage's first use and this session's count.
    Tavlin::Core::Parameters::Instance();
    InitialSetup();
    hooks::loadWeaponTable(*this);
    hooks::findBackendManagers(*this);
    hooks::findBrandIntegration(*this);
    hooks::ensurePurchases(*this);
    hooks::loadStoreCatalogue(*this);
    hooks::validateAds(*this);
    // The start-up's records (the session count among them) survive a crash from here on.
    KeyValueStorage::FlushIfOpen();
}

void Hollowfield::onEnable() {
    // The flag is never cleared, so disabling and enabling the root again does not repeat this.
    // The second test keeps out a duplicate root that awake has already sent away.
    if (firstActiveDone_ || s_instance.get() != this) return;
    firstActiveDone_ = true;
    engine::Time::setTargetFrameRate(60);
    introShown = false;
    hooks::initInterstitials();
}

void Hollowfield::InitialSetup() {
    using PP = PlayerProfile;
    playthroughs = PP::GetInt(PP::CloudId::PLAYTHROUGHS);
    engine::Log::info("Playthroughs: " + std::to_string(playthroughs));
    if (strings) strings->Init();

    const engine::RenderSettings& render = engine::RenderSettings::current();
    const float s = render.fogStartDistance;
    const float e = render.fogEndDistance;
    engine::ShaderGlobals& globals = engine::ShaderGlobals::current();
    // Start and length are published in two forms. For fog from 10 to 50 the squared pair is 100
    // and 2400, the linear pair 10 and 40. A length is the end minus the start in its own form, so
    // 2400 is not 40 squared.
    globals.setFloat(ShaderConst::FOG_START(), s * s);
    globals.setFloat(ShaderConst::FOG_lENGTH(), e * e - s * s);
    globals.setFloat(ShaderConst::FOG_START_LINEAR(), s);
    globals.setFloat(ShaderConst::FOG_LENGTH_LINEAR(), e - s);
    globals.setColor(ShaderConst::FOG_COLOR(), render.fogColor);

    DecideDeviceTier();
    storeMenu = 6;
    leaderBoard = 0;
    RestoreZombiePack();
    hooks::initControllerInput(*this);
    hooks::addLeaderboards(*this);
    hooks::addNotifications(*this);
}

void Hollowfield::DecideDeviceTier() {
    using PP = PlayerProfile;
    const engine::AppInfo& app = engine::AppInfo::current();
    const bool lowMemory = app.systemMemoryMB < kSlowMemoryMB;
    // A stored tier wins over detection, with one exception: a device low on memory is never left
    // fast, and the stored value is corrected to 0.
    if (PP::HasLocalKey(PP::LocalId::HIGH_DETAIL)) {
        deviceFast = PP::GetLocalInt(PP::LocalId::HIGH_DETAIL) > 0;
        if (lowMemory && deviceFast) {
            deviceFast = false;
            PP::SetLocalInt(PP::LocalId::HIGH_DETAIL, 0);
        }
    } else {
        deviceFast = !lowMemory;
        if (deviceFast && app.platform() == engine::RuntimePlatform::Android) {
            // A description that names no version counts as a fast device.
            const std::optional<int> major = androidMajorVersion(app.operatingSystem);
            // "Android OS 8.1.0 / API-27" yields 8, which is below 9, so the device counts as
            // slow.
            if (major && *major < kFirstFastAndroid) deviceFast = false;
            if (app.processorCount == 1) deviceFast = false;
        }
        // Storing the result means later starts take the branch above, where only the memory check
        // is repeated, not the version and processor checks.
        PP::SetLocalInt(PP::LocalId::HIGH_DETAIL, deviceFast ? 1 : 0);
    }
    if (!deviceFast) engine::QualitySettings::current().maximumLODLevel = 1;
}

void Hollowfield::RestoreZombiePack() {
    using PP = PlayerProfile;
    if (PP::HasLocalKey(PP::LocalId::ZOMBIE_PACK_CURRENT)) {
        const std::string stored = PP::GetLocalString(PP::LocalId::ZOMBIE_PACK_CURRENT);
        // Without a pack loader the stored name is taken unchecked; with one, the bundle must be
        // in the cache.
        if (!cacheManager || cacheManager->IsBundleCached(stored)) {
            zombiePack = stored;
            engine::Log::info("Loaded zombie pack from profile: " + zombiePack);
            return;
        }
    }
    // The fallback is not written to the profile, so the stored choice stays and is used again at
    // a later start once its bundle is cached.
    zombiePack = "Default";
    engine::Log::info("Loaded default zombie pack from profile");
}

void Hollowfield::SetZombiePack(const std::string& name) {
    // Listeners run while zombiePack still holds the old name, so they can compare the two.
    // Setting the same name again raises nothing but is still stored.
    if (name != zombiePack) OnZombiePackChanged.invoke(name);
    zombiePack = name;
    PlayerProfile::SetLocalString(PlayerProfile::LocalId::ZOMBIE_PACK_CURRENT, zombiePack);
}

void Hollowfield::SetDeviceFast(bool fast) {
    deviceFast = fast;
    PlayerProfile::SetLocalInt(PlayerProfile::LocalId::HIGH_DETAIL, fast ? 1 : 0);
    // Unlike the start-up, which only ever sets the cap, this also lifts it when the device is
    // switched back to fast.
    engine::QualitySettings::current().maximumLODLevel = fast ? 0 : 1;
}

void Hollowfield::SetupPurchases() {
    hooks::setupPurchases(*this);
}

namespace hf::core::detail {

// Keys are compared by address, so look-up and registration must use the same key object. The
// result is null without a root, for an unknown key, or when the registered manager is gone.
engine::Behaviour* findManager(const Hollowfield* root, const void* key) {
    if (!root) root = s_instance.get();
    if (!root) return nullptr;
    for (const Hollowfield::Manager& m : root->managers_)
        if (m.key == key) return m.ref.get();
    return nullptr;
}

void addManager(Hollowfield& root, const void* key, engine::Behaviour& manager) {
    // There is at most one entry per key: registering again redirects the existing entry, so a
    // look-up never meets a stale duplicate.
    for (Hollowfield::Manager& m : root.managers_) {
        if (m.key == key) {
            m.ref = &manager;
            return;
        }
    }
    root.managers_.push_back({key, &manager});
}

void removeManager(Hollowfield& root, const void* key) {
    std::erase_if(root.managers_, [key](const Hollowfield::Manager& m) { return m.key == key; });
}

}  // namespace hf::core::detail

bool Hollowfield::InFrontEnd() {
    return engine::Engine::current().activeSceneName() == "UI";
}

bool Hollowfield::CanHitBack() {
    // The order matters: while input is blocked the popup hook is not called at all, so a popup
    // cannot consume the back key.
    if (engine::SpriteUIManager::current().blockInput) return false;
    return !hooks::popupTakesBack();
}

std::optional<std::string> Hollowfield::GetCurrentMenuPanelName() {
    // The panel manager is searched for only while the reference is empty, so a failed search is
    // tried again on the next call.
    if (!panelManager_) {
        if (engine::GameObject* gui = engine::GameObject::find("GUICamera"))
            panelManager_ = gui->getComponentInChildren<engine::SpritePanelManager>(true);
    }
    if (!panelManager_) return std::nullopt;
    engine::SpritePanel* panel = panelManager_->currentPanel();
    if (!panel) return std::nullopt;
    return panel->gameObject().name();
}

void Hollowfield::Reset() {
    introShown = false;
    // Only the copy on the root is cleared here; the rest of the progress is left to the hook.
    playthroughs = 0;
    hooks::resetProgress(*this);
}

void Hollowfield::OnFacebookProfileLoad() {
    engine::Log::info("[Facebook] Profile loaded");
    playthroughs = PlayerProfile::GetInt(PlayerProfile::CloudId::PLAYTHROUGHS);
}

void Hollowfield::PlaythroughFinished() {
    // Counts from the profile, not from the field, which may be out of date: with 4 in the profile
    // and 0 in the field, both end at 5.
    playthroughs = PlayerProfile::GetInt(PlayerProfile::CloudId::PLAYTHROUGHS) + 1;
    PlayerProfile::SetInt(PlayerProfile::CloudId::PLAYTHROUGHS, playthroughs);
}

bool Hollowfield::HasCompleteFirstGameRun() const {
    // The weapon hook is asked only when at least one play-through is counted.
    return playthroughs != 0 && hooks::firstWeaponUnlocked(*this);
}

void Hollowfield::AnalyticsSendPlayerData() {
    using Tavlin::Core::Parameters;
    hooks::UserInfo info;
    info.device = Parameters::DeviceName();
    info.platform = engine::RuntimePlatformName(engine::AppInfo::current().platform());
    info.os = Parameters::OS();
    info.version = version;
    info.locale = Parameters::Locale();
    hooks::sendUserInfo(info);
}
