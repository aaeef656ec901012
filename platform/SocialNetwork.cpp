/*
 * Imitates a social network's SDK: login, dialogs and graph requests whose answers arrive through
 * callbacks. Requests go through send, which either asks the in-process SocialGraphHost or starts
 * a real HTTP request, and both end up as a SocialTransfer. platformPhase drives everything: it
 * runs queued work, completes transfers, then calls back the graph requests whose transfers are
 * done. Init has to have completed before a login or a graph request is accepted.
 */
#include "platform/SocialNetwork.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Texture.h"

namespace hf::platform {
namespace {

// URLs under this address never reach the network; .invalid is a reserved top-level domain that
// does not resolve.
constexpr std::string_view kInProcessEndpoint = "https://graph.social.invalid";
constexpr std::string_view kVersion = "/v2.0";

std::string_view withoutQuery(std::string_view path) {
    // When neither mark is found the count is npos, and substr returns the whole path.
    return path.substr(0, path.find_first_of("?#"));
}

std::string_view queryOf(std::string_view path) {
    const auto q = path.find('?');
    return q == std::string_view::npos ? std::string_view() : path.substr(q + 1);
}

// The first member, the transport error, stays empty even for a 4xx status; platformPhase derives
// the caller's error from the status and body.
SocialReply json(int status, const nlohmann::json& body) {
    return SocialReply{{}, status, body.dump()};
}

SocialReply graphError(int status, const std::string& message) {
    return json(status, {{"error", {{"message", message}, {"type", "OAuthException"}}}});
}

// A 64 x 64 picture of one colour drawn from the id, so every friend's picture differs.
std::string pictureOf(const std::string& id) {
    std::uint32_t h = 2166136261u;
    // The cast to an unsigned byte keeps accented characters from being sign-extended into the
    // upper bits. The product wraps at 32 bits, which is well defined for unsigned numbers.
    for (char c : id) h = (h ^ std::uint8_t(c)) * 16777619u;
    std::vector<std::uint8_t> pixels(64 * 64 * 3);
    // The three low bytes of h become red, green and blue in every pixel: h = 0x00112233 gives
    // 0x33, 0x22, 0x11.
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = std::uint8_t(h);
        pixels[i + 1] = std::uint8_t(h >> 8);
        pixels[i + 2] = std::uint8_t(h >> 16);
    }
    const std::vector<std::uint8_t> png = engine::encodePNG(64, 64, 3, pixels);
    return std::string(png.begin(), png.end());
}

// Compares whole keys, so "fields" is found in "a=1&fields=id" but not in "myfields=id". A key
// without "=" counts as well.
bool hasQueryKey(std::string_view query, std::string_view key) {
    std::size_t at = 0;
    while (at <= query.size()) {
        const auto amp = query.find('&', at);
        const std::string_view pair = query.substr(at, amp == std::string_view::npos ? amp : amp - at);
        if (pair.substr(0, pair.find('=')) == key) return true;
        if (amp == std::string_view::npos) break;
        at = amp + 1;
    }
    return false;
}

}  // namespace

// ---- the in-process host

std::vector<SocialAccount> SocialGraphHost::DefaultFriends() {
    return {
        {"10002", "Ana Lucía", true, true, 4200},     {"10003", "Bo Ekström", true, true, 2650},
        {"10004", "Chloé Martin", false, true, 1900}, {"10005", "Andrés Núñez", true, false, 0},
        {"10006", "Danielle Kwan", true, false, 0},   {"10007", "Élodie Moreau", false, false, 0},
        {"10008", "Frank Adams", true, false, 0},     {"10009", "Hannah Schön", true, false, 0},
    };
}

