/*
 * Turns asset names into template paths and runs the fetches of the weapon pack. Lookups answer at
 * once, from the engine's templates or from the loaded bundle's asset map. The fetches are
 * routines: they wait for the bundle cache, publish their request in www so progress can be
 * polled, and store the bundle before raising DLCCompleteEvent. The address contains dlcVersion
 * and the cache is asked with revision, so both numbers must be settled before a fetch starts.
 */
#include "weapons/WeaponDLCManager.h"

#include "core/Hollowfield.h"
#include "engagement/analytics/FunnelEventManager.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "store/SpecialsData.h"
#include "ui/popups/SmallPopups.h"
#include "ui/popups/script_popupManager.h"

namespace {
bool internetReachable() {
    return engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
}

engine::ContentBundleCache& cache() {
    return engine::ContentBundleCache::current();
}
}  // namespace

void WeaponDLCManager::awake() {
    DLCActive = false;
    WaitForVersionNumber = false;
    checkResourcesFirst = true;
}

std::string WeaponDLCManager::GetWeaponDLCPath(std::string_view assetName, DLCAssetType assetType) const {
    std::string path(kLocalRoot);
    if (assetType == DLCAssetType::WEAPON) {
        // On a fast device "mesh_Axe" becomes "DLC/weaponsHigh/mesh_Axe"; a GRAVE asset "g1" takes
        // the other branch and becomes "DLC/weaponsGrave/g1".
        path += Hollowfield::deviceFast ? "weaponsHigh/" : "weaponsLow/";
    } else {
        const auto kind = std::size_t(assetType);
        // A kind outside the table, a negative one included since the cast makes it huge, adds no
        // folder.
        if (kind < ReasourcePath.size()) path += ReasourcePath[kind];
    }
    path += assetName;
    return path;
}

// The pointer leads into the bundle's own map, so it must be copied or dropped before bundle is
// replaced.
const std::string* WeaponDLCManager::BundleAsset(std::string_view name) const {
    if (!bundle) return nullptr;
    const auto it = bundle->assets.find(name);
    return it == bundle->assets.end() ? nullptr : &it->second;
}

std::string WeaponDLCManager::GetAsset(std::string_view weaponName, DLCAssetType assetType) const {
    // This mode is final: a missing local template gives "" without a look into the bundle.
    if (checkResourcesFirst) {
        std::string path = GetWeaponDLCPath(weaponName, assetType);
        return engine::Engine::current().hasTemplate(path) ? path : std::string();
    }
    if (!IsDownloaded()) return {};
    engine::Log::info("Trying to load " + std::string(weaponName) + " from the weapons DLC bundle");
    if (const std::string* asset = BundleAsset(weaponName)) return *asset;
    if (bundle)
        for (const auto& [name, path] : bundle->assets) engine::Log::info("Bundle contents: " + name);
    return {};
}

bool WeaponDLCManager::CheckAssetExists(std::string_view assetName, DLCAssetType assetType) const {
    if (checkResourcesFirst) {
        std::string name(assetName);
        // Only the local branch adds the suffix; the bundle lookup below takes the name as it was
        // passed.
        if (assetType == DLCAssetType::WEAPON && !Hollowfield::deviceFast) name += "_low";
        return engine::Engine::current().hasTemplate(GetWeaponDLCPath(name, assetType));
    }
    return IsDownloaded() && BundleAsset(assetName) != nullptr;
}

bool WeaponDLCManager::IsDownloaded() const {
    // While the pack is off this is true without asking the cache, so true does not mean that
    // bundle is set; callers test bundle separately.
    return !DLCActive || cache().isVersionCached(GetBundleURL(), revision);
}

const std::string& WeaponDLCManager::GetServerURL() const {
    return engine::AppInfo::current().isDebugBuild() ? debugServerURL : ServerURL;
}

std::string WeaponDLCManager::GetBundleURL() const {
    // With server "S/", version 7 and pack "guns" this gives "S/7/gunsA.hfpack", so the server
    // text must bring its own closing slash.
    return GetServerURL() + std::to_string(dlcVersion) + "/" + weaponPackName + "A" +
           std::string(kBundleExtension);
}

void WeaponDLCManager::SetVersionNumbersFromOmbrel(int ver, int rev) {
    engine::Log::info("DLCVersion: Received from Zentro: ver: " + std::to_string(ver) +
                      " rev: " + std::to_string(rev));
    // Leaving here also leaves versionNumFromOmbrel unset, so a routine waiting on it would not go
    // on.
    if (!WaitForVersionNumber) return;
    if (ver == dlcVersion && rev == revision) {
        engine::Log::info("DLCVersion: the version is up to date, use cached data!");
        IsVersionUptoDate = true;
    }
    if (IsVersionUptoDate) startRoutine(GetDownloadedBundle(), "GetDownloadedBundle");
    // WaitForZentroMessage waits for this flag and then builds the address from the two numbers
    // stored next.
    versionNumFromOmbrel = true;
    dlcVersion = ver;
    revision = rev;
}

