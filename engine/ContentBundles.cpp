#include "engine/ContentBundles.h"

#include <algorithm>
#include <utility>

namespace engine {

ContentBundleCache& ContentBundleCache::current() {
    return Engine::current().service<ContentBundleCache>();
}

bool ContentBundleCache::isVersionCached(std::string_view url, int version) const {
    const auto it = cached_.find(url);
    return it != cached_.end() && it->second.version == version;
}

std::shared_ptr<BundleRequest> ContentBundleCache::loadFromCacheOrDownload(std::string_view url,
                                                                           int version) {
    auto request = std::make_shared<BundleRequest>();
    request->url_ = std::string(url);
    request->version_ = version;
    if (const auto hit = cached_.find(url); hit != cached_.end() && hit->second.version == version) {
        request->pending_ = hit->second.bundle;
    } else {
        fetched_.push_back(request->url_);
        const auto it = served_.find(url);
        if (it == served_.end()) {
            request->pendingError_ = "cannot reach " + request->url_;
        } else {
            request->pending_ = it->second.bundle;
            request->pendingError_ = it->second.error;
            request->framesTotal_ = request->framesLeft_ = std::max(1, it->second.frames);
        }
    }
    running_.push_back(request);
    return request;
}

void ContentBundleCache::serve(std::string url, ContentBundle bundle, int frames) {
    served_[std::move(url)] = Served{std::make_shared<const ContentBundle>(std::move(bundle)), {}, frames};
}

void ContentBundleCache::serveError(std::string url, std::string error, int frames) {
    served_[std::move(url)] = Served{nullptr, std::move(error), frames};
}

void ContentBundleCache::platformPhase() {
    if (running_.empty()) return;
    std::vector<std::shared_ptr<BundleRequest>> still;
    for (auto& r : running_) {
        if (--r->framesLeft_ > 0) {
            r->progress_ = 1.0f - float(r->framesLeft_) / float(r->framesTotal_);
            still.push_back(r);
            continue;
        }
        r->progress_ = 1.0f;
        r->done_ = true;
        r->error_ = r->pendingError_;
        if (r->error_.empty()) {
            r->bundle_ = r->pending_;
            cached_[r->url_] = Cached{r->version_, r->bundle_};
        }
    }
    running_ = std::move(still);
}

}  // namespace engine
