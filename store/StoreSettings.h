#pragma once
// The purchase settings: the product prefix, the platform key of the store tables, the products
// defined outside the tables (the keyword products) and the file of the store's public key.
// Read from "store.json" in the data dir when there is one, else from the shipped resource
// "store_settings".
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hf::store {

inline constexpr std::string_view kStoreSettingsFileName = "store.json";
inline constexpr std::string_view kStoreSettingsResource = "store_settings";

struct ProductDefinitionSetting {
    std::string productID;
    bool consumable = false;
};

struct StoreSettings {
    std::string productPrefix;
    std::string platformKey;
    std::vector<ProductDefinitionSetting> productDefinitions;
    // The store's public key (PEM); a relative path is read from the data dir.
    std::string publicKeyFile;
    // The game's page on each app store, by store ("ios", "google", "windows", "windows_phone",
    // "amazon"); https addresses, none for a store not listed.
    std::map<std::string, std::string, std::less<>> storePages;
    static constexpr std::string_view kStorePageNames[] = {"ios", "google", "windows", "windows_phone", "amazon"};

    // Parses a settings text; none, with the reason, when it does not fit.
    static std::optional<StoreSettings> Parse(std::string_view text, std::string& why);
    // The settings of the current engine's data dir, else the shipped ones; none, with the
    // reason, when the file found does not read.
    static std::optional<StoreSettings> Load(std::string& why);
    // Load(), kept for the engine's life; an unreadable file is logged and gives empty settings.
    static const StoreSettings& Current();
    // The public key file as a path (relative ones under the data dir).
    std::filesystem::path PublicKeyPath() const;
};

}  // namespace hf::store
