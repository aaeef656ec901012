/*
 * Turns inbox replies into Message objects and sends the account's message requests. Each
 * operation builds a Request for the current user and passes it to SendBoundRequest with a reply
 * handler, which completes the operation before running the caller's callback. Only a refresh
 * changes the cached list; marking and sending leave it alone. Start has to run first, because it
 * looks up the user service that requests take their user from.
 */
#include "backend/MessagingService.h"

#include "backend/Helpers.h"
#include "backend/ServiceRequests.h"
#include "backend/UserService.h"

namespace Tavlin::Ombrel {

// Only guid and type are required; without either the result is null and RefreshMessages leaves
// the entry out. A "data" or "payload" that is not a dictionary leaves its member unset.
std::shared_ptr<Message> Message::CreateFromDataTree(MessagingService* messagingService,
                                                     const hf::VariantDict& dataTree) {
    auto m = std::make_shared<Message>();
    if (!Helpers::TryGetTypedValue<std::string>(dataTree, "guid", m->GUID) ||
        !Helpers::TryGetTypedValue<std::int32_t>(dataTree, "type", m->Type))
        return nullptr;
    Helpers::TryGetTypedValue<std::int64_t>(dataTree, "expires", 0, m->ExpiryTime);
    Helpers::TryGetTypedValue<bool>(dataTree, "read", false, m->IsRead);
    // The fallback -1 makes IsUserMessage false, so marking such a message read changes the local
    // flag and sends nothing.
    Helpers::TryGetTypedValue<std::int32_t>(dataTree, "msg_id", -1, m->UserMessageID);
    if (const hf::Variant* d = dataTree.find("data"); d && d->isDict()) m->Data = d->asDict();
    if (const hf::Variant* p = dataTree.find("payload"); p && p->isDict())
        m->PayloadDescription = Tavlin::Ombrel::PayloadDescription::CreateFromDataTree(p->asDict());
    // A caller can keep a Message longer than the service lives, so the plain pointer is paired
    // with a weak Lifetime token that tells whether it may still be used. Without a service the
    // token stays empty and counts as expired.
    m->m_messagingService = messagingService;
    if (messagingService) m->m_serviceAlive = messagingService->Lifetime();
    return m;
}

void Message::MarkMessageRead(MarkedRead messageMarkedRead) {
    // Set before the check, so the flag changes even when no request goes out, and a failed
    // request does not turn it back.
    IsRead = true;
    if (m_messagingService && !m_serviceAlive.expired())
        m_messagingService->MarkMessageRead(*this, std::move(messageMarkedRead));
}

std::string Message::ToString() const {
    return "[Message: GUID=" + GUID + ", UserMessageID=" + std::to_string(UserMessageID) +
           ", IsUserMessage=" + (IsUserMessage() ? "True" : "False") + ", Type=" + std::to_string(Type) +
           ", ExpiryTime=" + std::to_string(ExpiryTime) +
           ", PayloadDescription=" + (PayloadDescription ? PayloadDescription->ToString() : std::string()) +
           ", IsRead=" + (IsRead ? "True" : "False") + "]";
}

void MessagingService::Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) {
    OnlineService::Start(requestManager, serviceManager);
    m_userService = serviceManager.GetService<UserService>();
}

// Asks for the current user at each request, so a change of account shows in the next one. Without
// a user service the user is null.
std::shared_ptr<Request> MessagingService::MakeRequest(const char* path) const {
    return std::make_shared<Request>(path, m_userService ? m_userService->CurrentUser() : nullptr);
}

// A successful reply replaces the whole list, so one without a "messages" list leaves it empty; a
// failed one keeps the old messages.
MessagingService::Operation MessagingService::RefreshMessages(std::function<void(bool)> messageDataReceived) {
    return SendBoundRequest<bool>(*this, m_requestManager, MakeRequest("/inbox/get"),
                                  [this, messageDataReceived](Request& r, Operation op) {
                                      const bool success = r.IsSuccessful();
                                      if (success) {
                                          m_messages.clear();
                                          const hf::Variant* list =
                                              r.ResponseData() ? r.ResponseData()->find("messages") : nullptr;
                                          if (list && list->isList())
                                              for (const hf::Variant& entry : list->asList())
                                                  if (const hf::VariantDict* d = entry.getDict())
                                                      if (auto m = Message::CreateFromDataTree(this, *d))
                                                          m_messages.push_back(std::move(m));
                                      }
                                      // The list is already rebuilt here, so code woken by the
                                      // operation or the callback sees the new messages.
                                      if (op) op->Complete(success);
                                      if (messageDataReceived) messageDataReceived(success);
                                  });
}

MessagingService::Operation MessagingService::MarkMessageRead(const Message& message,
                                                              Message::MarkedRead messageMarkedRead) {
    if (message.UserMessageID <= 0) return nullptr;
    // Copied because the reply comes later, when the message reference may no longer be valid.
    const std::int32_t id = message.UserMessageID;
    auto request = MakeRequest("/inbox/set_message_read");
    request->SetArgument("id", id);
    return SendBoundRequest<bool>(*this, m_requestManager, request,
                                  [id, messageMarkedRead](Request& r, Operation op) {
                                      const bool success = r.IsSuccessful();
                                      if (op) op->Complete(success);
                                      if (messageMarkedRead) messageMarkedRead(success, id);
                                  });
}

MessagingService::Operation MessagingService::SendUserMessageWithPush(
    std::int64_t destinationUserId, const hf::VariantDict& content, std::int32_t messageType,
    std::int32_t expiryDays, const std::string& pushTitle, const std::string& pushMessage,
    const std::string& pushDeeplink, std::function<void(bool, std::int64_t)> messageSentCallback) {
    auto request = MakeRequest("/inbox/user_send_user_message");
    request->SetArgument("content", content);
    request->SetArgument("type", messageType);
    request->SetArgument("user_id", destinationUserId);
    request->SetArgument("expiry_days", expiryDays);
    // A push needs both texts: with title "Hi" and an empty message no push_notification is
    // attached, and a deeplink is dropped with it. The inbox message goes out either way.
    if (!pushTitle.empty() && !pushMessage.empty()) {
        hf::VariantDict push;
        push.set("title", pushTitle);
        push.set("message", pushMessage);
        if (!pushDeeplink.empty()) push.set("deeplink", pushDeeplink);
        request->SetArgument("push_notification", std::move(push));
    }
    return SendBoundRequest<bool>(*this, m_requestManager, request,
                                  [destinationUserId, messageSentCallback](Request& r, Operation op) {
                                      const bool success = r.IsSuccessful();
                                      if (op) op->Complete(success);
                                      if (messageSentCallback)
                                          messageSentCallback(success, destinationUserId);
                                  });
}

MessagingService::Operation MessagingService::SendUserMessage(
    std::int64_t destinationUserId, const hf::VariantDict& content, std::int32_t messageType,
    std::int32_t expiryDays, std::function<void(bool, std::int64_t)> messageSentCallback) {
    // The empty title and message make the push part be left out.
    return SendUserMessageWithPush(destinationUserId, content, messageType, expiryDays, {}, {}, {},
                                   std::move(messageSentCallback));
}

}  // namespace Tavlin::Ombrel
