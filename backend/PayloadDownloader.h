#pragma once
// Fetches an inbox message's payload bundle (address, version, CRC) through the engine's bundle
// cache and hands one named asset of it to a callback. The address must be https (plain http
// only to loopback, when the backend settings allow it) and the bundle must carry its CRC, so
// nothing unchecked reaches the game.
//
//   PayloadDownloader::Instance()->DownloadPayload<engine::Texture>(url, version, crc,
//       {"coinstore_sale_title", PayloadAssetType::Texture}, [](engine::TextureRef t) { ... });
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/ContentBundles.h"
#include "engine/Enum.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Texture.h"

HF_ENUM(PayloadAssetType, int, Texture, Template)

struct AssetInfo {
    std::string name;  // the asset's name inside the bundle
    PayloadAssetType assetType = PayloadAssetType::Texture;
};

class PayloadDownloader : public engine::Behaviour {
    HF_BEHAVIOUR(PayloadDownloader, engine::Behaviour)

  public:
    static PayloadDownloader* Instance() { return instance.get(); }

    void awake() override;

    // Returns at once; the callback runs once the asset is loaded, never on a failure.
    template <class T>
    void DownloadPayload(const std::string& url, std::int32_t version, std::uint32_t crc, AssetInfo info,
                         std::function<void(std::shared_ptr<T>)> Callback);

    // Why the address or CRC is refused; empty when the payload may be fetched.
    static std::string Refusal(const std::string& url, std::uint32_t crc);

    // The asset's template path in the bundle; empty when the bundle has no such asset.
    static std::string AssetPath(const engine::ContentBundle& bundle, const AssetInfo& info);
    // The asset as a texture; null when it is missing or of another kind.
    static engine::TextureRef LoadTexture(const engine::ContentBundle& bundle, const AssetInfo& info);

  private:
    engine::Routine WaitForPayload(std::shared_ptr<engine::BundleRequest> www, AssetInfo info,
                                   std::function<void(engine::TextureRef)> Callback);
    engine::Routine LoadSetupData(std::shared_ptr<const engine::ContentBundle> bundle, AssetInfo info,
                                  std::function<void(engine::TextureRef)> Callback);

    static inline engine::Ref<PayloadDownloader> instance;
};

template <>
void PayloadDownloader::DownloadPayload<engine::Texture>(const std::string& url, std::int32_t version,
                                                         std::uint32_t crc, AssetInfo info,
                                                         std::function<void(engine::TextureRef)> Callback);
