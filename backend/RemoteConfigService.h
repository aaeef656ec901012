#pragma once
// Named configuration resources from the backend ("/app_config/get"): key-value texts and an
// optional payload each. The last set fetched is cached as JSON text under "ombr:rc:r" in the
// key-value storage and read back at every start, so it is there offline. A fetch (or an offline
// cycle) notifies once, when the payloads of the set have settled.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/AsyncOmbrelOperation.h"
#include "backend/PayloadDescription.h"
#include "backend/RequestInterfaces.h"
#include "backend/WWWDownloader.h"
#include "engine/Enum.h"

namespace Tavlin::Ombrel {

class RemoteConfigResource : public std::enable_shared_from_this<RemoteConfigResource> {
  public:
    HF_NESTED_ENUM(ResourceState, int, NotInitialised = 0, LoadedOffline = 1, LoadedOnline = 2)
    HF_NESTED_ENUM(PayloadState, int, None = 0, Pending = 1, Error = 2, Downloaded = 3)
    using OnDownloadFinished = std::function<void(RemoteConfigResource& resource, WWWDownload& download)>;

    const std::string& Name() const { return m_name; }
    const std::string& Version() const { return m_version; }
    ResourceState State() const { return m_resourceState; }
    // Texts only, in the order the backend listed them.
    const hf::VariantDict& ResourceData() const { return m_kvpData; }
    const std::shared_ptr<Tavlin::Ombrel::PayloadDescription>& PayloadDescription() const {
        return m_payloadData;
    }
    PayloadState PayloadLoadedState() const;

    std::string GetResourceValue(const std::string& key, const std::string& defaultSetting) const;
    // Unless forced: nothing without a description or while a download without an error exists.
    void DownloadPayload(bool force, OnDownloadFinished onDownloadFinished);
    // Needs text "resource_name" and "resource_version"; false and nothing changed otherwise.
    bool LoadFromDataTree(const hf::VariantDict& dataTree, bool online);
    hf::VariantDict ToDataTree() const;
    std::string ToString() const;

    std::shared_ptr<WWWDownload> Payload;

  private:
    std::string m_name;
    std::string m_version;
    ResourceState m_resourceState = ResourceState::NotInitialised;
    hf::VariantDict m_kvpData;
    std::shared_ptr<Tavlin::Ombrel::PayloadDescription> m_payloadData;
};

class RemoteConfigService : public OnlineService {
  public:
    static constexpr std::string_view c_offlineResourcesKey = "ombr:rc:r";
    using Callback = std::function<void(bool success)>;
    using Operation = std::shared_ptr<AsyncOmbrelOperation<bool>>;

    void Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) override;

    std::shared_ptr<RemoteConfigResource> GetResource(std::string_view name) const;
    // Fetches the resources (all of them with forceGetAll, else those whose versions changed),
    // stores and caches the new set, then downloads its payloads; reports once when settled.
    Operation RequestLatestConfig(bool forceGetAll, Callback onConfigsRetrieved);
    // The payload downloads of the resources held, as an offline cycle. After a settled cycle it
    // completes at once with the current state.
    Operation DownloadConfigPayloads(Callback onPayloadsRetrieved);
    void LoadOfflineResources();

    std::int32_t AppVersionForConfigs() const { return m_appVersionForConfigs; }
    void SetAppVersionForConfigs(std::int32_t v) { m_appVersionForConfigs = v; }
    bool ConfigLoadedFromServer() const { return m_configUpdated; }
    bool ConfigPayloadsLoaded() const { return m_configPayloadsLoaded; }
    // In the order the backend (or the cache) listed them.
    const std::vector<std::shared_ptr<RemoteConfigResource>>& Resources() const { return m_resources; }

  private:
    void OnConfigReceived(Request& r, Operation op, Callback callback);
    void DownloadConfigPayloads(bool online, Operation op, Callback callback);
    void CheckLoadedStateAndNotify(bool online, Operation op, Callback callback);
    bool AnyPayloadFailed() const;
    static void Put(std::vector<std::shared_ptr<RemoteConfigResource>>& set,
                    std::shared_ptr<RemoteConfigResource> resource);

    std::int32_t m_appVersionForConfigs = 0;
    bool m_configUpdated = false;
    bool m_configPayloadsLoaded = false;
    std::vector<std::shared_ptr<RemoteConfigResource>> m_resources;
};

// A version text read with every "." removed ("1.2.10" -> 1210), as the version notice compares
// them; none when the rest is not a 32-bit integer.
std::optional<std::int32_t> DotlessVersionNumber(std::string_view text);

}  // namespace Tavlin::Ombrel
