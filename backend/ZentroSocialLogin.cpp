// The backend client's social login and bind, device registration and push-token registration.
// Without backend settings a social login binds in process instead: the player is filed under a
// local backend id, the social friends who play become backend friends with their "facebook"
// auth ids and best scores, and the callback runs at once.
#include "backend/BackendHooks.h"
#include "backend/Helpers.h"
#include "backend/Zentro.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/Json.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/JavaBridge.h"
#include "engine/Log.h"
#include "platform/DevicePlugins.h"
#include "platform/SocialNetwork.h"

using Tavlin::Ombrel::Helpers;
using Tavlin::Ombrel::Request;

namespace {
// Ids given out by the in-process bind. Friends count up from 1000, well clear of the player's own
// 1.
constexpr std::int64_t kLocalPlayerId = 1;
constexpr std::int64_t kFirstFriendId = 1000;
// Boards that receive a friend's best score unchanged. "kills" is left out because its figure is
// derived from that score.
constexpr const char* kBoards[] = {"distance", "hardcore", "flashlight", "totaldistance"};

// A request without a status gives empty text, so the failure logs can call this without testing
// for null.
std::string statusText(const Request& request) {
    return request.Status ? request.Status->ToString() : std::string();
}

// The engine's name of the running platform.
std::string platformName() {
    return engine::RuntimePlatformName(engine::Engine::current().config().platform);
}
}  // namespace

std::string Zentro::GetFacebookToken() {
    return hf::platform::SocialNetwork::current().AccessToken();
}

// With a backend, this sends user/login only once the backend login exists; before that the
// callback is not kept here. Without one, the whole bind happens inside this call and the callback
// runs before it returns.
void Zentro::FacebookLoggedIn(std::function<void()> onCompleteCallback) {
    ++facebookLogins;
    engine::Log::info("[Facebook] FacebookLoggedIn() We now have valid Token and User ID");
    facebookLoggedIn = true;
    if (Configured()) {
        // Before the first backend login the device login's success logs in socially itself.
        if (ZentroLoggedIn()) FacebookLogin(std::move(onCompleteCallback));
        return;
    }
    const hf::platform::SocialNetwork& social = hf::platform::SocialNetwork::current();
    const std::string socialId = social.UserId();
    // Leaves before the friends, the alias or the saved bound flag are touched, and without
    // running the callback.
    if (socialId.empty()) {
        engine::Log::warning("Zentro: a social login without a social user; nothing is bound");
        return;
    }
    // An id that is already set is kept; the local one only fills a zero.
    if (userId == 0) userId = kLocalPlayerId;
    alias = social.host.player.name;
    // Both lists are rebuilt from nothing, so logging in again does not double the friends. The
    // player goes first in friends but not into friendIDs, which holds other people only.
    friends.clear();
    backend.friendIDs.clear();
    friends.push_back(FriendInfo{alias, userId, true, {{"facebook", socialId}}});
    std::int64_t next = kFirstFriendId;
    for (const hf::platform::SocialAccount& f : social.host.friends) {
        if (!f.playsGame) continue;
        // Only friends who play use up an id: if the first and third of three play, they get 1000
        // and 1001. The same list gives the same ids again, so a repeated login updates the rows
        // on the boards instead of adding more.
        const std::int64_t id = next++;
        friends.push_back(FriendInfo{f.name, id, true, {{"facebook", f.id}}});
        backend.friendIDs.push_back(id);
        for (const char* board : kBoards) backend.Post(board, id, f.name, f.bestScore);
        // The kills figure is a fortieth of the best score with the fraction dropped: 1000 gives
        // 25, and 39 gives 0.
        backend.Post("kills", id, f.name, f.bestScore / 40);
    }
    facebookBound = true;
    PlayerProfile::SetLocalInt(PlayerProfile::LocalId::FACEBOOK_HAS_BEEN_BOUND, 1);
    PlayerProfile::SaveToDevice();
    engine::Log::info("Zentro: social login bound, " + std::to_string(backend.friendIDs.size()) + " friends");
    ResubmitBestScores();
    if (onCompleteCallback) onCompleteCallback();
}

