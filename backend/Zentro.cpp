#include "backend/Zentro.h"

#include <charconv>
#include <iterator>

#include "backend/BackendHooks.h"
#include "backend/OmbrelLeaderboard.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Recorded.h"

void Zentro::AsyncProfileSave(std::shared_ptr<ProfileTable> table) {
    engine::keepRecord(profileSaves, std::move(table));
}

engine::Routine Zentro::LaunchConflictPopup(std::string version, std::shared_ptr<ProfileTable> table) {
    engine::keepRecord(conflictLaunches, ConflictLaunch{version, table});
    co_await engine::until([] { return !hf::backend::hooks::popupsShowing(); });
    hf::backend::hooks::showProfileConflict(std::move(table), std::move(version));
}

void Zentro::AsyncProfileResolve(std::shared_ptr<ProfileTable> keep, std::string version, bool isLocal) {
    if (!IsLoggedIn()) {
        engine::Log::warning("Zentro: not logged in, the profile resolve request is dropped");
        return;
    }
    engine::keepRecord(resolveRequests, ResolveRequest{std::move(keep), std::move(version), isLocal});
}

void Zentro::PostLeaderboardScore(const std::string& board, int score) {
    engine::keepRecord(scorePosts, ScorePost{board, score});
    engine::keepRecord(backend.received, std::string("leaderboards/post"));
    // The reply is not read; an unknown user's post goes nowhere.
    if (IsLoggedIn()) backend.Post(board, userId, alias, score);
}

void Zentro::ResubmitBestScores() {
    using Id = PlayerProfile::CloudId;
    ++resubmissions;
    const std::pair<Id, const char*> bests[] = {
        {Id::bestKillsMassacre, "kills"},       {Id::bestDistance, "distance"},
        {Id::bestDistanceHardcore, "hardcore"}, {Id::bestDistanceFlashlight, "flashlight"},
        {Id::totalDistance, "totaldistance"},   {Id::totalKills, "totalkills"}};
    for (const auto& [key, board] : bests)
        if (const int score = PlayerProfile::GetInt(key); score > 0) PostLeaderboardScore(board, score);
}

namespace {
std::int64_t readInt(const nlohmann::json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end()) return 0;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number()) return std::int64_t(it->get<double>());
    if (it->is_string()) {
        const std::string& t = it->get_ref<const std::string&>();
        std::int64_t v = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        return ec == std::errc() && end == t.data() + t.size() ? v : 0;
    }
    return 0;
}
std::string readText(const nlohmann::json& o, const char* key) {
    const auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

void Zentro::QueryLeaderboard(std::shared_ptr<OmbrelLeaderboard> board) {
    if (!board) return;
    nlohmann::json message = {{"leaderboards",
                               {{"name", board->id},
                                {"type", "user_and_friends"},
                                {"max_results", std::to_string(board->numEntries)}}}};
    engine::keepRecord(backend.received, std::string("leaderboards/get"));
    pendingRequests.push_back(PendingRequest{"leaderboards/get", std::move(message), board,
                                             backend.NextFault(), engine::Time::realtimeSinceStartup(), 0});
}

void Zentro::update() {
    if (pendingRequests.empty()) return;
    // Completions may send new requests: take the list first.
    std::vector<PendingRequest> pending = std::move(pendingRequests);
    pendingRequests.clear();
    std::vector<PendingRequest> waiting;
    const float now = engine::Time::realtimeSinceStartup();
    for (PendingRequest& r : pending) {
        ++r.framesWaited;
        RequestOutcome outcome;
        bool done = false;
        if (r.framesWaited >= backend.replyFrames && r.fault != hf::backend::StandInFault::NoAnswer) {
            const hf::backend::ZentroStandIn::Answer a = backend.Reply(r.fault, r.message, userId);
            done = true;
            if (!a.error.empty()) {
                outcome.statusText = a.error;
            } else if (a.data.is_object() && a.data.contains("error")) {
                outcome.statusText = a.data["error"].value("message", "error");
                outcome.data = a.data;
            } else {
                outcome.success = true;
                outcome.data = a.data;
            }
        } else if (now - r.sentAt > RequestTimeout) {
            done = true;
            outcome.statusText = "Timed out Ombrel side";
        }
        if (!done) {
            waiting.push_back(std::move(r));
            continue;
        }
        if (std::shared_ptr<OmbrelLeaderboard> board = r.board.lock())
            QueryLeaderboardResult(outcome, *board);
    }
    waiting.insert(waiting.end(), std::make_move_iterator(pendingRequests.begin()),
                   std::make_move_iterator(pendingRequests.end()));
    pendingRequests = std::move(waiting);
}

void Zentro::QueryLeaderboardResult(const RequestOutcome& request, OmbrelLeaderboard& board) {
    ZentroLeaderboardQuery reply;
    if (request.success && request.data) {
        const nlohmann::json& data = *request.data;
        const auto list = data.find("leaderboard");
        if (readText(data, "status") == "ok" && list != data.end() && list->is_array()) {
            for (const nlohmann::json& e : *list) {
                if (!e.is_object()) continue;
                reply.scores.push_back(LeaderboardEntry{readText(e, "alias"), readInt(e, "score"),
                                                        readInt(e, "user_id"), readInt(e, "rank")});
            }
        }
    } else {
        reply.error = request.statusText;
    }
    board.ScoresReturned(std::move(reply));
}

void Zentro::QueryFriendsResult(const RequestOutcome& request) {
    if (!request.success || !request.data) return;
    const nlohmann::json& data = *request.data;
    if (readText(data, "status") != "ok") return;
    friends.clear();
    const auto list = data.find("friends");
    if (list == data.end() || !list->is_array()) return;
    for (const nlohmann::json& f : *list) {
        if (!f.is_object()) continue;
        FriendInfo info{readText(f, "alias"), readInt(f, "user_id"), false, {}};
        if (const auto has = f.find("hasapp"); has != f.end() && has->is_boolean())
            info.hasQX = has->get<bool>();
        if (const auto auths = f.find("auths"); auths != f.end() && auths->is_array())
            for (const nlohmann::json& a : *auths)
                if (a.is_object())
                    info.auths.push_back(AuthInfo{readText(a, "auth_type"), readText(a, "auth_id")});
        friends.push_back(std::move(info));
    }
}

std::optional<std::string> Zentro::GetFacebookID(std::int64_t user) const {
    for (const FriendInfo& f : friends) {
        if (f.userID != user) continue;
        for (const AuthInfo& a : f.auths)
            if (a.authType == "facebook") return a.authID;
    }
    return std::nullopt;
}
