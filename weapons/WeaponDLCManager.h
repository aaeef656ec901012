#pragma once
// The content source of weapon, menu-image, grave and dog templates, on the app root object.
// Every template comes from the application's own templates under "DLC/": the downloadable
// weapon pack is switched off when the component wakes, so IsDownloaded is always true and the
// backend's pack version numbers change nothing. The pack's address and version are kept for
// the day the pack is switched on.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Enum.h"
#include "engine/Event.h"
#include "engine/Object.h"

class WeaponDLCManager : public engine::Behaviour {
    HF_BEHAVIOUR(WeaponDLCManager, engine::Behaviour)

    HF_NESTED_ENUM(DLCAssetType, int, WEAPON, IMAGE, GRAVE, DOG, NONE)

    // The extension of the engine's content-bundle files.
    static constexpr std::string_view kBundleExtension = ".hfpack";
    // The local folder every template of this source lives under.
    static constexpr std::string_view kLocalRoot = "DLC/";

    // A loaded content bundle: asset name to the template it holds.
    struct ContentBundle {
        std::map<std::string, std::string, std::less<>> assets;
    };
    // A running bundle request.
    struct BundleRequest {
        float progress = 0.0f;  // 0..1
    };

    // Switches the pack off whatever the object carries: local templates only, no waiting for
    // the backend's version numbers.
    void awake() override;

    // The template path of the asset, or "" when there is none. Weapons pass "mesh_" + the
    // row's PrefabName, with "_low" appended on slow devices.
    std::string GetAsset(std::string_view weaponName, DLCAssetType assetType) const;
    // Whether the asset's template exists; for a weapon on a slow device "_low" is appended.
    bool CheckAssetExists(std::string_view assetName, DLCAssetType assetType) const;
    // True while the pack is off.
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
    float GetProgress() const { return www ? www->progress : 0.0f; }
    bool IsDone() const { return downloadFinished; }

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
    // Starts the pack's download. No bundle transport exists: the request is counted and the
    // pack reports ready only when a bundle is handed over (a test sets `bundle` and raises
    // DLCCompleteEvent).
    void DownloadWeaponPack() { ++downloadRequests; }
    int downloadRequests = 0;
    // The splash template the pack brings; empty when none (the built-in splash stays).
    std::string GetSplashPrefab() const { return splashPrefab; }
    std::string splashPrefab;
    // Raised when a bundle has been loaded.
    engine::Event<> DLCCompleteEvent;
    // Folders under "DLC/" by kind; weapons use the tier folders instead.
    std::array<std::string, 5> ReasourcePath{"", "weapon_menu/Weapons/", "weaponsGrave/", "dogs/", ""};

  private:
    const std::string* BundleAsset(std::string_view name) const;
};
