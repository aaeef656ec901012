/*
 * Decides when a friend's grave may appear and whose name and picture it carries. The last
 * collection time is kept in the player profile, while the chosen friend stays in the single
 * shared instance until ChooseNewSocialFriend replaces it. Each choice goes through Pick, whose
 * generator is seeded on first use.
 */
#include "engagement/SocialUpsellManager.h"

#include <cmath>

#include "backend/Zentro.h"
#include "core/app/Managers.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/FacebookPhotos.h"
#include "engagement/FacebookPlugin.h"
#include "engine/AppInfo.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/StaticRegistry.h"

namespace {
SocialUpsellManager& single() {
    static SocialUpsellManager m;
    return m;
}

// The backend friends who have the game.
std::vector<Zentro::FriendInfo> gameFriends() {
    const Zentro* client = hf::core::manager<Zentro>();
    return client ? client->GetQXFriends() : std::vector<Zentro::FriendInfo>{};
}
}  // namespace

// Assigning a fresh manager also clears seeded_, so the next pick seeds again and the same
// configured seed repeats the same choices.
HF_STATIC_RESET(socialUpsell) {
    single() = SocialUpsellManager{};
}

SocialUpsellManager& SocialUpsellManager::Instance() {
    return single();
}

double SocialUpsellManager::LastUpsellTime() {
    return double(PlayerProfile::GetInt(PlayerProfile::CloudId::LAST_UPSELL_TIME));
}

// With no game friends a release build waits 43200 / 9 = 4800 seconds, with three 43200 / 12 =
// 3600. The added 9 also keeps the divisor above zero.
float SocialUpsellManager::Interval() const {
    const bool debug = engine::Engine::hasCurrent() && engine::AppInfo::current().isDebugBuild();
    const float basis = debug ? DebugTimeBasis : TimeBasis;
    return basis / float(gameFriends().size() + 9);
}

bool SocialUpsellManager::IsUpsellAvailable() const {
    const double elapsed = engine::Clock::utcSeconds() - LastUpsellTime();
    return elapsed > double(Interval());
}

void SocialUpsellManager::UpsellCollected() {
    PlayerProfile::SetInt(PlayerProfile::CloudId::LAST_UPSELL_TIME, int(std::floor(engine::Clock::utcSeconds())));
}

std::size_t SocialUpsellManager::Pick(std::size_t count) {
    // A generator of its own: the friend's name must not move the world's random draws.
    if (!seeded_) {
        rng_.seed(std::uint32_t(engine::Engine::hasCurrent() ? engine::Engine::current().config().seed : 1) ^
                  0x50C1A1u);
        seeded_ = true;
    }
    // On an unsigned zero, count - 1 would wrap to a huge bound, so an empty range gives 0 without
    // a draw.
    return count == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, count - 1)(rng_);
}

void SocialUpsellManager::ChooseNewSocialFriend() {
    ++friendChoices;
    m_currentSocialFriend = GetRandomFriend();
}

FriendInfo SocialUpsellManager::GetRandomFriend() {
    const FacebookPlugin* social = hf::core::manager<FacebookPlugin>();
    std::vector<GameFriend> list;
    for (const Zentro::FriendInfo& f : gameFriends()) list.push_back({f.alias, f.userID});
    // PickRandomFacebookFriend indexes its list unchecked, so the empty case must leave here.
    if (list.empty() || !social || !social->IsLoggedIn()) return PickRandomTavFriend();
    FriendInfo picked = PickRandomFacebookFriend(list);
    if (FacebookPhotos* photos = hf::engagement::facebookPhotos(); photos && !picked.ID.empty())
        photos->GetPhotoIntoMaterial(picked.ID, picked.ProfilePic);
    return picked;
}

// When the backend knows no Facebook id, ID stays empty: the name is still used, but
// GetRandomFriend asks for no photo.
FriendInfo SocialUpsellManager::PickRandomFacebookFriend(const std::vector<GameFriend>& list) {
    const GameFriend& f = list[Pick(list.size())];
    FriendInfo info;
    const Zentro* client = hf::core::manager<Zentro>();
    if (client)
        if (const std::optional<std::string> id = client->GetFacebookID(f.userID)) info.ID = *id;
    info.Name = f.alias;
    return info;
}

FriendInfo SocialUpsellManager::PickRandomTavFriend() {
    FriendInfo info;
    info.Name = TavlinFakeFriends[Pick(TavlinFakeFriends.size())];
    return info;
}
