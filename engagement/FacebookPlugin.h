#pragma once
// The game's one wrapper around the social network's SDK (platform/SocialNetwork): start-up, the
// login with "user_friends", the post-login sequence (backend bind, both friend lists, the invite
// pacing), invitations, the feed share, the pause while the SDK covers the game and a few graph
// helpers. Replies are read as JSON; friend ids used in paths are checked first.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engagement/FacebookFriendInfo.h"
#include "engagement/InviteFriendsManager.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Texture.h"
#include "platform/SocialNetwork.h"

class FacebookPlugin : public engine::Behaviour {
    HF_BEHAVIOUR(FacebookPlugin, engine::Behaviour)

    using LoadPictureCallback = std::function<void(engine::TextureRef)>;
    using Method = hf::platform::SocialHttpMethod;
    using Result = hf::platform::SocialNetwork::Result;

    static constexpr std::string_view APIVersion = "/v2.0/";

    bool _friendListReady = false;
    std::vector<FriendInfo> m_facebookFriends;
    std::vector<FriendInfo> m_invitableFacebookFriends;
    std::function<void()> m_onInitCompleteCallback;
    std::unique_ptr<InviteFriendsManager> inviteManager;
    float tempTimeScale = 1.0f;

    // Feed-share links (settings: the game's social page and its icon).
    std::string gamePageLink = "https://social.example.com/hollowfield";
    std::string gameIconLink = "https://cdn.example.com/hollowfield/icon.png";

    const std::vector<FriendInfo>& UserFriends() const { return m_facebookFriends; }
    const std::vector<FriendInfo>& InvitableFriends() const { return m_invitableFacebookFriends; }
    bool FriendListReady() const { return _friendListReady; }
    bool IsInitialised() const;
    bool IsLoggedIn() const;
    // The logged-in user's id; empty while logged out.
    std::string AccessTokenUserId() const;

    // Graph endpoint, feed links and the reply cap, from the shipped settings.
    static constexpr std::string_view kSettingsResource = "SocialNetworkSettings";
    void LoadSettings();

    void awake() override;
    void onEnable() override;

    void Init(std::function<void()> onInitComplete);
    void SetInit();
    void OnHideGame(bool isGameShown);
    void FBLogin(std::function<void(bool)> resultCallback, std::function<void()> bindCallback);
    void DoLogin(std::vector<std::string> permissions, std::function<void(bool)> resultCallback,
                 std::function<void()> bindCallback);
    void OnLoggedIn(std::function<void()> bindCallback);
    void RequestFriends();
    void RequestInvitableFriends();
    void RequestThirdPartyID(std::function<void(std::optional<std::string>)> callback);
    void GetFriends(const Result* result);
    void GetInvitable(const Result* result);
    void GetThirdPartyUserID(const Result* result,
                             const std::function<void(std::optional<std::string>)>& callback);
    // Ids that are not plain graph ids ([0-9A-Za-z_-]+) are left out, with a log line.
    void InviteFriends(std::function<void()> onComplete, const std::vector<std::string>& ids);
    void AppRequestCallback(const Result* result, const std::function<void()>& onComplete);
    void Brag(int score);
    void OpenGraphPost(int score);
    void CheckLoginDate();
    void LoadPicture(const std::string& path, LoadPictureCallback callback);
    // Empty for an id that is not a plain graph id.
    static std::string GetPictureURL(const std::string& id, std::optional<int> width = std::nullopt,
                                     std::optional<int> height = std::nullopt,
                                     std::optional<std::string> type = std::nullopt);
    void MyPictureCallback(engine::TextureRef texture);
    void FBRequest(const std::string& path, Method method,
                   hf::platform::SocialNetwork::ResultCallback callback,
                   std::optional<std::map<std::string, std::string>> formData = std::nullopt);

    static std::optional<std::string> DeserializePictureURLString(const std::string& response);
    static std::optional<std::string> DeserializePictureURLObject(const nlohmann::json& pictureObject);
    static std::map<std::string, std::string> DeserializeJSONProfile(const std::string& response);
    static nlohmann::json DeserializeJSONFriends(const std::string& response);

    InviteFriendsManager* GetInviteManager() { return inviteManager.get(); }
    static void Log(const std::string& message);
    static void LogError(const std::string& message);

    // A social-network user id safe in a path, a file name or an address.
    static bool IsValidGraphId(std::string_view id);
    // Picture addresses from replies: https, or plain http to a loopback host when the backend
    // settings allow it.
    static bool IsAcceptedPictureAddress(std::string_view url);

    // Logins started and bind callbacks run, for the session report.
    int loginsStarted = 0;

  private:
    engine::Routine LoadPictureRoutine(std::string url, LoadPictureCallback callback);
};
