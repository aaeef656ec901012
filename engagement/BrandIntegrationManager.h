#pragma once
// The sponsored-campaign component. No campaign is available here; the end of a game is counted.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Texture.h"

class BrandIntegrationManager : public engine::Behaviour {
    HF_BEHAVIOUR(BrandIntegrationManager, engine::Behaviour)

    static BrandIntegrationManager* Instance() { return s_instance.get(); }

    // A second copy (a duplicate app root) must not take over the live instance.
    void awake() override {
        if (!s_instance) s_instance = this;
    }
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }

    // A campaign bundle to fetch (url, version, crc); the download itself comes with the campaigns.
    struct PayloadRequest {
        std::string url;
        int32_t version = 0;
        uint32_t crc = 0;
    };
    void DownloadPayload(const std::string& url, int32_t version, uint32_t crc) {
        requestedPayloads.push_back({url, version, crc});
    }
    // Drops the previous campaign's bundle before a new one is fetched.
    void UnloadOldBundle() { ++bundleUnloads; }
    std::vector<PayloadRequest> requestedPayloads;
    int bundleUnloads = 0;

    // Raises the campaign's event when a campaign may be shown; none exists yet.
    void OnGameComplete() { ++gamesCompleted; }

    // Runs since the sponsored body armour was last picked up.
    void AddNumOfRunToNextArmourSpawn() { ++runsToNextArmourSpawn; }
    void ClearRunCounterToNextArmourSpawn() { runsToNextArmourSpawn = 0; }

    // The sponsored campaign's configuration; none while no campaign exists.
    struct Config {
        engine::TextureRef bodyArmourTexture;
        std::string brandID;
    };
    // A campaign may be shown.
    bool IsAvailable() const { return config.has_value(); }
    std::optional<Config> config;

    int gamesCompleted = 0;
    int runsToNextArmourSpawn = 0;

    // The developer switch that turns the campaign off for testing.
    static void ToggleBrandIntegrationFeature() { s_featureDisabled = !s_featureDisabled; }
    static bool FeatureDisabled() { return s_featureDisabled; }
    static void ResetFeatureSwitch() { s_featureDisabled = false; }

  private:
    static inline engine::Ref<BrandIntegrationManager> s_instance;
    static inline bool s_featureDisabled = false;
};
