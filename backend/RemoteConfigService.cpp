/*
 * Fetches named configuration resources, keeps a cached set for use without a network and follows
 * the payload downloads to one result. RequestLatestConfig sends the request, OnConfigReceived
 * builds and caches the new set and starts its downloads, and finished downloads lead to
 * CheckLoadedStateAndNotify. That method notifies when no payload is pending and sets
 * m_configPayloadsLoaded, which blocks further notifications until a new request clears it.
 * Callbacks hold only weak references, so one that arrives after its service or resource has gone
 * does nothing.
 */
#include "backend/RemoteConfigService.h"

#include <charconv>

#include "backend/Helpers.h"
#include "backend/OmbrelManager.h"
#include "core/storage/KeyValueStorage.h"
#include "core/util/Json.h"
#include "engine/Log.h"

namespace Tavlin::Ombrel {

using Core::Storage::KeyValueStorage;

// ---- resource

RemoteConfigResource::PayloadState RemoteConfigResource::PayloadLoadedState() const {
    // The order matters: no description means there is nothing to wait for, while a description
    // without a download is already Pending. The error is tested before completion, so a download
    // that ended with an error reads as Error and not as Downloaded.
    if (!m_payloadData) return PayloadState::None;
    if (!Payload) return PayloadState::Pending;
    if (!Payload->error().empty()) return PayloadState::Error;
    if (Payload->isDone()) return PayloadState::Downloaded;
    return PayloadState::Pending;
}

std::string RemoteConfigResource::GetResourceValue(const std::string& key,
                                                   const std::string& defaultSetting) const {
    // A missing key or a value that is not text gives the default; an empty text that is present
    // is returned as it is.
    const hf::Variant* v = m_kvpData.find(key);
    return v && v->isString() ? v->asString() : defaultSetting;
}

void RemoteConfigResource::DownloadPayload(bool force, OnDownloadFinished onDownloadFinished) {
    // A download that ended with an error does not stop an unforced call, so calling again retries
    // it. Force replaces even a good or running download, but the next check still needs a
    // description.
    if (!force && (!m_payloadData || (Payload && Payload->error().empty()))) return;
    if (!m_payloadData) return;
    WWWDownloader* downloader = CoreObjectManager::Downloader;
    if (!downloader) {
        engine::Log::error("RemoteConfigResource: no downloader for the payload of " + m_name);
        return;
    }
    // The resource owns Payload, so a shared pointer in the callback could keep resource and
    // download alive through each other. The resource must itself be held by a shared pointer, or
    // the lock below gives null and the callback is dropped.
    std::weak_ptr<RemoteConfigResource> self = weak_from_this();
    Payload = downloader->DownloadPayload(*m_payloadData, self,
                                          [self, onDownloadFinished](const std::any&, WWWDownload& download) {
                                              auto resource = self.lock();
                                              if (resource && onDownloadFinished)
                                                  onDownloadFinished(*resource, download);
                                          });
}

bool RemoteConfigResource::LoadFromDataTree(const hf::VariantDict& dataTree, bool online) {
    // Both texts are read into locals first, so a tree with a version but no name cannot leave the
    // resource half changed.
    std::string version, name;
    if (!Helpers::TryGetTypedValue<std::string>(dataTree, "resource_version", version) ||
        !Helpers::TryGetTypedValue<std::string>(dataTree, "resource_name", name))
        return false;
    m_version = std::move(version);
    m_name = std::move(name);
    if (const hf::Variant* kv = dataTree.find("key_values"); kv && kv->isDict()) {
        // Old texts go only when a new dictionary is there to replace them; a tree without one
        // leaves them as they were. Values that are not text are dropped.
        m_kvpData.clear();
        for (const auto& [key, value] : kv->asDict())
            if (value.isString()) m_kvpData.set(key, value);
    }
    m_resourceState = online ? ResourceState::LoadedOnline : ResourceState::LoadedOffline;
    if (const hf::Variant* p = dataTree.find("payload"); p && p->isDict()) {
        std::shared_ptr<Tavlin::Ombrel::PayloadDescription> description =
            Tavlin::Ombrel::PayloadDescription::CreateFromDataTree(p->asDict());
        // The same payload keeps its download.
        if (m_payloadData && description && m_payloadData->Hash == description->Hash &&
            m_payloadData->CRC == description->CRC)
            return true;
        // A different hash or CRC makes the old download useless. Dropping it puts the resource
        // back to Pending until a new download ends.
        m_payloadData = std::move(description);
        Payload.reset();
    } else {
        m_payloadData.reset();
        Payload.reset();
    }
    return true;
}

// Writes the same keys that LoadFromDataTree reads, so the cached text can be loaded again. The
// resource state is left out, because the loader sets it from its online argument.
hf::VariantDict RemoteConfigResource::ToDataTree() const {
    hf::VariantDict d;
    d.set("resource_name", m_name);
    d.set("resource_version", m_version);
    d.set("key_values", m_kvpData);
    if (m_payloadData) d.set("payload", m_payloadData->ToDataTree());
    return d;
}

std::string RemoteConfigResource::ToString() const {
    return "[RemoteConfigResource: Name=" + m_name + ", Version=" + m_version +
           ", State=" + engine::name(m_resourceState) + ", ResourceData=" + Core::Json::Serialize(m_kvpData) +
           ", PayloadDescription=" + (m_payloadData ? m_payloadData->ToString() : std::string()) + "]";
}

// ---- service

void RemoteConfigService::Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) {
    OnlineService::Start(requestManager, serviceManager);
    m_configPayloadsLoaded = false;
    LoadOfflineResources();
}

