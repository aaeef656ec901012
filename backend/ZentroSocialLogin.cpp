// This first form of the backend's social bind answers in process: until the backend binds
// social logins itself, a login files the player under a local backend id, the player's social
// friends who play become backend friends with their "facebook" auth ids and best scores, and
// the bind callback runs at once.
#include "backend/Zentro.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Log.h"
#include "platform/SocialNetwork.h"

namespace {
constexpr std::int64_t kLocalPlayerId = 1;
constexpr std::int64_t kFirstFriendId = 1000;
constexpr const char* kBoards[] = {"distance", "hardcore", "flashlight", "totaldistance"};
}  // namespace

void Zentro::FacebookLoggedIn(std::function<void()> bind) {
    ++facebookLogins;
    const hf::platform::SocialNetwork& social = hf::platform::SocialNetwork::current();
    const std::string socialId = social.UserId();
    if (socialId.empty()) {
        engine::Log::warning("Zentro: a social login without a social user; nothing is bound");
        return;
    }
    if (userId == 0) userId = kLocalPlayerId;
    alias = social.host.player.name;
    friends.clear();
    backend.friendIDs.clear();
    friends.push_back(FriendInfo{alias, userId, true, {{"facebook", socialId}}});
    std::int64_t next = kFirstFriendId;
    for (const hf::platform::SocialAccount& f : social.host.friends) {
        if (!f.playsGame) continue;
        const std::int64_t id = next++;
        friends.push_back(FriendInfo{f.name, id, true, {{"facebook", f.id}}});
        backend.friendIDs.push_back(id);
        for (const char* board : kBoards) backend.Post(board, id, f.name, f.bestScore);
        backend.Post("kills", id, f.name, f.bestScore / 40);
    }
    facebookBound = true;
    PlayerProfile::SetLocalInt(PlayerProfile::LocalId::FACEBOOK_HAS_BEEN_BOUND, 1);
    PlayerProfile::SaveToDevice();
    engine::Log::info("Zentro: social login bound, " + std::to_string(backend.friendIDs.size()) + " friends");
    ResubmitBestScores();
    if (Configured()) startRoutine(LoadProfile(), "LoadProfile");
    if (bind) bind();
}
