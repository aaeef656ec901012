#pragma once
// Social-network login for devices without a browser or keyboard (televisions), by the device-code
// flow: asks for a short user code, shows it with the address where the player enters it, polls
// until the player approves, then checks the token by reading the player's name and picture, and
// keeps it in the secret store for the automatic login of the next start.
//
// Tokens and device codes never reach a log line or an address: the token travels in an
// "authorization: Bearer" header, replies are logged by status and length only. Polling is
// bounded: an interval of 0 or less counts as 5 s, "slow_down" adds 5 s, and polling stops when
// the code's "expires_in" has passed. The token is used by this screen's own automatic login only.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class SpriteText;
class Texture;
}  // namespace engine

namespace hf::engagement {
struct DeviceLoginSettings;
}

// The picture view of the login screen: the texture it shows.
class ProfilePictureView : public engine::Behaviour {
    HF_BEHAVIOUR(ProfilePictureView, engine::Behaviour)
    std::shared_ptr<engine::Texture> texture;
};

class FBLoginForDevices : public engine::Behaviour {
    HF_BEHAVIOUR(FBLoginForDevices, engine::Behaviour)
    HF_METHODS(HF_METHOD(BeginLogin), HF_METHOD(Close), HF_METHOD(Logout))

  public:
    static inline const std::string FacebookAccessTokenKey = "FACEBOOK_ACCESS_TOKEN";
    // Bounds of the poll, in seconds.
    static constexpr float kDefaultPollInterval = 5.0f;
    static constexpr float kSlowDownStep = 5.0f;
    static constexpr float kMaxPollInterval = 60.0f;
    static constexpr std::size_t kMaxReplyBytes = 64 * 1024;
    static constexpr std::size_t kMaxPictureBytes = 1024 * 1024;

    bool AllowAutoLogin = false;
    std::string LoginURL;
    std::string GraphURL;
    std::string ApplicationID;
    std::vector<std::string> Permissions;
    engine::Ref<engine::GameObject> LoginIntroPanel, ConfirmationCodePanel, LoginSuccessfulPanel,
        LoginErrorPanel, LoadingPanel;
    engine::Ref<engine::SpriteText> ConfirmationCode, ConfirmationURL, UserName;
    engine::Ref<ProfilePictureView> UserProfilePicture;
    engine::Ref<engine::SpriteText> ErrorDescription;
    std::string HttpRequestFailure = "The login service could not be reached";
    std::string AuthorisationDeclined = "The login was declined";
    std::string AuthorisationExpired = "The code has expired";
    std::string LoginCancelled = "The login was cancelled";

    bool IsLoggedIn() const { return m_isLoggedIn; }
    bool IsLoggingIn() const { return m_isLoggingIn; }
    engine::GameObject* CurrentPanel() const { return m_currentPanel.get(); }
    // Whether a poll routine is running.
    bool IsPolling() const { return m_pollRunning; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    void BeginLogin();
    void Close();
    void Dismiss();
    void Logout();
    void ShowPanel(engine::GameObject* panel);
    void CancelLogin(const std::string& reason, bool silent);

    // The stored token: the secret store first, then the plain preferences of earlier versions,
    // which is moved into the secret store at its first read (and removed from the preferences).
    static std::string LoadStoredToken();
    static void StoreToken(const std::string& token);
    static void DeleteStoredToken();

    // The reply readers: false when the key is missing or of no use.
    static bool TryGetString(const nlohmann::json& obj, std::string_view key, std::string& out);
    static bool TryGetInt(const nlohmann::json& obj, std::string_view key, int& out);
    static bool TryGetFloat(const nlohmann::json& obj, std::string_view key, float& out);
    static bool TryGetObject(const nlohmann::json& obj, std::string_view key, nlohmann::json& out);

    // The settings' endpoints, client id and scope.
    void Configure(const hf::engagement::DeviceLoginSettings& settings);

  private:
    engine::Routine RequestConfirmationCode();
    engine::Routine PollForAuthorisation(std::string code, float interval, float expiresIn);
    engine::Routine ConfirmSuccessfulLogin(std::string token, bool silent);
    void startCheck(std::string token, bool silent);
    void setText(const engine::Ref<engine::SpriteText>& label, const std::string& text);

    bool m_isLoggedIn = false;
    bool m_isLoggingIn = false;
    bool m_pollRunning = false;
    // Bumped by CancelLogin so a routine that was told to stop ends at its next step.
    int m_generation = 0;
    engine::Ref<engine::GameObject> m_currentPanel;
};

namespace hf::engagement {
// The device-login screen under `parent` (inactive until its opener shows it) with its five panels,
// set up from the settings; the opener button "DeviceLoginButton" beside it. Built only when
// the settings have a device login.
FBLoginForDevices* buildDeviceLoginScreen(engine::GameObject& parent);
}  // namespace hf::engagement