// The order of the tests matters: pictures and picture links are answered before the token check
// and need no login, while the /me paths after it do.
SocialReply SocialGraphHost::Answer(SocialHttpMethod method, std::string_view pathAndQuery,
                                    std::string_view bearer, const std::string& endpoint) const {
    std::string_view path = withoutQuery(pathAndQuery);
    const std::string_view query = queryOf(pathAndQuery);
    if (path.starts_with("/pictures/") && path.ends_with(".png")) {
        // "/pictures/" has 10 characters and ".png" has 4. "/pictures/10002.png" is 19 long, so 5
        // characters from index 10 give "10002".
        const std::string id(path.substr(10, path.size() - 14));
        return SocialReply{{}, 200, pictureOf(id)};
    }
    // The version is optional: "/v2.0/me" and "/me" are answered alike.
    if (path.starts_with(kVersion)) path.remove_prefix(kVersion.size());
    if (path.ends_with("/picture")) {
        // Nine characters go: the leading slash and the eight of "/picture". "/10002/picture" is
        // 14 long and leaves "10002".
        const std::string id(path.substr(1, path.size() - 9));
        const SocialAccount* who = id == player.id ? &player : nullptr;
        for (const SocialAccount& f : friends)
            if (f.id == id) who = &f;
        if (!who) return graphError(404, "Unknown user");
        nlohmann::json data = {{"is_silhouette", !who->hasPicture}};
        // The link starts with the caller's endpoint, so fetching it comes back to the first
        // branch above.
        data["url"] =
            endpoint + "/pictures/" + (who->hasPicture ? who->id : std::string("silhouette")) + ".png";
        return json(200, {{"data", data}});
    }
    // Everything else is about the logged-in player.
    if (accessToken.empty() || bearer != accessToken) return graphError(401, "Invalid OAuth access token");
    // One friend list serves both paths, split by playsGame; the picture is added for friends who
    // do not play yet.
    if (path == "/me/friends" || path == "/me/invitable_friends") {
        const bool playing = path == "/me/friends";
        nlohmann::json list = nlohmann::json::array();
        for (const SocialAccount& f : friends) {
            if (f.playsGame != playing) continue;
            nlohmann::json e = {{"id", f.id}, {"name", f.name}};
            if (!playing)
                e["picture"] = {
                    {"data",
                     {{"is_silhouette", !f.hasPicture},
                      {"url", endpoint + "/pictures/" + (f.hasPicture ? f.id : "silhouette") + ".png"}}}};
            list.push_back(std::move(e));
        }
        return json(200, {{"data", list}});
    }
    if (path == "/me/" || path == "/me") {
        // Any "fields" key selects this reply; the fields it names are not looked at.
        if (hasQueryKey(query, "fields"))
            return json(200, {{"third_party_id", thirdPartyId}, {"id", player.id}});
        return json(200, {{"id", player.id}, {"name", player.name}, {"first_name", player.name}});
    }
    if (path == "/me/scores" && method == SocialHttpMethod::POST) return json(200, {{"success", true}});
    return graphError(404, "Unknown path");
}

// ---- the SDK

SocialNetwork& SocialNetwork::current() {
    return engine::Engine::current().service<SocialNetwork>();
}

std::string SocialNetwork::PercentEncode(std::string_view text) {
    return engine::PercentEncode(text);
}

void SocialNetwork::Init(std::function<void()> onInit, std::function<void(bool)> onHideGame) {
    ++initCalls_;
    onInit_ = std::move(onInit);
    onHideGame_ = std::move(onHideGame);
    // While held, Init just stores its callbacks and marks itself pending; ReleaseInitialisation
    // finishes the job.
    if (holdInitialisation) {
        initPending_ = true;
        return;
    }
    later([this] {
        // Set before the callback, so that the callback itself can already log in or call API.
        // onInit_ is read when this runs, so a callback replaced or cleared in the meantime is
        // respected.
        initialized_ = true;
        if (onInit_) onInit_();
    });
}

void SocialNetwork::ReleaseInitialisation() {
    holdInitialisation = false;
    // Without a pending Init this merely lifts the hold. Clearing the flag makes a second release
    // do nothing.
    if (!initPending_) return;
    initPending_ = false;
    later([this] {
        initialized_ = true;
        if (onInit_) onInit_();
    });
}

