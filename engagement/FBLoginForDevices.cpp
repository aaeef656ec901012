/*
 * Logs the player in with a code entered on another device. BeginLogin starts
 * RequestConfirmationCode, which shows the code and starts PollForAuthorisation; once that
 * receives a token, ConfirmSuccessfulLogin proves it by loading the player's name and picture, and
 * only then is it stored. A stored token goes straight to that last step. The routines share
 * m_generation: each copies it at its start and gives up after a wait if it has changed, so
 * raising it abandons requests in flight.
 */
#include "engagement/FBLoginForDevices.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/util/Links.h"
#include "engagement/ExtrasReport.h"
#include "engagement/ExtrasSettings.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Texture.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/UIButton.h"
#include "platform/SecretStore.h"

namespace {

using nlohmann::json;

const engine::HttpHeaders kFormHeaders{{"content-type", "application/x-www-form-urlencoded"}};

// Joins the escaped pairs with & in the given order: type with device_code and client_id with 12
// give type=device_code&client_id=12.
std::string form(std::initializer_list<std::pair<const char*, std::string>> fields) {
    std::string body;
    for (const auto& [key, value] : fields) {
        if (!body.empty()) body += '&';
        body += Tavlin::Core::Links::EscapeFormValue(key);
        body += '=';
        body += Tavlin::Core::Links::EscapeFormValue(value);
    }
    return body;
}

// What a reply was, for the log and the error panel: never its text.
std::string describe(const engine::WebRequest& r) {
    return "status " + std::to_string(r.statusCode()) + ", " + std::to_string(r.text().size()) + " bytes";
}

// Gives null for a reply that is too long, malformed or not an object. Callers may pass that null
// straight to the TryGet readers, which then fail. The size is tested first, so an oversized reply
// is never parsed.
json parseObject(const engine::WebRequest& r) {
    if (r.text().size() > FBLoginForDevices::kMaxReplyBytes) return json();
    json doc = json::parse(r.text(), nullptr, false);
    return doc.is_object() ? doc : json();
}

// The scheme and host of an address, for a log line (paths and queries may carry identifiers).
std::string hostPart(const std::string& url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) return "(an address)";
    // The search starts behind the "://", or its own slashes would end the host: with https the
    // mark is found at 5 and the search begins at 8. If nothing follows the host, the whole
    // address is returned.
    const std::size_t end = url.find_first_of("/?#", scheme + 3);
    return url.substr(0, end);
}

// Real time, to match the realSeconds waits of the poll.
double realNow() {
    return engine::Engine::current().time().realtimeSinceStartup;
}

}  // namespace

// ---------------------------------------------------------------- readers

bool FBLoginForDevices::TryGetString(const json& obj, std::string_view key, std::string& out) {
    // Numbers and booleans are accepted as their JSON text, so 5 gives "5" and true gives "true";
    // null, lists and objects are refused. On failure `out` keeps its value.
    if (!obj.is_object()) return false;
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null() || it->is_object() || it->is_array()) return false;
    out = it->is_string() ? it->get<std::string>() : it->dump();
    return true;
}

// Accepts whole numbers only: 1800 passes, 2.5 does not. The bound of 2,000,000,000 lies below the
// largest 32-bit int, 2,147,483,647, so the cast cannot overflow.
bool FBLoginForDevices::TryGetInt(const json& obj, std::string_view key, int& out) {
    float f = 0.0f;
    if (!TryGetFloat(obj, key, f) || f != std::floor(f) || std::fabs(f) > 2.0e9f) return false;
    out = int(f);
    return true;
}

// Goes through the text form, so 5 and "5" both give 5. The number must use up the whole text:
// "5s" and "true" fail, as do infinity and NaN.
bool FBLoginForDevices::TryGetFloat(const json& obj, std::string_view key, float& out) {
    std::string text;
    if (!TryGetString(obj, key, text) || text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    out = float(v);
    return true;
}

// Gives a copy, which stays valid without the document it came from.
bool FBLoginForDevices::TryGetObject(const json& obj, std::string_view key, json& out) {
    if (!obj.is_object()) return false;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_object()) return false;
    out = *it;
    return true;
}

