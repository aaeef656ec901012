/*
 * Builds leaderboard requests and turns the replies into result objects. Each public call first
 * checks for an authenticated user, fills one board dictionary, wraps it with MakeRequest and
 * sends it bound to this service; the two kinds of read share SendRead. The reply handler makes a
 * result on success and failure alike, completes the operation with it and then runs the callback.
 * The two handlers treat malformed entries differently: a submit stops with an error, a read skips
 * the entry and goes on.
 */
#include "backend/LeaderboardService.h"

#include <charconv>
#include <cmath>

#include "backend/Helpers.h"
#include "backend/ServiceRequests.h"
#include "backend/UserService.h"

namespace Tavlin::Ombrel {
namespace {

constexpr const char* kBadData = "Bad Data on Leaderboard Response!";

// Keeps a missing value apart from a real zero. A number outside T's range also gives none: a
// partition of 40000 does not fit 16 bits and is dropped, not wrapped.
template <typename T>
std::optional<T> optionalNumber(const hf::VariantDict& d, std::string_view key) {
    T value{};
    if (!Helpers::TryGetTypedValue<T>(d, key, value)) return std::nullopt;
    return value;
}

std::optional<std::string> optionalText(const hf::VariantDict& d, std::string_view key) {
    std::string value;
    if (!Helpers::TryGetTypedValue<std::string>(d, key, value)) return std::nullopt;
    return value;
}

std::string optText(const std::optional<std::string>& s) {
    return s ? *s : std::string();
}

// Reads exactly n characters as one number. With n = 2, "1a" is refused because parsing stops
// after one character, short of b + n; a field that runs past the end of the text is refused
// before it is read.
bool readInt(std::string_view text, std::size_t at, std::size_t n, int& out) {
    if (at + n > text.size()) return false;
    const char* b = text.data() + at;
    const auto [ptr, ec] = std::from_chars(b, b + n, out);
    return ec == std::errc() && ptr == b + n;
}

}  // namespace

// Works by fixed positions. For "2027-01-05 10:00:00.25Z" the date takes 0 to 9, the separator is
// at 10, the hour at 11, the minute at 14 and the second at 17; the fraction then moves the
// position from 19 to 22 and the Z to 23, the length of the text. A date of ten characters alone
// is accepted too.
std::optional<hf::DateTime> ParseInvariantDateTime(std::string_view text) {
    hf::DateTime t;
    // The length test has to stand before the looks at positions 4 and 7, which are not checked
    // themselves; readInt checks its own range.
    if (!readInt(text, 0, 4, t.year) || text.size() < 10 || text[4] != '-' || text[7] != '-' ||
        !readInt(text, 5, 2, t.month) || !readInt(text, 8, 2, t.day))
        return std::nullopt;
    std::size_t at = 10;
    if (at < text.size()) {
        // The same order matters here: the test for nine more characters comes before the colons
        // are looked at.
        if ((text[at] != 'T' && text[at] != ' ') || !readInt(text, at + 1, 2, t.hour) ||
            text.size() < at + 9 || text[at + 3] != ':' || !readInt(text, at + 4, 2, t.minute) ||
            text[at + 6] != ':' || !readInt(text, at + 7, 2, t.second))
            return std::nullopt;
        at += 9;
        if (at < text.size() && text[at] == '.') {
            // The fraction is skipped, not rounded, so 10:00:00.9 reads as 10:00:00.
            ++at;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        }
        if (at < text.size() && text[at] == 'Z') ++at;
        // Anything left over refuses the whole text, for example an offset such as +02:00.
        if (at != text.size()) return std::nullopt;
    }
    // The steps above check the layout only. Values that are too high are caught here, so 24:00:00
    // and a leap second written 23:59:60 both give none.
    if (!hf::DateTime::isValidDate(t.year, t.month, t.day) || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

LeaderboardScore::LeaderboardScore(std::int64_t userID, std::int64_t score, std::string alias,
                                   std::int64_t rank, std::optional<std::string> publicUserState,
                                   std::optional<std::int16_t> partition,
                                   std::optional<std::string> scoreMetaData)
    : UserID(userID),
      Score(score),
      Rank(rank),
      Alias(std::move(alias)),
      PublicUserState(std::move(publicUserState)),
      Partition(partition),
      ScoreMetaData(std::move(scoreMetaData)) {}

// An optional that is none prints as nothing after its equals sign, so a missing state and an
// empty one look alike.
std::string LeaderboardScore::ToString() const {
    return "[LeaderboardScore: UserID=" + std::to_string(UserID) + ", Score=" + std::to_string(Score) +
           ", Rank=" + std::to_string(Rank) + ", Alias=" + Alias +
           ", PublicUserState=" + optText(PublicUserState) +
           ", Partition=" + (Partition ? std::to_string(*Partition) : std::string()) +
           ", Meta=" + optText(ScoreMetaData) + "]";
}

// The names the backend expects as the board's "type", built on first use. The "ranks" type is not
// listed because RequestLeaderboardRanks writes it directly.
const std::map<LeaderboardService::ScoreRequestType, std::string>&
LeaderboardService::s_scoreRequestMapping() {
    static const std::map<ScoreRequestType, std::string> mapping = {
        {ScoreRequestType::All, "all"},
        {ScoreRequestType::UserAndFriends, "user_and_friends"},
        {ScoreRequestType::TopScores, "all_top"}};
    return mapping;
}

void LeaderboardService::Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) {
    OnlineService::Start(requestManager, serviceManager);
    m_userService = serviceManager.GetService<UserService>();
}

// Also covers the time before Start, when there is no user service yet.
bool LeaderboardService::CanSend() const {
    return m_userService && m_userService->IsCurrentUserAuthenticated();
}

// Uses m_userService without a test, so callers must have passed CanSend first. The single board
// goes under the plural key "leaderboards".
std::shared_ptr<Request> LeaderboardService::MakeRequest(const char* path, hf::VariantDict board) {
    auto request = std::make_shared<Request>(path, m_userService->CurrentUser());
    request->SetArgument("leaderboards", std::move(board));
    return request;
}

LeaderboardService::SubmitOperation LeaderboardService::PostScore(std::int64_t score,
                                                                  const std::string& leaderboardName,
                                                                  SubmitCallback callback) {
    // The empty metadata makes the longer form leave "score_metadata" out of the request.
    return PostScore(score, leaderboardName, std::string(), std::move(callback));
}

LeaderboardService::SubmitOperation LeaderboardService::PostScore(std::int64_t score,
                                                                  const std::string& leaderboardName,
                                                                  const std::string& scoreMetaData,
                                                                  SubmitCallback callback) {
    if (!CanSend()) return nullptr;
    hf::VariantDict board;
    board.set("name", leaderboardName);
    board.set("score", score);
    if (!scoreMetaData.empty()) board.set("score_metadata", scoreMetaData);
    // The handler captures only the callback, not the service; the operation reaches it as an
    // argument.
    return SendBoundRequest<std::shared_ptr<LeaderboardSubmitResult>>(
        *this, m_requestManager, MakeRequest("/leaderboards/post", std::move(board)),
        [callback](Request& r, SubmitOperation op) {
            auto result = std::make_shared<LeaderboardSubmitResult>();
            const hf::Variant* list =
                r.IsSuccessful() && r.ResponseData() ? r.ResponseData()->find("submissions") : nullptr;
            // An empty list is still a valid answer: it gives no submissions and no error.
            if (list && list->isList()) {
                for (const hf::Variant& entry : list->asList()) {
                    const hf::VariantDict* d = entry.getDict();
                    LeaderboardSubmitResult::Submission s;
                    if (!d || !Helpers::TryGetTypedValue<std::string>(*d, "name", s.Name) ||
                        !Helpers::TryGetTypedValue<std::int64_t>(*d, "rank", s.Rank) ||
                        !Helpers::TryGetTypedValue<bool>(*d, "highscore", s.IsHighScore) ||
                        !Helpers::TryGetTypedValue<std::int64_t>(*d, "score", s.HighestScore)) {
                        // Entries read before the bad one stay in the result. If the second of
                        // three has no rank, the caller gets one submission together with this
                        // error, so Error has to be checked even when there are submissions.
                        result->Error = RequestStatus(Error::Unknown, kBadData);
                        break;
                    }
                    s.Partition = optionalNumber<std::int16_t>(*d, "partition");
                    result->m_submissions.push_back(std::move(s));
                }
            } else {
                // Reached when the request failed or its reply had no list. A failure keeps its
                // own status.
                result->Error = r.Status;
                // A request that succeeded without a usable list has no error to report, so one is
                // supplied; otherwise the empty result would pass for a success.
                if (!result->Error || result->Error->OmbrelError == Error::None)
                    result->Error = RequestStatus(Error::Unknown, kBadData);
            }
            // The operation is completed before the callback runs, and both get the same result
            // object.
            if (op) op->Complete(result);
            if (callback) callback(result);
        });
}

LeaderboardService::ReadOperation LeaderboardService::RequestLeaderboard(ScoreRequestType type,
                                                                         const std::string& leaderboardName,
                                                                         std::int32_t maxResults,
                                                                         ReadCallback callback) {
    // Asks for no public states, no score metadata and no forced partition lookup.
    return RequestLeaderboard(type, leaderboardName, maxResults, false, false, false, std::move(callback));
}

LeaderboardService::ReadOperation LeaderboardService::RequestLeaderboard(
    ScoreRequestType type, const std::string& leaderboardName, std::int32_t maxResults,
    bool withPublicUserState, bool withScoreMetadata, bool forceRetreiveUserPartition,
    ReadCallback callback) {
    if (!CanSend()) return nullptr;
    hf::VariantDict board;
    board.set("name", leaderboardName);
    // The lookup throws for a type that has no entry in the mapping.
    board.set("type", s_scoreRequestMapping().at(type));
    board.set("max_results", maxResults);
    board.set("with_states", withPublicUserState);
    board.set("force_get_partition", forceRetreiveUserPartition);
    board.set("score_metadata", withScoreMetadata);
    return SendRead(MakeRequest("/leaderboards/get", std::move(board)), std::move(callback));
}

LeaderboardService::ReadOperation LeaderboardService::RequestLeaderboardRanks(
    const std::vector<std::int32_t>& ranksToRequest, const std::string& leaderboardName,
    bool withPublicUserState, bool withScoreMetaData, ReadCallback callback) {
    if (!CanSend()) return nullptr;
    hf::VariantDict board;
    board.set("name", leaderboardName);
    board.set("type", "ranks");
    board.set("with_states", withPublicUserState);
    board.set("score_metadata", withScoreMetaData);
    hf::VariantList ranks;
    // Ranks go out in the caller's order, duplicates included; an empty vector sends an empty
    // list.
    for (std::int32_t r : ranksToRequest) ranks.emplace_back(r);
    board.set("ranks", std::move(ranks));
    return SendRead(MakeRequest("/leaderboards/get", std::move(board)), std::move(callback));
}

// Shared by the reads by type and by ranks, whose replies have the same layout. The callers have
// already checked CanSend.
LeaderboardService::ReadOperation LeaderboardService::SendRead(std::shared_ptr<Request> request,
                                                               ReadCallback callback) {
    return SendBoundRequest<std::shared_ptr<LeaderboardReadResult>>(
        *this, m_requestManager, std::move(request), [callback](Request& r, ReadOperation op) {
            auto result = std::make_shared<LeaderboardReadResult>();
            // A clean success carries no error.
            if (!r.IsSuccessful()) result->Error = r.Status;
            // Null after a failure, which skips all the parsing below and leaves the result at its
            // defaults beside the error.
            const hf::VariantDict* reply =
                r.IsSuccessful() && r.ResponseData() ? &*r.ResponseData() : nullptr;
            if (reply) {
                if (const hf::Variant* list = reply->find("leaderboard"); list && list->isList())
                    for (const hf::Variant& entry : list->asList()) {
                        const hf::VariantDict* d = entry.getDict();
                        std::int64_t id = 0, score = 0, rank = 0;
                        std::string alias;
                        // The four fields are required. An entry that lacks one, or has it in
                        // another kind, is dropped without an error: of three entries, one with
                        // its rank as text leaves two scores.
                        if (!d || !Helpers::TryGetTypedValue<std::int64_t>(*d, "user_id", id) ||
                            !Helpers::TryGetTypedValue<std::int64_t>(*d, "score", score) ||
                            !Helpers::TryGetTypedValue<std::string>(*d, "alias", alias) ||
                            !Helpers::TryGetTypedValue<std::int64_t>(*d, "rank", rank))
                            continue;
                        // The last three values are optional, and a missing one does not cost the
                        // entry.
                        result->m_scores.emplace_back(id, score, std::move(alias), rank,
                                                      optionalText(*d, "public_state"),
                                                      optionalNumber<std::int16_t>(*d, "partition"),
                                                      optionalText(*d, "score_metadata"));
                    }
                if (const hf::Variant* metaValue = reply->find("meta"); metaValue && metaValue->isDict()) {
                    const hf::VariantDict& meta = metaValue->asDict();
                    const hf::Variant* seconds = meta.find("reset_seconds");
                    std::string resetText;
                    // The reset fields are set together or not at all. Unless the time is text
                    // that parses and the seconds are a number, ResetTime keeps its far maximum
                    // and IsExpired stays false.
                    if (Helpers::TryGetTypedValue<std::string>(meta, "reset_time", resetText) && seconds &&
                        seconds->isNumber())
                        if (auto when = ParseInvariantDateTime(resetText)) {
                            const double s =
                                seconds->isInt() ? double(seconds->asInt()) : seconds->asDouble();
                            // The fraction is cut toward zero: 90.7 becomes 90, while 0.9 becomes
                            // 0 and so already counts as expired on the next line.
                            result->ResetSeconds = std::int64_t(std::trunc(s));
                            result->IsExpired = result->ResetSeconds <= 0;
                            result->ResetTime = *when;
                        }
                    if (auto n = optionalNumber<std::int16_t>(meta, "num_partition"))
                        result->NumPartitions = n;
                }
                // Read from the top of the reply, not from "meta", so it is found even when "meta"
                // is missing.
                if (auto p = optionalNumber<std::int16_t>(*reply, "user_partition"))
                    result->UserPartition = p;
            }
            if (op) op->Complete(result);
            if (callback) callback(result);
        });
}

}  // namespace Tavlin::Ombrel
