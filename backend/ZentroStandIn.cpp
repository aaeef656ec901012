/*
 * Keeps leaderboards in memory and answers reads of them, with failures on demand. Post stores one
 * unsorted row per user, and Reply ranks a copy on each read, so posting never has to keep an
 * order. NextFault uses up one scripted fault per call; Reply is const and takes the fault as an
 * argument, so the caller must draw it first and pass it on.
 */
#include "backend/ZentroStandIn.h"

#include <algorithm>

namespace hf::backend {

void ZentroStandIn::Post(const std::string& board, std::int64_t userID, const std::string& alias,
                         std::int64_t score) {
    // Indexing creates the board on its first post.
    std::vector<Score>& scores = boards[board];
    auto it = std::find_if(scores.begin(), scores.end(), [&](const Score& s) { return s.userID == userID; });
    if (it == scores.end()) {
        scores.push_back(Score{userID, alias, score});
        return;
    }
    // The alias follows the latest post while the score can only rise: 500 followed by 300 under a
    // new name leaves 500 with the new name.
    it->alias = alias;
    it->score = std::max(it->score, score);
}

StandInFault ZentroStandIn::NextFault() {
    if (faults.empty()) return StandInFault::None;
    const StandInFault f = faults.front();
    faults.pop_front();
    return f;
}

ZentroStandIn::Answer ZentroStandIn::Reply(StandInFault fault, const nlohmann::json& message,
                                           std::int64_t asUser) const {
    Answer a;
    switch (fault) {
        case StandInFault::NoAnswer:
            return a;
        case StandInFault::TransportError:
            a.answered = true;
            a.error = "Could not connect to the server";
            return a;
        case StandInFault::StatusError:
            a.answered = true;
            a.data = {{"status", "error"}, {"error", {{"code", 500}, {"message", "Internal error"}}}};
            return a;
        case StandInFault::None:
            break;
    }
    a.answered = true;
    const nlohmann::json& args = message.value("leaderboards", nlohmann::json::object());
    const std::string name = args.value("name", "");
    // The limit is expected as text. Missing or non-numeric text becomes 0, which gives an "ok"
    // reply with an empty list.
    const int maxResults = std::atoi(args.value("max_results", "0").c_str());
    std::vector<Score> ranked;
    if (auto it = boards.find(name); it != boards.end()) ranked = it->second;
    // Stable, so equal scores stay in the order their users first posted.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Score& x, const Score& y) { return x.score > y.score; });
    nlohmann::json list = nlohmann::json::array();
    // The limit counts rows listed, not rows examined. With a stranger on 900, a friend on 700 and
    // the user on 500, a limit of 2 lists the last two, with ranks 2 and 3.
    for (std::size_t i = 0; i < ranked.size() && int(list.size()) < maxResults; ++i) {
        const Score& s = ranked[i];
        const bool wanted = (asUser != 0 && s.userID == asUser) ||
                            std::find(friendIDs.begin(), friendIDs.end(), s.userID) != friendIDs.end();
        if (!wanted) continue;
        list.push_back(
            {{"alias", s.alias}, {"score", s.score}, {"user_id", s.userID}, {"rank", std::int64_t(i + 1)}});
    }
    a.data = {{"status", "ok"}, {"leaderboard", list}, {"meta", nlohmann::json::object()}};
    return a;
}

}  // namespace hf::backend
