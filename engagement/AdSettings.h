#pragma once
// The deployment's ad settings, from "ads.json" in the data dir:
//
//   {"app_key": "...", "formats": ["interstitial", "rewardedvideo", "offerwall", "banner"]}
//
// Without a file the app key is empty and every format is used.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AdvertisingMediation.h"

class Hollowfield;
namespace engine {
class GameObject;
}

namespace hf::engagement {

inline constexpr std::string_view kAdSettingsFileName = "ads.json";

struct AdSettings {
    using AdUnit = Tavlin::Advertising::AdMediationProvider::AdUnit;
    std::string appKey;
    std::vector<AdUnit> formats{AdUnit::Interstitial, AdUnit::RewardedVideo, AdUnit::OfferWall,
                                AdUnit::Banner};

    // None with the reason in `error` for text that is not a valid settings object.
    static std::optional<AdSettings> Parse(std::string_view text, std::string& error);
    static const AdSettings& Current();
    static void SetCurrent(AdSettings settings);
};

// DATA_DIR/ads.json when it exists; `error` is set for a file that is there and unusable.
std::optional<AdSettings> LoadAdSettings(const std::string& dataDir, std::string& error);

// The advertising facade's object: the facade with its provider, the banner manager and the
// start-up component; the ad settings on the app root.
void addAdvertising(Hollowfield& root);
// The facade's object alone (a scene without an app root, tests).
engine::GameObject& makeAdvertisingObject();

}  // namespace hf::engagement