// ---------------------------------------------------------------- stored token

std::string FBLoginForDevices::LoadStoredToken() {
    // Protected storage has priority; the preferences are looked at only when it holds no token.
    hf::platform::SecretStore& secrets = hf::platform::secretStore();
    if (auto token = secrets.Get(FacebookAccessTokenKey)) return *token;
    engine::PrefsStore& prefs = engine::Prefs::store();
    if (!prefs.hasKey(FacebookAccessTokenKey)) return {};
    // An earlier version kept it in plain preferences: moved, then removed there.
    const std::string token = prefs.getString(FacebookAccessTokenKey);
    // The plain copy is deleted only once the protected one is written. If that write fails, the
    // token is still returned and the move is tried again at the next load.
    if (!token.empty() && secrets.Put(FacebookAccessTokenKey, token)) {
        prefs.deleteKey(FacebookAccessTokenKey);
        prefs.save();
        engine::Log::info("FBLoginForDevices: the stored token was moved into protected storage");
    }
    return token;
}

// A failed write only costs the automatic login next time; the present login stands.
void FBLoginForDevices::StoreToken(const std::string& token) {
    if (!hf::platform::secretStore().Put(FacebookAccessTokenKey, token))
        engine::Log::warning("FBLoginForDevices: the token could not be kept; the next start logs in again");
}

// Both places are cleared, or LoadStoredToken would find a copy left in the preferences and bring
// the login back.
void FBLoginForDevices::DeleteStoredToken() {
    hf::platform::secretStore().Remove(FacebookAccessTokenKey);
    engine::PrefsStore& prefs = engine::Prefs::store();
    if (prefs.hasKey(FacebookAccessTokenKey)) {
        prefs.deleteKey(FacebookAccessTokenKey);
        prefs.save();
    }
}

// ---------------------------------------------------------------- screen

void FBLoginForDevices::Configure(const hf::engagement::DeviceLoginSettings& settings) {
    LoginURL = settings.loginUrl;
    GraphURL = settings.graphUrl;
    ApplicationID = settings.applicationId;
    Permissions = settings.permissions;
}

void FBLoginForDevices::awake() {
    m_isLoggedIn = false;
    m_isLoggingIn = false;
    if (AllowAutoLogin) {
        std::string token = LoadStoredToken();
        if (!token.empty()) {
            engine::Log::info("FBLoginForDevices: using the stored access token for an automatic login");
            // Silent, because the player has not asked for anything: success and failure both
            // leave the visible panel alone.
            startCheck(std::move(token), true);
        }
    }
}

// Each opening starts at the intro, wherever the last visit ended. m_currentPanel is set directly,
// as the other panels have just been hidden here.
void FBLoginForDevices::onEnable() {
    for (engine::GameObject* p :
         {ConfirmationCodePanel.get(), LoginSuccessfulPanel.get(), LoginErrorPanel.get(), LoadingPanel.get()})
        if (p) p->setActive(false);
    if (LoginIntroPanel) LoginIntroPanel->setActive(true);
    m_currentPanel = LoginIntroPanel;
}

// Closing the screen abandons a login in progress, but m_isLoggedIn is kept, so a finished login
// survives closing and reopening.
void FBLoginForDevices::onDisable() {
    // The object's routines stop with it.
    ++m_generation;
    m_pollRunning = false;
    m_isLoggingIn = false;
}

// Hiding comes before showing, so asking for the panel that is already current leaves it visible.
// Null hides the current panel and shows none.
void FBLoginForDevices::ShowPanel(engine::GameObject* panel) {
    if (m_currentPanel) m_currentPanel->setActive(false);
    m_currentPanel = panel;
    if (panel) panel->setActive(true);
}

