/*
 * Builds messages from reply trees, completes query responses and keeps the filtered list a reader
 * works on. A query leaves its pending response in m_currentOp; when that completes,
 * OnQueryMessagesComplete stores the list in m_currentMessages, removes what this client can't
 * use, and calls back directly or through OnMessageRecived. Lookups by type read that list, so
 * they find nothing until a query has delivered one. Subscriptions carry Lifetime(), because their
 * lambdas hold a bare this.
 */
#include "backend/OmbrelMessage.h"

#include <cmath>

#include "backend/Zentro.h"
#include "engine/Log.h"

namespace {
// An integer is used first; another number is rounded to the nearest, with halves away from zero,
// so 2.5 gives 3. A value that is neither counts as 0.
std::int32_t dataVersion(const OmbrelMessage& m) {
    const hf::Variant* v = m.Data ? m.Data->find("OmbrelMessageVersion") : nullptr;
    if (!v) return 0;
    if (const auto i = v->getInt()) return std::int32_t(*i);
    if (const auto d = v->getNumber()) return std::int32_t(std::lround(*d));
    return 0;
}
}  // namespace

std::shared_ptr<OmbrelMessage> OmbrelMessage::CreateFromDataTree(const hf::VariantDict* tree) {
    if (!tree) return nullptr;
    const std::optional<std::string> guid = Zentro::GetDictionaryStringSafe(*tree, "guid");
    const std::int64_t type = Zentro::GetDictionaryLongSafe(*tree, "type");
    // A type of -1 stands for a missing one here, so an entry that really carries -1 is refused
    // too.
    if (!guid || guid->empty() || type == -1) return nullptr;
    auto m = std::make_shared<OmbrelMessage>();
    m->GUID = *guid;
    // Keeps the low 32 bits of a wider type, so 4294967297 becomes 1.
    m->Type = std::int32_t(std::uint32_t(std::uint64_t(type)));
    m->ExpiryTimeSinceEpoch = Zentro::GetDictionaryLongSafe(*tree, "expires");
    m->IsRead = Zentro::GetDictionaryBoolSafe(*tree, "read");
    m->UserMessageID = Zentro::GetDictionaryLongSafe(*tree, "msg_id");
    if (const hf::Variant* data = tree->find("data"); data && data->isDict()) m->Data = data->asDict();
    if (const hf::Variant* payload = tree->find("payload"); payload && payload->isDict())
        m->PayloadDescription = Tavlin::Ombrel::PayloadDescription::CreateFromDataTree(payload->asDict());
    return m;
}