void WeaponDLCManager::OnFailedToGetVersionNum(const std::string& message) {
    engine::Log::info(message);
}

std::string WeaponDLCManager::GetSplashPrefab() const {
    if (!IsDownloaded()) return {};
    const SpecialsData& sets = SpecialsData::Instance();
    std::string name = sets.SplashScreenOverride;
    // The override wins; the current set is asked only when there is none, and it may be null.
    if (name.empty())
        if (const SpecialsData::Data* set = sets.GetRareSetData()) name = set->loadingScreenImage;
    engine::Log::info("Trying to load " + name + " from the weapons DLC bundle");
    if (!bundle) {
        engine::Log::info("Bundle not yet loaded");
        return {};
    }
    const std::string* asset = BundleAsset(name);
    return asset ? *asset : std::string();
}

void WeaponDLCManager::DownloadWeaponPack() {
    // Two fetches at once would share one request slot and close the popup at the first end.
    if (www && !www->isDone()) {
        engine::Log::info("DLCVersion: the weapon pack is already downloading");
        return;
    }
    downloadFinished = false;
    // Without a connection the numbers could not arrive and the wait would not end, so the fetch
    // then starts with the stored ones.
    if (WaitForVersionNumber && internetReachable()) {
        engine::Log::info("DLCVersion: Waiting for the version numbers from ombrel!");
        startRoutine(WaitForZentroMessage(), "WaitForZentroMessage");
    } else {
        engine::Log::info("DLCVersion: We don't want to wait for version number. download it NOW!");
        StartDownload();
    }
    FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 1);
}

void WeaponDLCManager::StartDownload() {
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->LaunchPopup(script_popupManager::POPUPS::DOWNLOADING_POPUP, true);
    // The address is fixed at this moment; later changes to dlcVersion do not reach the running
    // fetch.
    startRoutine(DownloadAssetBundleFromURL(GetBundleURL()), "DownloadAssetBundleFromURL");
}

engine::Routine WeaponDLCManager::WaitForZentroMessage() {
    co_await engine::until([this] { return versionNumFromOmbrel; });
    engine::Log::info("DLCVersion: version number arrived from ombrel.");
    StartDownload();
}

// The address is taken by value because the routine lives on across its waits, after the caller's
// temporary string is gone.
engine::Routine WeaponDLCManager::DownloadAssetBundleFromURL(std::string bundleURL) {
    while (!cache().ready) {
        engine::Log::info("Caching not ready, waiting");
        co_await engine::nextFrame();
    }
    std::shared_ptr<BundleRequest> request = cache().loadFromCacheOrDownload(bundleURL, revision);
    www = request;
    co_await engine::waitFor(request);
    if (!request->error().empty()) {
        engine::Log::error("WeaponDLCManager: Weapon Pack Download ERROR = " + request->error());
        DownloadingPopup::DismissIfOnTop();
    } else {
        // Stored before the event, so its handlers can already look up assets.
        bundle = request->bundle();
        DLCCompleteEvent.invoke();
    }
    // Set after a failure too: IsDone tells that the attempt ended, not that a bundle is there.
    downloadFinished = true;
    www.reset();
}

engine::Routine WeaponDLCManager::GetDownloadedBundle() {
    if (!DLCActive) co_return;
    const std::string url = GetBundleURL();
    while (!cache().ready) {
        engine::Log::info("Caching not ready, waiting");
        co_await engine::nextFrame();
    }
    engine::Log::info("Loading bundle from cache");
    std::shared_ptr<BundleRequest> request = cache().loadFromCacheOrDownload(url, revision);
    www = request;
    co_await engine::waitFor(request);
    if (!request->error().empty()) {
        engine::Log::error("Weapon DLC loading failed");
    } else {
        bundle = request->bundle();
        DLCCompleteEvent.invoke();
    }
    // Unlike the download, this path leaves downloadFinished and the popup untouched.
    www.reset();
}

engine::Routine WeaponDLCManager::CheckForCache() {
    while (!cache().ready) {
        engine::Log::info("Caching not ready, waiting");
        co_await engine::nextFrame();
    }
    // IsDownloaded is also true with the pack off; the started routine then ends at its first
    // test.
    if (IsDownloaded()) startRoutine(GetDownloadedBundle(), "GetDownloadedBundle");
}
