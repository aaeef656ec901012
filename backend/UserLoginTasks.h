#pragma once
// The login steps that chain the login providers with the user service, and the six login flows
// built from them. The steps share the machine's metadata: "user" (a User), "service" (a login
// type) and "token" (the login token).
#include <memory>
#include <optional>
#include <string>

#include "backend/ServerTask.h"
#include "backend/UserService.h"

namespace Tavlin::Ombrel::Tasks {

// Logs in, creates, upgrades or attaches with the metadata's service and token.
class UserLoginTaskBase : public ServerTask {
  public:
    void Start(ServerTaskMachine& runner) override;
    void Finish(ServerTaskMachine& runner) override;

  protected:
    virtual void DoLoginAction(UserService::UserServiceCallback callback, const std::string& service,
                               const std::string& token) = 0;
    // The registry's user service, or null.
    static std::shared_ptr<UserService> Users();

    std::shared_ptr<User> m_targetUser;
    std::string m_service;
    std::optional<RequestStatus> m_requestStatus;
};

class UserLoginTask : public UserLoginTaskBase {
  protected:
    void DoLoginAction(UserService::UserServiceCallback callback, const std::string& service,
                       const std::string& token) override;
};
class UserLoginCreateAuthenticatedUserTask : public UserLoginTaskBase {
  protected:
    void DoLoginAction(UserService::UserServiceCallback callback, const std::string& service,
                       const std::string& token) override;
};
class UserUpgradeUserTask : public UserLoginTaskBase {
  protected:
    void DoLoginAction(UserService::UserServiceCallback callback, const std::string& service,
                       const std::string& token) override;
};
class UserAttachServiceTask : public UserLoginTaskBase {
  protected:
    void DoLoginAction(UserService::UserServiceCallback callback, const std::string& service,
                       const std::string& token) override;
};

// Asks the login provider of the service for a token.
class UserAuthTask : public ServerTask {
  public:
    void Start(ServerTaskMachine& runner) override;
    void Finish(ServerTaskMachine& runner) override;

  private:
    std::shared_ptr<User> m_targetUser;
    std::string m_service;
    std::string m_token;
};

// The stored account of the metadata, else a new anonymous one.
class UserGetUserForAutoLoginTask : public ServerTask {
  public:
    void Start(ServerTaskMachine& runner) override;
    void Finish(ServerTaskMachine& runner) override;

  private:
    std::shared_ptr<User> m_storedUser;
    std::optional<RequestStatus> m_requestStatus;
};

// Succeeds when an anonymous account is logged in.
class UserIsAnonymousUserLoggedIn : public ServerTask {
  public:
    void Start(ServerTaskMachine& runner) override;
};

// Succeeds when the last account request failed for an invalid social-network or Google token.
class UserLoginCheckTokenFailureTask : public ServerTask {
  public:
    void Start(ServerTaskMachine& runner) override;
};

class UserLoginTaskMachineFactory {
  public:
    static std::shared_ptr<ServerTaskMachine> CreateAutoLogin();
    static std::shared_ptr<ServerTaskMachine> CreateAutoLoginNoReAuth();
    static std::shared_ptr<ServerTaskMachine> CreateUpgrade();
    static std::shared_ptr<ServerTaskMachine> CreateAttach();
    static std::shared_ptr<ServerTaskMachine> CreateSimpleLogin();
    static std::shared_ptr<ServerTaskMachine> CreateSignInWith();
};

}  // namespace Tavlin::Ombrel::Tasks
