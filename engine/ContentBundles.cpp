/*
 * Delivers content bundles from served entries, the memory cache, the disk or HTTP, and translates
 * them to and from their text container. A load call only chooses the origin and queues a request
 * in running_; platformPhase later publishes the result, so even a refusal or a cache hit arrives
 * through the same path. Where a CRC is given, the refusal check comes before every lookup.
 * cached_ holds one entry per address, so another version or CRC of the same address replaces the
 * earlier one in memory.
 */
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

constexpr std::string_view kDataPrefix = "data:";
constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string toBase64(std::string_view in) {
    std::string out;
    // Each started group of three bytes takes four characters: 4 bytes need 8.
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // Going through uint8_t keeps a negative char from sign-extending over the bits of its
        // neighbours.
        const std::uint32_t v = std::uint32_t(std::uint8_t(in[i])) << 16 |
                                std::uint32_t(std::uint8_t(in[i + 1])) << 8 | std::uint8_t(in[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kBase64[(v >> s) & 63];
    }
    // The one or two bytes left over are padded to a full group: the single byte 'A' becomes
    // "QQ==", two bytes end in one '='.
    if (const std::size_t left = in.size() - i; left > 0) {
        std::uint32_t v = std::uint32_t(std::uint8_t(in[i])) << 16;
        if (left == 2) v |= std::uint32_t(std::uint8_t(in[i + 1])) << 8;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += left == 2 ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Strict decoding: a length that is no multiple of four, a foreign character (line breaks
// included) or misplaced padding fails the whole text. Empty input is valid and gives an empty
// string.
std::optional<std::string> fromBase64(std::string_view in) {
    if (in.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(in.size() / 4 * 3);
    for (std::size_t i = 0; i < in.size(); i += 4) {
        std::uint32_t v = 0;
        int pad = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = in[i + k];
            std::uint32_t d = 0;
            if (c == '=') {
                // Padding only at the very end, at most two.
                if (i + 4 != in.size() || k < 2) return std::nullopt;
                ++pad;
            } else {
                // Once padding has begun nothing but '=' may follow, so "AB=C" is refused.
                if (pad) return std::nullopt;
                const auto at = kBase64.find(c);
                if (at == std::string_view::npos) return std::nullopt;
                d = std::uint32_t(at);
            }
            v = v << 6 | d;
        }
        // Each '=' drops one byte from the end of the group: "QQ==" yields one byte, a group with
        // a single '=' two.
        out += char((v >> 16) & 0xff);
        if (pad < 2) out += char((v >> 8) & 0xff);
        if (pad < 1) out += char(v & 0xff);
    }
    return out;
}

// The host of an absolute http(s) address, without its port; empty when there is none.
std::string_view hostOf(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    std::string_view rest = url.substr(scheme + 3);
    // Path, query and fragment go first, so an '@' or ':' in them is not taken for part of the
    // host.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // Text before an '@' is user information, not the host. Without this test the cut at ':' below
    // could return a user name as the host.
    if (rest.find('@') != std::string_view::npos) return {};
    // The colons within a bracketed IPv6 address are not port separators: "[::1]:8080" gives
    // "[::1]". With no closing bracket, npos + 1 wraps to 0 and the result is empty.
    if (rest.starts_with("[")) return rest.substr(0, rest.find(']') + 1);
    return rest.substr(0, rest.find(':'));
}

bool isLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]") return true;
    // The prefix alone is not enough, as "127.example.com" is an ordinary name. The loop below
    // therefore demands four decimal parts of one to three digits, each at most 255; "127.1" fails
    // for having too few.
    if (!host.starts_with("127.")) return false;
    int parts = 0;
    int digits = 0;
    int value = 0;
    for (char c : host) {
        if (c == '.') {
            if (digits == 0) return false;
            ++parts;
            digits = value = 0;
        } else if (c >= '0' && c <= '9' && digits < 3) {
            value = value * 10 + (c - '0');
            if (value > 255) return false;
            ++digits;
        } else {
            return false;
        }
    }
    // Dots are counted, so four parts mean three of them, and the last part must not be empty.
    return digits > 0 && parts == 3;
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
    // This call returns zlib's starting value, which is also the result for empty input.
    uLong crc = ::crc32(0L, Z_NULL, 0);
    // zlib takes lengths in 32 bits.
    while (!bytes.empty()) {
        // Pieces of at most 1 GiB fit zlib's length type; the running value carries over from one
        // piece to the next, so the split does not change the result.
        const auto n = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), n);
        bytes.remove_prefix(n);
    }
    return static_cast<std::uint32_t>(crc);
}

