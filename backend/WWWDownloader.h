#pragma once
// Fetches payloads: an address ending in the bundle extension goes through the engine's bundle
// cache keyed by (address, version, CRC); any other is a plain GET. The callback runs once the
// download has finished, successfully or not; it reads the error text and the content.
#include <any>
#include <functional>
#include <memory>
#include <string>

#include "backend/PayloadDescription.h"
#include "engine/ContentBundles.h"
#include "engine/Http.h"
#include "engine/Object.h"

namespace Tavlin::Ombrel {

class WWWDownload {
  public:
    static std::shared_ptr<WWWDownload> Bundle(std::shared_ptr<engine::BundleRequest> request);
    static std::shared_ptr<WWWDownload> Plain(std::shared_ptr<engine::WebRequest> request);

    const std::string& url() const { return url_; }
    bool isDone() const;
    // Empty on success; an HTTP error status counts as an error.
    std::string error() const;
    // The body of a plain download.
    const std::string& text() const;
    // The bundle of a bundle download, once done without an error.
    std::shared_ptr<const engine::ContentBundle> bundle() const;

  private:
    std::string url_;
    std::shared_ptr<engine::BundleRequest> bundle_;
    std::shared_ptr<engine::WebRequest> web_;
};

class WWWDownloader : public engine::Behaviour {
    HF_BEHAVIOUR(WWWDownloader, engine::Behaviour)

  public:
    ~WWWDownloader() override;
    using OnDownloadFinished = std::function<void(const std::any& context, WWWDownload& download)>;

    std::shared_ptr<WWWDownload> DownloadPayload(const PayloadDescription& payloadDescription,
                                                 std::any context, OnDownloadFinished onDownloadFinished);
    void DownloadWWW(std::shared_ptr<WWWDownload> download, std::any context,
                     OnDownloadFinished onDownloadFinished);

  private:
    engine::Routine DoWWWDownload(std::shared_ptr<WWWDownload> download, std::any context,
                                  OnDownloadFinished onDownloadFinished);
};

}  // namespace Tavlin::Ombrel
