#include "weapons/WeaponDLCManager.h"

#include "core/Hollowfield.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"

void WeaponDLCManager::awake() {
    DLCActive = false;
    WaitForVersionNumber = false;
    checkResourcesFirst = true;
}

std::string WeaponDLCManager::GetWeaponDLCPath(std::string_view assetName, DLCAssetType assetType) const {
    std::string path(kLocalRoot);
    if (assetType == DLCAssetType::WEAPON) {
        path += Hollowfield::deviceFast ? "weaponsHigh/" : "weaponsLow/";
    } else {
        const auto kind = std::size_t(assetType);
        if (kind < ReasourcePath.size()) path += ReasourcePath[kind];
    }
    path += assetName;
    return path;
}

const std::string* WeaponDLCManager::BundleAsset(std::string_view name) const {
    if (!bundle) return nullptr;
    const auto it = bundle->assets.find(name);
    return it == bundle->assets.end() ? nullptr : &it->second;
}

std::string WeaponDLCManager::GetAsset(std::string_view weaponName, DLCAssetType assetType) const {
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
        if (assetType == DLCAssetType::WEAPON && !Hollowfield::deviceFast) name += "_low";
        return engine::Engine::current().hasTemplate(GetWeaponDLCPath(name, assetType));
    }
    return IsDownloaded() && BundleAsset(assetName) != nullptr;
}

bool WeaponDLCManager::IsDownloaded() const {
    // With the pack on, only a loaded bundle counts: this engine keeps no bundle cache to ask.
    return !DLCActive || bundle != nullptr;
}

const std::string& WeaponDLCManager::GetServerURL() const {
    return engine::AppInfo::current().isDebugBuild() ? debugServerURL : ServerURL;
}

std::string WeaponDLCManager::GetBundleURL() const {
    return GetServerURL() + std::to_string(dlcVersion) + "/" + weaponPackName + "A" +
           std::string(kBundleExtension);
}

void WeaponDLCManager::SetVersionNumbersFromOmbrel(int ver, int rev) {
    engine::Log::info("DLCVersion: Received from Zentro: ver: " + std::to_string(ver) +
                      " rev: " + std::to_string(rev));
    if (!WaitForVersionNumber) return;
    if (ver == dlcVersion && rev == revision) {
        engine::Log::info("DLCVersion: the version is up to date, use cached data!");
        IsVersionUptoDate = true;
    }
    versionNumFromOmbrel = true;
    dlcVersion = ver;
    revision = rev;
}

void WeaponDLCManager::OnFailedToGetVersionNum(const std::string& message) {
    engine::Log::info(message);
}