void FBLoginForDevices::BeginLogin() {
    ShowPanel(LoadingPanel.get());
    // A player who is already logged in gets a new code instead of a check of the stored token.
    const std::string token = m_isLoggedIn ? std::string() : LoadStoredToken();
    if (token.empty()) {
        // Ends a poll or check still in flight before the new routine takes its copy of the
        // number; otherwise an old reply could change the panels of the new attempt.
        ++m_generation;
        m_pollRunning = false;
        startRoutine(RequestConfirmationCode(), "RequestConfirmationCode");
    } else {
        startCheck(token, false);
    }
}

// On the code panel this cancels the login and shows the reason on the error panel, so the screen
// stays open until Close is pressed again. On the other panels it closes the screen.
void FBLoginForDevices::Close() {
    if (m_currentPanel && m_currentPanel.get() == ConfirmationCodePanel.get())
        CancelLogin(LoginCancelled, false);
    else
        Dismiss();
}

// Switching the object off leads to onDisable, which abandons what is still running.
void FBLoginForDevices::Dismiss() {
    gameObject().setActive(false);
}

// With the token gone and the flag cleared, the next BeginLogin finds nothing stored and asks for
// a new code.
void FBLoginForDevices::Logout() {
    DeleteStoredToken();
    m_isLoggedIn = false;
    hf::engagement::reportExtras("device login: logged out");
}

// The common end of a failed or cancelled login once a code has been shown or a token is being
// checked. It also deletes the stored token, so the next attempt begins with a new code. A routine
// that calls this must return right afterwards: the raised generation stops only routines that
// compare it after a wait.
void FBLoginForDevices::CancelLogin(const std::string& reason, bool silent) {
    engine::Log::info("Cancelling login with reason: " + reason);
    setText(ErrorDescription, reason);
    DeleteStoredToken();
    ++m_generation;
    m_pollRunning = false;
    m_isLoggingIn = false;
    if (!silent) ShowPanel(LoginErrorPanel.get());
    hf::engagement::reportExtras(std::string("device login: ") +
                                 (silent ? "the stored login was forgotten: " : "failed: ") + reason);
}

void FBLoginForDevices::setText(const engine::Ref<engine::SpriteText>& label, const std::string& text) {
    if (label) label->setText(text);
}

// The token is handed over by value because the routine outlives this call.
void FBLoginForDevices::startCheck(std::string token, bool silent) {
    m_isLoggingIn = true;
    startRoutine(ConfirmSuccessfulLogin(std::move(token), silent), "ConfirmSuccessfulLogin");
}

// ---------------------------------------------------------------- routines

engine::Routine FBLoginForDevices::RequestConfirmationCode() {
    const int generation = m_generation;
    co_await engine::nextFrame();
    if (generation != m_generation) co_return;
    std::string scope;
    // Joined by commas without a leading one: "a" and "b" give "a,b". No permissions give an empty
    // scope.
    for (const std::string& p : Permissions) scope += (scope.empty() ? "" : ",") + p;
    auto reply = engine::HttpService::current().post(
        LoginURL, form({{"type", "device_code"}, {"client_id", ApplicationID}, {"scope", scope}}),
        kFormHeaders);
    while (!reply->isDone()) co_await engine::nextFrame();
    if (generation != m_generation) co_return;
    // Failures in this routine do not go through CancelLogin: no poll is running yet, and the
    // stored token of a player who was already logged in must stay.
    if (!reply->error().empty()) {
        engine::Log::info("Login error: " + reply->error());
        setText(ErrorDescription, reply->error());
        ShowPanel(LoginErrorPanel.get());
        hf::engagement::reportExtras("device login: failed: " + reply->error());
        co_return;
    }
    const json doc = parseObject(*reply);
    std::string code, userCode, verificationUri;
    float expiresIn = 0.0f, interval = 0.0f;
    // All five values are needed; if one is missing or unreadable, the reply counts as failed. The
    // last two may arrive as numbers or as numeric text.
    if (!TryGetString(doc, "code", code) || !TryGetString(doc, "user_code", userCode) ||
        !TryGetString(doc, "verification_uri", verificationUri) ||
        !TryGetFloat(doc, "expires_in", expiresIn) || !TryGetFloat(doc, "interval", interval)) {
        engine::Log::info("Login error (" + HttpRequestFailure + "): " + describe(*reply));
        setText(ErrorDescription, HttpRequestFailure);
        ShowPanel(LoginErrorPanel.get());
        hf::engagement::reportExtras("device login: failed: " + HttpRequestFailure);
        co_return;
    }
    // There are two codes: userCode is shown for the player to type in, while code is never shown
    // and identifies this login in the poll.
    setText(ConfirmationCode, userCode);
    setText(ConfirmationURL, verificationUri);
    ShowPanel(ConfirmationCodePanel.get());
    hf::engagement::reportExtras("device login: the code panel shows the code to enter at " +
                                 verificationUri);
    m_pollRunning = true;
    startRoutine(PollForAuthorisation(std::move(code), interval, expiresIn), "PollForAuthorisation");
}