void SocialNetwork::SetGameShown(bool shown) {
    if (onHideGame_) onHideGame_(shown);
}

void SocialNetwork::LogInWithReadPermissions(std::vector<std::string> permissions, ResultCallback callback) {
    // The callback is not run on this path, whereas API answers an early call with an error
    // result.
    if (!initialized_) {
        engine::Log::error("[SocialNetwork] login before the SDK is initialised");
        return;
    }
    ++loginDialogs_;
    lastPermissions_ = std::move(permissions);
    // The answer is copied at the call, so changing nextLogin afterwards affects the next login
    // and not this one.
    const SocialLoginAnswer answer = nextLogin;
    later([this, answer, callback = std::move(callback)] {
        Result r;
        if (answer == SocialLoginAnswer::Accept) {
            // From here on the host accepts this token on the /me paths. Cancelling or failing
            // leaves the earlier token in place.
            host.accessToken = loginToken;
            r.rawResult = nlohmann::json{{"user_id", host.player.id}}.dump();
        } else if (answer == SocialLoginAnswer::Cancel) {
            r.cancelled = true;
            r.rawResult = R"({"cancelled":true})";
        } else {
            r.error = "The login failed";
        }
        if (callback) callback(r);
    });
}

void SocialNetwork::API(std::string path, SocialHttpMethod method, ResultCallback callback,
                        std::map<std::string, std::string> formData) {
    if (!initialized_) {
        later([callback = std::move(callback)] {
            if (callback) callback(Result{"The SDK is not initialised", {}, false});
        });
        return;
    }
    // Callers may leave out the leading slash; without it the path would run into the endpoint's
    // host name.
    if (path.empty() || path.front() != '/') path.insert(0, "/");
    // Recorded without the query, for example "GET /me/friends".
    graphRequests_.push_back(std::string(engine::name(method)) + " " + std::string(withoutQuery(path)));
    std::string body;
    // The map yields keys in sorted order, so equal data gives an equal body: {b: "x y", a: "1"}
    // starts with a=1. Encoding keeps an & or = inside a value from splitting the pair.
    for (const auto& [key, value] : formData) {
        if (!body.empty()) body += '&';
        body += PercentEncode(key) + "=" + PercentEncode(value);
    }
    auto t = send(settings.graphEndpoint + path, method, std::move(body), true);
    graph_.push_back(PendingGraph{std::move(t), std::move(callback)});
}

void SocialNetwork::AppRequestDialog(AppRequest request, ResultCallback callback) {
    const bool cancel = cancelNextAppRequest;
    // The cancel flag serves one dialog. The request is recorded even when it is cancelled.
    cancelNextAppRequest = false;
    appRequests_.push_back(request);
    // The recipient count is captured for the reply: two recipients give "req-2".
    later([cancel, n = request.to.size(), callback = std::move(callback)] {
        Result r;
        if (cancel) {
            r.cancelled = true;
            r.rawResult = R"({"cancelled":true})";
        } else {
            r.rawResult = nlohmann::json{{"request", "req-" + std::to_string(n)}}.dump();
        }
        if (callback) callback(r);
    });
}

void SocialNetwork::FeedDialog(FeedShare share, ResultCallback callback) {
    feedShares_.push_back(std::move(share));
    if (callback)
        later([callback = std::move(callback)] { callback(Result{{}, R"({"post_id":"post-1"})", false}); });
}

std::shared_ptr<SocialTransfer> SocialNetwork::Get(std::string url) {
    // No token is attached, so the player's login is not sent to whatever host the URL names.
    return send(std::move(url), SocialHttpMethod::GET, {}, false);
}

// The slash after the endpoint is required, otherwise a longer host name beginning with the same
// text would match.
bool SocialNetwork::inProcess(std::string_view url) const {
    return url.starts_with(kInProcessEndpoint) && url.size() > kInProcessEndpoint.size() &&
           url[kInProcessEndpoint.size()] == '/';
}

