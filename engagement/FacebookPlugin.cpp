/*
 * Carries the game's traffic with the social network's SDK: start-up, login, friend lists,
 * invitations, score posts and pictures. Init() leads to SetInit(), and a login found there or
 * made through DoLogin() ends in OnLoggedIn(), which binds the backend account and requests both
 * friend lists. Graph calls go through FBRequest(), and their replies arrive later in callbacks
 * that first check whether the component still exists. JSON is parsed without exceptions, and its
 * shape is tested before use, so a malformed reply is dropped and not thrown. The daily streak in
 * CheckLoginDate() stands apart and works on the player profile.
 */
#include "engagement/FacebookPlugin.h"

#include "backend/BackendSettings.h"
#include "backend/ServerAddress.h"
#include "backend/Zentro.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/QXDateHelpers.h"
#include "engagement/FacebookPlatform.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "run/script_gameGUI.h"

namespace {
using hf::platform::SocialNetwork;

SocialNetwork& sdk() {
    return SocialNetwork::current();
}

std::string flag(bool b) {
    return b ? "True" : "False";
}

// Without a root object or string table the id itself is returned, so the caller still has a text
// to show.
std::string translate(std::string_view id) {
    Hollowfield* root = Hollowfield::Instance();
    return root && root->strings ? root->strings->Translate(id) : std::string(id);
}

std::string translateWith(std::string_view id, int value) {
    Hollowfield* root = Hollowfield::Instance();
    return root && root->strings ? root->strings->TranslateWithParameter(id, value) : std::string(id);
}

// Gives nothing for a non-object, a missing key or a value that is not a string. Callers can
// therefore pass the result of parse() straight in, even when parsing failed.
std::optional<std::string> text(const nlohmann::json& o, const char* key) {
    if (!o.is_object()) return std::nullopt;
    const auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// With exceptions switched off, bad input yields a discarded value. Its is_object() is false, so
// the callers' shape checks cover syntax errors as well.
nlohmann::json parse(std::string_view raw) {
    return nlohmann::json::parse(raw, nullptr, false);
}

// A missing name or id becomes an empty string; the entry itself is kept.
FriendInfo readFriend(const nlohmann::json& e) {
    FriendInfo f;
    f.Name = text(e, "name").value_or(std::string());
    f.ID = text(e, "id").value_or(std::string());
    return f;
}
}  // namespace

bool FacebookPlugin::IsInitialised() const {
    return sdk().IsInitialized();
}

bool FacebookPlugin::IsLoggedIn() const {
    return sdk().IsLoggedIn();
}

std::string FacebookPlugin::AccessTokenUserId() const {
    return sdk().UserId();
}

void FacebookPlugin::Log(const std::string& message) {
    engine::Log::info(message);
}

void FacebookPlugin::LogError(const std::string& message) {
    engine::Log::error(message);
}

bool FacebookPlugin::IsValidGraphId(std::string_view id) {
    // Accepts 1 to 64 characters. "me" and "100_200" pass, while "a/b" and "a?b" fail, so an id
    // cannot add a path step or a query to the address it is put in.
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool FacebookPlugin::IsAcceptedPictureAddress(std::string_view url) {
    const hf::backend::BackendSettings* settings = hf::backend::BackendSettings::Current();
    // The length limit is tested first. Without backend settings the loopback exception is off.
    return url.size() <= 2048 &&
           Tavlin::Ombrel::IsAcceptedServerAddress(url, settings && settings->allowInsecureLoopback);
}

void FacebookPlugin::awake() {
    LoadSettings();
}

void FacebookPlugin::LoadSettings() {
    const std::optional<std::string> file = engine::Resources::loadText(kSettingsResource);
    // A missing settings file is normal and leaves the defaults without a log line. Beyond this
    // point each setting is read on its own, so one bad value does not stop the others.
    if (!file) return;
    const nlohmann::json s = parse(*file);
    if (!s.is_object()) {
        LogError("FacebookPlugin: " + std::string(kSettingsResource) +
                 " is not a JSON object; defaults kept");
        return;
    }
    hf::platform::SocialSettings& sdkSettings = sdk().settings;
    if (const auto endpoint = text(s, "graph_endpoint")) {
        // One trailing slash is cut off because request paths already start with one, from
        // APIVersion.
        if (IsAcceptedPictureAddress(*endpoint))
            sdkSettings.graphEndpoint =
                endpoint->back() == '/' ? endpoint->substr(0, endpoint->size() - 1) : *endpoint;
        else
            LogError("FacebookPlugin: the graph endpoint setting is not an accepted address; default kept");
    }
    if (const auto link = text(s, "game_page_link")) gamePageLink = *link;
    if (const auto link = text(s, "game_icon_link")) gameIconLink = *link;
    // Only an unsigned whole number is taken; a value such as -1 would otherwise turn into a huge
    // size_t.
    if (const auto cap = s.find("max_reply_bytes"); cap != s.end() && cap->is_number_unsigned())
        sdkSettings.maxReplyBytes = cap->get<std::size_t>();
}

void FacebookPlugin::onEnable() {
    // Made once and kept when the component is disabled and enabled again, so the manager's state
    // survives. It holds a plain pointer to this component, which owns it.
    if (!inviteManager) inviteManager = std::make_unique<InviteFriendsManager>(this);
}

// ---- start-up and login

void FacebookPlugin::Init(std::function<void()> onInitComplete) {
    // Stored before the SDK is started, because SetInit() reads it when the SDK calls back. A
    // second Init() replaces the earlier callback.
    m_onInitCompleteCallback = std::move(onInitComplete);
    Log("Initialising facebook plugin");
    // The SDK keeps its login on the device: a player who bound before is still logged in.
    if (PlayerProfile::GetLocalInt(PlayerProfile::LocalId::FACEBOOK_HAS_BEEN_BOUND) == 1 &&
        !sdk().IsLoggedIn())
        sdk().RestoreLogin();
    // The callbacks may run after this component has gone, so they hold a Ref and test it instead
    // of using "this" directly.
    engine::Ref<FacebookPlugin> self = this;
    sdk().Init(
        [self] {
            if (self) self->SetInit();
        },
        [self](bool shown) {
            if (self) self->OnHideGame(shown);
        });
}

void FacebookPlugin::SetInit() {
    const bool loggedIn = sdk().IsLoggedIn();
    Log("FacebookPlugin.SetInit called, IsLoggedIn: " + flag(loggedIn));
    Log("Facebook is initalised: " + flag(sdk().IsInitialized()));
    Log("Facebook Logged in: " + flag(loggedIn));
    // A restored login takes the same path as a fresh one, but with no bind callback. The init
    // callback runs afterwards whether or not anyone is logged in, and must not expect the friend
    // lists to have arrived.
    if (sdk().IsInitialized() && loggedIn) {
        Log("Is Initialised and logged in");
        OnLoggedIn(nullptr);
    }
    if (m_onInitCompleteCallback) m_onInitCompleteCallback();
}

void FacebookPlugin::OnHideGame(bool isGameShown) {
    using Kind = script_gameGUI::PauseKind;
    if (!isGameShown) {
        // Must be read before the freeze, which would otherwise be saved as the scale to return
        // to. Saved at 1, the game runs again on return; saved at 0, it stays paused.
        tempTimeScale = engine::Time::timeScale();
        Log("TIMESCALE CHANGE - TimeScale = 0");
        script_gameGUI::SetPaused(true, Kind::Freeze);
    } else {
        Log("TIMESCALE CHANGE - TimeScale =" + std::to_string(int(tempTimeScale)));
        // The pause switch knows two scales: a game that was running goes on, a paused one stays.
        script_gameGUI::SetPaused(tempTimeScale == 0.0f, Kind::Freeze);
        // Back to the running value, so a "shown" call with no hide before it resumes the game.
        tempTimeScale = 1.0f;
    }
}

void FacebookPlugin::FBLogin(std::function<void(bool)> resultCallback, std::function<void()> bindCallback) {
    // Before the SDK is initialised neither callback runs, so a caller that waits for an answer
    // should check IsInitialised() first.
    if (!sdk().IsInitialized()) return;
    DoLogin({"user_friends"}, std::move(resultCallback), std::move(bindCallback));
}

void FacebookPlugin::DoLogin(std::vector<std::string> permissions, std::function<void(bool)> resultCallback,
                             std::function<void()> bindCallback) {
    // Counts attempts, including those that are cancelled or fail.
    ++loginsStarted;
    engine::Ref<FacebookPlugin> self = this;
    sdk().LogInWithReadPermissions(std::move(permissions),
                                   [self, resultCallback = std::move(resultCallback),
                                    bindCallback = std::move(bindCallback)](const Result& r) {
                                       if (!self) return;
                                       // The bind callback is passed on only after a successful
                                       // login. The result callback runs for failures and
                                       // cancellations too, and reports the login state and not
                                       // the outcome of this attempt: a player already logged in
                                       // who cancels still gives true.
                                       if (r.error.empty() && !r.cancelled && sdk().IsLoggedIn())
                                           self->OnLoggedIn(bindCallback);
                                       if (resultCallback) resultCallback(sdk().IsLoggedIn());
                                   });
}

void FacebookPlugin::OnLoggedIn(std::function<void()> bindCallback) {
    Log("FacebookPlugin: OnLoggedIn");
    // The backend client takes over the bind callback. If there is no client the callback is
    // dropped, yet the friend lists are still requested, since they need only the SDK.
    if (Zentro* zentro = hf::core::manager<Zentro>())
        zentro->FacebookLoggedIn(std::move(bindCallback));
    else
        LogError("FacebookPlugin: no backend client for the social login");
    RequestFriends();
    RequestInvitableFriends();
    if (inviteManager) inviteManager->LoggedIn();
}

// ---- graph requests

void FacebookPlugin::FBRequest(const std::string& path, Method method, SocialNetwork::ResultCallback callback,
                               std::optional<std::map<std::string, std::string>> formData) {
    // APIVersion has a slash at both ends, so paths are passed without a leading one: "me/friends"
    // becomes "/v2.0/me/friends". Absent form data is sent as an empty map.
    sdk().API(std::string(APIVersion) + path, method, std::move(callback),
              formData.value_or(std::map<std::string, std::string>{}));
}

void FacebookPlugin::RequestFriends() {
    engine::Ref<FacebookPlugin> self = this;
    FBRequest("me/friends", Method::GET, [self](const Result& r) {
        if (self) self->GetFriends(&r);
    });
}

void FacebookPlugin::RequestInvitableFriends() {
    engine::Ref<FacebookPlugin> self = this;
    FBRequest("me/invitable_friends", Method::GET, [self](const Result& r) {
        if (self) self->GetInvitable(&r);
    });
}

void FacebookPlugin::RequestThirdPartyID(std::function<void(std::optional<std::string>)> callback) {
    // The token goes in the request's authorization header, not in the address.
    engine::Ref<FacebookPlugin> self = this;
    FBRequest("me/?fields=third_party_id", Method::GET,
              [self, callback = std::move(callback)](const Result& r) {
                  if (self) self->GetThirdPartyUserID(&r, callback);
              });
}

void FacebookPlugin::GetFriends(const Result* result) {
    // A failed request keeps the list from the last good reply.
    if (!result || !result->error.empty()) return;
    const nlohmann::json reply = parse(result->rawResult);
    // The key must be known to exist before reply["data"] is used, because operator[] on a const
    // JSON object does not insert a missing key and requires it to be there.
    if (!reply.is_object() || !reply.contains("data")) return;
    m_facebookFriends.clear();
    if (reply["data"].is_array())
        for (const nlohmann::json& e : reply["data"]) m_facebookFriends.push_back(readFriend(e));
    // Set for any reply that has "data", even an empty list, so ready means answered and not that
    // the player has friends. A reply without "data" leaves both list and flag alone.
    _friendListReady = true;
}

void FacebookPlugin::GetInvitable(const Result* result) {
    if (!result || !result->error.empty()) return;
    const nlohmann::json reply = parse(result->rawResult);
    // Stricter than GetFriends(): "data" must be an array, or the old list stays. _friendListReady
    // is not touched here, as it speaks for the other list only.
    if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_array()) return;
    m_invitableFacebookFriends.clear();
    for (const nlohmann::json& e : reply["data"]) {
        FriendInfo f = readFriend(e);
        // An entry without picture data counts as a silhouette. Once picture data exists the flag
        // is read from it, and a missing or non-boolean "is_silhouette" then counts as false.
        f.IsSilhouette = true;
        const nlohmann::json* data = nullptr;
        if (e.is_object() && e.contains("picture") && e["picture"].is_object() &&
            e["picture"].contains("data") && e["picture"]["data"].is_object())
            data = &e["picture"]["data"];
        if (data) {
            // The address is stored as received; nothing here checks it with
            // IsAcceptedPictureAddress().
            f.ProfilePicURL = text(*data, "url");
            const auto s = data->find("is_silhouette");
            f.IsSilhouette = s != data->end() && s->is_boolean() && s->get<bool>();
        }
        m_invitableFacebookFriends.push_back(std::move(f));
    }
}

void FacebookPlugin::GetThirdPartyUserID(const Result* result,
                                         const std::function<void(std::optional<std::string>)>& callback) {
    std::optional<std::string> id;
    // An error, unreadable JSON or a missing field all leave id empty, and the callback is still
    // told. ThirdPartyID is overwritten only on success, so an earlier value survives a failed
    // request.
    if (result && result->error.empty()) id = text(parse(result->rawResult), "third_party_id");
    if (id) {
        FacebookPlatform::Instance().ThirdPartyID = *id;
        Log("[FacebookPlugin] Third_Party_ID: " + *id);
    }
    if (callback) callback(id);
}

// ---- invitations and sharing

void FacebookPlugin::InviteFriends(std::function<void()> onComplete, const std::vector<std::string>& ids) {
    hf::platform::SocialNetwork::AppRequest request;
    request.message = translate("TXT_FB_INVITE_HEADLINE");
    request.title = translate("TXT_FB_INVITE_TITLE");
    request.maxRecipients = 10;
    for (const std::string& id : ids) {
        // A bad id is skipped and the rest are kept. If none pass, the dialog still opens with an
        // empty recipient list.
        if (IsValidGraphId(id))
            request.to.push_back(id);
        else
            LogError("FacebookPlugin: an invitation to an id that is not a graph id is left out");
    }
    engine::Ref<FacebookPlugin> self = this;
    sdk().AppRequestDialog(std::move(request), [self, onComplete = std::move(onComplete)](const Result& r) {
        if (self) self->AppRequestCallback(&r, onComplete);
    });
}

void FacebookPlugin::AppRequestCallback(const Result* result, const std::function<void()>& onComplete) {
    if (result) {
        const nlohmann::json reply = parse(result->rawResult);
        // Cancelling is only logged. onComplete runs either way, so it tells the caller that the
        // dialog has ended, not that invitations were sent.
        if (reply.is_object() && reply.contains("cancelled")) Log("Request cancelled");
    }
    if (onComplete) onComplete();
}

void FacebookPlugin::Brag(int score) {
    using Mode = Hollowfield::GAME_MODE;
    Hollowfield* root = Hollowfield::Instance();
    std::string description;
    // Without a root object the mode is taken as NUM_MODES, which falls to the default. The share
    // dialog then still opens, with an empty description.
    switch (root ? root->mode : Mode::NUM_MODES) {
        case Mode::MASSACRE:
            description = translateWith("TXT_FB_POSTSCORE_MASSACRE", score);
            break;
        case Mode::CLASSIC:
        case Mode::HARDCORE:
        case Mode::PITCHBLACK:
            description = translateWith("TXT_FB_POSTSCORE", score);
            break;
        default:
            break;
    }
    sdk().FeedDialog({"", gamePageLink, translate("TXT_FB_APP_NAME"), translate("TXT_FB_SCORE_CAPTION"),
                      std::move(description), gameIconLink, ""},
                     nullptr);
}

void FacebookPlugin::OpenGraphPost(int score) {
    if (!sdk().IsLoggedIn()) return;
    // The callback captures nothing, since Log() is static, so it needs no check that the
    // component still exists.
    FBRequest(
        "me/scores", Method::POST, [](const Result& r) { Log("Result: " + r.rawResult); },
        std::map<std::string, std::string>{{"score", std::to_string(score)}});
}

void FacebookPlugin::CheckLoginDate() {
    using Id = PlayerProfile::CloudId;
    // Days are counted by the player's local calendar, with the time of day removed.
    const hf::DateTime today = hf::Clock::current().localNow().date();
    const std::string stored = PlayerProfile::GetString(Id::DateLastPlayed);
    // First day on record: the streak starts at 1.
    if (stored.empty()) {
        PlayerProfile::SetString(Id::DateLastPlayed, QXDateHelpers::ToQXDateString(today));
        PlayerProfile::SetInt(Id::DaysPlayedConsecutively, 1);
        return;
    }
    const std::string todayText = QXDateHelpers::ToQXDateString(today);
    // A second call on the same day must stop here; otherwise "yesterday" would be false and the
    // streak would fall back to 1.
    if (stored == todayText) return;
    const hf::DateTime last = QXDateHelpers::QXDateStringToDateTime(stored);
    // Comparing day numbers makes month and year ends plain. With the last visit on day 100 and a
    // streak of 3, day 101 gives 4 and day 103 gives 1. A stored date later than today also gives
    // 1.
    const bool yesterday = last.daysSinceEpoch() + 1 == today.daysSinceEpoch();
    PlayerProfile::SetInt(Id::DaysPlayedConsecutively,
                          yesterday ? PlayerProfile::GetInt(Id::DaysPlayedConsecutively) + 1 : 1);
    PlayerProfile::SetString(Id::DateLastPlayed, todayText);
}

// ---- pictures

std::string FacebookPlugin::GetPictureURL(const std::string& id, std::optional<int> width,
                                          std::optional<int> height, std::optional<std::string> type) {
    if (!IsValidGraphId(id)) return {};
    // The bare "g" opens the query so that every option can be added with "&". For "me" at 128 by
    // 128 the result is "me/picture?g&width=128&height=128&redirect=false". The last part asks for
    // a JSON reply holding the address, which LoadPicture() reads, in place of the image itself.
    std::string path = id + "/picture?g";
    if (width) path += "&width=" + std::to_string(*width);
    if (height) path += "&height=" + std::to_string(*height);
    if (type) path += "&type=" + SocialNetwork::PercentEncode(*type);
    return path + "&redirect=false";
}

// Works in two steps: a graph request for the picture's address, then a download of the picture.
// If the first step fails the error is logged and the callback is not run.
void FacebookPlugin::LoadPicture(const std::string& path, LoadPictureCallback callback) {
    engine::Ref<FacebookPlugin> self = this;
    FBRequest(path, Method::GET, [self, callback = std::move(callback)](const Result& r) {
        if (!self) return;
        if (!r.error.empty()) {
            LogError(r.error);
            return;
        }
        const std::optional<std::string> url = DeserializePictureURLString(r.rawResult);
        // The address comes out of a network reply, so it must pass the same check as the endpoint
        // setting before anything is fetched from it.
        if (!url || !IsAcceptedPictureAddress(*url)) {
            LogError("FacebookPlugin: the picture reply has no accepted address");
            return;
        }
        self->startRoutine(self->LoadPictureRoutine(*url, callback), "LoadPictureRoutine");
    });
}

// The parameters are taken by value because the coroutine goes on after the caller's variables are
// gone; references would dangle at the first suspension.
engine::Routine FacebookPlugin::LoadPictureRoutine(std::string url, LoadPictureCallback callback) {
    const std::shared_ptr<hf::platform::SocialTransfer> transfer = sdk().Get(std::move(url));
    while (!transfer->isDone()) co_await engine::nextFrame();
    // A reference into the transfer, valid because the shared pointer is held until the routine
    // ends.
    const hf::platform::SocialReply& reply = transfer->reply();
    engine::TextureRef texture;
    // A transfer error or a status of 400 and above leaves the texture empty. The callback runs
    // all the same, so it must accept an empty texture.
    if (reply.error.empty() && reply.status < 400)
        texture = engine::Texture::fromPNG("picture",
                                           std::vector<std::uint8_t>(reply.body.begin(), reply.body.end()));
    if (callback) callback(texture);
}

void FacebookPlugin::MyPictureCallback(engine::TextureRef texture) {
    // An empty texture means the download gave no picture, so it is requested again with this
    // method as the callback. The chain ends when a texture arrives, or when LoadPicture() stops
    // at the address step and makes no callback.
    if (texture) return;
    engine::Ref<FacebookPlugin> self = this;
    LoadPicture(GetPictureURL("me", 128, 128), [self](engine::TextureRef t) {
        if (self) self->MyPictureCallback(std::move(t));
    });
}

std::optional<std::string> FacebookPlugin::DeserializePictureURLString(const std::string& response) {
    return DeserializePictureURLObject(parse(response));
}

std::optional<std::string> FacebookPlugin::DeserializePictureURLObject(const nlohmann::json& pictureObject) {
    // Expects the form {"data":{"url":"..."}}; a "data" that is not an object is handled by
    // text().
    if (!pictureObject.is_object() || !pictureObject.contains("data")) return std::nullopt;
    return text(pictureObject["data"], "url");
}

std::map<std::string, std::string> FacebookPlugin::DeserializeJSONProfile(const std::string& response) {
    std::map<std::string, std::string> profile;
    // The map holds at most this one key, and stays empty when the reply is unreadable or has no
    // first name.
    if (const auto first = text(parse(response), "first_name")) profile["first_name"] = *first;
    return profile;
}

nlohmann::json FacebookPlugin::DeserializeJSONFriends(const std::string& response) {
    const nlohmann::json reply = parse(response);
    if (reply.is_object() && reply.contains("friends") && reply["friends"].is_object()) {
        const nlohmann::json& friends = reply["friends"];
        // Here the list sits one level deeper than in GetFriends(), as {"friends":{"data":[...]}}.
        // Any other shape gives an empty array, so the caller can loop over the result without a
        // check.
        if (friends.contains("data") && friends["data"].is_array()) return friends["data"];
    }
    return nlohmann::json::array();
}