// The token is read once and kept with the request, so that a bind following a refused login
// presents the same token the login used.
void Zentro::FacebookLogin(std::function<void()> onCompleteCallback) {
    const std::string token = GetFacebookToken();
    hf::VariantDict login;
    login.set("platform", platformName());
    login.set("type", std::string("facebook"));
    login.set("token", token);
    auto request =
        std::make_shared<Request>("user/login", [this, callback = std::move(onCompleteCallback), token](
                                                    Request& r) { FacebookLoginResult(r, callback, token); });
    request->SetArgument("login", hf::Variant(std::move(login)));
    SendRequest(std::move(request));
}

// TakeLoginReply has three outcomes: no value ends the attempt, true finishes the login, and false
// goes on to FacebookBind, which then takes over the callback.
void Zentro::FacebookLoginResult(Request& request, std::function<void()> callback, const std::string& token) {
    // A time-out or transport error is dropped: no bind, no callback.
    const std::optional<bool> loggedIn = TakeLoginReply(request, "Facebook login successful");
    if (!loggedIn) return;
    if (*loggedIn) {
        facebookID = hf::platform::SocialNetwork::current().UserId();
        facebookBound = !facebookID.empty();
        PlayerProfile::SetLocalInt(PlayerProfile::LocalId::FACEBOOK_HAS_BEEN_BOUND, 1);
        PostLoginBindProcess();
        if (callback) callback();
        return;
    }
    FacebookBind(std::move(callback), token);
}

// Without a token the current one is fetched at the time of the call. An empty string counts as
// given and is sent unchanged.
void Zentro::FacebookBind(std::function<void()> onCompleteCallback, std::optional<std::string> token) {
    hf::VariantDict login;
    login.set("type", std::string("facebook"));
    login.set("token", token ? *token : GetFacebookToken());
    auto request = std::make_shared<Request>(
        "user/bind",
        [this, callback = std::move(onCompleteCallback)](Request& r) { FacebookBindResult(r, callback); });
    request->SetArgument("login", hf::Variant(std::move(login)));
    SendRequest(std::move(request));
}

// The callback runs whether the bind succeeded or failed, so it signals the end of the attempt and
// not success; callers must look at facebookBound for that.
void Zentro::FacebookBindResult(Request& request, std::function<void()> callback) {
    if (request.IsSuccessful() && request.ResponseData()) {
        offlineWarned = false;
        engine::Log::info("Facebook bind successful");
        const hf::VariantDict& reply = *request.ResponseData();
        hf::VariantDict facebook;
        // A reply without a "facebook" dictionary leaves the id and the bound flag as they were.
        // One with an empty id clears the flag.
        if (Helpers::TryGetTypedValue(reply, "facebook", facebook)) {
            std::string id;
            Helpers::TryGetTypedValue(facebook, "id", id);
            facebookID = id;
            facebookBound = !facebookID.empty();
            engine::Log::info("[Facebook] Facebook ID: " + facebookID);
        }
        hf::VariantDict bind;
        // The new login data is set before the follow-up work, which is meant to run for the
        // account just bound. Without "bind" in the reply, neither happens.
        if (Helpers::TryGetTypedValue(reply, "bind", bind)) {
            SetLoginData(bind);
            PostLoginBindProcess();
        }
    } else {
        engine::Log::info("Facebook bind failed with error: " + statusText(request));
    }
    if (callback) callback();
}

// Shared ending of a successful login and a successful bind. A refused login does not come here
// itself, so login followed by bind runs this once.
void Zentro::PostLoginBindProcess() {
    ++postLoginBinds;
    ResubmitBestScores();
    QueryFriends();
    startRoutine(LoadProfile(), "LoadProfile");
    hf::backend::hooks::unlockFreeZombiePack();
}

// ---------------------------------------------------------------- device and push registration

void Zentro::DeviceInfoResult(Request& request) {
    if (!request.IsSuccessful() || !request.ResponseData()) {
        engine::Log::info("Device info failed with error: " + statusText(request));
        return;
    }
    std::string status;
    // A missing status or one other than "ok" ends here without a log line, and neither
    // deviceRegistered nor the push setup changes.
    if (!Helpers::TryGetTypedValue(*request.ResponseData(), "status", status) || status != "ok") return;
    engine::Log::info("Device info successful");
    deviceRegistered = true;
    // Once: every registration after the first finds the handler there already.
    if (!pushHandlerSubscribed) {
        // Set before subscribing, so a second device result cannot add another handler and
        // register each token twice. The handler captures this, which is why lifeToken() is passed
        // along with it.
        pushHandlerSubscribed = true;
        hf::backend::hooks::subscribePushRegistered(
            [this](const std::string& token) { RegisterPushTokenInformation(token); }, lifeToken());
    }
    PlayerProfile::SetLocalInt(PlayerProfile::LocalId::NOTIFICATIONS_ENABLED, 1);
    // Must stay below the subscription: a token announced as a result of this call then finds its
    // handler in place.
    hf::backend::hooks::registerPushDevice();
    hf::backend::hooks::queueReengagementNotifications();
}