engine::Routine FBLoginForDevices::PollForAuthorisation(std::string code, float interval, float expiresIn) {
    const int generation = m_generation;
    // Written as a negated comparison so that NaN also falls back to the default, along with zero
    // and negative values.
    if (!(interval > 0.0f)) interval = kDefaultPollInterval;
    interval = std::min(interval, kMaxPollInterval);
    // Fixed once, so slower polling does not extend it: a code received at second 100 with 420
    // seconds to live ends at 520. With a lifetime of zero or less the login expires before the
    // first request.
    const double expiresAt = realNow() + double(expiresIn);
    while (true) {
        if (realNow() >= expiresAt) {
            CancelLogin(AuthorisationExpired, false);
            co_return;
        }
        // The first request goes out without a pause; the interval is waited only after an answer
        // that says to go on waiting.
        auto reply = engine::HttpService::current().post(
            LoginURL, form({{"type", "device_token"}, {"client_id", ApplicationID}, {"code", code}}),
            kFormHeaders);
        while (!reply->isDone()) co_await engine::nextFrame();
        // Checked before the reply is read, so a token arriving after the player cancelled is
        // ignored.
        if (generation != m_generation) co_return;
        const json doc = parseObject(*reply);
        // A reply that came through but cannot be read ends the login. With a transport error the
        // null document goes on to the next branch, which reports that error.
        if (doc.is_null() && reply->error().empty()) {
            CancelLogin(HttpRequestFailure + ": " + describe(*reply), false);
            co_return;
        }
        json error;
        // The body is examined even if the transport reports an error, since the two waiting
        // answers may come with an error status.
        const bool hasError = TryGetObject(doc, "error", error);
        if (hasError || !reply->error().empty()) {
            std::string message;
            if (hasError) TryGetString(error, "message", message);
            if (message == "authorization_pending" || message == "slow_down") {
                // The longer interval applies to the rest of this poll and grows with each such
                // answer up to the maximum.
                if (message == "slow_down") interval = std::min(interval + kSlowDownStep, kMaxPollInterval);
                co_await engine::realSeconds(interval);
                if (generation != m_generation) co_return;
                // Back to the expiry test, so waiting cannot go on past the end of the code.
                continue;
            }
            if (message == "authorization_declined") {
                CancelLogin(AuthorisationDeclined, false);
            } else if (message == "code_expired") {
                CancelLogin(AuthorisationExpired, false);
            } else {
                // The service's own message is not shown for an unknown error: the player sees the
                // transport error or the general failure text, with status and size.
                const std::string transport = reply->error().empty() ? HttpRequestFailure : reply->error();
                CancelLogin(transport + ": " + describe(*reply), false);
            }
            co_return;
        }
        std::string token;
        if (TryGetString(doc, "access_token", token) && !token.empty()) {
            m_pollRunning = false;
            // The check runs under the same generation, so Close on the code panel, which is still
            // showing, can cancel it too.
            startCheck(std::move(token), false);
            co_return;
        }
        // Neither an error nor a token: asked again at once, on the next frame.
        co_await engine::nextFrame();
        if (generation != m_generation) co_return;
    }
}

