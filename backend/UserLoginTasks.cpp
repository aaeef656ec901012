/*
 * Runs the account steps of a login and wires them into flows. A step's Start reads the machine's
 * metadata and either decides at once or sends a request whose answer sets m_currentState later;
 * its Finish writes the results back for the steps after it. The provider step yields the token,
 * the account steps spend it through UserService, and the request status they leave behind decides
 * whether a refused token is worth a second try. The factory methods at the end fix the order,
 * which has to put a step that writes a metadata entry before the one that reads it.
 */
#include "backend/UserLoginTasks.h"

#include "backend/AuthServiceManager.h"
#include "backend/OmbrelManager.h"

namespace Tavlin::Ombrel::Tasks {
namespace {

// The cast matches the exact stored type, so "user" must be put in as std::shared_ptr<User>;
// anything else under that key reads as no user.
std::shared_ptr<User> metaUser(ServerTaskMachine& runner) {
    auto& meta = runner.MachineMetaData();
    const auto it = meta.find("user");
    if (it == meta.end()) return nullptr;
    if (const auto* u = std::any_cast<std::shared_ptr<User>>(&it->second)) return *u;
    return nullptr;
}

std::shared_ptr<UserService> registryUsers() {
    IOnlineServiceManager* registry = CoreObjectManager::ServiceManager;
    return registry ? registry->GetService<UserService>() : nullptr;
}

// A step's answer may come after its machine is gone.
template <typename T>
std::weak_ptr<T> weakSelf(T* self) {
    // shared_from_this needs an owner, so a step must be created with make_shared, as the factory
    // methods do, before its Start runs.
    return std::static_pointer_cast<T>(self->shared_from_this());
}

}  // namespace

// ---- login, create, upgrade, attach

std::shared_ptr<UserService> UserLoginTaskBase::Users() {
    return registryUsers();
}

void UserLoginTaskBase::Start(ServerTaskMachine& runner) {
    ServerTask::Start(runner);
    const std::string token = runner.MetaText("token");
    m_service = runner.MetaText("service");
    // Without a token, a service name or the user service, the step fails at once and sends
    // nothing; m_requestStatus is then still none.
    if (token.empty() || m_service.empty() || !Users()) {
        m_currentState = State::Failure;
        return;
    }
    std::weak_ptr<UserLoginTaskBase> self = weakSelf(this);
    DoLoginAction(
        [self](bool success, std::shared_ptr<User> user, const std::optional<RequestStatus>& status) {
            auto task = self.lock();
            if (!task) return;
            if (success) {
                task->m_targetUser = std::move(user);
                // A success leaves no status for Finish to hand over, so a later look at the
                // machine's status finds no error from this step.
                task->m_requestStatus.reset();
                task->m_currentState = State::Success;
            } else {
                task->m_requestStatus = status;
                task->m_currentState = State::Failure;
            }
        },
        m_service, token);
}

// Hands over the status after a failure too, because UserLoginCheckTokenFailureTask reads it from
// the machine. "user" is replaced only when an account came back, so a failed step keeps the
// earlier one.
void UserLoginTaskBase::Finish(ServerTaskMachine& runner) {
    runner.SetRelevantRequestStatus(m_requestStatus);
    if (m_targetUser) runner.MachineMetaData()["user"] = m_targetUser;
    ServerTask::Finish(runner);
}

void UserLoginTask::DoLoginAction(UserService::UserServiceCallback callback, const std::string& service,
                                  const std::string& token) {
    // The pointer is used unchecked here and in the three siblings below: Start has just found the
    // service before calling them.
    Users()->Login(std::move(callback), service, token);
}

void UserLoginCreateAuthenticatedUserTask::DoLoginAction(UserService::UserServiceCallback callback,
                                                         const std::string& service,
                                                         const std::string& token) {
    Users()->CreateAuthenticatedUser(std::move(callback), service, token);
}

void UserUpgradeUserTask::DoLoginAction(UserService::UserServiceCallback callback, const std::string& service,
                                        const std::string& token) {
    Users()->UpgradeUser(std::move(callback), service, token);
}

void UserAttachServiceTask::DoLoginAction(UserService::UserServiceCallback callback,
                                          const std::string& service, const std::string& token) {
    Users()->AttachService(std::move(callback), service, token);
}

// ---- provider

void UserAuthTask::Start(ServerTaskMachine& runner) {
    ServerTask::Start(runner);
    m_targetUser = metaUser(runner);
    m_service = runner.MetaText("service");
    // Without a named service, the account's own primary login is used. It is also written to the
    // metadata, since the login step after this one reads "service" from there and would fail on
    // an empty one.
    if (m_targetUser && m_service.empty()) {
        m_service = m_targetUser->PrimaryType();
        runner.MachineMetaData()["service"] = m_service;
    }
    AuthServiceHandler* provider = AuthServiceManager::Instance()->GetAuthService(m_service);
    if (!provider) {
        m_currentState = State::Failure;
        return;
    }
    std::weak_ptr<UserAuthTask> self = weakSelf(this);
    provider->AuthenticateUser(true, [self](bool successful, const std::string& token) {
        auto task = self.lock();
        if (!task) return;
        // Tested before the token is chosen, so an anonymous account also needs a non-empty answer
        // from its provider, even though the stored token then takes its place.
        if (!successful || token.empty()) {
            task->m_currentState = State::Failure;
            return;
        }
        // The anonymous login's own token is the one stored with the account.
        if (task->m_targetUser && task->m_targetUser->PrimaryType() == "guid")
            task->m_token = task->m_targetUser->PrimaryToken();
        else
            task->m_token = token;
        task->m_currentState = State::Success;
    });
}

void UserAuthTask::Finish(ServerTaskMachine& runner) {
    // An empty token is not written, so a failed step leaves the "token" entry as it was.
    if (!m_token.empty()) runner.MachineMetaData()["token"] = m_token;
    ServerTask::Finish(runner);
}

// ---- stored account

void UserGetUserForAutoLoginTask::Start(ServerTaskMachine& runner) {
    ServerTask::Start(runner);
    // A stored account makes the step succeed within Start, without a request; only its absence
    // leads to a new anonymous account.
    if (auto stored = metaUser(runner)) {
        m_storedUser = std::move(stored);
        m_requestStatus.reset();
        m_currentState = State::Success;
        return;
    }
    auto users = registryUsers();
    if (!users) {
        m_currentState = State::Failure;
        return;
    }
    std::weak_ptr<UserGetUserForAutoLoginTask> self = weakSelf(this);
    users->CreateAnonymousUser(
        [self](bool success, std::shared_ptr<User> user, const std::optional<RequestStatus>& status) {
            auto task = self.lock();
            if (!task) return;
            if (success) task->m_storedUser = std::move(user);
            task->m_requestStatus = status;
            task->m_currentState = success ? State::Success : State::Failure;
        });
}

void UserGetUserForAutoLoginTask::Finish(ServerTaskMachine& runner) {
    runner.SetRelevantRequestStatus(m_requestStatus);
    // Replaces all three entries together, so that the service and token belong to this user. If
    // the account has no primary login, both texts are empty and the login step fails on its own
    // check.
    if (m_storedUser) {
        auto& meta = runner.MachineMetaData();
        meta["user"] = m_storedUser;
        meta["service"] = m_storedUser->PrimaryType();
        meta["token"] = m_storedUser->PrimaryToken();
    }
    ServerTask::Finish(runner);
}

// ---- checks

void UserIsAnonymousUserLoggedIn::Start(ServerTaskMachine& runner) {
    ServerTask::Start(runner);
    auto users = registryUsers();
    const std::shared_ptr<User> current = users ? users->CurrentUser() : nullptr;
    // Decided without a request: there must be a current user with a session, and its primary
    // login must be of type "guid".
    m_currentState =
        current && !current->SessionID.empty() && current->IsAnonymous() ? State::Success : State::Failure;
}

void UserLoginCheckTokenFailureTask::Start(ServerTaskMachine& runner) {
    ServerTask::Start(runner);
    // Success here means that the token was refused, not that a login worked. It relies on the
    // failed step's Finish having stored its status; no status, or any other error, gives failure.
    const auto& status = runner.RelevantRequestStatus();
    const bool tokenRefused = status && (status->OmbrelError == Error::InvalidFacebookToken ||
                                         status->OmbrelError == Error::InvalidGoogleToken);
    m_currentState = tokenRefused ? State::Success : State::Failure;
}

// ---- flows

std::shared_ptr<ServerTaskMachine> UserLoginTaskMachineFactory::CreateAutoLogin() {
    auto m = std::make_shared<ServerTaskMachine>();
    auto getUser = std::make_shared<UserGetUserForAutoLoginTask>();
    auto auth = std::make_shared<UserAuthTask>();
    auto loginA = std::make_shared<UserLoginTask>();
    auto check = std::make_shared<UserLoginCheckTokenFailureTask>();
    auto loginB = std::make_shared<UserLoginTask>();
    m->AddServerTasks({getUser, auth, loginA, check, loginB});
    ServerTaskMachine::LinkServerTask(getUser, loginA, nullptr);
    ServerTaskMachine::LinkServerTask(loginA, nullptr, check);
    ServerTaskMachine::LinkServerTask(check, auth, nullptr);
    ServerTaskMachine::LinkServerTask(auth, loginB, nullptr);
    return m;
}

// Tries the stored token once and never asks the provider, so a refused token ends in failure
// instead of a second login.
std::shared_ptr<ServerTaskMachine> UserLoginTaskMachineFactory::CreateAutoLoginNoReAuth() {
    auto m = std::make_shared<ServerTaskMachine>();
    m->AddLinearSuccessServerTasks(
        {std::make_shared<UserGetUserForAutoLoginTask>(), std::make_shared<UserLoginTask>()});
    return m;
}

// The check for an anonymous login comes first, so that the provider is not asked for a token when
// there is no such account to upgrade.
std::shared_ptr<ServerTaskMachine> UserLoginTaskMachineFactory::CreateUpgrade() {
    auto m = std::make_shared<ServerTaskMachine>();
    m->AddLinearSuccessServerTasks({std::make_shared<UserIsAnonymousUserLoggedIn>(),
                                    std::make_shared<UserAuthTask>(),
                                    std::make_shared<UserUpgradeUserTask>()});
    return m;
}

// Unlike the upgrade, this has no check for an anonymous account; the attach request itself is
// marked as needing a session.
std::shared_ptr<ServerTaskMachine> UserLoginTaskMachineFactory::CreateAttach() {
    auto m = std::make_shared<ServerTaskMachine>();
    m->AddLinearSuccessServerTasks(
        {std::make_shared<UserAuthTask>(), std::make_shared<UserAttachServiceTask>()});
    return m;
}

std::shared_ptr<ServerTaskMachine> UserLoginTaskMachineFactory::CreateSimpleLogin() {
    auto m = std::make_shared<ServerTaskMachine>();
    // The provider step must come first, as it writes the "token" that the login step reads.
    m->AddLinearSuccessServerTasks({std::make_shared<UserAuthTask>(), std::make_shared<UserLoginTask>()});
    return m;
}

// Tries the provider's token as a login first. Whatever the reason for a failure, the next step
// depends on who is logged in: an anonymous account is upgraded, otherwise a new account is
// created. Creating does not make the account current or give it a session, so loginB follows,
// while an upgrade does both and needs no further step. All of them spend the one token that auth
// put in the metadata.
std::shared_ptr<ServerTaskMachine> UserLoginTaskMachineFactory::CreateSignInWith() {
    auto m = std::make_shared<ServerTaskMachine>();
    auto auth = std::make_shared<UserAuthTask>();
    auto loginA = std::make_shared<UserLoginTask>();
    auto isAnonymous = std::make_shared<UserIsAnonymousUserLoggedIn>();
    auto upgrade = std::make_shared<UserUpgradeUserTask>();
    auto create = std::make_shared<UserLoginCreateAuthenticatedUserTask>();
    auto loginB = std::make_shared<UserLoginTask>();
    m->AddServerTasks({auth, loginA, isAnonymous, upgrade, create, loginB});
    ServerTaskMachine::LinkServerTask(auth, loginA, nullptr);
    ServerTaskMachine::LinkServerTask(loginA, nullptr, isAnonymous);
    ServerTaskMachine::LinkServerTask(isAnonymous, upgrade, create);
    ServerTaskMachine::LinkServerTask(create, loginB, nullptr);
    return m;
}

}  // namespace Tavlin::Ombrel::Tasks
