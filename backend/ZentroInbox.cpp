// The client's inbox: the query that fills a response, the mark-read request, the entry readers,
// and the full load that the typed readers share.
#include "backend/BackendHooks.h"
#include "backend/OmbrelMessage.h"
#include "backend/Request.h"
#include "backend/RoutineTransfer.h"
#include "backend/Zentro.h"
#include "core/util/Json.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Log.h"

namespace {
// The hasCurrent() test comes first because the readers may be called with no engine running;
// current() is then never reached and the read goes unlogged.
bool debugBuild() {
    return engine::Engine::hasCurrent() && engine::Engine::current().config().debugBuild;
}
void logRead(std::string_view key, const std::string& value) {
    if (debugBuild()) engine::Log::info("Got dictionary value from key " + std::string(key) + ": " + value);
}
}  // namespace

// A missing key and a value that is not a string both give nullopt, with nothing logged; an empty
// string that is present is returned as it is.
std::optional<std::string> Zentro::GetDictionaryStringSafe(const hf::VariantDict& dict,
                                                           std::string_view key) {
    const hf::Variant* v = dict.find(key);
    const std::string* text = v ? v->getString() : nullptr;
    if (!text) return std::nullopt;
    logRead(key, *text);
    return *text;
}

// -1 means a missing key or a value that is not an integer, so a stored -1 looks the same to the
// caller. The log separates them a little: a missing key writes no line, a wrong type logs -1.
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

// The caller and the routine share one response object, so the caller can register on it while the
// request is still under way.
std::shared_ptr<OmbrelMessageResponse> Zentro::QueryMessages() {
    auto response = std::make_shared<OmbrelMessageResponse>();
    ++inboxQueries;
    startRoutine(DoMessagesQuery(response), "DoMessagesQuery");
    return response;
}

// A null result means nothing was sent, so callers must test it before registering on it.
std::shared_ptr<OmbrelMessageResponse> Zentro::MarkMessageRead(const OmbrelMessage& message) {
    if (!message.IsUserMessage()) return nullptr;
    auto response = std::make_shared<OmbrelMessageResponse>();
    startRoutine(DoMarkMessageRead(response, message.UserMessageID), "DoMarkMessageRead");
    return response;
}

// One request serves all the readers: each registers on the same response. The next load replaces
// inboxLoad with a new response.
void Zentro::LoadMessages() {
    engine::Log::info("Messages refreshed.");
    inboxLoad = QueryMessages();
    for (const auto& reader : messageReaders) reader->RegisterQueryCallBack(inboxLoad, {});
}

// Each way out completes the response once, so whoever waits on it hears of failures too. Keep
// that when adding an exit.
engine::Routine Zentro::DoMessagesQuery(std::shared_ptr<OmbrelMessageResponse> response) {
    if (!Configured()) {
        response->Complete(false, nullptr);
        co_return;
    }
    auto transfer = std::make_shared<hf::backend::RoutineTransfer>();
    transfer->web = SendRoutineRequest("inbox/get", GetBaseMessage());
    transfer->limit = RequestTimeout;
    const std::function<bool()> ended = [transfer] { return transfer->ended(); };
    co_await engine::until(ended);
    // Only a transport error is reported through BackendUnreached. A reply that arrived but cannot
    // be used fails further down without that report.
    if (const std::string error = transfer->error(); !error.empty()) {
        transfer->close();
        BackendUnreached(error);
        response->Complete(false, nullptr);
        co_return;
    }
    const std::optional<hf::VariantDict> reply = transfer->usableReply();
    // This points into reply, which must stay alive until the entries have been read.
    const hf::Variant* messages = reply ? reply->find("messages") : nullptr;
    if (!messages) {
        response->Complete(false, nullptr);
        co_return;
    }
    auto list = std::make_shared<OmbrelMessageList>();
    // A "messages" value that is not a list still succeeds, with an empty list. Entries that yield
    // no message are skipped: five entries with two skipped give a count of 3.
    if (const hf::VariantList* entries = messages->getList())
        for (const hf::Variant& entry : *entries)
            if (auto m = OmbrelMessage::CreateFromDataTree(entry.getDict())) list->push_back(std::move(m));
    // The size is read before the list is moved away in the next call.
    lastInboxCount = list->size();
    response->Complete(true, std::move(list));
}

// The id is taken by value, so the routine does not depend on the caller's message staying alive
// while it waits.
engine::Routine Zentro::DoMarkMessageRead(std::shared_ptr<OmbrelMessageResponse> response, std::int64_t id) {
    if (!Configured()) {
        response->Complete(false, nullptr);
        co_return;
    }
    hf::VariantDict message = GetBaseMessage();
    message.set("id", id);
    auto transfer = std::make_shared<hf::backend::RoutineTransfer>();
    transfer->web = SendRoutineRequest("inbox/set_message_read", std::move(message));
    transfer->limit = RequestTimeout;
    const std::function<bool()> ended = [transfer] { return transfer->ended(); };
    co_await engine::until(ended);
    transfer->close();
    // Success means a usable reply came back. The list is null either way, so listeners must not
    // read messages from it.
    response->Complete(transfer->usableReply().has_value(), nullptr);
}
