// The task machine, its runner and the login flows against the loopback fake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/AuthServiceManager.h"
#include "backend/ServerTask.h"
#include "backend/ServicesFixture.h"
#include "backend/UserLoginTasks.h"
#include "backend/UserService.h"

namespace hftest {
namespace {

using namespace Tavlin::Ombrel;
using namespace Tavlin::Ombrel::Tasks;
using Result = ServerTaskMachine::Result;

// A step that records its calls and ends as told, in Start or on a later Update.
class Step : public ServerTask {
  public:
    // With inStart the step takes its end state during Start, otherwise on its first Update. The
    // log is held by reference, so it must outlive the step.
    Step(std::string n, std::vector<std::string>& log, State end, bool inStart = true)
        : name(std::move(n)), log_(log), end_(end), inStart_(inStart) {}
    // The base Start runs before the end state is set, so it cannot overwrite that state. The
    // logged "written" value shows which step's Finish, if any, ran before this Start.
    void Start(ServerTaskMachine& m) override {
        ServerTask::Start(m);
        log_.push_back("start " + name + " sees " + m.MetaText("written"));
        if (inStart_) m_currentState = end_;
    }
    void Update(ServerTaskMachine&) override {
        log_.push_back("update " + name);
        m_currentState = end_;
    }
    // Leaves the step's name in the machine's metadata, where the next step's Start picks it up.
    void Finish(ServerTaskMachine& m) override {
        log_.push_back("finish " + name);
        m.MachineMetaData()["written"] = name;
        ServerTask::Finish(m);
    }
    std::string name;

  private:
    std::vector<std::string>& log_;
    State end_;
    bool inStart_;
};

using S = ServerTask::State;

TEST(ServerTaskMachine, StepsMoveOnePerUpdateAndFinishRunsBeforeTheNextStart) {
    std::vector<std::string> log;
    auto a = std::make_shared<Step>("a", log, S::Success);
    auto b = std::make_shared<Step>("b", log, S::Failure, false);
    auto c = std::make_shared<Step>("c", log, S::Success);
    auto unreached = std::make_shared<Step>("x", log, S::Success);
    ServerTaskMachine m;
    // The deleter does nothing because the machine lives on the stack and is destroyed with its
    // scope.
    auto shared = std::shared_ptr<ServerTaskMachine>(&m, [](ServerTaskMachine*) {});
    m.AddServerTasks({a, b, c, unreached});
    // The second argument is the step after a success, the third the step after a failure. The
    // unreached step sits on the branches not taken, so an x in the log would mean that a wrong
    // link was followed.
    ServerTaskMachine::LinkServerTask(a, b, unreached);
    ServerTaskMachine::LinkServerTask(b, unreached, c);
    int finished = 0;
    // The final false keeps the machine off the runner, so the test drives it with its own Update
    // calls.
    m.Begin([&](ServerTaskMachine&) { ++finished; }, std::nullopt, false);
    // Begin has already started a, which ended at once, but its Finish waits for the first Update,
    // so there is no result yet.
    EXPECT_EQ(m.TaskResult(), Result::Undetermined);
    EXPECT_EQ(log, std::vector<std::string>{"start a sees "});
    m.Update();  // a ended in its start: on to b
    m.Update();  // b ends in its update: on to c, which ends in its start
    EXPECT_EQ(finished, 0);
    // Finishes c, which has no next step, and so ends the machine and reports.
    m.Update();
    EXPECT_EQ(finished, 1);
    // The last step decides the result: b failed on the way, but its failure was linked to c,
    // which succeeded.
    EXPECT_EQ(m.TaskResult(), Result::Success);
    EXPECT_EQ(m.CurrentTask(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"start a sees ", "finish a", "start b sees a", "update b",
                                             "finish b", "start c sees b", "finish c"}));
    m.Update();
    EXPECT_EQ(finished, 1) << "reported once";
}

TEST(ServerTaskMachine, LinearLinksSuccessesOnlyAndAFailureEndsTheMachine) {
    std::vector<std::string> log;
    auto a = std::make_shared<Step>("a", log, S::Success);
    auto b = std::make_shared<Step>("b", log, S::Failure);
    auto c = std::make_shared<Step>("c", log, S::Success);
    auto m = std::make_shared<ServerTaskMachine>();
    m->AddLinearSuccessServerTasks({a, b, c});
    EXPECT_EQ(a->OnSuccess, b.get());
    EXPECT_EQ(c->OnSuccess, nullptr);
    EXPECT_EQ(a->OnFailure, nullptr);
    m->Begin(nullptr, std::nullopt, false);
    // Two updates do the work: the first finishes a and starts b, which fails in its Start, and
    // the second finishes b and ends the machine. The other three must change nothing, as the last
    // log entry shows.
    for (int i = 0; i < 5; ++i) m->Update();
    EXPECT_EQ(m->TaskResult(), Result::Failure);
    EXPECT_EQ(log.back(), "finish b");
}

class LoginFlowTest : public ServicesFixture {
  protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        backend.serveServices();
        auto& go = engine::GameObject::create("Providers");
        // The object stays inactive until the handler list is filled, so the registry is not
        // active with an empty list.
        go.setActive(false);
        registry = &go.addComponent<AuthServiceManager>();
        auto& guid = go.addComponent<GUIDAuthHandler>();
        registry->m_authServiceHandlers = {&guid};
        go.setActive(true);
    }
    std::shared_ptr<UserService> users() { return service<UserService>(); }
    // Runs the machine on the runner until it reports.
    Result run(const std::shared_ptr<ServerTaskMachine>& m, std::optional<ServerTaskMachine::MetaData> meta) {
        bool done = false;
        m->Begin([&](ServerTaskMachine&) { done = true; }, std::move(meta), true);
        // An ASSERT cannot be used here, since it returns without a value. If the pump gives up,
        // the failure is recorded and the caller still gets the machine's result.
        EXPECT_TRUE(pump([&] { return done; }));
        return m->TaskResult();
    }
    // The first and third values are what the login message is expected to carry as type and
    // token.
    std::shared_ptr<User> storedGuest() const {
        return std::make_shared<User>("guid", "fake-guid-1", "fake-guid-token");
    }
    AuthServiceManager* registry = nullptr;
};

