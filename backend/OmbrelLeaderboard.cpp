/*
 * Holds one leaderboard reply and answers questions about it. Init names the board, ScoresReturned
 * stores the reply, and the getters then search the stored entries on each call. The player's rank
 * is the exception: it is worked out once per reply and kept for GetTarget, on which the other
 * target getters rest.
 */
#include "backend/OmbrelLeaderboard.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/app/Managers.h"
#include "engine/Log.h"

namespace {
Zentro* client() {
    return hf::core::manager<Zentro>();
}
// Without a Zentro manager no entry counts as the player's, so rank and score come out as -1.
bool isUserScore(const Zentro::LeaderboardEntry& e) {
    Zentro* z = client();
    return z && z->IsUserScore(e);
}
}  // namespace

OmbrelLeaderboard::~OmbrelLeaderboard() {
    engine::Log::info("Destroying a OmbrelLeaderboard");
}

void OmbrelLeaderboard::Init(std::string name, int type, int lines) {
    id = std::move(name);
    leaderboardType = type;
    numEntries = lines;
    // The old entries and playerRank stay until the next reply; this flag keeps GetTarget and
    // IsFirst from using the old rank.
    resultsFilled = false;
}

void OmbrelLeaderboard::ScoresReturned(Zentro::ZentroLeaderboardQuery reply) {
    query = std::move(reply);
    resultsFilled = true;
    playerRank = GetUserRank();
    SortScores();
}

int OmbrelLeaderboard::GetUserRank() const {
    for (const Zentro::LeaderboardEntry& e : query.scores)
        if (isUserScore(e)) return static_cast<std::int32_t>(e.rank);
    return -1;
}

void OmbrelLeaderboard::SortScores() {
    // Highest score first; the stable sort leaves equal scores in the order the reply gave them.
    std::stable_sort(query.scores.begin(), query.scores.end(),
                     [](const Zentro::LeaderboardEntry& a, const Zentro::LeaderboardEntry& b) {
                         return a.score > b.score;
                     });
}

std::optional<Zentro::LeaderboardEntry> OmbrelLeaderboard::GetEntry(int line) const {
    if (line < 0 || line >= int(query.scores.size())) return std::nullopt;
    return query.scores[std::size_t(line)];
}

int OmbrelLeaderboard::GetPlayerScore() const {
    for (const Zentro::LeaderboardEntry& e : query.scores)
        if (isUserScore(e)) return static_cast<std::int32_t>(e.score);
    return -1;
}

std::optional<Zentro::LeaderboardEntry> OmbrelLeaderboard::GetTarget() const {
    // Rank 1 has nobody above it, and -1 means the player is not in the reply. At rank 5 the loop
    // looks for rank 4, and finds none if the reply holds only ranks 1 to 3 and 5.
    if (!resultsFilled || playerRank <= 1) return std::nullopt;
    engine::Log::info("Player rank is " + std::to_string(playerRank));
    for (const Zentro::LeaderboardEntry& e : query.scores)
        if (e.rank == std::int64_t(playerRank) - 1) return e;
    return std::nullopt;
}

std::int64_t OmbrelLeaderboard::GetTargetScore() const {
    const auto t = GetTarget();
    return t ? t->score : -1;
}

std::string OmbrelLeaderboard::GetTargetName() const {
    const auto t = GetTarget();
    return t ? t->alias : std::string();
}

std::string OmbrelLeaderboard::GetTargetID() const {
    const auto t = GetTarget();
    return t ? std::to_string(t->userID) : std::string();
}

std::string OmbrelLeaderboard::GetTargetFacebookID() const {
    const auto t = GetTarget();
    Zentro* z = client();
    if (!t || !z) return {};
    return z->GetFacebookID(t->userID).value_or(std::string());
}

void OmbrelLeaderboard::SetFacebookMapping(const nlohmann::json& users) {
    // Created even when the input is not a list. Later calls add to the map, and a repeated "p"
    // takes the newer "f".
    if (!facebookMapping) facebookMapping.emplace();
    if (!users.is_array()) return;
    for (const nlohmann::json& u : users) {
        if (!u.is_object()) continue;
        const auto p = u.find("p");
        const auto f = u.find("f");
        if (p == u.end() || f == u.end() || !p->is_string() || !f->is_string()) continue;
        (*facebookMapping)[p->get<std::string>()] = f->get<std::string>();
    }
}