std::shared_ptr<SocialTransfer> SocialNetwork::send(std::string url, SocialHttpMethod method,
                                                    std::string body, bool withToken) {
    auto t = std::make_shared<SocialTransfer>();
    t->url_ = url;
    const std::string token = withToken ? AccessToken() : std::string();
    if (inProcess(url)) {
        // The reply is ready at once, but done_ is not set here: the transfer completes in
        // platformPhase, just as a network one does.
        t->reply_ = host.Answer(method, std::string_view(url).substr(kInProcessEndpoint.size()), token,
                                std::string(kInProcessEndpoint));
    } else {
        engine::HttpHeaders headers;
        if (!token.empty()) headers["authorization"] = "Bearer " + token;
        lastAuthorization_ = headers.count("authorization") ? headers["authorization"] : std::string();
        auto& http = engine::Engine::current().service<engine::HttpService>();
        // The body is passed on for POST alone; the GET branch drops it.
        if (method == SocialHttpMethod::POST) {
            headers["content-type"] = "application/x-www-form-urlencoded";
            t->http_ = http.post(url, std::move(body), headers);
        } else {
            t->http_ = http.get(url, headers);
        }
    }
    transfers_.push_back(t);
    return t;
}

void SocialNetwork::finish(SocialTransfer& t) {
    // In-process transfers have no http_ and already hold their reply. For the others the result
    // is copied before the request is released.
    if (t.http_) {
        t.reply_.error = t.http_->error();
        t.reply_.status = t.http_->statusCode();
        t.reply_.body = t.http_->text();
        t.http_.reset();
    }
    // Applies to both kinds of transfer. A body of exactly maxReplyBytes passes; a longer one is
    // dropped and reported as an error.
    if (t.reply_.body.size() > settings.maxReplyBytes) {
        t.reply_.error = "the reply is larger than " + std::to_string(settings.maxReplyBytes) + " bytes";
        t.reply_.body.clear();
    }
    t.done_ = true;
}

void SocialNetwork::platformPhase() {
    // Work queued by this frame's callbacks waits for the next frame.
    std::vector<std::function<void()>> work = std::move(queued_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before the
    // callbacks can add to it.
    queued_.clear();
    for (auto& f : work) f();

    // Completed after the queued work, so an in-process request made by that work is answered in
    // this same phase.
    std::vector<std::shared_ptr<SocialTransfer>> running;
    for (auto& t : transfers_) {
        if (!t->http_ || t->http_->isDone())
            finish(*t);
        else
            running.push_back(t);
    }
    transfers_ = std::move(running);

    // Taken out of the member first, because a callback may call API, which appends to graph_ and
    // would invalidate the loop. Unfinished requests are put back.
    std::vector<PendingGraph> graph = std::move(graph_);
    graph_.clear();
    for (PendingGraph& g : graph) {
        if (!g.transfer->isDone()) {
            graph_.push_back(std::move(g));
            continue;
        }
        const SocialReply& reply = g.transfer->reply();
        Result r;
        r.rawResult = reply.body;
        // A transport error wins over the status. Otherwise a 401 from the host gives "Invalid
        // OAuth access token", and a 500 with a body that is not JSON gives "HTTP 500". rawResult
        // keeps the body in either case.
        if (!reply.error.empty()) {
            r.error = reply.error;
        } else if (reply.status >= 400) {
            const auto parsed = nlohmann::json::parse(reply.body, nullptr, false);
            r.error = parsed.is_object() && parsed.contains("error") && parsed["error"].is_object()
                          ? parsed["error"].value("message", "graph error")
                          : "HTTP " + std::to_string(reply.status);
        }
        if (g.callback) g.callback(r);
    }
}

// Outstanding callbacks are dropped without being run, so none of them can reach objects that are
// already gone. Network requests still open are disposed of before their transfers are released.
void SocialNetwork::shutdown() {
    queued_.clear();
    graph_.clear();
    for (auto& t : transfers_)
        if (t->http_) t->http_->dispose();
    transfers_.clear();
    onInit_ = nullptr;
    onHideGame_ = nullptr;
}

}  // namespace hf::platform
