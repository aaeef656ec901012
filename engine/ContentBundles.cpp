#include "engine/ContentBundles.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/FileSystem.h"
#include "engine/Files.h"
#include "engine/Log.h"

namespace engine {
namespace {

constexpr std::string_view kMagic = "HFPACK 1";

bool isWebAddress(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

std::string hex8(std::uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

}  // namespace

ContentBundleCache& ContentBundleCache::current() {
    return Engine::current().service<ContentBundleCache>();
}

std::uint32_t ContentBundleCache::crc32(std::string_view bytes) {
    uLong crc = ::crc32(0L, Z_NULL, 0);
    // zlib takes lengths in 32 bits.
    while (!bytes.empty()) {
        const auto n = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), n);
        bytes.remove_prefix(n);
    }
    return static_cast<std::uint32_t>(crc);
}

std::string ContentBundleCache::encode(const ContentBundle& bundle) {
    std::string out(kMagic);
    out += '\n';
    for (const auto& [name, path] : bundle.assets) out += name + '\t' + path + '\n';
    return out;
}

std::optional<ContentBundle> ContentBundleCache::decode(std::string_view bytes) {
    const auto firstEnd = bytes.find('\n');
    if (bytes.substr(0, firstEnd) != kMagic) return std::nullopt;
    ContentBundle bundle;
    std::string_view rest =
        firstEnd == std::string_view::npos ? std::string_view() : bytes.substr(firstEnd + 1);
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty()) continue;
        const auto tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0) return std::nullopt;
        bundle.assets[std::string(line.substr(0, tab))] = std::string(line.substr(tab + 1));
    }
    return bundle;
}

bool ContentBundleCache::isVersionCached(std::string_view url, int version) const {
    const auto it = cached_.find(url);
    return it != cached_.end() && it->second.version == version;
}

void ContentBundleCache::clearCache() {
    cached_.clear();
    if (!Engine::hasCurrent() || Engine::current().config().readOnlyData) return;
    std::error_code ec;
    std::filesystem::remove_all(Engine::current().config().temporaryCachePath / "bundles", ec);
}

std::filesystem::path ContentBundleCache::diskPath(std::string_view url, int version,
                                                   std::uint32_t crc) const {
    // The address by two independent checksums, so two addresses rarely share a name; the
    // bytes are checked against the CRC again whenever the file is read.
    const uLong a = ::adler32(::adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(url.data()),
                              static_cast<uInt>(url.size()));
    const std::string name = hex8(crc32(url)) + hex8(std::uint32_t(a)) + "-" + std::to_string(version) + "-" +
                             hex8(crc) + std::string(kBundleExtension);
    return Engine::current().config().temporaryCachePath / "bundles" / name;
}

std::shared_ptr<BundleRequest> ContentBundleCache::loadFromCacheOrDownload(std::string_view url,
                                                                           int version) {
    if (isWebAddress(url) && served_.find(url) == served_.end())
        return loadFromCacheOrDownload(url, version, 0);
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

std::shared_ptr<BundleRequest> ContentBundleCache::loadFromCacheOrDownload(std::string_view url, int version,
                                                                           std::uint32_t crc) {
    if (!isWebAddress(url) || served_.find(url) != served_.end()) {
        auto r = loadFromCacheOrDownload(url, version);
        r->crc_ = crc;
        return r;
    }
    auto request = std::make_shared<BundleRequest>();
    request->url_ = std::string(url);
    request->version_ = version;
    request->crc_ = crc;
    running_.push_back(request);
    if (crc == 0) {
        request->pendingError_ = "refused " + request->url_ + ": the bundle has no CRC";
        return request;
    }
    if (const auto hit = cached_.find(url);
        hit != cached_.end() && hit->second.version == version && hit->second.crc == crc) {
        request->pending_ = hit->second.bundle;
        return request;
    }
    // A copy kept on disk by an earlier fetch, read again only when its bytes still check.
    if (const auto bytes = Files::exists(diskPath(url, version, crc))
                               ? Files::readAll(diskPath(url, version, crc))
                               : std::nullopt) {
        if (crc32(*bytes) == crc) {
            if (auto bundle = decode(*bytes)) {
                request->pending_ = std::make_shared<const ContentBundle>(std::move(*bundle));
                cached_[request->url_] = Cached{version, crc, request->pending_};
                return request;
            }
        }
        Log::warning("ContentBundleCache: dropping the damaged cached copy of " + request->url_);
        std::error_code ec;
        std::filesystem::remove(diskPath(url, version, crc), ec);
    }
    for (const auto& other : running_)
        if (other != request && other->web_ && other->url_ == url && other->version_ == version &&
            other->crc_ == crc) {
            request->follows_ = other;
            return request;
        }
    fetched_.push_back(request->url_);
    request->web_ = HttpService::current().get(request->url_);
    request->framesLeft_ = request->framesTotal_ = 1;
    return request;
}

void ContentBundleCache::serve(std::string url, ContentBundle bundle, int frames) {
    served_[std::move(url)] = Served{std::make_shared<const ContentBundle>(std::move(bundle)), {}, frames};
}

void ContentBundleCache::serveError(std::string url, std::string error, int frames) {
    served_[std::move(url)] = Served{nullptr, std::move(error), frames};
}

void ContentBundleCache::finishFetch(BundleRequest& r) {
    const WebRequest& web = *r.web_;
    if (!web.error().empty()) {
        r.pendingError_ = "cannot fetch " + r.url_ + ": " + web.error();
    } else if (web.statusCode() < 200 || web.statusCode() > 299) {
        r.pendingError_ = "cannot fetch " + r.url_ + ": HTTP status " + std::to_string(web.statusCode());
    } else if (const std::uint32_t got = crc32(web.text()); got != r.crc_) {
        r.pendingError_ = "CRC mismatch for " + r.url_ + ": expected " + hex8(r.crc_) + ", got " + hex8(got);
    } else if (auto bundle = decode(web.text())) {
        r.pending_ = std::make_shared<const ContentBundle>(std::move(*bundle));
        cached_[r.url_] = Cached{r.version_, r.crc_, r.pending_};
        const auto path = diskPath(r.url_, r.version_, r.crc_);
        if (!Engine::current().config().readOnlyData &&
            (!Engine::current().fileSystem().CreateDirectories(path.parent_path().string()) ||
             !Files::writeAll(path, web.text())))
            Log::warning("ContentBundleCache: could not keep " + r.url_ + " on disk");
    } else {
        r.pendingError_ = "not a content bundle: " + r.url_;
    }
    r.web_.reset();
}

void ContentBundleCache::platformPhase() {
    if (running_.empty()) return;
    std::vector<std::shared_ptr<BundleRequest>> still;
    for (auto& r : running_) {
        if (r->web_) {
            if (!r->web_->isDone()) {
                still.push_back(r);
                continue;
            }
            finishFetch(*r);
        } else if (r->follows_) {
            if (!r->follows_->done_) {
                still.push_back(r);
                continue;
            }
            r->pending_ = r->follows_->bundle_;
            r->pendingError_ = r->follows_->error_;
            r->follows_.reset();
        } else if (--r->framesLeft_ > 0) {
            r->progress_ = 1.0f - float(r->framesLeft_) / float(r->framesTotal_);
            still.push_back(r);
            continue;
        }
        r->progress_ = 1.0f;
        r->done_ = true;
        r->error_ = r->pendingError_;
        if (r->error_.empty()) {
            r->bundle_ = r->pending_;
            cached_[r->url_] = Cached{r->version_, r->crc_, r->bundle_};
        }
    }
    running_ = std::move(still);
}

}  // namespace engine
