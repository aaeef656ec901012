/*
 * Sends the account requests and turns their replies into the current user and friends. The public
 * calls build a request, mostly through SendUserRequest, and the matching On...Completed method
 * reads the reply. Those methods share an order: state is changed first, then the operation is
 * completed, then the callback runs, and events come last, so listeners find the new state in
 * place. A successful login, upgrade or attach replaces the current user and starts a friends
 * request of its own.
 */
#include "backend/UserService.h"

#include "backend/Helpers.h"

namespace Tavlin::Ombrel {
namespace {

hf::Variant loginArgument(const std::string& type, const std::string& token) {
    return hf::Variant::dict({{"type", type}, {"token", token}});
}

}  // namespace

void UserService::Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) {
    OnlineService::Start(requestManager, serviceManager);
}

// Returns the operation at once; the result comes through it and through the callback. An empty
// argument name sends the request without an argument. Without a request manager nothing is sent,
// so nothing here completes the operation.
UserService::UserOperation UserService::SendUserRequest(
    const std::string& path, std::shared_ptr<User> user, bool requiresSession, std::string argument,
    hf::Variant value, std::function<void(Request&, UserOperation, UserServiceCallback)> completion,
    UserServiceCallback callback) {
    auto request = std::make_shared<Request>(path, std::move(user));
    request->SetRequiresSession(requiresSession);
    if (!argument.empty()) request->SetArgument(std::move(argument), std::move(value));
    auto op = std::make_shared<AsyncOmbrelOperation<UserOpCompleted>>(request);
    // The request must not own its operation (the operation holds the request).
    std::weak_ptr<AsyncOmbrelOperation<UserOpCompleted>> weakOp = op;
    // The completions passed in capture the bare service pointer, so this token must be tested
    // before they run; a reply that outlives the service is dropped.
    std::weak_ptr<const void> alive = Lifetime();
    request->SetCompleteCallback([alive, weakOp, completion, callback](Request& r) {
        if (alive.expired()) return;
        // The operation is null here if the caller did not keep it. The handlers therefore test
        // it, and the callback still gets the result.
        completion(r, weakOp.lock(), callback);
    });
    if (m_requestManager) m_requestManager->SendRequest(request);
    return op;
}

// Sends only the type "guid" and no token. The new account is handed to the caller but does not
// become the current user.
UserService::UserOperation UserService::CreateAnonymousUser(UserServiceCallback callback) {
    return SendUserRequest(
        "/user/login/create", nullptr, false, "login", hf::Variant::dict({{"type", "guid"}}),
        [this](Request& r, UserOperation op, UserServiceCallback cb) { OnCreateCompleted(r, op, cb); },
        std::move(callback));
}

UserService::UserOperation UserService::CreateAuthenticatedUser(UserServiceCallback callback,
                                                                const std::string& authType,
                                                                const std::string& authToken) {
    return SendUserRequest(
        "/user/login/create", nullptr, false, "login", loginArgument(authType, authToken),
        [this](Request& r, UserOperation op, UserServiceCallback cb) { OnCreateCompleted(r, op, cb); },
        std::move(callback));
}

UserService::UserOperation UserService::Login(UserServiceCallback callback, const std::string& authType,
                                              const std::string& authToken) {
    // The current user goes along if there is one, but no session is required, so this also works
    // before the first login.
    return SendUserRequest(
        "/user/login/login", m_currentUser, false, "login",
        hf::Variant::dict({{"platform", "android"}, {"type", authType}, {"token", authToken}}),
        [this](Request& r, UserOperation op, UserServiceCallback cb) {
            OnLoginCompleted(r, op, cb, Reply::Login);
        },
        std::move(callback));
}

UserService::UserOperation UserService::UpgradeUser(UserServiceCallback callback, const std::string& authType,
                                                    const std::string& authToken) {
    // Changes the account that is logged in, hence the required session, which Login and the
    // create calls do without.
    return SendUserRequest(
        "/user/login/upgrade", m_currentUser, true, "login", loginArgument(authType, authToken),
        [this](Request& r, UserOperation op, UserServiceCallback cb) {
            OnLoginCompleted(r, op, cb, Reply::Upgrade);
        },
        std::move(callback));
}

UserService::UserOperation UserService::AttachService(UserServiceCallback callback,
                                                      const std::string& authType,
                                                      const std::string& authToken) {
    return SendUserRequest(
        "/user/login/attach", m_currentUser, true, "login", loginArgument(authType, authToken),
        [this](Request& r, UserOperation op, UserServiceCallback cb) {
            OnLoginCompleted(r, op, cb, Reply::Attach);
        },
        std::move(callback));
}

UserService::UserOperation UserService::ChangeCurrentUserAlias(const std::string& alias,
                                                               UserServiceCallback callback) {
    return SendUserRequest(
        "/user/alias", m_currentUser, true, "alias", alias,
        [this](Request& r, UserOperation op, UserServiceCallback cb) { OnAliasCompleted(r, op, cb); },
        std::move(callback));
}

