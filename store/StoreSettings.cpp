/*
 * Reads the store settings from JSON, checks them strictly and keeps one copy for the engine's
 * life. Current calls Load on first use, Load picks the text and Parse turns it into settings.
 * Parse stops at the first problem and reports it through `why`, to which Load adds the source's
 * name. Current logs that reason and falls back to empty settings, so its callers always get an
 * object.
 */
#include "store/StoreSettings.h"

#include <algorithm>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/StaticRegistry.h"

namespace hf::store {
namespace {

// Empty until the first Current() call. The reset below empties it again, so the next call loads
// afresh; a reference from Current() must not be kept past that.
std::optional<StoreSettings> s_current;
HF_STATIC_RESET(storeSettings) {
    s_current.reset();
}

bool readText(const nlohmann::json& j, const char* key, std::string& out, std::string& why) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string() || it->get<std::string>().empty()) {
        why = std::string("\"") + key + "\" must be a text that is not empty";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::optional<StoreSettings> StoreSettings::Parse(std::string_view text, std::string& why) {
    // The false turns off parse exceptions; malformed text comes back as a discarded value, tested
    // next.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    // Unknown keys fail the whole text, so a misspelt optional key is reported instead of silently
    // ignored. A new setting must be added to this list as well as read below.
    for (const auto& [key, value] : j.items())
        if (key != "product_prefix" && key != "platform_key" && key != "product_definitions" &&
            key != "public_key_file" && key != "store_pages") {
            why = "unknown key \"" + key + "\"";
            return std::nullopt;
        }
    StoreSettings s;
    // Evaluation stops at the first failure, so `why` names the first bad key in this order.
    if (!readText(j, "product_prefix", s.productPrefix, why) ||
        !readText(j, "platform_key", s.platformKey, why) ||
        !readText(j, "public_key_file", s.publicKeyFile, why))
        return std::nullopt;
    if (const auto pages = j.find("store_pages"); pages != j.end()) {
        if (!pages->is_object()) {
            why = "\"store_pages\" must be an object of store names and addresses";
            return std::nullopt;
        }
        for (const auto& [store, address] : pages->items()) {
            const auto& names = kStorePageNames;
            if (std::find(std::begin(names), std::end(names), store) == std::end(names)) {
                why = "\"store_pages\" names an unknown store \"" + store + "\"";
                return std::nullopt;
            }
            if (!address.is_string() || !address.get<std::string>().starts_with("https://") ||
                address.get<std::string>().size() <= 8) {
                why = "the store page of \"" + store + "\" must be an https address";
                return std::nullopt;
            }
            s.storePages[store] = address.get<std::string>();
        }
    }
    if (const auto defs = j.find("product_definitions"); defs != j.end()) {
        if (!defs->is_array()) {
            why = "\"product_definitions\" must be a list";
            return std::nullopt;
        }
        for (const auto& d : *defs) {
            // For an entry that is not an object, end() is just a filler; the check below tests
            // is_object first and never compares it.
            const auto id = d.is_object() ? d.find("productID") : d.end();
            const auto consumable = d.is_object() ? d.find("consumable") : d.end();
            if (!d.is_object() || id == d.end() || !id->is_string() || id->get<std::string>().empty() ||
                (consumable != d.end() && !consumable->is_boolean())) {
                why =
                    "each product definition needs a \"productID\" text and may have a \"consumable\" switch";
                return std::nullopt;
            }
            // A definition without "consumable" counts as not consumable.
            s.productDefinitions.push_back(
                {id->get<std::string>(), consumable != d.end() && consumable->get<bool>()});
        }
    }
    return s;
}

std::optional<StoreSettings> StoreSettings::Load(std::string& why) {
    const std::filesystem::path file = engine::Paths::persistentDataPath() / kStoreSettingsFileName;
    // Once the file exists it alone decides: if it is unreadable or invalid, Load fails and does
    // not turn to the shipped resource.
    if (engine::Files::exists(file)) {
        const std::optional<std::string> text = engine::Files::readAll(file);
        if (!text) {
            why = file.string() + ": cannot be read";
            return std::nullopt;
        }
        auto s = Parse(*text, why);
        if (!s) why = file.string() + ": " + why;
        return s;
    }
    const std::optional<std::string> text = engine::Resources::loadText(kStoreSettingsResource);
    if (!text) {
        why = "the shipped resource " + std::string(kStoreSettingsResource) + " is missing";
        return std::nullopt;
    }
    auto s = Parse(*text, why);
    if (!s) why = std::string(kStoreSettingsResource) + ": " + why;
    return s;
}

const StoreSettings& StoreSettings::Current() {
    if (!s_current) {
        std::string why;
        s_current = Load(why);
        if (!s_current) {
            engine::Log::error("[StoreSettings] " + why + "; purchases stay off");
            // Storing the empty settings also marks the load as done, so a failure is logged once
            // and not retried on each call.
            s_current = StoreSettings{};
        }
    }
    return *s_current;
}

std::filesystem::path StoreSettings::PublicKeyPath() const {
    const std::filesystem::path p(publicKeyFile);
    // With "keys/store.pem" the result lies under the data dir; an absolute path is returned
    // unchanged. Whether the file exists is not checked.
    return p.is_absolute() ? p : engine::Paths::persistentDataPath() / p;
}

}  // namespace hf::store
