/*
 * Compares the SDK's running totals of login dialogs and invitations with the counters kept here,
 * prints what is new and moves the counters on, so news is told once.
 */
#include "engagement/FacebookReport.h"

#include <string>

#include "core/app/Managers.h"
#include "engagement/FacebookPlugin.h"
#include "engine/StaticRegistry.h"
#include "platform/SocialNetwork.h"

namespace hf::engagement {
namespace {
int s_logins = 0;
std::size_t s_invites = 0;
bool s_wasLoggedIn = false;
HF_STATIC_RESET(socialDialogReport) {
    s_logins = 0;
    s_invites = 0;
    s_wasLoggedIn = false;
}
}  // namespace

void tellSocialDialogs(std::ostream& out) {
    const platform::SocialNetwork& sdk = platform::SocialNetwork::current();
    const FacebookPlugin* plugin = hf::core::manager<FacebookPlugin>();
    // Several dialogs between two calls give one line, judged by the login state now.
    if (sdk.loginDialogs() > s_logins) {
        s_logins = sdk.loginDialogs();
        if (sdk.IsLoggedIn() && !s_wasLoggedIn)
            out << "social network: logged in as " << sdk.host.player.name << "\n";
        else if (!sdk.IsLoggedIn())
            out << "social network: the login was not granted\n";
    }
    // The friend counts wait for the plugin's list, and printing them sets the flag that stops a
    // repeat.
    if (sdk.IsLoggedIn() && plugin && plugin->FriendListReady() && !s_wasLoggedIn) {
        out << "social network: " << plugin->UserFriends().size() << " friends play, "
            << plugin->InvitableFriends().size() << " to invite\n";
        s_wasLoggedIn = true;
    }
    // With 3 invitations told and 5 present, this prints indexes 3 and 4.
    for (; s_invites < sdk.appRequests().size(); ++s_invites) {
        const auto& request = sdk.appRequests()[s_invites];
        out << "social network: invitation \"" << request.title << "\" sent to " << request.to.size()
            << (request.to.size() == 1 ? " friend" : " friends");
        // Ids not among the invitable friends add no name, though the count includes them.
        std::string names;
        if (plugin)
            for (const std::string& id : request.to)
                for (const FriendInfo& f : plugin->InvitableFriends())
                    if (f.ID == id) names += (names.empty() ? ": " : ", ") + f.Name;
        out << names << "\n";
    }
}

}  // namespace hf::engagement
