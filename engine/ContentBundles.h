#pragma once
// The engine's content-bundle cache: bundles of templates fetched from an address and kept by
// (address, version, CRC-32). Every request keyed by a CRC passes one check first: a CRC of 0 is
// refused, and so is any address but https (plain http only to a loopback host, and only while
// `insecureLoopbackAllowed` says so). An address served in memory (`serve`, by tests and tools)
// then delivers its bundle over its frames, checked against the CRC of its container; any other
// is fetched with the HTTP service, and the fetched bytes must carry the CRC-32 asked for before
// they are read or kept. Fetched bundles are kept in the "bundles" folder of the cache folder, so
// a later start finds them there. The version-only form reaches served addresses alone.
//
//   auto request = ContentBundleCache::current().loadFromCacheOrDownload(url, 3, crc);
//   co_await engine::waitFor(request);
//   if (request->error().empty()) use(request->bundle());
//
// The container (extension kBundleExtension) is text: the line "HFPACK 1", then one line per
// asset, "NAME<TAB>TEMPLATE PATH", or "NAME<TAB>data:BASE64" for an asset carried in the bundle
// itself (a settings text, a string table, a PNG).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/Http.h"

namespace engine {

// Asset name to the template path it stands for, and the assets the bundle carries as bytes.
struct ContentBundle {
    std::map<std::string, std::string, std::less<>> assets;
    std::map<std::string, std::string, std::less<>> data{};
    bool contains(std::string_view name) const {
        return assets.find(name) != assets.end() || data.find(name) != data.end();
    }
    // The bytes of a carried asset; null when the bundle carries none of that name.
    const std::string* bytes(std::string_view name) const {
        const auto it = data.find(name);
        return it == data.end() ? nullptr : &it->second;
    }
};

class BundleRequest {
  public:
    const std::string& url() const { return url_; }
    int version() const { return version_; }
    bool isDone() const { return done_; }
    float progress() const { return progress_; }  // 0..1
    // Empty on success.
    const std::string& error() const { return error_; }
    // The bundle once done without an error; null otherwise.
    const std::shared_ptr<const ContentBundle>& bundle() const { return bundle_; }

  private:
    friend class ContentBundleCache;
    std::string url_;
    int version_ = 0;
    bool done_ = false;
    float progress_ = 0.0f;
    std::string error_;
    std::shared_ptr<const ContentBundle> bundle_;
    std::shared_ptr<const ContentBundle> pending_;  // what arrives at the end
    std::string pendingError_;
    int framesTotal_ = 1;
    int framesLeft_ = 1;
    std::uint32_t crc_ = 0;
    std::shared_ptr<WebRequest> web_;         // an http(s) fetch in flight
    std::shared_ptr<BundleRequest> follows_;  // the same bundle's fetch that this one waits for
};

class ContentBundleCache : public Service {
  public:
    static constexpr std::string_view kBundleExtension = ".hfpack";
    static ContentBundleCache& current();

    // The container's text, and back; none for bytes that are not a bundle.
    static std::string encode(const ContentBundle& bundle);
    static std::optional<ContentBundle> decode(std::string_view bytes);
    // zlib's CRC-32 of the bytes.
    static std::uint32_t crc32(std::string_view bytes);
    // Why a bundle request is refused before anything is fetched; empty when it may go ahead.
    static std::string Refusal(std::string_view url, std::uint32_t crc);
    // Whether plain http to a loopback host is allowed; the backend settings decide (installed at
    // start-up). Unset: never.
    static inline std::function<bool()> insecureLoopbackAllowed;

    // The cache can be asked; a platform's cache may need a moment after start-up.
    bool ready = true;

    bool isVersionCached(std::string_view url, int version) const;
    // Forgets every cached bundle; the next request for one fetches it again.
    void clearCache();
    // A served bundle, or the cached one of that version (done the next frame); without a CRC
    // anything else is refused.
    std::shared_ptr<BundleRequest> loadFromCacheOrDownload(std::string_view url, int version);
    // The same keyed by the CRC too, after the check above; a second request for a bundle being
    // fetched waits for that fetch instead of making its own.
    std::shared_ptr<BundleRequest> loadFromCacheOrDownload(std::string_view url, int version,
                                                           std::uint32_t crc);

    // The far side: the address delivers the bundle over `frames` frames (at least 1).
    void serve(std::string url, ContentBundle bundle, int frames = 1);
    // The address answers with this error after `frames` frames.
    void serveError(std::string url, std::string error, int frames = 1);
    // Fetches made so far, in order (cache hits excluded).
    const std::vector<std::string>& fetched() const { return fetched_; }

    void platformPhase() override;

  private:
    struct Served {
        std::shared_ptr<const ContentBundle> bundle;
        std::string error;
        int frames = 1;
    };
    struct Cached {
        int version = 0;
        std::uint32_t crc = 0;
        std::shared_ptr<const ContentBundle> bundle;
    };
    std::filesystem::path diskPath(std::string_view url, int version, std::uint32_t crc) const;
    void finishFetch(BundleRequest& r);
    std::map<std::string, Served, std::less<>> served_;
    std::map<std::string, Cached, std::less<>> cached_;
    std::vector<std::shared_ptr<BundleRequest>> running_;
    std::vector<std::string> fetched_;
};

}  // namespace engine
