#pragma once
// When the results may offer the friends selector: after a social login, while nobody has been
// invited this session, there are friends to invite and the internet is there; then at once,
// after two social weapon offers, or 900 s of real time after the last showing.
class FacebookPlugin;

class InviteFriendsManager {
  public:
    explicit InviteFriendsManager(const FacebookPlugin* plugin = nullptr) : plugin_(plugin) {}

    float timeThreshold = 900.0f;  // seconds of real time between two offers
    float timeLastShown = -9999.0f;
    bool hasInvited = false;
    int socialThreshold = 2;
    int socialUpsellsSeen = 0;
    bool loggedIn = false;

    void LoggedIn() { loggedIn = true; }
    bool HasFriendsToInvite() const;
    bool CanShowAtResults() const;
    bool CanShowAtMain() const { return false; }
    void SocialUpsellSeen() { ++socialUpsellsSeen; }
    // Opens the friends selector (never on a TV device).
    void Show();
    void Invited() { hasInvited = true; }

  private:
    const FacebookPlugin* plugin_;
};
