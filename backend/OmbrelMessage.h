#pragma once
// The backend inbox: one message per entry of an "inbox/get" reply, the response a query fills,
// and the reader base that filters a query's messages for this client and offers them by type.
// The typed readers (the game's live-operations settings) derive from OmbrelMessageReader.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/PayloadDescription.h"
#include "core/util/DateTime.h"
#include "core/util/Variant.h"
#include "engine/Event.h"

class Zentro;

class OmbrelMessage {
  public:
    // None for an entry without a text "guid" or an integer "type".
    static std::shared_ptr<OmbrelMessage> CreateFromDataTree(const hf::VariantDict* dataTree);

    std::string GUID;
    std::int64_t UserMessageID = -1;
    std::int32_t Type = 0;
    std::int64_t ExpiryTimeSinceEpoch = -1;  // milliseconds since 1970-01-01 UTC
    std::shared_ptr<Tavlin::Ombrel::PayloadDescription> PayloadDescription;
    std::optional<hf::VariantDict> Data;
    bool IsRead = false;

    bool IsUserMessage() const { return UserMessageID > 0; }
    hf::DateTime ExpiryDateTime() const;
    // The data's format version (0 when missing) and platform (empty when missing).
    std::int32_t MessageVersion() const;
    std::string MessagePlatform() const;
    std::string ToString() const;
};

using OmbrelMessageList = std::vector<std::shared_ptr<OmbrelMessage>>;

class OmbrelMessageResponse {
  public:
    // Marks the response complete and runs the subscribers in subscription order.
    void Complete(bool successful, std::shared_ptr<OmbrelMessageList> messages);

    bool IsComplete = false;
    bool IsSuccessful = false;
    std::shared_ptr<OmbrelMessageList> Messages;  // none until complete, none for a failure
    engine::Event<OmbrelMessageResponse&> Completed;
};

class OmbrelMessageReader {
  public:
    using CompleteCallback = std::function<void(bool successful)>;

    explicit OmbrelMessageReader(Zentro* client);
    virtual ~OmbrelMessageReader() = default;
    OmbrelMessageReader(const OmbrelMessageReader&) = delete;
    OmbrelMessageReader& operator=(const OmbrelMessageReader&) = delete;

    // After a query attached with RegisterQueryCallBack completed and was filtered.
    virtual void OnMessageRecived(bool successful, CompleteCallback onCompleteCallback);

    // A query whose result reaches OnMessageRecived.
    void QueryMessages();
    // A query whose filtered result is reported to the callback instead.
    void QueryMessages(CompleteCallback onCompleteCallback);
    // Attaches this reader to a query someone else started.
    void RegisterQueryCallBack(std::shared_ptr<OmbrelMessageResponse> currentOp,
                               CompleteCallback onCompleteCallback);
    void OnQueryMessagesComplete(OmbrelMessageResponse& response, const CompleteCallback& onCompleteCallback);

    const std::shared_ptr<OmbrelMessageList>& CurrentMessages() const { return m_currentMessages; }
    std::shared_ptr<OmbrelMessage> GetMessageByType(std::int32_t type) const;
    OmbrelMessageList GetAllByType(std::int32_t type) const;
    void MarkAsRead(const OmbrelMessage& message);

    // The client's highest message version (3 unless the client says otherwise).
    std::int32_t MaxMessageVersion() const;
    // The first message of the highest version from 1 up to `maxVersion`.
    static std::shared_ptr<OmbrelMessage> ChooseFirstHighest(const OmbrelMessageList& list,
                                                             std::int32_t maxVersion);
    // The last message of the highest version from 0 up to `maxVersion`.
    static std::shared_ptr<OmbrelMessage> ChooseLastHighest(const OmbrelMessageList& list,
                                                            std::int32_t maxVersion);

    Zentro* m_ombrelManager = nullptr;
    std::shared_ptr<OmbrelMessageResponse> m_currentOp;
    std::shared_ptr<OmbrelMessageList> m_currentMessages;

  protected:
    // Held weakly by every subscription, so a query answered after the reader went is dropped.
    std::shared_ptr<const void> Lifetime() const { return life_; }

  private:
    std::shared_ptr<const char> life_ = std::make_shared<const char>('\0');
};
