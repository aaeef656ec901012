#pragma once
// One transfer of the client's routine road, bounded like the queued road: a transfer that
// outlasts the bound ends as a transfer error ("Timed out Ombrel side").
#include <memory>
#include <optional>
#include <string>

#include "backend/Request.h"
#include "core/util/Json.h"
#include "core/util/Variant.h"
#include "engine/Http.h"

namespace hf::backend {

struct RoutineTransfer {
    std::shared_ptr<engine::WebRequest> web;
    float startedAt = Tavlin::Ombrel::RealTimeSinceStart();
    float limit = 15.0f;  // seconds of real time

    bool ended() const {
        return !web || web->isDone() || !web->error().empty() ||
               Tavlin::Ombrel::RealTimeSinceStart() - startedAt > limit;
    }
    // Empty once the transfer ended well.
    std::string error() const {
        if (!web) return "the transfer did not start";
        if (!web->error().empty()) return web->error();
        return web->isDone() ? std::string() : std::string("Timed out Ombrel side");
    }
    // Stops a transfer that was given up on.
    void close() const {
        if (web && !web->isDone()) web->dispose();
    }
    std::string text() const { return web && web->isDone() ? web->text() : std::string(); }
    // The reply object, when the transfer ended well and the reply is an object without "error".
    std::optional<hf::VariantDict> usableReply() const {
        if (!error().empty()) return std::nullopt;
        hf::Variant parsed = Tavlin::Core::Json::Deserialize(web->text());
        hf::VariantDict* reply = parsed.getDict();
        if (!reply || reply->find("error")) return std::nullopt;
        return std::move(*reply);
    }
};

}  // namespace hf::backend
