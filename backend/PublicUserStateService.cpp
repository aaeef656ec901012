/*
 * Publishes the current account's public text and fetches the texts of given accounts, with both
 * paths ending in one map keyed by account id. A successful reply goes through UpdateState, which
 * keeps one shared object per id and changes it in place, so pointers handed out earlier show the
 * newer text. GetState and GetCurrentUserState read that map alone and send nothing. Start comes
 * first, since it fetches the user service that names the current account.
 */
#include "backend/PublicUserStateService.h"

#include "backend/Helpers.h"
#include "backend/ServiceRequests.h"
#include "backend/UserService.h"

namespace Tavlin::Ombrel {

// Stored at 12.5 and asked at 20, the age is 7.5 seconds.
float PublicUserState::TimeSinceLastRead() const {
    return RealTimeSinceStart() - LastReadTime;
}

std::string PublicUserState::ToString() const {
    return "[PublicUserState: UserID=" + std::to_string(UserID) + ", State=" + State +
           ", TimeSinceLastRead=" + std::to_string(TimeSinceLastRead()) + "]";
}

void PublicUserStateService::Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) {
    OnlineService::Start(requestManager, serviceManager);
    // The service is held rather than a user, so each call asks who is current at that moment.
    m_userService = serviceManager.GetService<UserService>();
}

std::shared_ptr<AsyncOmbrelOperation<bool>> PublicUserStateService::SetCurrentUserState(
    const std::string& newUserState, std::function<void(bool)> onCompleteCallback) {
    auto request = std::make_shared<Request>("/public/user/state/update",
                                             m_userService ? m_userService->CurrentUser() : nullptr);
    request->SetArgument("state", newUserState);
    return SendBoundRequest<bool>(
        *this, m_requestManager, request,
        [this, newUserState, onCompleteCallback](Request& r, std::shared_ptr<AsyncOmbrelOperation<bool>> op) {
            const bool success = r.IsSuccessful();
            // The cache changes only after a successful reply, so a refused text never appears as
            // published. The user is checked again because the reply comes later, when there may
            // be none.
            if (success && m_userService && m_userService->CurrentUser())
                UpdateState(m_userService->CurrentUser()->OmbrelID, newUserState);
            // The operation completes before the callback runs, the reverse of the order in
            // FetchStates.
            if (op) op->Complete(success);
            if (onCompleteCallback) onCompleteCallback(success);
        });
}

std::shared_ptr<AsyncOmbrelOperation<std::shared_ptr<PublicUserStateService::StateList>>>
PublicUserStateService::FetchStates(const std::vector<std::int64_t>& userIDs,
                                    StatesCallback onStatesRetrieved) {
    auto request = std::make_shared<Request>("/public/user/state/get");
    request->SetRequiresSession(false);
    hf::VariantList ids;
    for (std::int64_t id : userIDs) ids.emplace_back(id);
    request->SetArgument("users", std::move(ids));
    return SendBoundRequest<std::shared_ptr<StateList>>(
        *this, m_requestManager, request,
        [this, onStatesRetrieved](Request& r,
                                  std::shared_ptr<AsyncOmbrelOperation<std::shared_ptr<StateList>>> op) {
            // Stays null on failure. A successful reply without usable entries gives an empty list
            // instead, so callers can tell the two apart.
            std::shared_ptr<StateList> list;
            const bool success = r.IsSuccessful();
            if (success) {
                list = std::make_shared<StateList>();
                const hf::Variant* states = r.ResponseData() ? r.ResponseData()->find("states") : nullptr;
                if (states && states->isList())
                    for (const hf::Variant& entry : states->asList()) {
                        const hf::VariantDict* d = entry.getDict();
                        std::int64_t id = 0;
                        std::string text;
                        // An entry without a typed id and text is skipped and the others are kept:
                        // three entries, one lacking its text, give a list of two.
                        if (!d || !Helpers::TryGetTypedValue<std::int64_t>(*d, "id", id) ||
                            !Helpers::TryGetTypedValue<std::string>(*d, "state", text))
                            continue;
                        UpdateState(id, text);
                        // This is the cached object itself, not a copy. UpdateState has just made
                        // sure it exists, so the lookup cannot insert a null.
                        list->push_back(m_states[id]);
                    }
            }
            // The callback first, then the operation.
            if (onStatesRetrieved) onStatesRetrieved(success, list);
            if (op) op->Complete(list);
        });
}

std::shared_ptr<AsyncOmbrelOperation<std::shared_ptr<PublicUserStateService::StateList>>>
PublicUserStateService::FetchCurrentUserState(StatesCallback onStateRetrieved) {
    if (!m_userService || !m_userService->CurrentUser()) return nullptr;
    return FetchStates({m_userService->CurrentUser()->OmbrelID}, std::move(onStateRetrieved));
}

std::shared_ptr<PublicUserState> PublicUserStateService::GetState(std::int64_t userID) const {
    // Uses find, because indexing the map would add an empty entry for an unknown id.
    const auto it = m_states.find(userID);
    return it == m_states.end() ? nullptr : it->second;
}

std::shared_ptr<PublicUserState> PublicUserStateService::GetCurrentUserState() const {
    if (!m_userService || !m_userService->CurrentUser()) return nullptr;
    return GetState(m_userService->CurrentUser()->OmbrelID);
}

void PublicUserStateService::UpdateState(std::int64_t userID, const std::string& state) {
    auto& entry = m_states[userID];
    // Only the first text for an id creates an object; later ones overwrite its text and time.
    if (!entry) {
        entry = std::make_shared<PublicUserState>();
        entry->UserID = userID;
    }
    entry->LastReadTime = RealTimeSinceStart();
    entry->State = state;
}

}  // namespace Tavlin::Ombrel
