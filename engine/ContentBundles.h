#pragma once
// The engine's content-bundle cache: bundles of templates fetched from an address and kept by
// version. There is no network here: an address delivers a bundle only when one is served there
// (`serve`, by tests and tools); a request for any other address fails after its frames with
// "cannot reach ADDRESS". Requests advance one step per frame in the platform phase.
//
//   auto request = ContentBundleCache::current().loadFromCacheOrDownload(url, 3);
//   co_await engine::waitFor(request);
//   if (request->error().empty()) use(request->bundle());
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"

namespace engine {

// Asset name to the template path it stands for.
struct ContentBundle {
    std::map<std::string, std::string, std::less<>> assets;
    bool contains(std::string_view name) const { return assets.find(name) != assets.end(); }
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
};

class ContentBundleCache : public Service {
  public:
    static ContentBundleCache& current();

    // The cache can be asked; a platform's cache may need a moment after start-up.
    bool ready = true;

    bool isVersionCached(std::string_view url, int version) const;
    // Forgets every cached bundle; the next request for one fetches it again.
    void clearCache() { cached_.clear(); }
    // The cached bundle of that version (done the next frame), else a fetch from the address
    // that caches what it gets under the version.
    std::shared_ptr<BundleRequest> loadFromCacheOrDownload(std::string_view url, int version);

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
        std::shared_ptr<const ContentBundle> bundle;
    };
    std::map<std::string, Served, std::less<>> served_;
    std::map<std::string, Cached, std::less<>> cached_;
    std::vector<std::shared_ptr<BundleRequest>> running_;
    std::vector<std::string> fetched_;
};

}  // namespace engine