// Repeats the steps of SendUserRequest, whose operation type carries a single user and not a list.
UserService::UserListOperation UserService::UpdateCurrentFriends(UserServiceListCallback callback) {
    auto request = std::make_shared<Request>("/user/login/friendslist", m_currentUser);
    request->SetRequiresSession(true);
    auto op = std::make_shared<AsyncOmbrelOperation<UserListOpCompleted>>(request);
    std::weak_ptr<AsyncOmbrelOperation<UserListOpCompleted>> weakOp = op;
    std::weak_ptr<const void> alive = Lifetime();
    request->SetCompleteCallback([this, alive, weakOp, callback](Request& r) {
        if (!alive.expired()) OnFriendsCompleted(r, weakOp.lock(), callback);
    });
    if (m_requestManager) m_requestManager->SendRequest(request);
    return op;
}

void UserService::Logout() {
    m_currentUser.reset();
    m_currentUserFriends.clear();
    // Raised after the fields are cleared, so a listener that asks for the current user already
    // gets none.
    LoginChanged.invoke(nullptr);
}

// The old friends belong to the previous account and go at once. The user must be set before the
// friends request, which is made for m_currentUser. The null callback and the dropped operation
// are fine, as OnFriendsCompleted tests both; listeners learn of the list through FriendsUpdated.
void UserService::SetCurrentUser(std::shared_ptr<User> user) {
    m_currentUser = std::move(user);
    m_currentUserFriends.clear();
    UpdateCurrentFriends(nullptr);
}

// The user handed out is never null: after a failed request it is a blank one with OmbrelID 0, so
// callers must go by the success flag. That flag tells of the request alone, not of what the reply
// held.
void UserService::OnCreateCompleted(Request& r, UserOperation op, UserServiceCallback callback) {
    auto user = std::make_shared<User>();
    const bool success = r.IsSuccessful();
    if (success && r.ResponseData())
        if (const hf::Variant* u = r.ResponseData()->find("user"); u && u->isDict()) user->Load(u->asDict());
    if (op) op->Complete({success, user, r.Status});
    if (callback) callback(success, user, r.Status);
}

void UserService::OnLoginCompleted(Request& r, UserOperation op, UserServiceCallback callback, Reply kind) {
    std::shared_ptr<User> user;
    if (r.IsSuccessful() && r.ResponseData()) {
        // The reply to an attach keeps its data under "bind"; login and upgrade both use "login".
        const hf::Variant* holder = r.ResponseData()->find(kind == Reply::Attach ? "bind" : "login");
        const hf::VariantDict* login = holder ? holder->getDict() : nullptr;
        const hf::Variant* u = login ? login->find("user") : nullptr;
        const hf::Variant* session = login ? login->find("session_id") : nullptr;
        if (u && u->isDict() && session && session->isString()) {
            auto loaded = std::make_shared<User>();
            // Load also returns false for an account without a primary login, so such a reply
            // counts as a failed login.
            if (loaded->Load(u->asDict())) {
                loaded->SessionID = session->asString();
                user = std::move(loaded);
            }
        }
    }
    // A failure leaves the current user, its session and its friends untouched. The request's
    // status is passed on as it is, even when the request succeeded and only its content was
    // unusable.
    if (!user) {
        if (op) op->Complete({false, nullptr, r.Status});
        if (callback) callback(false, nullptr, r.Status);
        return;
    }
    // Puts a new User object in place, also for upgrade and attach, so a pointer kept from before
    // still shows the old account.
    SetCurrentUser(user);
    if (op) op->Complete({true, user, r.Status});
    if (callback) callback(true, user, r.Status);
    if (kind == Reply::Login)
        LoginChanged.invoke(user);
    else
        UserModified.invoke(user);
}

void UserService::OnAliasCompleted(Request& r, UserOperation op, UserServiceCallback callback) {
    std::string alias;
    const bool success = r.IsSuccessful() && r.ResponseData() &&
                         Helpers::TryGetTypedValue<std::string>(*r.ResponseData(), "alias", alias);
    // Takes the alias from the reply, not the one asked for. The object is changed in place, so
    // other holders of it see the new alias; the user may be gone by now through Logout.
    if (success && m_currentUser) m_currentUser->Alias = alias;
    if (op) op->Complete({success, m_currentUser, r.Status});
    if (callback) callback(success, m_currentUser, r.Status);
    if (success) UserModified.invoke(m_currentUser);
}

// The list counts only as a whole. If the second of three friends cannot be loaded, reading stops,
// the result is false with just the first one in it, and m_currentUserFriends stays as it was. An
// entry that is not a dictionary is merely skipped, and an empty list is a success that clears the
// friends.
void UserService::OnFriendsCompleted(Request& r, UserListOperation op, UserServiceListCallback callback) {
    UserList list;
    bool success = false;
    if (r.IsSuccessful() && r.ResponseData())
        if (const hf::Variant* friends = r.ResponseData()->find("friends"); friends && friends->isList()) {
            success = true;
            for (const hf::Variant& entry : friends->asList()) {
                const hf::VariantDict* d = entry.getDict();
                if (!d) continue;
                auto user = std::make_shared<User>();
                // Load's rule for the primary login holds for friends too: one without it makes
                // the whole list fail.
                if (!user->Load(*d)) {
                    success = false;
                    break;
                }
                list.push_back(std::move(user));
            }
        }
    if (success) m_currentUserFriends = list;
    if (op) op->Complete({success, list, r.Status});
    if (callback) callback(success, list, r.Status);
    if (success) FriendsUpdated.invoke(m_currentUserFriends);
}

}  // namespace Tavlin::Ombrel
