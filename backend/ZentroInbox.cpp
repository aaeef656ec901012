// The client's inbox: the query that fills a response, the mark-read request, the entry readers,
// and the full load that the typed readers share.
#include "backend/BackendHooks.h"
#include "backend/OmbrelMessage.h"
#include "backend/Request.h"
#include "backend/Zentro.h"
#include "core/util/Json.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Log.h"

namespace {
bool debugBuild() {
    return engine::Engine::hasCurrent() && engine::Engine::current().config().debugBuild;
}
void logRead(std::string_view key, const std::string& value) {
    if (debugBuild()) engine::Log::info("Got dictionary value from key " + std::string(key) + ": " + value);
}
}  // namespace

std::optional<std::string> Zentro::GetDictionaryStringSafe(const hf::VariantDict& dict,
                                                           std::string_view key) {
    const hf::Variant* v = dict.find(key);
    const std::string* text = v ? v->getString() : nullptr;
    if (!text) return std::nullopt;
    logRead(key, *text);
    return *text;
}

std::int64_t Zentro::GetDictionaryLongSafe(const hf::VariantDict& dict, std::string_view key) {
    const hf::Variant* v = dict.find(key);
    const std::int64_t value = v && v->isInt() ? v->asInt() : -1;
    if (v) logRead(key, std::to_string(value));
    return value;
}

bool Zentro::GetDictionaryBoolSafe(const hf::VariantDict& dict, std::string_view key) {
    const hf::Variant* v = dict.find(key);
    const bool value = v && v->isBool() && v->asBool();
    if (v) logRead(key, value ? "True" : "False");
    return value;
}

std::shared_ptr<OmbrelMessageResponse> Zentro::QueryMessages() {
    auto response = std::make_shared<OmbrelMessageResponse>();
    ++inboxQueries;
    startRoutine(DoMessagesQuery(response), "DoMessagesQuery");
    return response;
}

std::shared_ptr<OmbrelMessageResponse> Zentro::MarkMessageRead(const OmbrelMessage& message) {
    if (!message.IsUserMessage()) return nullptr;
    auto response = std::make_shared<OmbrelMessageResponse>();
    startRoutine(DoMarkMessageRead(response, message.UserMessageID), "DoMarkMessageRead");
    return response;
}

void Zentro::LoadMessages() {
    engine::Log::info("Messages refreshed.");
    inboxLoad = QueryMessages();
    for (const auto& reader : messageReaders) reader->RegisterQueryCallBack(inboxLoad, {});
}

namespace {
// The routine road's transfer with the queued road's bound: a transfer that outlasts it ends as
// a transfer error.
struct RoutineTransfer {
    std::shared_ptr<engine::WebRequest> web;
    float startedAt = 0;
    float limit = 15.0f;
    bool ended() const {
        return !web || web->isDone() || !web->error().empty() ||
               Tavlin::Ombrel::RealTimeSinceStart() - startedAt > limit;
    }
    std::string error() const {
        if (!web) return "the transfer did not start";
        if (!web->error().empty()) return web->error();
        return web->isDone() ? std::string() : std::string("Timed out Ombrel side");
    }
};
// The reply object, when the transfer succeeded and the reply is an object without "error".
std::optional<hf::VariantDict> usableReply(const RoutineTransfer& t) {
    if (!t.error().empty()) return std::nullopt;
    hf::Variant parsed = Tavlin::Core::Json::Deserialize(t.web->text());
    hf::VariantDict* reply = parsed.getDict();
    if (!reply || reply->find("error")) return std::nullopt;
    return std::move(*reply);
}
}  // namespace

engine::Routine Zentro::DoMessagesQuery(std::shared_ptr<OmbrelMessageResponse> response) {
    if (!Configured()) {
        response->Complete(false, nullptr);
        co_return;
    }
    auto transfer = std::make_shared<RoutineTransfer>(
        RoutineTransfer{SendRoutineRequest("inbox/get", GetBaseMessage()),
                        Tavlin::Ombrel::RealTimeSinceStart(), RequestTimeout});
    const std::function<bool()> ended = [transfer] { return transfer->ended(); };
    co_await engine::until(ended);
    if (const std::string error = transfer->error(); !error.empty()) {
        if (transfer->web) transfer->web->dispose();
        BackendUnreached(error);
        response->Complete(false, nullptr);
        co_return;
    }
    const std::optional<hf::VariantDict> reply = usableReply(*transfer);
    const hf::Variant* messages = reply ? reply->find("messages") : nullptr;
    if (!messages) {
        response->Complete(false, nullptr);
        co_return;
    }
    auto list = std::make_shared<OmbrelMessageList>();
    if (const hf::VariantList* entries = messages->getList())
        for (const hf::Variant& entry : *entries)
            if (auto m = OmbrelMessage::CreateFromDataTree(entry.getDict())) list->push_back(std::move(m));
    lastInboxCount = list->size();
    response->Complete(true, std::move(list));
}

engine::Routine Zentro::DoMarkMessageRead(std::shared_ptr<OmbrelMessageResponse> response, std::int64_t id) {
    if (!Configured()) {
        response->Complete(false, nullptr);
        co_return;
    }
    hf::VariantDict message = GetBaseMessage();
    message.set("id", id);
    auto transfer = std::make_shared<RoutineTransfer>(
        RoutineTransfer{SendRoutineRequest("inbox/set_message_read", std::move(message)),
                        Tavlin::Ombrel::RealTimeSinceStart(), RequestTimeout});
    const std::function<bool()> ended = [transfer] { return transfer->ended(); };
    co_await engine::until(ended);
    if (transfer->web && !transfer->web->isDone()) transfer->web->dispose();
    response->Complete(usableReply(*transfer).has_value(), nullptr);
}