TEST_F(LoginFlowTest, AutoLoginWithAStoredUserLogsInWithoutCreating) {
    auto m = UserLoginTaskMachineFactory::CreateAutoLogin();
    EXPECT_EQ(run(m, ServerTaskMachine::MetaData{{"user", storedGuest()}}), Result::Success);
    EXPECT_EQ(backend.count("/api/user/login/create"), 0u);
    EXPECT_EQ(backend.count("/api/user/login/login"), 1u);
    EXPECT_EQ(json(*lastMessage("/api/user/login/login").find("login")),
              R"({"platform":"android","type":"guid","token":"fake-guid-token"})");
    EXPECT_TRUE(users()->IsCurrentUserAuthenticated());
    EXPECT_FALSE(m->RelevantRequestStatus());
    // The run ends at the machine's report, so the runner may need further frames to drop the
    // machine from its list.
    ASSERT_TRUE(pump([&] { return ServerTaskMachineRunner::Instance()->Machines().empty(); }));
}

TEST_F(LoginFlowTest, AutoLoginWithoutAStoredUserCreatesOneAndLogsInWithItsLogin) {
    EXPECT_EQ(run(UserLoginTaskMachineFactory::CreateAutoLoginNoReAuth(), std::nullopt), Result::Success);
    EXPECT_EQ(backend.count("/api/user/login/create"), 1u);
    // The body equals the one sent for a stored guest, although no user was passed in: the login
    // of the account just created takes that place.
    EXPECT_EQ(json(*lastMessage("/api/user/login/login").find("login")),
              R"({"platform":"android","type":"guid","token":"fake-guid-token"})");
    EXPECT_EQ(users()->CurrentUser()->OmbrelID, 4242);
}

TEST_F(LoginFlowTest, AutoLoginReauthenticatesOnceOnlyForAnInvalidToken) {
    struct Case {
        int code;
        std::size_t logins;
        Result result;
    } cases[] = {{1201, 2, Result::Success},
                 {1210, 2, Result::Success},
                 {1101, 1, Result::Failure},
                 {1001, 1, Result::Failure}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Each row must begin logged out, as a successful row before it leaves a user behind.
        users()->Logout();
        const std::size_t before = backend.count("/api/user/login/login");
        // Only the first login gets this error. For 1201 and 1210 a second login follows and meets
        // the fake's usual reply, giving 2 logins and a success; for 1101 and 1001 the flow stops
        // after 1.
        backend.replyOnce("/api/user/login/login",
                          {200, R"({"error":{"code":)" + std::to_string(c.code) + "}}"});
        auto m = UserLoginTaskMachineFactory::CreateAutoLogin();
        EXPECT_EQ(run(m, ServerTaskMachine::MetaData{{"user", storedGuest()}}), c.result);
        EXPECT_EQ(backend.count("/api/user/login/login") - before, c.logins);
        if (c.result == Result::Failure) {
            ASSERT_TRUE(m->RelevantRequestStatus());
            EXPECT_EQ(int(m->RelevantRequestStatus()->OmbrelError), c.code);
        }
    }
    // The second login failing for the token again ends it: exactly one re-authentication.
    users()->Logout();
    const std::size_t before = backend.count("/api/user/login/login");
    backend.replyOnce("/api/user/login/login", {200, R"({"error":{"code":1201}})"});
    // Each login uses up one of these replies, so both fail. A third login would meet the usual
    // reply, and the run would end in success with a count of 3.
    backend.replyOnce("/api/user/login/login", {200, R"({"error":{"code":1201}})"});
    EXPECT_EQ(run(UserLoginTaskMachineFactory::CreateAutoLogin(),
                  ServerTaskMachine::MetaData{{"user", storedGuest()}}),
              Result::Failure);
    EXPECT_EQ(backend.count("/api/user/login/login") - before, 2u);
}

