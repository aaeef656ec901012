#pragma once
// The account's inbox: read the messages, mark one read, send one to another account (optionally
// with a push notification). Message is one inbox entry; MessageTypes names the kinds.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/AsyncOmbrelOperation.h"
#include "backend/PayloadDescription.h"
#include "backend/RequestInterfaces.h"

namespace Tavlin::Ombrel {

class MessagingService;
class UserService;

class MessageTypes {
  public:
    static constexpr std::int32_t MessageTypeBackground = 0;
    static constexpr std::int32_t MessageTypeInbox = 1;
    static constexpr std::int32_t MessageTypePopup = 2;
    static constexpr std::int32_t MessageTypeFullScreen = 3;
    static constexpr std::int32_t MessageTypeSale = 10;
    static constexpr std::int32_t MessageTypeStore = 11;
    static constexpr std::int32_t MessageTypeCatalogue = 12;
    static constexpr std::int32_t MessageTypeCustom = 100;
};

class Message {
  public:
    using MarkedRead = std::function<void(bool success, std::int32_t messageId)>;

    // None unless "guid" is text and "type" a number.
    static std::shared_ptr<Message> CreateFromDataTree(MessagingService* messagingService,
                                                       const hf::VariantDict& dataTree);
    // Marks it read here at once, then on the server (only a user message can be).
    void MarkMessageRead(MarkedRead messageMarkedRead);
    bool IsUserMessage() const { return UserMessageID > 0; }
    std::string ToString() const;

    std::string GUID;
    std::int32_t UserMessageID = -1;
    std::int32_t Type = 0;
    std::int64_t ExpiryTime = 0;
    std::shared_ptr<Tavlin::Ombrel::PayloadDescription> PayloadDescription;
    std::optional<hf::VariantDict> Data;
    bool IsRead = false;

  private:
    MessagingService* m_messagingService = nullptr;
    std::weak_ptr<const void> m_serviceAlive;
};

class MessagingService : public OnlineService {
  public:
    using Operation = std::shared_ptr<AsyncOmbrelOperation<bool>>;

    void Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) override;

    Operation RefreshMessages(std::function<void(bool success)> messageDataReceived);
    // None, sending nothing, for a message without a user message id.
    Operation MarkMessageRead(const Message& message, Message::MarkedRead messageMarkedRead);
    Operation SendUserMessageWithPush(
        std::int64_t destinationUserId, const hf::VariantDict& content, std::int32_t messageType,
        std::int32_t expiryDays, const std::string& pushTitle, const std::string& pushMessage,
        const std::string& pushDeeplink,
        std::function<void(bool success, std::int64_t userId)> messageSentCallback);
    Operation SendUserMessage(std::int64_t destinationUserId, const hf::VariantDict& content,
                              std::int32_t messageType, std::int32_t expiryDays,
                              std::function<void(bool success, std::int64_t userId)> messageSentCallback);

    const std::vector<std::shared_ptr<Message>>& Messages() const { return m_messages; }

  private:
    std::shared_ptr<Request> MakeRequest(const char* path) const;

    std::vector<std::shared_ptr<Message>> m_messages;
    std::shared_ptr<UserService> m_userService;
};

}  // namespace Tavlin::Ombrel