void RemoteConfigService::Put(std::vector<std::shared_ptr<RemoteConfigResource>>& set,
                              std::shared_ptr<RemoteConfigResource> resource) {
    // A later resource takes the place of an earlier one with the same name: putting A, B and then
    // a new A leaves the new A first and B second. The pointer must not be null, since its name is
    // read.
    for (auto& held : set)
        if (held->Name() == resource->Name()) {
            held = std::move(resource);
            return;
        }
    set.push_back(std::move(resource));
}

void RemoteConfigService::LoadOfflineResources() {
    // Cleared before anything is read, so a missing or unreadable cache leaves an empty set rather
    // than an old one.
    m_resources.clear();
    std::string text;
    if (!KeyValueStorage::TryGetValue<std::string>(c_offlineResourcesKey, text) || text.empty()) return;
    const hf::Variant parsed = Core::Json::Deserialize(text);
    const hf::VariantList* list = parsed.getList();
    if (!list) return;
    for (const hf::Variant& element : *list) {
        const hf::VariantDict* d = element.getDict();
        if (!d) continue;
        auto resource = std::make_shared<RemoteConfigResource>();
        // An element that does not load is skipped and the rest are kept. Passing false marks the
        // resource as LoadedOffline.
        if (resource->LoadFromDataTree(*d, false)) Put(m_resources, std::move(resource));
    }
}

std::shared_ptr<RemoteConfigResource> RemoteConfigService::GetResource(std::string_view name) const {
    for (const auto& r : m_resources)
        if (r->Name() == name) return r;
    return nullptr;
}

RemoteConfigService::Operation RemoteConfigService::RequestLatestConfig(bool forceGetAll,
                                                                        Callback onConfigsRetrieved) {
    m_configUpdated = false;
    // Reopens the cycle; while this flag is set, CheckLoadedStateAndNotify returns without telling
    // anyone.
    m_configPayloadsLoaded = false;
    auto request = std::make_shared<Request>("/app_config/get");
    request->SetRequiresSession(false);
    request->SetArgument("app_version_num", m_appVersionForConfigs);
    request->SetArgument("platform", "android");
    if (!forceGetAll) {
        hf::VariantDict versions;
        for (const auto& r : m_resources) versions.set(r->Name(), r->Version());
        request->SetArgument("resource_versions", std::move(versions));
    }
    auto op = std::make_shared<AsyncOmbrelOperation<bool>>(request);
    // The operation is built with the request and the request holds this callback, so a shared
    // capture could tie them into a cycle. If the caller has dropped the operation, the lock gives
    // null and only the plain callback reports.
    std::weak_ptr<AsyncOmbrelOperation<bool>> weakOp = op;
    std::weak_ptr<const void> alive = Lifetime();
    request->SetCompleteCallback([this, alive, weakOp, onConfigsRetrieved](Request& r) {
        if (!alive.expired()) OnConfigReceived(r, weakOp.lock(), onConfigsRetrieved);
    });
    // Without a manager the request is completed here with an error. It takes the same path as a
    // failed reply, so the callback runs before this method returns.
    if (m_requestManager)
        m_requestManager->SendRequest(request);
    else
        request->Complete(RequestStatus(Error::ServiceUnavailable, "SERVER NOT READY!"), std::nullopt);
    return op;
}