// Empty tokens are neither counted nor sent. This route goes through Request, while SendPushToken
// reaches the same endpoint from a routine.
void Zentro::RegisterPushTokenInformation(const std::string& token) {
    if (token.empty()) return;
    ++pushRegistrations;
    auto request =
        std::make_shared<Request>("device/register/apn", [this](Request& r) { RegisterPushResult(r); });
    request->SetArgument("device_id_type", std::string("vendor_udid"));
    request->SetArgument("device_identifier", GenerateGUID());
    request->SetArgument("push_token", token);
    request->SetArgument("channel", std::string(PushChannel));
    SendRequest(std::move(request));
}

// Success needs no further step; only a failed request or a reply without data is logged.
void Zentro::RegisterPushResult(Request& request) {
    if (!request.IsSuccessful() || !request.ResponseData())
        engine::Log::info("Push registration error: " + statusText(request));
}

void Zentro::GetPushTokenAndroid() {
    // Checked before the bridge is touched, as the Java activity exists only on Android.
    if (engine::Engine::current().config().platform != engine::RuntimePlatform::Android) return;
    engine::JavaBridge& bridge = engine::JavaBridge::current();
    // Declared outside the try so that the release at the end is reached both after a normal call
    // and after a caught Java exception.
    engine::JavaObject activity;
    try {
        activity = engine::javaAs<engine::JavaObject>(
            bridge.getStatic(hf::platform::kPlayerClass, "currentActivity"));
        bridge.call(activity, "RegisterPushNotifications", {gameObject().name()});
    } catch (const engine::JavaException& e) {
        engine::Log::warning(std::string("Zentro: RegisterPushNotifications failed (") + e.what() + ")");
    }
    bridge.release(activity);
}

void Zentro::OnDeviceRegistration(const std::string& token) {
    engine::Log::info("Zentro: OnDeviceRegistration called");
    if (!token.empty()) startRoutine(SendPushToken(token), "SendPushToken");
}

// The token is taken by value because the routine can outlive the string that OnDeviceRegistration
// was given by reference.
engine::Routine Zentro::SendPushToken(std::string token) {
    hf::VariantDict message = GetBaseMessage();
    message.set("push_token", std::move(token));
    message.set("device_id_type", std::string("vendor_udid"));
    message.set("device_identifier", GenerateGUID());
    std::shared_ptr<engine::WebRequest> web = SendRoutineRequest("device/register/apn", std::move(message));
    // The wait ends on completion or on an error text, so the error has to be tested before the
    // reply text is read.
    const std::function<bool()> ended = [web] { return web->isDone() || !web->error().empty(); };
    co_await engine::until(ended);
    if (!web->error().empty()) {
        engine::Log::info("WWW Error: " + web->error());
        co_return;
    }
    PushTokenResult(web->text());
}

// A "status" entry settles the matter whatever its value; "error" is looked at only in replies
// without one. Text that does not parse to a dictionary is ignored.
void Zentro::PushTokenResult(const std::string& jsonResponse) {
    const hf::Variant parsed = Tavlin::Core::Json::Deserialize(jsonResponse);
    const hf::VariantDict* reply = parsed.getDict();
    if (!reply) return;
    if (const hf::Variant* status = reply->find("status")) {
        if (status->isString() && status->asString() == "ok") engine::Log::info("Push token successful");
        return;
    }
    // Each error entry gets its own line. Values are serialised because they need not be strings.
    if (const hf::Variant* error = reply->find("error"); error && error->isDict())
        for (const auto& [key, value] : error->asDict())
            engine::Log::info("Push token failed with error key: " + key +
                              ", value: " + Tavlin::Core::Json::Serialize(value));
}
