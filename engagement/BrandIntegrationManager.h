#pragma once
// The sponsored brand campaign, on the app root. A campaign is a content bundle fetched through
// the engine's bundle cache (which checks its CRC and address); it carries the settings text
// "BrandIntegrationConfig" (JSON, pictures named by the bundle's PNG assets) and one string
// table per language, "QX_brand_<language>", merged into the game's table under "BRAND_" ids
// only. The manager decides whether the campaign may show, counts runs for the branded armour
// and tells the brand surfaces when the campaign's data arrives or must be shown again.
//
//   {"brandID": "acme-spring", "bodyArmourTexture": "vest.png", "mainMenuImg": "banner.png",
//    "frequencyOfPickUp": 2, "upsellButtonUrlAndroid": "https://acme.example.test/offer", ...}
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ContentBundles.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Texture.h"

namespace Tavlin {

class BrandIntegrationConfig {
  public:
    static constexpr std::string_view kAssetName = "BrandIntegrationConfig";

    std::string brandID;
    engine::TextureRef bodyArmourTexture;
    engine::TextureRef resultPoupBackground;
    engine::TextureRef resultPopupArmourImg;
    engine::TextureRef mainMenuImg;
    engine::TextureRef armouryBanner;
    engine::TextureRef inGameBanner;
    engine::TextureRef inGameItemImg;
    bool mainMenuButtonState = false;
    std::int32_t frequencyOfPickUp = 2;
    std::string mainMenuButtonUrlIOS;
    std::string mainMenuButtonUrlAndroid;
    std::string upsellButtonUrlIOS;
    std::string upsellButtonUrlAndroid;

    const std::string& MainMenuButtonUrl() const { return mainMenuButtonUrlAndroid; }
    const std::string& UpsellButtonUrl() const { return upsellButtonUrlAndroid; }

    // The settings read from the bundle's settings text; none with the reason in `error`. A
    // picture named but not carried by the bundle is none (logged); a negative frequency is 0.
    static std::optional<BrandIntegrationConfig> FromBundle(const engine::ContentBundle& bundle,
                                                            std::string& error);
    // The same over a settings text, each named picture (field key, name) from `picture`.
    using PictureLoader = std::function<engine::TextureRef(const std::string&, const std::string&)>;
    static std::optional<BrandIntegrationConfig> FromText(std::string_view settings,
                                                          const PictureLoader& picture, std::string& error);
    // Every picture released (an unloaded bundle's pictures are gone).
    void ReleasePictures();

    // ---- the authoring form (the game reads its settings from the bundle, never from here)
    static constexpr std::string_view kSetupDataName = "BrandIntegrationSetupData";
    // The resource "BrandIntegrationConfig" (a settings text, its pictures among the resources),
    // read on first use and kept for the engine's life; default settings without one.
    static std::shared_ptr<BrandIntegrationConfig> Instance();
    // Takes the settings from the resource resourceDirectory + "BrandIntegrationSetupData.xml"
    // (a BrandIntegrationData row) and its pictures from that directory; false (logged, the
    // settings unchanged) when the file is missing or has not exactly one row.
    bool LoadInData(const std::string& resourceDirectory);
    // The picture resource resourceDirectory + textureName; none for an empty name, "null", or
    // a resource that is not a picture.
    static engine::TextureRef LoadTexture(const std::string& resourceDirectory,
                                          const std::string& textureName);

  private:
    // The picture fields by their settings key.
    template <typename Self>
    static auto Pictures(Self& c) {
        return std::array{std::pair{"bodyArmourTexture", &c.bodyArmourTexture},
                          std::pair{"resultPoupBackground", &c.resultPoupBackground},
                          std::pair{"resultPopupArmourImg", &c.resultPopupArmourImg},
                          std::pair{"mainMenuImg", &c.mainMenuImg},
                          std::pair{"armouryBanner", &c.armouryBanner},
                          std::pair{"inGameBanner", &c.inGameBanner},
                          std::pair{"inGameItemImg", &c.inGameItemImg}};
    }
};

}  // namespace Tavlin

class BrandIntegrationManager : public engine::Behaviour {
    HF_BEHAVIOUR(BrandIntegrationManager, engine::Behaviour)

  public:
    using Config = Tavlin::BrandIntegrationConfig;
    using BrandDataRecievedDelegate = std::function<void(const Config&)>;
    static constexpr std::string_view kStringIdPrefix = "BRAND_";
    static constexpr std::string_view kStringAssetPrefix = "QX_brand_";
    // Once the stored campaign has expired, the inbox is asked again at most this often.
    static constexpr double kExpiredRecheckSeconds = 60.0;

    static BrandIntegrationManager* Instance() { return s_instance.get(); }

    // A second copy (a duplicate app root) must not take over the live instance.
    void awake() override;
    void start() override;
    void onDestroy() override;

    // Fetches the campaign's bundle (nothing on a TV device) and loads it when it arrives.
    void DownloadPayload(const std::string& url, std::int32_t version, std::uint32_t crc);
    // Drops the loaded bundle and the pictures loaded from it; the manager stays ready.
    void UnloadOldBundle();

    // Not a TV, the "BRAND_UPSELL" rule's prerequisite reached, ready, and the stored campaign
    // not expired, tested in that order.
    bool IsBrandIntegrationAvailable() const;
    // Settings loaded (and, in a debug build, the developer switch not off).
    bool IsReady() const;
    bool ShouldArmourSpawn() const;
    void ClearRunCounterToNextArmourSpawn() { numberOfRunSinceLastPickUp = 0; }
    void AddNumOfRunToNextArmourSpawn() { ++numberOfRunSinceLastPickUp; }
    // Shows the campaign again after a game when it is available and the rule says so.
    void OnGameComplete();
    // The developer switch; the event is raised either way.
    void ToggleBrandIntegrationFeature();
    // The live manager's developer switch (false without one).
    static bool FeatureDisabled();

    engine::Routine WaitForPayload(std::shared_ptr<engine::BundleRequest> download);
    engine::Routine LoadSetupData();
    engine::Routine LoadBrandStrings();

    // Whether the stored campaign entry has expired. Unset, the backend client's campaign reader
    // answers, or without one the stored entry is read here (an expired one asks the inbox).
    static inline std::function<bool()> checkLocalExpiration;
    // The stored entry's own check (the device-only BRAND_INTEGRATION_INFO): true without one.
    static bool StoredCampaignExpired();

    std::shared_ptr<const engine::ContentBundle> bundle;
    bool isReady = false;
    bool debugDisable = false;
    std::optional<Config> config;
    std::int32_t numberOfRunSinceLastPickUp = 0;
    engine::Event<const Config&> OnBrandDataRecieced;
    std::string brandStringFile;

    // Every campaign handed over, in order.
    struct PayloadRequest {
        std::string url;
        std::int32_t version = 0;
        std::uint32_t crc = 0;
    };
    std::vector<PayloadRequest> requestedPayloads;
    // What the manager did, in order, for reports ("downloaded ...", "ready: acme", ...).
    std::vector<std::string> history;
    int gamesCompleted = 0;
    int bundleUnloads = 0;

  private:
    bool CampaignExpired() const;
    void Raise();
    static inline engine::Ref<BrandIntegrationManager> s_instance;
    // When an expiry check last said "expired"; within a minute the answer stands.
    mutable std::optional<double> expiredSeenAt_;
    std::string requestedKey_;  // the campaign last asked for
    bool fetching_ = false;
};
