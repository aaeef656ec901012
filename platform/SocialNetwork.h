#pragma once
// The social network's SDK as the game sees it: initialisation, the login with read permissions,
// graph requests, the app-request and feed dialogs and the access token. There is no network
// SDK here. Graph requests and picture reads are plain GETs and POSTs to the graph endpoint: an
// address of the in-process host (SocialGraphHost, the default) is answered by it on the next
// frame; any other goes out through the engine's HTTP service with the token in an authorization
// header, never in the address. Results and callbacks arrive in the platform phase, never inside
// the call that asked.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/Enum.h"

namespace engine {
class WebRequest;
}

namespace hf::platform {

HF_ENUM(SocialHttpMethod, int, GET, POST)
// How the next login dialog ends.
HF_ENUM(SocialLoginAnswer, int, Accept, Cancel, Fail)

struct SocialSettings {
    // Graph endpoint, without a trailing "/".
    std::string graphEndpoint = "https://graph.social.invalid";
    // Replies larger than this are refused (bytes).
    std::size_t maxReplyBytes = 256 * 1024;
};

// One account of the in-process network.
struct SocialAccount {
    std::string id;
    std::string name;
    bool hasPicture = true;  // false: the network shows its silhouette
    bool playsGame = false;  // listed by "me/friends"; otherwise by "me/invitable_friends"
    std::int64_t bestScore = 0;
};

// A finished read: transport error text (empty when it worked), HTTP status and the body.
struct SocialReply {
    std::string error;
    int status = 0;
    std::string body;
};

// One read in flight; done on a later platform phase.
class SocialTransfer {
  public:
    bool isDone() const { return done_; }
    const SocialReply& reply() const { return reply_; }
    const std::string& url() const { return url_; }

  private:
    friend class SocialNetwork;
    std::string url_;
    SocialReply reply_;
    std::shared_ptr<engine::WebRequest> http_;
    bool done_ = false;
};

// The graph host the in-process network answers with: the player, their friends, pictures made
// in code. Paths are those after the endpoint ("/v2.0/me/friends", "/1234/picture?...").
class SocialGraphHost {
  public:
    SocialReply Answer(SocialHttpMethod method, std::string_view pathAndQuery, std::string_view bearer,
                       const std::string& endpoint) const;

    SocialAccount player{"10001", "Player", true, true, 0};
    std::vector<SocialAccount> friends = DefaultFriends();
    std::string accessToken;  // empty: nobody logged in
    std::string thirdPartyId = "tp-10001";
    // Score posts received ("me/scores"), in order.
    mutable std::vector<std::int64_t> scorePosts;
    // The friends the headless session meets: some who play, many to invite, a few silhouettes.
    static std::vector<SocialAccount> DefaultFriends();
};

class SocialNetwork : public engine::Service {
  public:
    struct Result {
        std::string error;      // empty: it worked
        std::string rawResult;  // the reply text
        bool cancelled = false;
    };
    using ResultCallback = std::function<void(const Result&)>;

    struct AppRequest {
        std::string message, data, title;
        std::vector<std::string> to, filters, excludeIds;
        int maxRecipients = 0;
    };
    struct FeedShare {
        std::string toId, link, linkName, linkCaption, linkDescription, picture, mediaSource;
    };

    static SocialNetwork& current();

    // Starts the SDK; `onInit` runs when it is ready, `onHideGame(false)` when the SDK covers the
    // game and `(true)` when it gives it back.
    void Init(std::function<void()> onInit, std::function<void(bool)> onHideGame);
    bool IsInitialized() const { return initialized_; }
    bool IsLoggedIn() const { return initialized_ && !host.accessToken.empty(); }
    // The login dialog; the result's error is empty for a granted login.
    void LogInWithReadPermissions(std::vector<std::string> permissions, ResultCallback callback);
    // A graph request to the endpoint + "/" + path (path starting with the version).
    void API(std::string path, SocialHttpMethod method, ResultCallback callback,
             std::map<std::string, std::string> formData = {});
    void AppRequestDialog(AppRequest request, ResultCallback callback);
    void FeedDialog(FeedShare share, ResultCallback callback);
    // The current token's text; empty while logged out.
    std::string AccessToken() const { return IsLoggedIn() ? host.accessToken : std::string(); }
    // The logged-in user's id; empty while logged out.
    std::string UserId() const { return IsLoggedIn() ? host.player.id : std::string(); }

    // A plain GET of an absolute address (no token): the in-process host's own addresses are
    // answered by it, others go out over HTTP.
    std::shared_ptr<SocialTransfer> Get(std::string url);

    void platformPhase() override;
    void shutdown() override;

    // ---- the stand-in's controls
    SocialSettings settings;
    SocialGraphHost host;
    // Init leaves the SDK starting until ReleaseInitialisation.
    bool holdInitialisation = false;
    void ReleaseInitialisation();
    SocialLoginAnswer nextLogin = SocialLoginAnswer::Accept;
    // Token given by an accepted login.
    std::string loginToken = "fake-social-token";
    // The app-request dialog's answer: sent (false) or cancelled by the player.
    bool cancelNextAppRequest = false;
    // The SDK covers the game and gives it back (its visibility callback).
    void SetGameShown(bool shown);
    // Logged in already, as when a saved login is found at start-up; and logged out again.
    void RestoreLogin() { host.accessToken = loginToken; }
    void LogOut() { host.accessToken.clear(); }
    // The SDK up (or not) without the start-up's callbacks.
    void SetInitialised(bool on) { initialized_ = on; }

    int initCalls() const { return initCalls_; }
    int loginDialogs() const { return loginDialogs_; }
    const std::vector<std::string>& lastPermissions() const { return lastPermissions_; }
    const std::vector<AppRequest>& appRequests() const { return appRequests_; }
    const std::vector<FeedShare>& feedShares() const { return feedShares_; }
    // "METHOD /path" of every graph request, in order (no query values, no token).
    const std::vector<std::string>& graphRequests() const { return graphRequests_; }
    // The authorization header of the latest request that went out over HTTP.
    const std::string& lastAuthorization() const { return lastAuthorization_; }
    std::size_t pending() const { return queued_.size() + graph_.size(); }

    // Percent-encodes every byte outside the unreserved set (RFC 3986).
    static std::string PercentEncode(std::string_view text);

  private:
    struct PendingGraph {
        std::shared_ptr<SocialTransfer> transfer;
        ResultCallback callback;
    };
    std::shared_ptr<SocialTransfer> send(std::string url, SocialHttpMethod method, std::string body,
                                         bool withToken);
    bool inProcess(std::string_view url) const;
    void later(std::function<void()> f) { queued_.push_back(std::move(f)); }
    void finish(SocialTransfer& t);

    bool initialized_ = false;
    bool initPending_ = false;
    int initCalls_ = 0;
    int loginDialogs_ = 0;
    std::function<void()> onInit_;
    std::function<void(bool)> onHideGame_;
    std::vector<std::string> lastPermissions_;
    std::vector<AppRequest> appRequests_;
    std::vector<FeedShare> feedShares_;
    std::vector<std::string> graphRequests_;
    std::string lastAuthorization_;
    std::vector<std::function<void()>> queued_;
    std::vector<PendingGraph> graph_;
    std::vector<std::shared_ptr<SocialTransfer>> transfers_;
};

}  // namespace hf::platform