TEST_F(LoginFlowTest, SignInWithoutAnAnonymousAccountCreatesThenLogsIn) {
    auto& go = engine::GameObject::create("More providers");
    go.setActive(false);
    // A second provider that differs in the name matched against the "service" metadata, and that
    // calls back with its token before AuthenticateUser returns.
    struct Fb : GUIDAuthHandler {
        std::string AuthServiceName() const override { return "facebook"; }
        void AuthenticateUser(bool, Authenticated onAuth) override { onAuth(true, "fake-fb-token"); }
    };
    auto& fb = go.addComponent<Fb>();
    go.setActive(true);
    registry->m_authServiceHandlers.push_back(&fb);
    // Nobody is logged in, so the refused login leads to create and then to another login: 2
    // logins, 1 create and no upgrade.
    backend.replyOnce("/api/user/login/login", {200, R"({"error":{"code":50001}})"});
    const Result r = run(UserLoginTaskMachineFactory::CreateSignInWith(),
                         ServerTaskMachine::MetaData{{"service", std::string("facebook")}});
    EXPECT_EQ(r, Result::Success);
    EXPECT_EQ(backend.count("/api/user/login/login"), 2u);
    EXPECT_EQ(backend.count("/api/user/login/create"), 1u);
    EXPECT_EQ(backend.count("/api/user/login/upgrade"), 0u);
    // Unlike the login body, the create body carries no platform.
    EXPECT_EQ(json(*lastMessage("/api/user/login/create").find("login")),
              R"({"type":"facebook","token":"fake-fb-token"})");
    // Logged in anonymously, a failed sign-in upgrades that account instead.
    users()->Logout();
    ASSERT_EQ(run(UserLoginTaskMachineFactory::CreateAutoLoginNoReAuth(),
                  ServerTaskMachine::MetaData{{"user", storedGuest()}}),
              Result::Success);
    // The same refusal as before, but now a guest is logged in, so the flow turns to upgrade
    // instead of create.
    backend.replyOnce("/api/user/login/login", {200, R"({"error":{"code":50001}})"});
    backend.reply(
        "/api/user/login/upgrade",
        {200,
         R"({"login":{"user":{"id":4242,"name":"n","alias":"a","services":[{"type":"facebook","id":"f","primary":1}]},"session_id":"fake-session-0003"}})"});
    EXPECT_EQ(run(UserLoginTaskMachineFactory::CreateSignInWith(),
                  ServerTaskMachine::MetaData{{"service", std::string("facebook")}}),
              Result::Success);
    EXPECT_EQ(backend.count("/api/user/login/upgrade"), 1u);
    // This session id appears only in the upgrade reply, which shows that the reply reached the
    // current user.
    EXPECT_EQ(users()->CurrentUser()->SessionID, "fake-session-0003");
}

TEST_F(LoginFlowTest, AMachineWithoutMetadataFindsNoProviderAndTwoEndingTogetherAreBothDropped) {
    auto first = UserLoginTaskMachineFactory::CreateSimpleLogin();
    auto second = UserLoginTaskMachineFactory::CreateAttach();
    first->Begin(nullptr, std::nullopt, true);
    second->Begin(nullptr, std::nullopt, true);
    // Passing no metadata leaves an empty map that steps can still read.
    EXPECT_TRUE(first->MachineMetaData().empty());
    auto* runner = ServerTaskMachineRunner::Instance();
    EXPECT_EQ(runner->gameObject().name(), "Server Task Machine Runner");
    EXPECT_EQ(runner->Machines().size(), 2u);
    // Both machines end in this one step, so the runner has to drop two entries together. Skipping
    // the neighbour of a removed entry would leave one behind.
    eng().step();
    EXPECT_EQ(first->TaskResult(), Result::Failure);
    EXPECT_EQ(second->TaskResult(), Result::Failure);
    EXPECT_TRUE(runner->Machines().empty());
    // The failure comes before any login is sent, as no provider was named.
    EXPECT_EQ(backend.count("/api/user/login/login"), 0u);
}

TEST_F(LoginFlowTest, UpgradeNeedsALoggedInAnonymousAccount) {
    // Fails at once for want of a logged-in account; the login that follows supplies one.
    EXPECT_EQ(run(UserLoginTaskMachineFactory::CreateUpgrade(), std::nullopt), Result::Failure);
    ASSERT_EQ(run(UserLoginTaskMachineFactory::CreateAutoLogin(),
                  ServerTaskMachine::MetaData{{"user", storedGuest()}}),
              Result::Success);
    // The guid provider answers; its stored token is used for the upgrade.
    EXPECT_EQ(run(UserLoginTaskMachineFactory::CreateUpgrade(),
                  ServerTaskMachine::MetaData{{"service", std::string("guid")}}),
              Result::Failure)
        << "the fake has no upgrade reply";
    // One request in all: the last run got as far as the server, while the first run, also a
    // failure, sent nothing.
    EXPECT_EQ(backend.count("/api/user/login/upgrade"), 1u);
}

}  // namespace
}  // namespace hftest
