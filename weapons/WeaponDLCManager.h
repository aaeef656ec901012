#pragma once
// The content source of weapon, menu-image, grave and dog templates, on the app root object.
// Every template comes from the application's own templates under "DLC/": the downloadable
// weapon pack is switched off when the component wakes, so IsDownloaded is always true and the
// backend's pack version numbers change nothing. The pack can still be downloaded from the menus
// (DownloadWeaponPack, with the downloading popup); a loaded pack serves only the splash template
// while the local templates are read first.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ContentBundles.h"
#include "engine/Enum.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class WeaponDLCManager : public engine::Behaviour {
    HF_BEHAVIOUR(WeaponDLCManager, engine::Behaviour)

    HF_NESTED_ENUM(DLCAssetType, int, WEAPON, IMAGE, GRAVE, DOG, NONE)

    // The extension of the engine's content-bundle files.
    static constexpr std::string_view kBundleExtension = ".hfpack";
    // The local folder every template of this source lives under.
    static constexpr std::string_view kLocalRoot = "DLC/";

    // A loaded content bundle: asset name to the template it holds.
    using ContentBundle = engine::ContentBundle;
    // A running bundle request.
    using BundleRequest = engine::BundleRequest;

    // Switches the pack off whatever the object carries: local templates only, no waiting for
    // the backend's version numbers.
    void awake() override;

    // The template path of the asset, or "" when there is none. Weapons pass "mesh_" + the
    // row's PrefabName, with "_low" appended on slow devices.
    std::string GetAsset(std::string_view weaponName, DLCAssetType assetType) const;
    // Whether the asset's template exists; for a weapon on a slow device "_low" is appended.
    bool CheckAssetExists(std::string_view assetName, DLCAssetType assetType) const;
    // True while the pack is off; else whether the pack's address is cached with `revision`.
    bool IsDownloaded() const;
    // "DLC/" + the tier folder ("weaponsHigh/" or "weaponsLow/") + name for weapons, else
    // "DLC/" + ReasourcePath[kind] + name.
    std::string GetWeaponDLCPath(std::string_view assetName, DLCAssetType assetType) const;
    // debugServerURL in a debug build, else ServerURL.
    const std::string& GetServerURL() const;
    // The pack's address: server, version in decimal, "/", pack name, "A", bundle extension,
    // joined with nothing between them.
    std::string GetBundleURL() const;
    // The backend's pack version numbers ("WeaponDLCVersion", "WeaponDLCRevision"). Logged; they
    // are taken only while downloads wait for them, which the set-up switches off.
    void SetVersionNumbersFromOmbrel(int ver, int rev);
    // A remote-configuration failure of the backend client: the message goes to the log.
    void OnFailedToGetVersionNum(const std::string& message);
    // Progress of the running request, 0 when none runs.
    float GetProgress() const { return www ? www->progress() : 0.0f; }
    bool IsDone() const { return downloadFinished; }
    // The rare set's splash template from a loaded pack (the table's SplashScreenOverride, else
    // the current set's loadingScreenImage); "" when no pack is loaded or it has no such asset.
    std::string GetSplashPrefab() const;
    // Shows the downloading popup and fetches the pack; a call while a fetch runs does nothing.
    void DownloadWeaponPack();

    // ---- routines
    // Waits for the backend's version numbers, then downloads.
    engine::Routine WaitForZentroMessage();
    // Fetches the bundle (from the cache when it holds `revision`); an error is logged and
    // closes the downloading popup when it is on top, a bundle raises DLCCompleteEvent. Either
    // way the attempt ends with downloadFinished.
    engine::Routine DownloadAssetBundleFromURL(std::string bundleURL);
    // Loads the cached pack while the pack is on.
    engine::Routine GetDownloadedBundle();
    engine::Routine CheckForCache();

    bool DLCActive = false;  // the downloadable pack is in use
    std::string weaponPackName;
    std::string ServerURL;
    std::string debugServerURL;
    bool checkResourcesFirst = true;  // read templates from the local resources
    bool versionNumFromOmbrel = false;
    bool WaitForVersionNumber = true;
    bool IsVersionUptoDate = false;
    int dlcVersion = 7;  // pack version, part of the address
    int revision = 3;    // pack revision, the bundle's cache version
    std::shared_ptr<BundleRequest> www;
    bool downloadFinished = false;
    std::shared_ptr<const ContentBundle> bundle;
    // Raised when a bundle has been loaded.
    engine::Event<> DLCCompleteEvent;
    // Folders under "DLC/" by kind; weapons use the tier folders instead.
    std::array<std::string, 5> ReasourcePath{"", "weapon_menu/Weapons/", "weaponsGrave/", "dogs/", ""};

  private:
    const std::string* BundleAsset(std::string_view name) const;
    // The downloading popup, then the fetch.
    void StartDownload();
};