// Rounds down to whole seconds on both sides of zero, where plain division would round negative
// values up. 1999 ms gives 1, -1 gives -(1000 / 1000) = -1 and -1001 gives -(2000 / 1000) = -2.
hf::DateTime OmbrelMessage::ExpiryDateTime() const {
    const std::int64_t ms = ExpiryTimeSinceEpoch;
    return hf::DateTime::fromSecondsSinceEpoch(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
}

std::int32_t OmbrelMessage::MessageVersion() const {
    return dataVersion(*this);
}

std::string OmbrelMessage::MessagePlatform() const {
    const hf::Variant* v = Data ? Data->find("OmbrelMessagePlatform") : nullptr;
    const std::string* text = v ? v->getString() : nullptr;
    return text ? *text : std::string();
}

std::string OmbrelMessage::ToString() const {
    return "[Message: GUID=" + GUID + ", UserMessageID=" + std::to_string(UserMessageID) +
           ", IsUserMessage=" + (IsUserMessage() ? "True" : "False") + ", Type=" + std::to_string(Type) +
           ", ExpiryTime=" + std::to_string(ExpiryTimeSinceEpoch) +
           ", IsRead=" + (IsRead ? "True" : "False") + "]";
}

void OmbrelMessageResponse::Complete(bool successful, std::shared_ptr<OmbrelMessageList> messages) {
    // The first completion wins. The flag is set before the subscribers run, so a nested call from
    // one of them returns here instead of notifying everyone again.
    if (IsComplete) return;
    IsComplete = true;
    IsSuccessful = successful;
    Messages = std::move(messages);
    Completed(*this);
}

// ---------------------------------------------------------------- the reader base

OmbrelMessageReader::OmbrelMessageReader(Zentro* client) : m_ombrelManager(client) {}

void OmbrelMessageReader::OnMessageRecived(bool, CompleteCallback) {}

void OmbrelMessageReader::QueryMessages() {
    if (m_ombrelManager) RegisterQueryCallBack(m_ombrelManager->QueryMessages(), {});
}

void OmbrelMessageReader::QueryMessages(CompleteCallback onCompleteCallback) {
    if (!m_ombrelManager) return;
    m_currentOp = m_ombrelManager->QueryMessages();
    m_currentOp->Completed.add([this, cb = std::move(onCompleteCallback)](
                                   OmbrelMessageResponse& r) { OnQueryMessagesComplete(r, cb); },
                               Lifetime());
}

void OmbrelMessageReader::RegisterQueryCallBack(std::shared_ptr<OmbrelMessageResponse> currentOp,
                                                CompleteCallback onCompleteCallback) {
    if (!m_ombrelManager || !currentOp) return;
    m_currentOp = std::move(currentOp);
    m_currentOp->Completed.add(
        [this, cb = std::move(onCompleteCallback)](OmbrelMessageResponse& r) {
            // cb is captured by reference, which holds because OnQueryMessagesComplete calls this
            // inner lambda before it returns and keeps no copy. The base OnMessageRecived does
            // nothing, so an overriding reader has to call the callback itself.
            OnQueryMessagesComplete(r, [this, &cb](bool ok) { OnMessageRecived(ok, cb); });
        },
        Lifetime());
}

void OmbrelMessageReader::OnQueryMessagesComplete(OmbrelMessageResponse& response,
                                                  const CompleteCallback& onCompleteCallback) {
    engine::Log::info(std::string("OnQueryMessageComplete: ") +
                      (response.IsSuccessful ? " successful" : " failed"));
    // A failed query leaves the earlier list in place, so lookups still find its messages while
    // the callback gets false.
    if (response.IsSuccessful && response.Messages) m_currentMessages = response.Messages;
    if (!m_currentMessages) {
        engine::Log::info("OnQueryMessageComplete: No Messages");
        return;
    }
    engine::Log::info("OnQueryMessageComplete: number of messages = " +
                      std::to_string(m_currentMessages->size()));
    const std::int32_t maxVersion = MaxMessageVersion();
    // This edits the vector that the response shares, so other holders of it see the shortened
    // list as well. With a maximum of 3, a version 4 message goes, while a version 3 message for
    // ANDROID or without a platform stays.
    std::erase_if(*m_currentMessages, [maxVersion](const std::shared_ptr<OmbrelMessage>& m) {
        const std::string platform = m->MessagePlatform();
        return m->MessageVersion() > maxVersion || !(platform.empty() || platform == "ANDROID");
    });
    // Dropped before the callback runs, so a callback that starts another query keeps the new
    // operation in m_currentOp.
    m_currentOp.reset();
    if (onCompleteCallback) onCompleteCallback(response.IsSuccessful);
}

std::shared_ptr<OmbrelMessage> OmbrelMessageReader::GetMessageByType(std::int32_t type) const {
    if (!m_currentMessages) return nullptr;
    for (const auto& m : *m_currentMessages)
        if (m->Type == type) return m;
    return nullptr;
}

OmbrelMessageList OmbrelMessageReader::GetAllByType(std::int32_t type) const {
    OmbrelMessageList out;
    if (!m_currentMessages) return out;
    for (const auto& m : *m_currentMessages)
        if (m->Type == type) out.push_back(m);
    return out;
}

void OmbrelMessageReader::MarkAsRead(const OmbrelMessage& message) {
    if (m_ombrelManager) m_ombrelManager->MarkMessageRead(message);
}

std::int32_t OmbrelMessageReader::MaxMessageVersion() const {
    return m_ombrelManager ? m_ombrelManager->ombrelMessageVersion : 3;
}

namespace {
// The highest version not above `maxVersion`; among equals the first, or the last with `lastOfEquals`.
std::shared_ptr<OmbrelMessage> chooseHighest(const OmbrelMessageList& list, std::int32_t maxVersion,
                                             bool lastOfEquals) {
    // Starting at 0 shuts out negative versions and, without lastOfEquals, version 0 as well,
    // since it equals best.
    std::int32_t best = 0;
    std::shared_ptr<OmbrelMessage> chosen;
    for (const auto& m : list) {
        const std::int32_t v = m->MessageVersion();
        // With versions 1, 3, 2, 3, 5 and a maximum of 3, the 5 is skipped and the result is the
        // second entry, or the fourth with lastOfEquals.
        if (v > maxVersion || v < best || (v == best && !lastOfEquals)) continue;
        chosen = m;
        best = v;
    }
    return chosen;
}
}  // namespace

std::shared_ptr<OmbrelMessage> OmbrelMessageReader::ChooseFirstHighest(const OmbrelMessageList& list,
                                                                       std::int32_t maxVersion) {
    return chooseHighest(list, maxVersion, false);
}

std::shared_ptr<OmbrelMessage> OmbrelMessageReader::ChooseLastHighest(const OmbrelMessageList& list,
                                                                      std::int32_t maxVersion) {
    return chooseHighest(list, maxVersion, true);
}