// The maps are sorted, so equal bundles give identical text, and the CRC check of served bundles
// depends on that. Nothing is escaped: a name must hold no tab or newline and a path no newline,
// nor may a path begin with "data:", or decode reads it back differently.
std::string ContentBundleCache::encode(const ContentBundle& bundle) {
    std::string out(kMagic);
    out += '\n';
    for (const auto& [name, path] : bundle.assets) out += name + '\t' + path + '\n';
    for (const auto& [name, bytes] : bundle.data)
        out += name + '\t' + std::string(kDataPrefix) + toBase64(bytes) + '\n';
    return out;
}

std::string ContentBundleCache::Refusal(std::string_view url, std::uint32_t crc) {
    // This also refuses unserved addresses asked for by version only, since that form passes a CRC
    // of 0.
    if (crc == 0) return "the bundle has no CRC";
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 32 || c == 127)
            return "the address holds blanks or control characters";
    if (url.starts_with("https://")) return hostOf(url).empty() ? "the address has no host" : "";
    if (!url.starts_with("http://")) return "not an https address";
    if (!isLoopbackHost(hostOf(url))) return "plain http is refused (https only)";
    // The unset case is tested first because calling an empty std::function throws.
    if (!insecureLoopbackAllowed || !insecureLoopbackAllowed())
        return "plain http to a loopback host is not allowed by the backend settings";
    return "";
}

std::optional<ContentBundle> ContentBundleCache::decode(std::string_view bytes) {
    const auto firstEnd = bytes.find('\n');
    // With no newline at all the whole input is compared, so the magic line by itself decodes to
    // an empty bundle.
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
        // One line without a tab or with an empty name rejects the whole container; no partial
        // bundle is returned.
        if (tab == std::string_view::npos || tab == 0) return std::nullopt;
        const std::string_view value = line.substr(tab + 1);
        if (value.starts_with(kDataPrefix)) {
            std::optional<std::string> bytes = fromBase64(value.substr(kDataPrefix.size()));
            if (!bytes) return std::nullopt;
            // When a name repeats within the same map, the later line wins.
            bundle.data[std::string(line.substr(0, tab))] = std::move(*bytes);
        } else {
            bundle.assets[std::string(line.substr(0, tab))] = std::string(value);
        }
    }
    return bundle;
}

// Looks in memory only: a copy on disk does not count until a request has loaded it, and the CRC
// is not compared.
bool ContentBundleCache::isVersionCached(std::string_view url, int version) const {
    const auto it = cached_.find(url);
    return it != cached_.end() && it->second.version == version;
}

// Served entries and running requests stay as they are, and a request that succeeds later enters
// its bundle in the cache again. Bundles already handed out live on through their shared pointers.
void ContentBundleCache::clearCache() {
    cached_.clear();
    if (!Engine::hasCurrent() || Engine::current().config().readOnlyData) return;
    std::error_code ec;
    // The error_code overload reports failure without throwing; the result is ignored.
    std::filesystem::remove_all(Engine::current().config().temporaryCachePath / "bundles", ec);
}

std::filesystem::path ContentBundleCache::diskPath(std::string_view url, int version,
                                                   std::uint32_t crc) const {
    // The address by two independent checksums, so two addresses rarely share a name; the
    // bytes are checked against the CRC again whenever the file is read.
    const uLong a = ::adler32(::adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(url.data()),
                              static_cast<uInt>(url.size()));
    // Hex keeps address characters out of the file name. Version and CRC are part of it, so each
    // combination has its own file beside the others.
    const std::string name = hex8(crc32(url)) + hex8(std::uint32_t(a)) + "-" + std::to_string(version) + "-" +
                             hex8(crc) + std::string(kBundleExtension);
    return Engine::current().config().temporaryCachePath / "bundles" / name;
}

std::shared_ptr<BundleRequest> ContentBundleCache::loadFromCacheOrDownload(std::string_view url,
                                                                           int version) {
    // Only a served bundle goes without a CRC; anything else meets the check, which refuses it.
    const auto served = served_.find(url);
    // The CRC of 0 makes the other overload queue a request that ends with a refusal.
    if (served == served_.end()) return loadFromCacheOrDownload(url, version, 0);
    auto request = std::make_shared<BundleRequest>();
    request->url_ = std::string(url);
    request->version_ = version;
    if (const auto hit = cached_.find(url); hit != cached_.end() && hit->second.version == version) {
        // framesLeft_ keeps its default of 1, so a hit completes in the next platformPhase.
        request->pending_ = hit->second.bundle;
    } else {
        fetched_.push_back(request->url_);
        request->pending_ = served->second.bundle;
        request->pendingError_ = served->second.error;
        // A frame count of zero or less is raised to 1, as platformPhase needs one pass to
        // deliver.
        request->framesTotal_ = request->framesLeft_ = std::max(1, served->second.frames);
    }
    running_.push_back(request);
    return request;
}

