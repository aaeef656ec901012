#pragma once
// One short public text per account: publishes the current account's and reads others', caching
// what it read with the real time of reading.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/AsyncOmbrelOperation.h"
#include "backend/RequestInterfaces.h"

namespace Tavlin::Ombrel {

class UserService;

class PublicUserState {
  public:
    float TimeSinceLastRead() const;
    std::string ToString() const;

    std::int64_t UserID = 0;
    std::string State;
    // Real seconds since start when it was stored.
    float LastReadTime = 0;
};

class PublicUserStateService : public OnlineService {
  public:
    using StateList = std::vector<std::shared_ptr<PublicUserState>>;
    using StatesCallback = std::function<void(bool success, const std::shared_ptr<StateList>& states)>;

    void Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) override;

    std::shared_ptr<AsyncOmbrelOperation<bool>> SetCurrentUserState(
        const std::string& newUserState, std::function<void(bool)> onCompleteCallback);
    // The list is none when the request failed.
    std::shared_ptr<AsyncOmbrelOperation<std::shared_ptr<StateList>>> FetchStates(
        const std::vector<std::int64_t>& userIDs, StatesCallback onStatesRetrieved);
    // None, sending nothing, without a current user.
    std::shared_ptr<AsyncOmbrelOperation<std::shared_ptr<StateList>>> FetchCurrentUserState(
        StatesCallback onStateRetrieved);

    std::shared_ptr<PublicUserState> GetState(std::int64_t userID) const;
    std::shared_ptr<PublicUserState> GetCurrentUserState() const;

  private:
    void UpdateState(std::int64_t userID, const std::string& state);

    std::map<std::int64_t, std::shared_ptr<PublicUserState>> m_states;
    std::shared_ptr<UserService> m_userService;
};

}  // namespace Tavlin::Ombrel
