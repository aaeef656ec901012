/*
 * Starts payload fetches and reports each one's end through a callback. DownloadPayload picks the
 * transport by the address's ending and wraps it in a WWWDownload, which gives both kinds one view
 * of progress, error and content. DownloadWWW then starts a routine that looks at the download
 * once a frame and runs the callback after it is done.
 */
#include "backend/WWWDownloader.h"

#include <cctype>

#include "backend/OmbrelManager.h"

namespace Tavlin::Ombrel {
namespace {

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    // Without this test the subtraction below would wrap for a text shorter than the suffix.
    if (text.size() < suffix.size()) return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

// text() returns a reference, so the empty result has to be an object that outlives the call.
const std::string kEmpty;

}  // namespace

std::shared_ptr<WWWDownload> WWWDownload::Bundle(std::shared_ptr<engine::BundleRequest> request) {
    auto d = std::make_shared<WWWDownload>();
    // Read before the move below, which leaves request null.
    d->url_ = request->url();
    d->bundle_ = std::move(request);
    return d;
}

std::shared_ptr<WWWDownload> WWWDownload::Plain(std::shared_ptr<engine::WebRequest> request) {
    auto d = std::make_shared<WWWDownload>();
    d->url_ = request->url();
    d->web_ = std::move(request);
    return d;
}

bool WWWDownload::isDone() const {
    if (bundle_) return bundle_->isDone();
    // With neither request set this reports done, so a waiting routine ends instead of polling for
    // good.
    return !web_ || web_->isDone();
}

std::string WWWDownload::error() const {
    if (bundle_) return bundle_->error();
    if (!web_) return "no download";
    if (!web_->error().empty()) return web_->error();
    // The status is judged only after the transfer ends: 404 gives "HTTP status 404", 204 gives no
    // error.
    if (web_->isDone() && (web_->statusCode() < 200 || web_->statusCode() > 299))
        return "HTTP status " + std::to_string(web_->statusCode());
    return {};
}

const std::string& WWWDownload::text() const {
    return web_ ? web_->text() : kEmpty;
}

std::shared_ptr<const engine::ContentBundle> WWWDownload::bundle() const {
    return bundle_ ? bundle_->bundle() : nullptr;
}

WWWDownloader::~WWWDownloader() {
    // Cleared only if it still points here, so another downloader registered since then stays
    // registered.
    if (CoreObjectManager::Downloader == this) CoreObjectManager::Downloader = nullptr;
}

std::shared_ptr<WWWDownload> WWWDownloader::DownloadPayload(const PayloadDescription& payloadDescription,
                                                            std::any context,
                                                            OnDownloadFinished onDownloadFinished) {
    std::shared_ptr<WWWDownload> download;
    // The suffix must end the whole address; one with a query after the extension takes the plain
    // road.
    if (endsWithIgnoringCase(payloadDescription.URL, engine::ContentBundleCache::kBundleExtension))
        download = WWWDownload::Bundle(engine::ContentBundleCache::current().loadFromCacheOrDownload(
            payloadDescription.URL, payloadDescription.Version, payloadDescription.CRC));
    else
        download = WWWDownload::Plain(engine::HttpService::current().get(payloadDescription.URL));
    // Passed as a copy: the caller and the routine share the one download.
    DownloadWWW(download, std::move(context), std::move(onDownloadFinished));
    return download;
}

void WWWDownloader::DownloadWWW(std::shared_ptr<WWWDownload> download, std::any context,
                                OnDownloadFinished onDownloadFinished) {
    startRoutine(DoWWWDownload(std::move(download), std::move(context), std::move(onDownloadFinished)),
                 "DoWWWDownload");
}

// The parameters are taken by value because the coroutine outlives the call that started it.
engine::Routine WWWDownloader::DoWWWDownload(std::shared_ptr<WWWDownload> download, std::any context,
                                             OnDownloadFinished onDownloadFinished) {
    // A frame at a time: no capturing temporary inside the co_await (g++ 12 destroys such a
    // temporary twice, which released the download early).
    while (!download->isDone()) co_await engine::nextFrame();
    if (onDownloadFinished) onDownloadFinished(context, *download);
}

}  // namespace Tavlin::Ombrel
