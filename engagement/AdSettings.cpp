/*
 * Reads the ad settings from JSON, holds the current ones and builds the advertising object from
 * them. Loading does not install anything: the caller passes the result to SetCurrent, and
 * makeAdvertisingObject reads it from there. SetCurrent therefore has to run before the object is
 * made, or the provider gets the defaults. Bad input comes back as an empty optional with a
 * reason, and LoadAdSettings puts the path in front of it.
 */
#include "engagement/AdSettings.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/util/AndroidTVHelpers.h"
#include "engagement/AdData.h"
#include "engagement/AdManager.h"
#include "engagement/AdvertisingInitialiser.h"

namespace hf::engagement {
namespace {
AdSettings& current() {
    static AdSettings s;
    return s;
}
}  // namespace

std::optional<AdSettings> AdSettings::Parse(std::string_view text, std::string& error) {
    // With exceptions switched off, broken JSON yields a discarded value. That is not an object
    // either, so the next check catches both cases.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    AdSettings s;
    if (auto it = j.find("app_key"); it != j.end()) {
        if (!it->is_string()) {
            error = "\"app_key\" must be a text";
            return std::nullopt;
        }
        s.appKey = it->get<std::string>();
    }
    if (auto it = j.find("formats"); it != j.end()) {
        if (!it->is_array()) {
            error = "\"formats\" must be a list";
            return std::nullopt;
        }
        // A given list replaces the four defaults instead of adding to them, so an empty list
        // leaves no formats at all.
        s.formats.clear();
        const Tavlin::Advertising::AdMediationProvider names;
        for (const auto& f : *it) {
            bool known = false;
            // The accepted names come from the provider's own mapping, so a format added there is
            // understood here too. Order and repeats in the file are kept.
            for (const auto& [unit, name] : names.m_adUnitMappings)
                if (f.is_string() && f.get<std::string>() == name) {
                    s.formats.push_back(unit);
                    known = true;
                }
            if (!known) {
                error = "\"formats\": unknown format " + f.dump() +
                        " (formats: interstitial, rewardedvideo, offerwall, banner)";
                return std::nullopt;
            }
        }
    }
    return s;
}

const AdSettings& AdSettings::Current() {
    return current();
}

void AdSettings::SetCurrent(AdSettings settings) {
    current() = std::move(settings);
}

std::optional<AdSettings> LoadAdSettings(const std::string& dataDir, std::string& error) {
    const std::filesystem::path path = std::filesystem::path(dataDir) / kAdSettingsFileName;
    std::error_code ec;
    // The overload with an error code doesn't throw, and an absent file means default settings,
    // not an error.
    if (!std::filesystem::exists(path, ec)) return AdSettings{};
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // True when the file could not be opened. An empty file passes and is then turned down by
    // Parse as not a JSON object.
    if (!in) {
        error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    std::string why;
    auto s = AdSettings::Parse(text.str(), why);
    if (!s) error = path.string() + ": " + why;
    return s;
}

void addAdvertising(Hollowfield& root) {
    hf::core::addManager(root, root.gameObject().addComponent<AdData>());
    makeAdvertisingObject();
}

engine::GameObject& makeAdvertisingObject() {
    using namespace Tavlin::Advertising;
    // Set before the facade component is added, so the device check is in place from the
    // component's first moment.
    Advertising::IsTVDevice = &AndroidTVHelpers::IsAndroidTV;
    engine::GameObject& object = engine::GameObject::create("Advertising");
    object.dontDestroyOnLoad();
    auto& ads = object.addComponent<Advertising>();
    auto provider = std::make_shared<AdMediationProvider>();
    provider->m_appKey = AdSettings::Current().appKey;
    provider->m_adFormatsToInitialise = AdSettings::Current().formats;
    ads.ProviderCollection.platforms.push_back({engine::RuntimePlatform::Android, {provider}});
    // Has to sit on the facade's object, because AdManager::Manager looks for it there.
    object.addComponent<script_adManager>();
    object.addComponent<AdvertisingInitialiser>();
    return object;
}

}  // namespace hf::engagement
