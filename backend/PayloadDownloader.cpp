/*
 * Downloads a bundle in two routine stages and passes one texture of it on. DownloadPayload checks
 * the address and CRC, WaitForPayload waits for the bundle request, and LoadSetupData looks the
 * asset up a frame later. A refusal or download error is logged and ends the chain, so the
 * callback runs only with a texture in hand.
 */
#include "backend/PayloadDownloader.h"

#include "backend/BackendSettings.h"
#include "backend/ServerAddress.h"
#include "engine/Log.h"
#include "engine/Resources.h"

void PayloadDownloader::awake() {
    // The first instance to wake keeps the role; while that reference holds, a later one does not
    // replace it.
    if (!instance) instance = this;
}

std::string PayloadDownloader::Refusal(const std::string& url, std::uint32_t crc) {
    const hf::backend::BackendSettings* settings = hf::backend::BackendSettings::Current();
    std::string why;
    // Without settings the loopback exception is off, so a missing configuration gets the stricter
    // rule.
    if (!Tavlin::Ombrel::IsAcceptedServerAddress(url, settings && settings->allowInsecureLoopback, &why))
        return "refused " + url + ": " + why;
    if (crc == 0) return "refused " + url + ": the payload has no CRC";
    return {};
}

template <>
void PayloadDownloader::DownloadPayload<engine::Texture>(const std::string& url, std::int32_t version,
                                                         std::uint32_t crc, AssetInfo info,
                                                         std::function<void(engine::TextureRef)> Callback) {
    if (const std::string why = Refusal(url, crc); !why.empty()) {
        engine::Log::error("Error downloading payload: " + why);
        return;
    }
    auto www = engine::ContentBundleCache::current().loadFromCacheOrDownload(url, version, crc);
    startRoutine(WaitForPayload(std::move(www), std::move(info), std::move(Callback)), "WaitForPayload");
}

// The parameters are taken by value because the routine suspends and can resume after its caller
// has returned, when references would dangle.
engine::Routine PayloadDownloader::WaitForPayload(std::shared_ptr<engine::BundleRequest> www, AssetInfo info,
                                                  std::function<void(engine::TextureRef)> Callback) {
    co_await engine::waitFor(www);
    if (!www->error().empty()) {
        engine::Log::error("Error downloading payload: " + www->error());
        co_return;
    }
    startRoutine(LoadSetupData(www->bundle(), std::move(info), std::move(Callback)), "LoadSetupData");
}

std::string PayloadDownloader::AssetPath(const engine::ContentBundle& bundle, const AssetInfo& info) {
    const auto it = bundle.assets.find(info.name);
    return it == bundle.assets.end() ? std::string() : it->second;
}

engine::TextureRef PayloadDownloader::LoadTexture(const engine::ContentBundle& bundle,
                                                  const AssetInfo& info) {
    // Only the Texture kind is looked up; a Template asset yields null even when the bundle holds
    // its name.
    if (info.assetType != PayloadAssetType::Texture) return nullptr;
    const std::string path = AssetPath(bundle, info);
    return path.empty() ? nullptr : engine::Resources::store().texture(path);
}

engine::Routine PayloadDownloader::LoadSetupData(std::shared_ptr<const engine::ContentBundle> bundle,
                                                 AssetInfo info,
                                                 std::function<void(engine::TextureRef)> Callback) {
    // The asset load takes a frame, as an engine's asynchronous load would.
    co_await engine::nextFrame();
    // A missing bundle, name or texture ends here with neither a log line nor a callback.
    engine::TextureRef texture = bundle ? LoadTexture(*bundle, info) : nullptr;
    if (texture && Callback) Callback(std::move(texture));
}
