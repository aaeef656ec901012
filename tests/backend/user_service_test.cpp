// The user service, the user record and the login-provider registry against the loopback fake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/AuthServiceManager.h"
#include "backend/ServicesFixture.h"
#include "backend/UserService.h"

namespace hftest {
namespace {

using namespace Tavlin::Ombrel;

// Returned by value, because the parsed document is a temporary that ends with this function.
hf::VariantDict parse(const std::string& text) {
    return Tavlin::Core::Json::Deserialize(text).asDict();
}

// The presence of the "primary" key decides, not its value, so false counts as well. Among several
// such entries the last one wins. A user is anonymous when the primary login is of type guid,
// whatever other logins there are.
TEST(UserLoad, ThePrimaryLoginIsTheLastEntryWithThePrimaryKey) {
    struct Case {
        const char* name;
        const char* json;
        bool loads;
        std::size_t logins;
        const char* primary;  // its type; null: none
        bool anonymous;
    } cases[] = {
        {"second is primary",
         R"({"id":1,"name":"n","alias":"a","services":[{"type":"facebook","id":"f"},{"type":"guid","id":"g","primary":true}]})",
         true, 2, "guid", true},
        {"primary false still counts",
         R"({"id":1,"name":"n","alias":"a","services":[{"type":"google","id":"x","primary":false}]})", true,
         1, "google", false},
        {"last of two wins",
         R"({"id":1,"name":"n","alias":"a","services":[{"type":"guid","id":"1","primary":1},{"type":"google","id":"2","primary":1}]})",
         true, 2, "google", false},
        {"no services", R"({"id":1,"name":"n","alias":"a"})", false, 0, nullptr, false},
        {"non-objects skipped",
         R"({"id":1,"name":"n","alias":"a","services":[5,{"type":"guid","id":"g","primary":1}]})", true, 1,
         "guid", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        User u;
        EXPECT_EQ(u.Load(parse(c.json)), c.loads);
        // Holds for the case without services too: Load returns false there, yet the id has been
        // taken over.
        EXPECT_EQ(u.OmbrelID, 1);
        EXPECT_EQ(u.AllAuthServices().size(), c.logins);
        EXPECT_EQ(u.PrimaryType(), c.primary ? c.primary : "");
        EXPECT_EQ(u.IsAnonymous(), c.anonymous);
    }
}

TEST(UserLoad, AMissingFieldOrABadLoginChangesNothing) {
    // In order: no id, an id given as text, no name, and a login without an id.
    for (const char* json :
         {R"({"name":"n","alias":"a"})", R"({"id":"1","name":"n","alias":"a"})", R"({"id":1,"alias":"a"})",
          R"({"id":1,"name":"n","alias":"a","services":[{"type":"guid"}]})"}) {
        // Starts with a login of its own, so that a Load that failed half way would show as a lost
        // alias or token.
        User u("guid", "g", "t");
        u.Alias = "kept";
        EXPECT_FALSE(u.Load(parse(json))) << json;
        EXPECT_EQ(u.Alias, "kept");
        EXPECT_EQ(u.PrimaryToken(), "t");
    }
    // A login whose id is a number: no id, still loaded; hasapp only as a bool.
    User u;
    // An id of the wrong type is treated differently from a missing one: here the login is kept
    // with an empty ID, while the last case above made the whole Load fail.
    EXPECT_TRUE(u.Load(parse(
        R"({"id":9,"name":"n","alias":"a","hasapp":"yes","services":[{"type":"guid","id":77,"token":"t","primary":1}]})")));
    EXPECT_FALSE(u.PrimaryAuthService->ID);
    EXPECT_FALSE(u.HasApp);
    EXPECT_TRUE(u.HasAuthService("guid"));
    EXPECT_FALSE(u.HasAuthService("facebook"));
}

// Writes the service's three events into one list as short texts, so that the tests can check
// which events came and in what order.
class UserServiceTest : public ServicesFixture {
  protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        backend.serveServices();
        users()->LoginChanged.add(
            [this](std::shared_ptr<User> u) { events.push_back(u ? "login " + u->Alias : "logout"); });
        users()->UserModified.add(
            [this](std::shared_ptr<User> u) { events.push_back("modified " + u->Alias); });
        users()->FriendsUpdated.add([this](const UserService::UserList& l) {
            events.push_back("friends " + std::to_string(l.size()));
        });
    }
    std::shared_ptr<UserService> users() { return service<UserService>(); }
    struct Answer {
        int calls = 0;
        bool success = false;
        std::shared_ptr<User> user;
        std::optional<RequestStatus> status;
    };
    // The callback keeps a reference to the Answer, which must therefore live until the operation
    // has ended.
    UserService::UserServiceCallback recorder(Answer& a) {
        return [&a](bool ok, std::shared_ptr<User> u, const std::optional<RequestStatus>& s) {
            ++a.calls;
            a.success = ok;
            a.user = std::move(u);
            a.status = s;
        };
    }
    // Logs in and leaves the event list empty, so that a test sees only the events it causes
    // itself.
    void login() {
        Answer a;
        users()->Login(recorder(a), "guid", "fake-guid-token");
        ASSERT_TRUE(pump([&] { return a.calls == 1; }));
        ASSERT_TRUE(a.success);
        // The callback comes before the friends have been reloaded. Without waiting for both
        // events, a late "friends 0" would turn up in the test's own list.
        ASSERT_TRUE(
            pump([&] { return backend.count("/api/user/login/friendslist") >= 1 && events.size() >= 2; }));
        events.clear();
    }
    std::vector<std::string> events;
};

TEST_F(UserServiceTest, CreatingAnAccountLeavesTheCurrentUserAndLoginWithoutOneSendsNoSession) {
    Answer created;
    auto op = users()->CreateAnonymousUser(recorder(created));
    ASSERT_TRUE(pump([&] { return created.calls == 1; }));
    EXPECT_TRUE(created.success);
    EXPECT_EQ(created.user->OmbrelID, 4242);
    // The returned operation carries the same result as the callback, so a caller can use either.
    EXPECT_TRUE(op->IsComplete && op->Data.Success);
    // Creating an account does not log in; the new user's primary type and token are what the
    // login below needs.
    EXPECT_FALSE(users()->CurrentUser());
    EXPECT_EQ(json(*lastMessage("/api/user/login/create").find("login")), R"({"type":"guid"})");

    Answer logged;
    users()->Login(recorder(logged), created.user->PrimaryType(), created.user->PrimaryToken());
    ASSERT_TRUE(pump([&] { return logged.calls == 1; }));
    const auto msg = lastMessage("/api/user/login/login");
    // There is no current user yet, so there is no session to send.
    EXPECT_FALSE(msg.contains("session_id"));
    EXPECT_EQ(json(*msg.find("login")), R"({"platform":"android","type":"guid","token":"fake-guid-token"})");
    ASSERT_TRUE(users()->IsCurrentUserAuthenticated());
    EXPECT_EQ(users()->CurrentUser()->SessionID, "fake-session-0001");
    // The login reloads the friends under the new session.
    ASSERT_TRUE(pump([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"login fake-alias", "friends 0"}));
    EXPECT_EQ(json(*lastMessage("/api/user/login/friendslist").find("session_id")), R"("fake-session-0001")");
}

TEST_F(UserServiceTest, UpgradeAttachAndAliasModifyTheUser) {
    login();
    // One user record for both replies, but under different keys: upgrading reads it from "login",
    // attaching from "bind".
    const std::string other =
        R"({"user":{"id":4242,"name":"n","alias":"upgraded","services":[{"type":"facebook","id":"f","primary":1}]},"session_id":"fake-session-0002"})";
    backend.reply("/api/user/login/upgrade", {200, R"({"login":)" + other + "}"});
    backend.reply("/api/user/login/attach", {200, R"({"bind":)" + other + "}"});
    backend.reply("/api/user/alias", {200, R"({"alias":"renamed"})"});
    for (const char* path : {"/api/user/login/upgrade", "/api/user/login/attach"}) {
        SCOPED_TRACE(path);
        Answer a;
        if (std::string(path).ends_with("upgrade"))
            users()->UpgradeUser(recorder(a), "facebook", "fake-fb-token");
        else
            users()->AttachService(recorder(a), "facebook", "fake-fb-token");
        // Both calls reload the friends afterwards, so the wait covers the second event as well as
        // the callback.
        ASSERT_TRUE(pump([&] { return a.calls == 1 && events.size() == 2; }));
        EXPECT_TRUE(a.success);
        EXPECT_EQ(events, (std::vector<std::string>{"modified upgraded", "friends 0"}));
        // The reply brings a new session id, which replaces the one from the login.
        EXPECT_EQ(users()->CurrentUser()->SessionID, "fake-session-0002");
        EXPECT_EQ(json(*lastMessage(path).find("login")), R"({"type":"facebook","token":"fake-fb-token"})");
        events.clear();
    }
    Answer alias;
    users()->ChangeCurrentUserAlias("renamed", recorder(alias));
    ASSERT_TRUE(pump([&] { return alias.calls == 1; }));
    EXPECT_EQ(users()->CurrentUser()->Alias, "renamed");
    // A new alias raises a single event; unlike the two calls above it does not reload the
    // friends.
    EXPECT_EQ(events, std::vector<std::string>{"modified renamed"});
    users()->Logout();
    EXPECT_FALSE(users()->CurrentUser());
    EXPECT_EQ(events.back(), "logout");
}

TEST_F(UserServiceTest, FailuresKeepTheCurrentUserAndReportTheStatus) {
    login();
    // Kept as a pointer, so the comparison below shows that the user object itself was not
    // exchanged, not merely that it looks the same.
    const auto before = users()->CurrentUser();
    // Where the code is None the request itself went through, but its content could not be used: a
    // login without a session id, an upgrade without a user, an attach answered under "login"
    // instead of "bind", an alias that is a number. The service still has to report failure.
    struct Case {
        const char* path;
        FakeReply reply;
        Error code;
    } cases[] = {
        {"/api/user/login/login",
         {200, R"({"error":{"code":1201,"message":"bad token"}})"},
         Error::InvalidFacebookToken},
        {"/api/user/login/login",
         {200, R"({"login":{"user":{"id":1,"name":"n","alias":"a"}}})"},
         Error::None},
        {"/api/user/login/upgrade", {200, R"({"login":{"session_id":"s"}})"}, Error::None},
        {"/api/user/login/attach", {200, R"({"login":{"user":{},"session_id":"s"}})"}, Error::None},
        {"/api/user/alias", {200, R"({"error":{"code":1100}})"}, Error::InvalidSession},
        {"/api/user/alias", {200, R"({"alias":5})"}, Error::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + std::string(" ") + c.reply.body);
        backend.reply(c.path, c.reply);
        Answer a;
        const std::string p = c.path;
        // The longer ending is needed because the upgrade and attach paths contain "login" too.
        // Each path matches exactly one of these four tests.
        if (p.ends_with("login/login")) users()->Login(recorder(a), "guid", "t");
        if (p.ends_with("upgrade")) users()->UpgradeUser(recorder(a), "guid", "t");
        if (p.ends_with("attach")) users()->AttachService(recorder(a), "guid", "t");
        if (p.ends_with("alias")) users()->ChangeCurrentUserAlias("x", recorder(a));
        ASSERT_TRUE(pump([&] { return a.calls == 1; }));
        EXPECT_FALSE(a.success);
        // A status is delivered even when its code is None, so callers must go by the success flag
        // and not by the error code.
        ASSERT_TRUE(a.status);
        EXPECT_EQ(a.status->OmbrelError, c.code);
        EXPECT_EQ(users()->CurrentUser(), before);
        EXPECT_EQ(users()->CurrentUser()->Alias, "fake-alias");
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(UserServiceTest, FriendsSkipNonObjectsAndOneBadEntryFailsTheWholeList) {
    login();
    const std::string good =
        R"({"id":7,"name":"f","alias":"pal","services":[{"type":"facebook","id":"1","primary":1}]})";
    // Two good entries with the number 3 between them: the number is skipped and 2 friends remain.
    backend.reply("/api/user/login/friendslist", {200, R"({"friends":[)" + good + R"(,3,)" + good + "]}"});
    // No callback is given; the returned operation is enough to follow the call to its end.
    UserService::UserListOperation op = users()->UpdateCurrentFriends(nullptr);
    ASSERT_TRUE(pump([&] { return op->IsComplete; }));
    EXPECT_TRUE(op->Data.Success);
    EXPECT_EQ(users()->CurrentUserFriends().size(), 2u);
    EXPECT_EQ(events, std::vector<std::string>{"friends 2"});
    // The second entry has no services, which makes loading that user fail. Unlike the number
    // above it is an object, so it is not skipped.
    backend.reply("/api/user/login/friendslist",
                  {200, R"({"friends":[)" + good + R"(,{"id":8,"name":"x","alias":"y"}]})"});
    op = users()->UpdateCurrentFriends(nullptr);
    ASSERT_TRUE(pump([&] { return op->IsComplete; }));
    EXPECT_FALSE(op->Data.Success);
    EXPECT_EQ(op->Data.Users.size(), 1u) << "the part read before the bad entry";
    EXPECT_EQ(users()->CurrentUserFriends().size(), 2u) << "the old list is kept";
    // Still the one event from the successful update: a failed one raises none.
    EXPECT_EQ(events.size(), 1u);
}

// A provider a test drives.
class ScriptedAuth : public AuthServiceHandler {
    HF_BEHAVIOUR(ScriptedAuth, AuthServiceHandler)

  public:
    std::string AuthServiceName() const override { return name; }
    // Answers inside the call with whatever the test has set, and notes how it was asked. An empty
    // callback is accepted.
    void AuthenticateUser(bool presentUi, Authenticated onAuth) override {
        ++asked;
        lastPresentUi = presentUi;
        if (onAuth) onAuth(answer, token);
    }
    std::string name = "facebook";
    bool answer = true;
    std::string token = "fake-fb-token";
    int asked = 0;
    bool lastPresentUi = false;
};

TEST_F(UserServiceTest, AnInvalidatedTokenLogsOutTheUserOfThatProviderOnly) {
    login();
    auto& go = engine::GameObject::create("Providers");
    // Kept inactive while the components are added, so that the registry's handler list is already
    // filled when the object becomes active.
    go.setActive(false);
    auto& registry = go.addComponent<AuthServiceManager>();
    auto& guid = go.addComponent<GUIDAuthHandler>();
    auto& fb = go.addComponent<ScriptedAuth>();
    registry.m_authServiceHandlers = {&fb, &guid};
    go.setActive(true);
    EXPECT_EQ(AuthServiceManager::Instance(), &registry);
    EXPECT_EQ(registry.GetAuthService("guid"), &guid);
    // A name without a handler gives null, so callers have to check the result.
    EXPECT_EQ(registry.GetAuthService("nobody"), nullptr);
    std::vector<std::string> invalidated;
    registry.AuthTokenInvalidated.add(
        [&](const std::string& s, const std::string& t) { invalidated.push_back(s + ":" + t); });
    // The current user logged in through guid, so a token lost by the facebook provider does not
    // concern that login.
    fb.InvokeAuthInvalidated("fake-old-token");
    EXPECT_TRUE(users()->CurrentUser()) << "the user's login is not that provider's";
    guid.InvokeAuthInvalidated("fake-guid-token");
    EXPECT_FALSE(users()->CurrentUser());
    // The registry passes on both invalidations, including the one that logged nobody out.
    EXPECT_EQ(invalidated, (std::vector<std::string>{"facebook:fake-old-token", "guid:fake-guid-token"}));
    EXPECT_EQ(events, std::vector<std::string>{"logout"});
}

}  // namespace
}  // namespace hftest