engine::Routine FBLoginForDevices::ConfirmSuccessfulLogin(std::string token, bool silent) {
    const int generation = m_generation;
    m_isLoggingIn = true;
    engine::Log::info("FBLoginForDevices: querying the player's profile");
    // The token travels in a header, which keeps it out of the address.
    auto reply = engine::HttpService::current().get(GraphURL + "?fields=name,picture",
                                                    {{"authorization", "Bearer " + token}});
    while (!reply->isDone()) co_await engine::nextFrame();
    if (generation != m_generation) co_return;
    if (!reply->error().empty()) {
        CancelLogin(reply->error(), silent);
        co_return;
    }
    const json doc = parseObject(*reply);
    std::string name, pictureUrl;
    json picture, data;
    // The address lies at picture, data, url. The order of the tests matters: each object read is
    // the input of the next.
    if (!TryGetString(doc, "name", name) || !TryGetObject(doc, "picture", picture) ||
        !TryGetObject(picture, "data", data) || !TryGetString(data, "url", pictureUrl)) {
        CancelLogin(HttpRequestFailure, silent);
        co_return;
    }
    // This address comes from a reply, not from the settings, so it must pass the same rule as the
    // configured ones before it is requested.
    if (!hf::engagement::ExtrasSettings::Current().IsAcceptedAddress(pictureUrl)) {
        engine::Log::warning("FBLoginForDevices: the profile picture address is refused");
        CancelLogin(HttpRequestFailure, silent);
        co_return;
    }
    engine::Log::info("Profile query successful. Downloading profile picture from: " + hostPart(pictureUrl));
    auto image = engine::HttpService::current().get(pictureUrl);
    while (!image->isDone()) co_await engine::nextFrame();
    if (generation != m_generation) co_return;
    if (!image->error().empty()) {
        CancelLogin(image->error(), silent);
        co_return;
    }
    // Tested before decoding, so an oversized picture never reaches fromPNG.
    if (image->text().size() > kMaxPictureBytes) {
        CancelLogin(HttpRequestFailure, silent);
        co_return;
    }
    setText(UserName, name);
    if (UserProfilePicture)
        UserProfilePicture->texture = engine::Texture::fromPNG(
            "profile", std::vector<std::uint8_t>(image->text().begin(), image->text().end()));
    // Stored only after both the profile and the picture have arrived, so a token that failed the
    // check is never kept. A silent check writes the same token again.
    StoreToken(token);
    m_isLoggedIn = true;
    m_isLoggingIn = false;
    if (!silent) ShowPanel(LoginSuccessfulPanel.get());
    hf::engagement::reportExtras(std::string("device login: ") +
                                 (silent ? "the stored login was checked: " : "") + "logged in as " + name);
}

// ---------------------------------------------------------------- the screen's objects

