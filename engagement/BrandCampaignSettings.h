#pragma once
// A campaign the deployment serves without the inbox: "brand_campaign.json" in the data dir names
// the campaign's bundle as an inbox campaign message would, and the brand manager takes it at
// start as such a message: stored as the device's campaign entry (a new address or version
// replaces the old campaign), then fetched through the bundle cache.
//
//   {"url": "https://cdn.example.test/brand/spring.hfpack", "version": 3, "crc": 2866510347,
//    "expires": "2027-02-01T00:00:00Z"}
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hf::engagement {

inline constexpr std::string_view kBrandCampaignFileName = "brand_campaign.json";

struct BrandCampaignSettings {
    std::string url;
    std::int32_t version = 0;
    std::uint32_t crc = 0;
    std::int64_t expiresUtcSeconds = 0;

    // None with the reason in `error` for text that is not a campaign.
    static std::optional<BrandCampaignSettings> Parse(std::string_view text, std::string& error);
    static const BrandCampaignSettings* Current();
    static void SetCurrent(std::optional<BrandCampaignSettings> settings);
};

// DATA_DIR/brand_campaign.json: none without the file; false with `error` for a file that is there
// and unusable.
bool LoadBrandCampaign(const std::string& dataDir, std::optional<BrandCampaignSettings>& out,
                       std::string& error);

}  // namespace hf::engagement
