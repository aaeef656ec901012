/*
 * Turns a handful of editable members into a content bundle in memory, so a test changes the
 * settings, pictures or strings first and then asks for the encoded bytes or their checksum. Both
 * are worked out afresh from the members on each call, so they describe the same campaign only
 * while nothing is edited between the two calls. storeCampaignEntry is separate: it takes the
 * address, version and checksum it is given and writes them to the local profile without comparing
 * them with a bundle.
 */
#pragma once
// A campaign bundle as a deployment serves it (the settings text, its pictures and string
// tables), and the device's stored campaign entry that the inbox would leave.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/profile/PlayerProfile.h"
#include "engine/ContentBundles.h"
#include "engine/Texture.h"

namespace hftest {

// A 4 x 2 PNG made in code.
inline std::string tinyPng(const std::string& name) {
    auto t = engine::Texture::create(name, 4, 2);
    const std::vector<std::uint8_t> png = t->encodeToPNG();
    return std::string(png.begin(), png.end());
}

// Ids and values go into the XML as they are, so they must already be valid XML text. An empty map
// gives a table without entries.
inline std::string stringTable(const std::map<std::string, std::string>& entries) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>\n";
    for (const auto& [id, value] : entries)
        xml += "  <entry><platform></platform><name>" + id + "</name><value>" + value + "</value></entry>\n";
    return xml + "</strings>\n";
}

struct BrandCampaign {
    nlohmann::json settings = {{"brandID", "acme-spring"},
                               {"bodyArmourTexture", "vest.png"},
                               {"resultPoupBackground", "results_bg.png"},
                               {"resultPopupArmourImg", "results_armour.png"},
                               {"mainMenuImg", "menu_banner.png"},
                               {"armouryBanner", "armoury_banner.png"},
                               {"inGameBanner", "ingame_banner.png"},
                               {"frequencyOfPickUp", 2},
                               {"mainMenuButtonUrlAndroid", "https://acme.example.test/menu"},
                               {"upsellButtonUrlAndroid", "https://acme.example.test/offer"}};
    // These are the six file names that the settings refer to. bundle() does not compare the two
    // lists, so removing a name here gives settings that point at a picture the bundle lacks.
    std::vector<std::string> pictures{"vest.png",        "results_bg.png",     "results_armour.png",
                                      "menu_banner.png", "armoury_banner.png", "ingame_banner.png"};
    // Language table name to its entries ("English": {...}).
    std::map<std::string, std::map<std::string, std::string>> strings{
        {"English", {{"BRAND_RESULTS_TITLE", "Acme armour: 20% off"}}}};
    // When false, the settings entry is left out altogether, while pictures and string tables
    // still go in.
    bool withSettings = true;

    engine::ContentBundle bundle() const {
        engine::ContentBundle b;
        if (withSettings) b.data["BrandIntegrationConfig"] = settings.dump();
        for (const std::string& p : pictures) b.data[p] = tinyPng(p);
        // The language completes the key, so "English" is stored under QX_brand_English.
        for (const auto& [language, entries] : strings) b.data["QX_brand_" + language] = stringTable(entries);
        return b;
    }
    std::string bytes() const { return engine::ContentBundleCache::encode(bundle()); }
    std::uint32_t crc() const { return engine::ContentBundleCache::crc32(bytes()); }
};

// The entry the inbox stores for a campaign: expiry in milliseconds since 1970.
inline void storeCampaignEntry(const std::string& url, std::int32_t version, std::uint32_t crc,
                               std::int64_t expiryMs) {
    auto entry = std::make_shared<ProfileDictionary>();
    entry->set("expiry_time", hf::Variant(expiryMs));
    entry->set("url", hf::Variant(url));
    entry->set("version", hf::Variant(version));
    // Widened to a signed 64-bit number so that a large checksum stays positive: 0xFFFFFFFF is
    // stored as 4294967295.
    entry->set("crc", hf::Variant(std::int64_t(crc)));
    PlayerProfile::SetLocalDictionary(PlayerProfile::LocalId::BRAND_INTEGRATION_INFO, entry);
}

}  // namespace hftest