namespace hf::engagement {
namespace {

engine::GameObject& child(engine::GameObject& parent, std::string name) {
    return engine::createChild(parent, std::move(name));
}

// Without a text the label stays unset; the login fills such labels later through the references
// given to it.
engine::SpriteText& label(engine::GameObject& parent, std::string name, std::string text = {}) {
    auto& t = child(parent, std::move(name)).addComponent<engine::SpriteText>();
    if (!text.empty()) t.setText(text);
    return t;
}

// The click is bound by object and method name, so the name must be in the target's HF_METHODS
// list. The caption serves as both the name and the text of the label.
engine::UIButton& button(engine::GameObject& parent, std::string name, engine::Behaviour& target,
                         std::string method, std::string caption) {
    engine::GameObject& go = child(parent, std::move(name));
    auto& b = go.addComponent<engine::UIButton>();
    b.scriptWithMethodToInvoke = &target;
    b.methodToInvoke = std::move(method);
    label(go, caption, caption);
    return b;
}

// Opens the screen it points at.
class DeviceLoginOpener : public engine::Behaviour {
    HF_BEHAVIOUR(DeviceLoginOpener, engine::Behaviour)
    HF_METHODS(HF_METHOD(Open))
  public:
    engine::Ref<engine::GameObject> screen;
    // The first opening also runs the screen's awake, and with it the automatic login; each
    // opening runs onEnable.
    void Open() {
        if (screen) screen->setActive(true);
    }
};

}  // namespace

FBLoginForDevices* buildDeviceLoginScreen(engine::GameObject& parent) {
    const auto& settings = ExtrasSettings::Current().deviceLogin;
    if (!settings) return nullptr;
    engine::GameObject& go = child(parent, "DeviceLogin");
    // Switched off before the component is added, so that awake waits for the first opening. By
    // then Configure has set the addresses and AllowAutoLogin is on; an earlier awake would find
    // neither.
    go.setActive(false);
    auto& login = go.addComponent<FBLoginForDevices>();
    login.Configure(*settings);
    login.AllowAutoLogin = true;
    engine::GameObject& intro = child(go, "LoginIntroPanel");
    label(intro, "TXT_DEVICE_LOGIN_INTRO", "TXT_DEVICE_LOGIN_INTRO");
    button(intro, "LoginButton", login, "BeginLogin", "TXT_DEVICE_LOGIN");
    button(intro, "LogoutButton", login, "Logout", "TXT_DEVICE_LOGOUT");
    button(intro, "CloseButton", login, "Close", "TXT_BACK");
    engine::GameObject& code = child(go, "ConfirmationCodePanel");
    label(code, "TXT_DEVICE_LOGIN_ENTER_CODE", "TXT_DEVICE_LOGIN_ENTER_CODE");
    login.ConfirmationCode = &label(code, "value_code");
    login.ConfirmationURL = &label(code, "value_url");
    button(code, "CloseButton", login, "Close", "TXT_BACK");
    engine::GameObject& success = child(go, "LoginSuccessfulPanel");
    label(success, "TXT_DEVICE_LOGIN_DONE", "TXT_DEVICE_LOGIN_DONE");
    login.UserName = &label(success, "value_name");
    login.UserProfilePicture = &child(success, "ProfilePicture").addComponent<ProfilePictureView>();
    button(success, "CloseButton", login, "Close", "TXT_OK");
    engine::GameObject& error = child(go, "LoginErrorPanel");
    label(error, "TXT_DEVICE_LOGIN_FAILED", "TXT_DEVICE_LOGIN_FAILED");
    login.ErrorDescription = &label(error, "value_reason");
    button(error, "CloseButton", login, "Close", "TXT_OK");
    engine::GameObject& loading = child(go, "LoadingPanel");
    label(loading, "TXT_LOADING", "TXT_LOADING");
    login.LoginIntroPanel = &intro;
    login.ConfirmationCodePanel = &code;
    login.LoginSuccessfulPanel = &success;
    login.LoginErrorPanel = &error;
    login.LoadingPanel = &loading;
    // New objects start active, so all but the intro are hidden here; onEnable repeats this at
    // each opening.
    for (engine::GameObject* p : {&code, &success, &error, &loading}) p->setActive(false);
    // The opener sits on the parent, because the screen's own object is inactive until it is
    // opened.
    auto& opener = parent.addComponent<DeviceLoginOpener>();
    opener.screen = &go;
    button(parent, "DeviceLoginButton", opener, "Open", "TXT_DEVICE_LOGIN");
    return &login;
}

}  // namespace hf::engagement
