/*
 * Fetches a brand campaign's bundle, reads its settings, pictures and texts, and tells listeners
 * when they can be used. A campaign enters through DownloadPayload, called by start() for a
 * configured one; WaitForPayload, LoadSetupData and LoadBrandStrings then run in turn as routines
 * over several frames. They share `bundle`, which can be dropped between frames, so each step that
 * has waited a frame checks it again. The settings class can also be filled from the game's
 * resources or from an XML file. Callers ask IsBrandIntegrationAvailable before showing anything,
 * since a loaded campaign may have expired.
 */
#include "engagement/BrandIntegrationManager.h"

#include <array>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "backend/Zentro.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/AndroidTVHelpers.h"
#include "engagement/BrandCampaignSettings.h"
#include "engagement/BrandIntegrationData.h"
#include "engagement/InboxReaders.h"
#include "engine/AppInfo.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "ui/popups/PopupConfigManager.h"

namespace Tavlin {
namespace {

// A missing or null key counts as success and leaves `out` as it was, so optional fields keep
// their defaults; only a value of another type fails.
bool text(const nlohmann::json& j, const char* key, std::string& out, std::string& error) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return true;
    if (!it->is_string()) {
        error = std::string("\"") + key + "\" must be a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// A negative count is raised to 0 with a warning and does not refuse the campaign: -3 becomes 0.
// Callers keep the upper end within 32 bits before calling.
std::int32_t nonNegative(std::int64_t runs) {
    if (runs < 0)
        engine::Log::warning("[BrandIntegrationConfig] frequencyOfPickUp " + std::to_string(runs) +
                             " is below 0; taking 0");
    return std::int32_t(std::max<std::int64_t>(runs, 0));
}

}  // namespace

std::optional<BrandIntegrationConfig> BrandIntegrationConfig::FromBundle(const engine::ContentBundle& bundle,
                                                                         std::string& error) {
    const std::string* bytes = bundle.bytes(kAssetName);
    if (!bytes) {
        error = "the bundle has no " + std::string(kAssetName);
        return std::nullopt;
    }
    // The loader holds the bundle by reference, which is enough because FromText calls it only
    // before returning. A picture missing from the bundle leaves its field null and does not fail
    // the settings.
    return FromText(
        *bytes,
        [&bundle](const std::string& key, const std::string& name) -> engine::TextureRef {
            const std::string* png = bundle.bytes(name);
            if (!png) {
                engine::Log::warning("[BrandIntegrationConfig] " + key + ": the bundle has no picture " +
                                     name);
                return nullptr;
            }
            return engine::Texture::fromPNG(name, std::vector<std::uint8_t>(png->begin(), png->end()));
        },
        error);
}

std::optional<BrandIntegrationConfig> BrandIntegrationConfig::FromText(std::string_view settings,
                                                                       const PictureLoader& picture,
                                                                       std::string& error) {
    const nlohmann::json j = nlohmann::json::parse(settings, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = std::string(kAssetName) + " is not a JSON object";
        return std::nullopt;
    }
    BrandIntegrationConfig c;
    if (!text(j, "brandID", c.brandID, error) ||
        !text(j, "mainMenuButtonUrlIOS", c.mainMenuButtonUrlIOS, error) ||
        !text(j, "mainMenuButtonUrlAndroid", c.mainMenuButtonUrlAndroid, error) ||
        !text(j, "upsellButtonUrlIOS", c.upsellButtonUrlIOS, error) ||
        !text(j, "upsellButtonUrlAndroid", c.upsellButtonUrlAndroid, error))
        return std::nullopt;
    if (const auto it = j.find("mainMenuButtonState"); it != j.end()) {
        if (!it->is_boolean()) {
            error = "\"mainMenuButtonState\" must be true or false";
            return std::nullopt;
        }
        c.mainMenuButtonState = it->get<bool>();
    }
    if (const auto it = j.find("frequencyOfPickUp"); it != j.end()) {
        // Only the upper end is refused here; values below 0 go on to nonNegative, which mends
        // them.
        if (!it->is_number_integer() || it->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
            error = "\"frequencyOfPickUp\" must be a whole number";
            return std::nullopt;
        }
        c.frequencyOfPickUp = nonNegative(it->get<std::int64_t>());
    }
    // Each entry pairs a JSON key with the address of a picture field in `c`, so writing through
    // `field` fills the settings being built. An empty name or the text "null" means no picture
    // and never reaches the loader.
    for (const auto& [key, field] : Pictures(c)) {
        std::string name;
        if (!text(j, key, name, error)) return std::nullopt;
        if (name.empty() || name == "null") continue;
        *field = picture(key, name);
    }
    return c;
}

std::shared_ptr<BrandIntegrationConfig> BrandIntegrationConfig::Instance() {
    engine::ResourceStore& resources = engine::Resources::store();
    // Registered on first use, under the asset's name. The factory gives default settings when the
    // resource is absent or does not read, so both cases still produce an object.
    if (!resources.hasConfig(kAssetName))
        resources.registerConfig<BrandIntegrationConfig>(std::string(kAssetName), [] {
            const std::optional<std::string> settings = engine::Resources::loadText(kAssetName);
            if (!settings) return std::make_shared<BrandIntegrationConfig>();
            std::string why;
            std::optional<BrandIntegrationConfig> read = FromText(
                *settings, [](const std::string&, const std::string& name) { return LoadTexture("", name); },
                why);
            if (!read) {
                engine::Log::error("[BrandIntegrationConfig] the resource " + std::string(kAssetName) +
                                   " does not read: " + why);
                return std::make_shared<BrandIntegrationConfig>();
            }
            return std::make_shared<BrandIntegrationConfig>(std::move(*read));
        });
    return resources.load<BrandIntegrationConfig>(kAssetName);
}

// Both failure returns come before the first assignment, so a false result leaves the present
// settings untouched.
bool BrandIntegrationConfig::LoadInData(const std::string& resourceDirectory) {
    static constexpr std::array<std::string_view, 1> kXml{".xml"};
    const std::optional<std::filesystem::path> file =
        engine::Resources::store().resolve(resourceDirectory + std::string(kSetupDataName), kXml);
    if (!file) {
        engine::Log::error("[BrandIntegrationConfig] no " + std::string(kSetupDataName) + ".xml in " +
                           (resourceDirectory.empty() ? std::string("the resources") : resourceDirectory));
        return false;
    }
    const BrandIntegrationData data(file->string());
    if (!data.IsRead()) return false;
    brandID = data.brandID;
    frequencyOfPickUp = nonNegative(data.frequencyOfPickUp);
    mainMenuButtonState = data.mainMenuButtonState;
    const std::pair<const std::string*, engine::TextureRef*> pictures[] = {
        {&data.bodyArmourTextureName, &bodyArmourTexture},
        {&data.resultPopupBackgroundName, &resultPoupBackground},
        {&data.resultsPopupArmourImageName, &resultPopupArmourImg},
        {&data.mainMenuImageName, &mainMenuImg},
        {&data.armoryBannerImageName, &armouryBanner},
        {&data.inGameBannerImageName, &inGameBanner},
        {&data.inGameItemImageName, &inGameItemImg}};
    // A row without a picture name assigns null, which also clears a picture left from earlier
    // settings.
    for (const auto& [name, field] : pictures) *field = LoadTexture(resourceDirectory, *name);
    using PLATFORM = BrandIntegrationData::PLATFORM;
    const auto link = [](const BrandIntegrationData::URLs& urls, PLATFORM platform) {
        const auto it = urls.find(platform);
        return it == urls.end() ? std::string() : it->second;
    };
    mainMenuButtonUrlIOS = link(data.mainMenuButtonURL, PLATFORM::IOS);
    mainMenuButtonUrlAndroid = link(data.mainMenuButtonURL, PLATFORM::ANDROID);
    // The upsell links come from the row's button_url attributes, the menu links above from its
    // main_menu_button ones.
    upsellButtonUrlIOS = link(data.buttonURL, PLATFORM::IOS);
    upsellButtonUrlAndroid = link(data.buttonURL, PLATFORM::ANDROID);
    return true;
}

engine::TextureRef BrandIntegrationConfig::LoadTexture(const std::string& resourceDirectory,
                                                       const std::string& textureName) {
    if (textureName.empty() || textureName == "null") return nullptr;
    // The two parts are joined as they stand, so a directory that is not empty must end in its
    // separator: "brand/" and "vest" give "brand/vest".
    return engine::Resources::store().texture(resourceDirectory + textureName);
}

void BrandIntegrationConfig::ReleasePictures() {
    for (const auto& [key, picture] : Pictures(*this)) picture->reset();
}

}  // namespace Tavlin

namespace {
using LocalId = PlayerProfile::LocalId;

// A stored number as a whole number: the saved table reads numbers back as it likes.
std::optional<std::int64_t> whole(const hf::Variant* v) {
    // Any fraction is dropped. A double holds whole numbers exactly up to 2^53, far above a
    // present-day time in milliseconds, so stored expiry times survive the trip.
    const std::optional<double> n = v ? v->getNumber() : std::nullopt;
    if (!n) return std::nullopt;
    return std::int64_t(*n);
}
}  // namespace

void BrandIntegrationManager::awake() {
    // The first instance to wake stays the registered one. A later duplicate does not replace it,
    // and onDestroy clears the slot only for the instance that holds it.
    if (!s_instance) s_instance = this;
}

void BrandIntegrationManager::onDestroy() {
    if (s_instance.get() == this) s_instance.reset();
}

void BrandIntegrationManager::start() {
    const hf::engagement::BrandCampaignSettings* campaign = hf::engagement::BrandCampaignSettings::Current();
    if (!campaign || s_instance.get() != this) return;
    // Taken as the inbox takes a campaign message: stored, and a new address or version
    // replaces the old campaign.
    const std::int64_t nowMs = engine::Clock::utcMillis();
    // The last millisecond still counts as running: with expiresUtcSeconds 100, the campaign ends
    // after 100000 ms, not at it.
    if (nowMs > campaign->expiresUtcSeconds * 1000) {
        engine::Log::info("[BrandIntegrationManager] the configured campaign ended; nothing is fetched");
        history.push_back("campaign ended");
        return;
    }
    const PlayerProfile::Dictionary stored =
        PlayerProfile::GetLocalDictionary(LocalId::BRAND_INTEGRATION_INFO);
    const hf::Variant* storedUrl = stored ? stored->find("url") : nullptr;
    const hf::Variant* storedVersion = stored ? stored->find("version") : nullptr;
    const hf::Variant* storedExpiry = stored ? stored->find("expiry_time") : nullptr;
    // Address and version alone decide whether this is the same campaign. A new expiry time on its
    // own rewrites the stored entry but keeps the loaded bundle. A missing or unreadable stored
    // version is none and so never equal.
    const bool same = storedUrl && storedUrl->getString() && *storedUrl->getString() == campaign->url &&
                      whole(storedVersion) == std::int64_t(campaign->version);
    if (!same || whole(storedExpiry) != campaign->expiresUtcSeconds * 1000) {
        auto entry = std::make_shared<ProfileDictionary>();
        entry->set("expiry_time", hf::Variant(campaign->expiresUtcSeconds * 1000));
        entry->set("url", hf::Variant(campaign->url));
        entry->set("version", hf::Variant(campaign->version));
        entry->set("crc", hf::Variant(std::int64_t(campaign->crc)));
        PlayerProfile::SetLocalDictionary(LocalId::BRAND_INTEGRATION_INFO, entry);
        PlayerProfile::SaveToDevice();
    }
    // Has to come before the download: UnloadOldBundle clears the request key, and run afterwards
    // it would erase the key just set.
    if (!same) UnloadOldBundle();
    DownloadPayload(campaign->url, campaign->version, campaign->crc);
}

void BrandIntegrationManager::DownloadPayload(const std::string& url, std::int32_t version,
                                              std::uint32_t crc) {
    // Recorded before the checks below, so the list also holds requests that are then turned down.
    requestedPayloads.push_back({url, version, crc});
    if (AndroidTVHelpers::IsAndroidTV()) {
        history.push_back("not fetched on a TV device");
        return;
    }
    // Two callers may hand over the same campaign (a stored one and a served one): it loads once.
    const std::string key = url + "#" + std::to_string(version) + "#" + std::to_string(crc);
    // A repeat is skipped only while its fetch is running or a bundle is held. After a failed
    // download neither is true, so the same campaign can be asked for again.
    if (key == requestedKey_ && (fetching_ || bundle)) {
        history.push_back("already fetched " + url);
        return;
    }
    requestedKey_ = key;
    fetching_ = true;
    history.push_back("fetch " + url + " version " + std::to_string(version));
    startRoutine(
        WaitForPayload(engine::ContentBundleCache::current().loadFromCacheOrDownload(url, version, crc)),
        "WaitForPayload");
}

engine::Routine BrandIntegrationManager::WaitForPayload(std::shared_ptr<engine::BundleRequest> download) {
    co_await engine::waitFor(download);
    // Cleared before the error check, so that a failure also opens the way for a new attempt.
    fetching_ = false;
    if (!download->error().empty()) {
        engine::Log::error("Brand integration download failed with error: " + download->error());
        history.push_back("download failed");
        co_return;
    }
    // Must be set before LoadSetupData, which gives up at once when no bundle is held.
    bundle = download->bundle();
    co_await LoadSetupData();
}

engine::Routine BrandIntegrationManager::LoadSetupData() {
    // The settings load from the bundle over a frame, as an asynchronous asset load does.
    co_await engine::nextFrame();
    // UnloadOldBundle may have run during the frame just waited.
    if (!bundle) co_return;
    std::string why;
    std::optional<Config> loaded = Config::FromBundle(*bundle, why);
    if (!loaded) {
        engine::Log::error("Failed to load BrandIntegrationConfig from bundle (" + why + ")");
        history.push_back("no settings");
        co_return;
    }
    // Replaced only after a successful read; unreadable settings leave the earlier ones, and the
    // ready state, as they were.
    config = std::move(*loaded);
    // Starting at the full interval makes the armour due at once: with a frequency of 2 the count
    // starts at 2, and ShouldArmourSpawn tests 2 >= 2.
    numberOfRunSinceLastPickUp = config->frequencyOfPickUp;
    startRoutine(LoadBrandStrings(), "LoadBrandStrings");
    isReady = true;
    // A remembered expiry belongs to the campaign before this one and would otherwise hide the new
    // one until the recheck time had passed.
    expiredSeenAt_.reset();
    history.push_back("ready: " + config->brandID);
    // Listeners are told before the brand texts are merged, because LoadBrandStrings first waits a
    // frame. They must not count on those texts being there yet.
    Raise();
}

engine::Routine BrandIntegrationManager::LoadBrandStrings() {
    co_await engine::nextFrame();
    if (!bundle) co_return;
    Hollowfield* root = Hollowfield::Instance();
    StringTable* table = root ? root->strings.get() : nullptr;
    if (!table) co_return;
    // The file is chosen by the language in use at this moment, so the bundle needs one string
    // file for each language it supports. Without one, the campaign stays ready and only its texts
    // are missing.
    const std::string name =
        std::string(kStringAssetPrefix) + table->CurrentLangaugeDefinition().stringtableName;
    const std::string* file = bundle->bytes(name);
    if (!file) {
        engine::Log::warning("Failed to load Brand string file from bundle");
        co_return;
    }
    int skipped = 0;
    // Only ids with the campaign prefix are merged, which keeps a bundle from overwriting the
    // game's own texts; `skipped` counts the entries left out.
    if (!table->MergePrefixedEntries(*file, kStringIdPrefix, skipped)) {
        engine::Log::error("[BrandIntegrationManager] " + name + " is not a string table");
        co_return;
    }
    brandStringFile = name;
    if (skipped > 0)
        engine::Log::warning("[BrandIntegrationManager] " + std::to_string(skipped) + " entries of " + name +
                             " left out: a campaign sets only " + std::string(kStringIdPrefix) + " texts");
}

void BrandIntegrationManager::UnloadOldBundle() {
    ++bundleUnloads;
    // Cleared even when no bundle is held, so a fetch still under way no longer makes
    // DownloadPayload treat the same campaign as a repeat.
    requestedKey_.clear();
    if (!bundle) return;
    bundle.reset();
    // Only the pictures are let go; `config` itself stays, with its links and frequency, until the
    // next successful load.
    if (config) config->ReleasePictures();
    history.push_back("bundle unloaded");
}

bool BrandIntegrationManager::IsReady() const {
    // The debug switch counts only in debug builds; elsewhere its value changes nothing here.
    return isReady && !(debugDisable && engine::AppInfo::current().isDebugBuild());
}

bool BrandIntegrationManager::IsBrandIntegrationAvailable() const {
    if (AndroidTVHelpers::IsAndroidTV()) return false;
    const PopupConfigManager* rules = PopupConfigManager::ForAppRoot();
    if (!rules || !rules->ReachedPrereq("BRAND_UPSELL")) return false;
    if (!IsReady()) return false;
    // Asked last because this check can write to the log and request new messages; the earlier
    // tests spare that work when the campaign could not be shown anyway.
    return !CampaignExpired();
}

bool BrandIntegrationManager::CampaignExpired() const {
    const double now = engine::Clock::utcSeconds();
    // Only an expired answer is remembered, so repeated calls do not log and request messages each
    // time, while a running campaign is checked afresh and its end is noticed at once. The test on
    // `now` drops the remembered answer if the clock has been set back.
    if (expiredSeenAt_ && now >= *expiredSeenAt_ && now - *expiredSeenAt_ < kExpiredRecheckSeconds)
        return true;
    bool expired = true;
    // The first source present decides: the check set on this object, then the backend client's
    // message reader, then the entry stored on the device.
    if (checkLocalExpiration) {
        expired = checkLocalExpiration();
    } else if (const Zentro* client = hf::core::manager<Zentro>();
               client && client->Reader<OmbrelMessageBrandIntegration>()) {
        expired = client->Reader<OmbrelMessageBrandIntegration>()->CheckLocalExpiration();
    } else {
        expired = StoredCampaignExpired();
    }
    if (expired)
        expiredSeenAt_ = now;
    else
        expiredSeenAt_.reset();
    return expired;
}

bool BrandIntegrationManager::StoredCampaignExpired() {
    const PlayerProfile::Dictionary stored =
        PlayerProfile::GetLocalDictionary(LocalId::BRAND_INTEGRATION_INFO);
    if (!stored) return true;
    // A missing or unreadable expiry time counts as expired. A time equal to the expiry still
    // counts as running, as in start().
    if (const auto expiry = whole(stored->find("expiry_time"));
        expiry && engine::Clock::utcMillis() <= *expiry)
        return false;
    engine::Log::info("Refresh Brand integration Message.");
    // The request does not change this call's answer; fresh messages can only matter to a later
    // check.
    if (Zentro* client = hf::core::manager<Zentro>(); client && client->Configured()) client->LoadMessages();
    return true;
}

bool BrandIntegrationManager::ShouldArmourSpawn() const {
    // False without settings. With a frequency of 2, counts 0 and 1 give false and 2 gives true; a
    // frequency of 0 makes the armour due on a count of 0 as well.
    return config && numberOfRunSinceLastPickUp >= config->frequencyOfPickUp;
}

void BrandIntegrationManager::OnGameComplete() {
    // Counted for each finished game, whether or not a campaign is available.
    ++gamesCompleted;
    const PopupConfigManager* rules = PopupConfigManager::ForAppRoot();
    if (IsBrandIntegrationAvailable() && rules && rules->ShouldShowPopup("BRAND_UPSELL")) Raise();
}

void BrandIntegrationManager::ToggleBrandIntegrationFeature() {
    debugDisable = !debugDisable;
    // Raised so that listeners can ask again, as IsReady may now answer differently.
    Raise();
}

bool BrandIntegrationManager::FeatureDisabled() {
    const BrandIntegrationManager* live = Instance();
    // Reports the switch alone, without the debug-build test that IsReady adds; with no live
    // manager the feature counts as not disabled.
    return live && live->debugDisable;
}

void BrandIntegrationManager::Raise() {
    // Listeners take a reference, so without settings they get this empty one; being static, it
    // also outlives the call.
    static const Config kNone;
    OnBrandDataRecieced.invoke(config ? *config : kNone);
}
