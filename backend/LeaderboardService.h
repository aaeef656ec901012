/*
 * Declares the service with the two result types its calls deliver. A call returns an operation
 * and also takes a callback; both receive the same shared result, filled in once by the reply
 * handler. The results report trouble through an optional Error beside the data, and their
 * defaults stand for values the reply did not give. Start has to run before the other calls, since
 * it fetches the user service they depend on.
 */
#pragma once
// The library's leaderboard client: posts a score (with optional metadata) to a named board and
// reads a board as a page of entries, by kind or by ranks, with its reset time and partitions.
// Every operation needs an authenticated current account; without one it returns none.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/AsyncOmbrelOperation.h"
#include "backend/RequestInterfaces.h"
#include "core/util/DateTime.h"
#include "engine/Enum.h"

namespace Tavlin::Ombrel {

class UserService;

class LeaderboardScore {
  public:
    LeaderboardScore(std::int64_t userID, std::int64_t score, std::string alias, std::int64_t rank,
                     std::optional<std::string> publicUserState, std::optional<std::int16_t> partition,
                     std::optional<std::string> scoreMetaData);
    std::string ToString() const;

    std::int64_t UserID = 0;
    std::int64_t Score = 0;
    std::int64_t Rank = 0;
    std::string Alias;
    // This and the two fields below are none when the entry did not carry them; the fields above
    // are required for an entry to be kept.
    std::optional<std::string> PublicUserState;
    std::optional<std::int16_t> Partition;
    std::optional<std::string> ScoreMetaData;
};

class LeaderboardReadResult {
  public:
    // Stands for a board with no known reset; as the last second of year 9999 it sorts after real
    // reset times.
    static constexpr hf::DateTime kMaxDateTime{9999, 12, 31, 23, 59, 59};

    const std::vector<LeaderboardScore>& Scores() const { return m_scores; }
    std::vector<LeaderboardScore> m_scores;
    // None after a successful request, even if some entries were unreadable and left out of
    // m_scores.
    std::optional<RequestStatus> Error;
    hf::DateTime ResetTime = kMaxDateTime;
    std::int64_t ResetSeconds = 0;
    // Set only along with ResetTime. Zero ResetSeconds with this false therefore means that no
    // reset was read, not that the board has run out.
    bool IsExpired = false;
    std::optional<std::int16_t> NumPartitions;
    std::optional<std::int16_t> UserPartition;
};

class LeaderboardSubmitResult {
  public:
    struct Submission {
        std::string Name;
        bool IsHighScore = false;
        std::int64_t Rank = 0;
        // Filled from "score" in the reply, so it need not equal the score just posted.
        std::int64_t HighestScore = 0;
        std::optional<std::int16_t> Partition;
    };
    const std::vector<Submission>& Submissions() const { return m_submissions; }
    std::vector<Submission> m_submissions;
    // Can be set while m_submissions holds entries, when a later one was malformed.
    std::optional<RequestStatus> Error;
};

class LeaderboardService : public OnlineService {
  public:
    // A new value also needs an entry in s_scoreRequestMapping, or RequestLeaderboard throws when
    // it looks up the name.
    HF_NESTED_ENUM(ScoreRequestType, int, All = 0, UserAndFriends = 1, TopScores = 2)
    static const std::map<ScoreRequestType, std::string>& s_scoreRequestMapping();

    using ReadCallback = std::function<void(const std::shared_ptr<LeaderboardReadResult>&)>;
    using SubmitCallback = std::function<void(const std::shared_ptr<LeaderboardSubmitResult>&)>;
    using ReadOperation = std::shared_ptr<AsyncOmbrelOperation<std::shared_ptr<LeaderboardReadResult>>>;
    using SubmitOperation = std::shared_ptr<AsyncOmbrelOperation<std::shared_ptr<LeaderboardSubmitResult>>>;

    void Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) override;

    SubmitOperation PostScore(std::int64_t score, const std::string& leaderboardName,
                              SubmitCallback callback);
    // "score_metadata" only when the text is not empty.
    SubmitOperation PostScore(std::int64_t score, const std::string& leaderboardName,
                              const std::string& scoreMetaData, SubmitCallback callback);
    // The short form of the overload below, with its three flags false.
    ReadOperation RequestLeaderboard(ScoreRequestType type, const std::string& leaderboardName,
                                     std::int32_t maxResults, ReadCallback callback);
    ReadOperation RequestLeaderboard(ScoreRequestType type, const std::string& leaderboardName,
                                     std::int32_t maxResults, bool withPublicUserState,
                                     bool withScoreMetadata, bool forceRetreiveUserPartition,
                                     ReadCallback callback);
    // Asks for particular ranks, so it takes neither a type nor a limit on the results.
    ReadOperation RequestLeaderboardRanks(const std::vector<std::int32_t>& ranksToRequest,
                                          const std::string& leaderboardName, bool withPublicUserState,
                                          bool withScoreMetaData, ReadCallback callback);

  private:
    // Has to hold before MakeRequest, which uses the user service unchecked.
    bool CanSend() const;
    std::shared_ptr<Request> MakeRequest(const char* path, hf::VariantDict board);
    ReadOperation SendRead(std::shared_ptr<Request> request, ReadCallback callback);

    // Null until Start, and the operations return none until then.
    std::shared_ptr<UserService> m_userService;
};

// "2027-01-05T10:00:00Z", "2027-01-05 10:00:00", with optional fraction; none otherwise.
std::optional<hf::DateTime> ParseInvariantDateTime(std::string_view text);

}  // namespace Tavlin::Ombrel