void RemoteConfigService::OnConfigReceived(Request& r, Operation op, Callback callback) {
    const hf::Variant* resources = r.ResponseData() ? r.ResponseData()->find("resources") : nullptr;
    // A successful reply without a resource list counts as a failure too. This path leaves both
    // the held set and the cache as they were. An empty list is valid and replaces them with an
    // empty set.
    if (!r.IsComplete || !r.IsSuccessful() || !resources || !resources->isList()) {
        if (op) op->Complete(false);
        if (callback) callback(false);
        return;
    }
    std::vector<std::shared_ptr<RemoteConfigResource>> next;
    hf::VariantList cache;
    for (const hf::Variant& element : resources->asList()) {
        const hf::VariantDict* d = element.getDict();
        const hf::Variant* name = d ? d->find("resource_name") : nullptr;
        if (!name || !name->isString()) continue;
        // The held resource of that name carries its payload download over.
        std::shared_ptr<RemoteConfigResource> resource = GetResource(name->asString());
        if (!resource) resource = std::make_shared<RemoteConfigResource>();
        if (!resource->LoadFromDataTree(*d, true)) continue;
        // Caches the resource as it was loaded, not the raw reply. A name listed twice is cached
        // twice, but Put lets the later one win both here and when the cache is read back.
        cache.push_back(resource->ToDataTree());
        Put(next, std::move(resource));
    }
    KeyValueStorage::SetValue(std::string(c_offlineResourcesKey),
                              Core::Json::Serialize(hf::Variant(std::move(cache))));
    // Flushed before the downloads start, so a run that ends during them still finds the new set
    // at its next start.
    KeyValueStorage::Flush();
    m_resources = std::move(next);
    DownloadConfigPayloads(true, std::move(op), std::move(callback));
}

RemoteConfigService::Operation RemoteConfigService::DownloadConfigPayloads(Callback onPayloadsRetrieved) {
    auto op = std::make_shared<AsyncOmbrelOperation<bool>>();
    if (m_configPayloadsLoaded) {
        // The cycle has settled: nothing would notify again.
        const bool ok = !AnyPayloadFailed();
        op->Complete(ok);
        if (onPayloadsRetrieved) onPayloadsRetrieved(ok);
        return op;
    }
    DownloadConfigPayloads(false, op, std::move(onPayloadsRetrieved));
    return op;
}

void RemoteConfigService::DownloadConfigPayloads(bool online, Operation op, Callback callback) {
    // The downloads hold the operation only weakly; the cycle's caller holds it.
    std::weak_ptr<AsyncOmbrelOperation<bool>> weakOp = op;
    std::weak_ptr<const void> alive = Lifetime();
    // Works on a copy, because a callback that runs during the loop may start something that
    // replaces m_resources. The copy keeps the iteration valid and the resources alive.
    const auto resources = m_resources;
    for (const auto& resource : resources)
        resource->DownloadPayload(
            false, [this, alive, online, weakOp, callback](RemoteConfigResource&, WWWDownload&) {
                if (!alive.expired()) CheckLoadedStateAndNotify(online, weakOp.lock(), callback);
            });
    // Needed for a set in which no download was started, as nothing would call back. If the
    // downloads have already settled the cycle inside the loop, this call returns at once.
    CheckLoadedStateAndNotify(online, std::move(op), std::move(callback));
}

// Only Error counts; a resource without a payload is no failure.
bool RemoteConfigService::AnyPayloadFailed() const {
    for (const auto& r : m_resources)
        if (r->PayloadLoadedState() == RemoteConfigResource::PayloadState::Error) return true;
    return false;
}

void RemoteConfigService::CheckLoadedStateAndNotify(bool online, Operation op, Callback callback) {
    if (m_configPayloadsLoaded) return;
    // One pending payload holds back the notification: with one Downloaded and one Pending nothing
    // is reported, and the end of the second one reports for both. A failed payload counts as
    // settled and turns the result to false.
    for (const auto& r : m_resources)
        if (r->PayloadLoadedState() == RemoteConfigResource::PayloadState::Pending) return;
    if (online) m_configUpdated = true;
    // Set before the operation and the callback run. A callback that calls RequestLatestConfig
    // clears the flag for its own cycle, and setting it afterwards would close that new cycle
    // early.
    m_configPayloadsLoaded = true;
    const bool ok = !AnyPayloadFailed();
    if (op) op->Complete(ok);
    if (callback) callback(ok);
}

std::optional<std::int32_t> DotlessVersionNumber(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c != '.') digits += c;
    std::int32_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    // The whole rest must be a number: "1.2.3b" leaves "123b", where parsing stops at the letter,
    // so the result is none. So it is for a text of dots alone and for a value beyond 32 bits.
    if (digits.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace Tavlin::Ombrel
