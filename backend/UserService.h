/*
 * Declares the account calls, the results they give and the events that report changes. A request
 * call returns a shared operation and takes an optional callback, and both receive the same
 * outcome. Replies end in the private On...Completed methods, which update the current user and
 * friends that the accessors show.
 */
#pragma once
// The library's account service: the current user with its session and friends, and the backend's
// account operations (create, login, upgrade, attach, alias, friends, logout). Every other service
// takes the current user from here.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/AsyncOmbrelOperation.h"
#include "backend/RequestInterfaces.h"
#include "backend/User.h"
#include "engine/Event.h"

namespace Tavlin::Ombrel {

class UserService : public OnlineService {
  public:
    using UserList = std::vector<std::shared_ptr<User>>;
    // The outcome of a call about one account. The types are written with their namespace because
    // the members bear the same names and would hide them.
    struct UserOpCompleted {
        bool Success = false;
        std::shared_ptr<Tavlin::Ombrel::User> User;
        std::optional<Tavlin::Ombrel::RequestStatus> RequestStatus;
    };
    struct UserListOpCompleted {
        // On failure Users may still hold the friends read before the faulty one, so test this
        // first.
        bool Success = false;
        UserList Users;
        std::optional<Tavlin::Ombrel::RequestStatus> RequestStatus;
    };
    using UserServiceCallback = std::function<void(bool success, std::shared_ptr<User> user,
                                                   const std::optional<RequestStatus>& error)>;
    using UserServiceListCallback =
        std::function<void(bool success, const UserList& users, const std::optional<RequestStatus>& error)>;
    using UserOperation = std::shared_ptr<AsyncOmbrelOperation<UserOpCompleted>>;
    using UserListOperation = std::shared_ptr<AsyncOmbrelOperation<UserListOpCompleted>>;

    void Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) override;

    // Both create calls leave CurrentUser as it is; a Login has to follow to obtain a session.
    UserOperation CreateAnonymousUser(UserServiceCallback callback);
    UserOperation CreateAuthenticatedUser(UserServiceCallback callback, const std::string& authType,
                                          const std::string& authToken);
    // On success the user becomes current, its friends are requested and LoginChanged is raised.
    UserOperation Login(UserServiceCallback callback, const std::string& authType,
                        const std::string& authToken);
    // Upgrade and attach need a session and replace the current user as Login does, but raise
    // UserModified instead of LoginChanged.
    UserOperation UpgradeUser(UserServiceCallback callback, const std::string& authType,
                              const std::string& authToken);
    UserOperation AttachService(UserServiceCallback callback, const std::string& authType,
                                const std::string& authToken);
    UserOperation ChangeCurrentUserAlias(const std::string& alias, UserServiceCallback callback);
    UserListOperation UpdateCurrentFriends(UserServiceListCallback callback);
    // Sends nothing: no current user, no friends, LoginChanged with none.
    void Logout();

    // A reference to the member itself: it changes with the next login or logout, so copy the
    // pointer to hold on to one account.
    const std::shared_ptr<User>& CurrentUser() const { return m_currentUser; }
    const UserList& CurrentUserFriends() const { return m_currentUserFriends; }
    bool IsCurrentUserAuthenticated() const { return m_currentUser && !m_currentUser->SessionID.empty(); }

    // Carries the new user after a login, and null after a logout.
    engine::Event<std::shared_ptr<User>> LoginChanged;
    engine::Event<std::shared_ptr<User>> UserModified;
    engine::Event<const UserList&> FriendsUpdated;

  private:
    // Which call a login reply answers: it selects the key to read in the reply and the event to
    // raise.
    enum class Reply { Login, Upgrade, Attach };
    UserOperation SendUserRequest(
        const std::string& path, std::shared_ptr<User> user, bool requiresSession, std::string argument,
        hf::Variant value, std::function<void(Request&, UserOperation, UserServiceCallback)> completion,
        UserServiceCallback callback);
    void OnCreateCompleted(Request& r, UserOperation op, UserServiceCallback callback);
    void OnLoginCompleted(Request& r, UserOperation op, UserServiceCallback callback, Reply kind);
    void OnAliasCompleted(Request& r, UserOperation op, UserServiceCallback callback);
    void OnFriendsCompleted(Request& r, UserListOperation op, UserServiceListCallback callback);
    // Also empties the friends list and requests a new one.
    void SetCurrentUser(std::shared_ptr<User> user);

    std::shared_ptr<User> m_currentUser;
    // Empty from a change of user until that user's friends reply arrives.
    UserList m_currentUserFriends;
};

}  // namespace Tavlin::Ombrel
