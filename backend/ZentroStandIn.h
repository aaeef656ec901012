#pragma once
// The backend's side of the board requests, in process: every board keeps the best score posted
// per user, and a "user_and_friends" read answers the user and their friends in rank order, ranked
// on the whole board. Faults are scripted per board read, in the order reads are sent.
#include <cstdint>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Enum.h"

namespace hf::backend {

// How the next request goes: answered, failed in transport, never answered (it times out), or
// answered with a status other than "ok".
HF_ENUM(StandInFault, int, None, TransportError, NoAnswer, StatusError)

class ZentroStandIn {
  public:
    struct Score {
        std::int64_t userID = 0;
        std::string alias;
        std::int64_t score = 0;
    };
    struct Answer {
        bool answered = false;  // false: the request never completes on its own
        std::string error;      // transport error text; empty when the transport succeeded
        nlohmann::json data;    // the reply object
    };

    // Keeps the user's best score on the board.
    void Post(const std::string& board, std::int64_t userID, const std::string& alias, std::int64_t score);
    // The fault taken by the next request (scripted ones first, then None).
    StandInFault NextFault();
    // The reply to "leaderboards/get" for that user: name, "user_and_friends", max_results.
    Answer Reply(StandInFault fault, const nlohmann::json& message, std::int64_t asUser) const;

    std::map<std::string, std::vector<Score>, std::less<>> boards;
    // Backend ids of the logged-in user's friends.
    std::vector<std::int64_t> friendIDs;
    std::deque<StandInFault> faults;
    // Frames a reply takes to arrive (at least 1: never within the frame that sent it).
    int replyFrames = 1;
    // Paths of every request received, in order.
    std::vector<std::string> received;
};

}  // namespace hf::backend