std::shared_ptr<BundleRequest> ContentBundleCache::loadFromCacheOrDownload(std::string_view url, int version,
                                                                           std::uint32_t crc) {
    auto request = std::make_shared<BundleRequest>();
    request->url_ = std::string(url);
    request->version_ = version;
    request->crc_ = crc;
    // Queued before any early return below, so that platformPhase completes the request whichever
    // branch is taken.
    running_.push_back(request);
    if (const std::string why = Refusal(url, crc); !why.empty()) {
        request->pendingError_ = "refused " + request->url_ + ": " + why;
        Log::warning("ContentBundleCache: " + request->pendingError_);
        return request;
    }
    if (const auto served = served_.find(url); served != served_.end()) {
        if (const auto hit = cached_.find(url);
            hit != cached_.end() && hit->second.version == version && hit->second.crc == crc) {
            request->pending_ = hit->second.bundle;
            return request;
        }
        fetched_.push_back(request->url_);
        request->pending_ = served->second.bundle;
        request->pendingError_ = served->second.error;
        request->framesTotal_ = request->framesLeft_ = std::max(1, served->second.frames);
        // A served bundle has no received bytes, so its container text is built to get a CRC. A
        // mismatch swaps the bundle for an error, still delivered after the same number of frames.
        if (request->pending_)
            if (const std::uint32_t got = crc32(encode(*request->pending_)); got != crc) {
                request->pending_.reset();
                request->pendingError_ =
                    "CRC mismatch for " + request->url_ + ": expected " + hex8(crc) + ", got " + hex8(got);
            }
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
        // Both the CRC and the decoding must succeed; if either fails, the file is removed and the
        // request goes on to a fetch.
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
            // Only a request with its own web_ is followed, so followers never wait on other
            // followers.
            request->follows_ = other;
            return request;
        }
    fetched_.push_back(request->url_);
    request->web_ = HttpService::current().get(request->url_);
    request->framesLeft_ = request->framesTotal_ = 1;
    return request;
}

void ContentBundleCache::serve(std::string url, ContentBundle bundle, int frames) {
    // Replaces what the address served before but leaves cached_ alone, so a request matching the
    // cached entry still gets the older bundle.
    served_[std::move(url)] = Served{std::make_shared<const ContentBundle>(std::move(bundle)), {}, frames};
}

void ContentBundleCache::serveError(std::string url, std::string error, int frames) {
    served_[std::move(url)] = Served{nullptr, std::move(error), frames};
}

// Needs a finished web_. Transport error, status, CRC and decoding are tested in that order, and
// only a bundle that passes them all reaches memory or disk.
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
        // With readOnlyData nothing is written. A failed write only logs a warning, because the
        // bundle is already in memory and the request still succeeds.
        if (!Engine::current().config().readOnlyData &&
            (!Engine::current().fileSystem().CreateDirectories(path.parent_path().string()) ||
             !Files::writeAll(path, web.text())))
            Log::warning("ContentBundleCache: could not keep " + r.url_ + " on disk");
    } else {
        r.pendingError_ = "not a content bundle: " + r.url_;
    }
    // Comes last, since web refers to the object released here.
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
            // A follower was queued after the request it waits for, and still keeps that order, so
            // both finish in the same pass.
            if (!r->follows_->done_) {
                still.push_back(r);
                continue;
            }
            r->pending_ = r->follows_->bundle_;
            r->pendingError_ = r->follows_->error_;
            r->follows_.reset();
        } else if (--r->framesLeft_ > 0) {
            // With 4 frames in total, the first pass leaves 3 and reports 0.25.
            r->progress_ = 1.0f - float(r->framesLeft_) / float(r->framesTotal_);
            still.push_back(r);
            continue;
        }
        r->progress_ = 1.0f;
        r->done_ = true;
        // The outcome is copied to the visible fields only now, so callers see no error or bundle
        // before done_.
        r->error_ = r->pendingError_;
        if (r->error_.empty()) {
            r->bundle_ = r->pending_;
            // A version-only request stores CRC 0 here, which the CRC form never matches because
            // it refuses 0.
            cached_[r->url_] = Cached{r->version_, r->crc_, r->bundle_};
        }
    }
    // Finished requests leave the queue; from here on their callers' pointers keep them alive.
    running_ = std::move(still);
}

}  // namespace engine
