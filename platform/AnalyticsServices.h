#pragma once
// Stand-ins for the three analytics back ends and the crash reporter. None of them talks to a
// network: each keeps what it was told, answers as scripted, and hands what it would send to the
// outbox, which writes one JSON line per item to "analytics.jsonl" in the persistent folder.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Engine.h"
#include "engine/Enum.h"
#include "engine/FileSystem.h"
#include "engine/Object.h"
#include "engine/Recorded.h"

namespace hf::platform {

// One scalar as the analytics layer hands it over: text, integers of 8 to 64 bits, floats,
// a truth value or a character. The alternatives are distinct types, so each keeps its kind.
using Scalar = std::variant<std::string, std::int32_t, float, std::int16_t, std::int64_t, std::uint16_t,
                            std::uint32_t, std::uint64_t, double, bool, std::int8_t, char>;

// The invariant text form: integers in decimal, floats as the shortest text that reads back to
// the same value, "True"/"False", a character as itself.
std::string scalarText(const Scalar& v);

namespace detail {
// Bytes appended with room made ahead, so a line is written without a check per character.
class TextBuffer {
  public:
    // At least n writable bytes at the end; commit(end) takes those written up to end.
    char* room(std::size_t n) {
        if (capacity_ - size_ < n) grow(n);
        return data_.get() + size_;
    }
    void commit(char* end) { size_ = std::size_t(end - data_.get()); }
    void append(std::string_view s) {
        char* p = room(s.size());
        if (!s.empty()) std::memcpy(p, s.data(), s.size());
        size_ += s.size();
    }
    void eraseFront(std::size_t n);
    std::string_view view() const { return {data_.get(), size_}; }
    std::size_t size() const { return size_; }

  private:
    void grow(std::size_t n);
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0, capacity_ = 0;
};
}  // namespace detail

// What the stand-ins would have sent, in order. Lines are buffered and written in batches (a full
// batch at the end of a frame), when the application pauses and at shutdown, never one write per
// item. The lines are kept in one buffer, pending and written alike; the records a look asks for
// are read back from them, so an item sent is held once, as its line.
class AnalyticsOutbox : public engine::Service {
  public:
    static constexpr std::string_view kFileName = "analytics.jsonl";
    static constexpr std::size_t kBatchLines = 256;
    // Past this size the file becomes "analytics.jsonl.1" (replacing the one before) and a new
    // file is started.
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 20;
    static constexpr std::string_view kRotatedSuffix = ".1";
    // The size the file rotates at: kMaxFileBytes unless the program set another at start (its
    // tests set a small one through the environment).
    static std::uint64_t rotateAtBytes();
    static void setRotateAtBytes(std::uint64_t bytes);
    // Lines kept in memory for inspection once written, and their bytes; beyond either the older
    // half goes.
    static constexpr std::size_t kMaxRecords = 4096;
    static constexpr std::size_t kMaxKeptBytes = 128 * 1024;

    using Value = std::variant<std::string, std::int64_t, double>;
    struct Record {
        std::string provider;
        std::string name;
        std::vector<std::pair<std::string, Value>> attributes;
    };
    // The attribute lists the three back ends send, written to a line as they are.
    using EngineAttributes = std::vector<std::pair<std::string, Scalar>>;
    using AppAttributes =
        std::vector<std::pair<std::string, std::variant<std::int64_t, double, std::string>>>;
    using CloudAttributes = std::vector<std::pair<std::string, std::variant<std::string, double>>>;

    static AnalyticsOutbox& current() { return engine::Engine::current().service<AnalyticsOutbox>(); }

    // Each queues one line and answers its number (one more than the line before), by which it
    // is read back while kept. Engine attributes: texts, whole numbers and floats as they are,
    // truth values and characters as text.
    std::uint64_t add(const Record& record);
    std::uint64_t add(std::string_view provider, std::string_view name, const EngineAttributes& attributes);
    std::uint64_t add(std::string_view provider, std::string_view name, const AppAttributes& attributes);
    std::uint64_t add(std::string_view provider, std::string_view name, const CloudAttributes& attributes);
    // Appends every pending line to the file; false (with one warning) when it cannot be written,
    // the lines then stay pending for the next try.
    bool flush();

    // The kept lines as records, oldest first. Read back from the text: a number the line cannot
    // hold (infinite, not a number) reads as NaN, a repeated name once.
    const std::deque<Record>& records() const;
    // Line `number` as a record, while it is kept.
    std::optional<Record> record(std::uint64_t number) const;
    // The number of the oldest kept line, and the one the next line takes.
    std::uint64_t firstNumber() const { return first_; }
    std::uint64_t nextNumber() const { return first_ + starts_.size(); }
    std::size_t pendingLines() const { return starts_.size() - pendingFrom_; }
    // Off: nothing reaches the disk (lines are still kept).
    bool writeToFile = true;
    // Where the file is written; none: the engine's file system.
    std::shared_ptr<engine::IFileSystem> files;
    // Lines kept while the file cannot be written; the oldest go beyond this.
    static constexpr std::size_t kMaxPendingLines = 16384;

    void endOfFrame() override;
    void shutdown() override { flush(); }

    static std::string toJsonLine(const Record& record);

  private:
    // Queues the line of any back end's list.
    template <typename Attributes>
    std::uint64_t addLine(std::string_view provider, std::string_view name, const Attributes& attributes);
    // Makes room for one more line and starts it; endLine ends it and answers its number.
    void beginLine();
    std::uint64_t endLine();
    void dropFront(std::size_t lines);

    detail::TextBuffer text_;          // the kept lines, each ending in a line feed
    std::vector<std::size_t> starts_;  // where each kept line begins in text_
    std::uint64_t first_ = 0;          // the number of the first kept line
    std::size_t pendingFrom_ = 0;      // the first kept line not yet written
    mutable std::deque<Record> read_;
    mutable std::uint64_t readAt_ = ~std::uint64_t{0};  // nextNumber() when read_ was made
    mutable std::uint64_t readFirst_ = 0;
    bool warned_ = false;
    // After a failed write the next try waits for another batch, not the next frame.
    std::size_t nextTryAt_ = kBatchLines;
    std::size_t dropped_ = 0;
};

// What one stand-in sent, oldest first: it notes the numbers of its outbox lines and reads them
// back on a look, so it holds no copy of its own and forgets what the outbox no longer keeps.
template <typename T>
class SentLog {
  public:
    using value_type = T;
    using Decode = T (*)(AnalyticsOutbox::Record&&);
    explicit SentLog(Decode decode) : decode_(decode) {}

    void note(std::uint64_t line) {
        if (lines_.size() >= AnalyticsOutbox::kMaxRecords)
            lines_.erase(lines_.begin(), lines_.begin() + std::ptrdiff_t(AnalyticsOutbox::kMaxRecords / 2));
        lines_.push_back(line);
        ++changes_;
    }
    void clear() {
        lines_.clear();
        ++changes_;
    }
    std::size_t size() const { return items().size(); }
    bool empty() const { return items().empty(); }
    const T& operator[](std::size_t i) const { return items()[i]; }
    const T& front() const { return items().front(); }
    const T& back() const { return items().back(); }
    auto begin() const { return items().begin(); }
    auto end() const { return items().end(); }

  private:
    // Read again after a change here or a drop in the outbox.
    const std::vector<T>& items() const {
        const AnalyticsOutbox& outbox = AnalyticsOutbox::current();
        const std::uint64_t kept = outbox.firstNumber();
        if (readChanges_ == changes_ && readKept_ == kept) return read_;
        read_.clear();
        for (std::uint64_t n : lines_)
            if (auto r = outbox.record(n)) read_.push_back(decode_(std::move(*r)));
        readChanges_ = changes_;
        readKept_ = kept;
        return read_;
    }

    Decode decode_;
    std::vector<std::uint64_t> lines_;
    std::uint64_t changes_ = 0;
    mutable std::vector<T> read_;
    mutable std::uint64_t readChanges_ = ~std::uint64_t{0}, readKept_ = 0;
};

using engine::keepRecord;

// ---- the engine maker's analytics service

HF_ENUM(EngineAnalyticsResult, int, Ok, NotInitialized, AnalyticsDisabled, TooManyItems, SizeLimitReached,
        TooManyRequests, InvalidData, UnsupportedPlatform)

class EngineAnalyticsService : public engine::Service {
  public:
    using Parameters = std::vector<std::pair<std::string, Scalar>>;
    static EngineAnalyticsService& current() {
        return engine::Engine::current().service<EngineAnalyticsService>();
    }

    EngineAnalyticsResult CustomEvent(const std::string& name, const Parameters& parameters);
    EngineAnalyticsResult Transaction(const std::string& productId, double amount,
                                      const std::string& currency, const std::optional<std::string>& receipt,
                                      const std::optional<std::string>& signature);
    void SetUserId(std::string id) { userId = std::move(id); }

    // ---- scripting
    // The next calls answer these results in turn (an Ok one is sent); then every call is Ok.
    std::deque<EngineAnalyticsResult> scriptedResults;
    // The next call throws.
    bool throwNext = false;

    // ---- what it saw
    std::string userId;
    int calls = 0;  // every call, answered or not
    struct Sent {
        std::string name;
        Parameters parameters;  // as the outbox line holds them: texts, whole numbers, doubles
    };
    SentLog<Sent> sent{&readSent};
    struct SentTransaction {
        std::string productId;
        double amount = 0;
        std::string currency;
        std::optional<std::string> receipt, signature;
    };
    std::vector<SentTransaction> transactions;

  private:
    EngineAnalyticsResult answer();
    static Sent readSent(AnalyticsOutbox::Record&& r);
};

// ---- the mobile app-analytics service

class AppAnalyticsSdk : public engine::Service {
  public:
    using Parameter = std::variant<std::int64_t, double, std::string>;
    using Parameters = std::vector<std::pair<std::string, Parameter>>;
    static AppAnalyticsSdk& current() { return engine::Engine::current().service<AppAnalyticsSdk>(); }

    void LogEvent(const std::string& name, const Parameters& parameters);
    void SetUserId(std::string id) { userId = std::move(id); }

    bool throwNext = false;
    std::string userId;
    struct Logged {
        std::string name;
        Parameters parameters;
    };
    SentLog<Logged> logged{&readLogged};

  private:
    static Logged readLogged(AnalyticsOutbox::Record&& r);
};

// ---- the cloud mobile-analytics service, reached with anonymous identity-pool credentials

HF_ENUM(CloudRegion, int, USEast1, USEast2, USWest1, USWest2, EUWest1, EUCentral1, APNortheast1, APSoutheast1,
        APSoutheast2)

struct CloudCredentials {
    std::string accountId;
    std::string identityPoolId;
    std::string unauthenticatedRole;
    std::string authenticatedRole;
    CloudRegion region = CloudRegion::USEast1;
};

struct CloudManagerConfig {
    bool allowUseDataNetwork = false;
};

// A custom event: attributes (texts) and metrics (numbers) in the order they were added.
struct CloudCustomEvent {
    explicit CloudCustomEvent(std::string eventName) : name(std::move(eventName)) {}
    void AddAttribute(const std::string& key, const std::string& value) { fields.emplace_back(key, value); }
    void AddMetric(const std::string& key, double value) { fields.emplace_back(key, value); }

    std::string name;
    std::vector<std::pair<std::string, std::variant<std::string, double>>> fields;
};

struct CloudMonetizationEvent {
    std::string productId;
    double itemPrice = 0;
    std::string formattedItemPrice;
    std::string currency;
    double quantity = 0;
};

class CloudAnalyticsManager {
  public:
    void ResumeSession();
    void PauseSession();
    void RecordEvent(const CloudCustomEvent& e);
    void RecordEvent(const CloudMonetizationEvent& e);

    std::string applicationId;
    CloudCredentials credentials;
    CloudRegion region = CloudRegion::USEast1;
    CloudManagerConfig config;
    bool sessionActive = true;
    int resumes = 0, pauses = 0;
    bool throwNext = false;
    SentLog<CloudCustomEvent> events{&readEvent};
    std::vector<CloudMonetizationEvent> monetizations;

  private:
    static CloudCustomEvent readEvent(AnalyticsOutbox::Record&& r);
};

class CloudAnalyticsSdk : public engine::Service {
  public:
    static CloudAnalyticsSdk& current() { return engine::Engine::current().service<CloudAnalyticsSdk>(); }

    // The shared manager of that application id, made on the first ask. None while the
    // application id or the identity pool is empty, or while refuseManagers is set.
    CloudAnalyticsManager* GetOrCreateManager(const std::string& applicationId,
                                              const CloudCredentials& credentials, CloudRegion region,
                                              const CloudManagerConfig& config);
    // The SDK's requests go through the engine's web-request client once this is set.
    void UseEngineHttpClient() { engineHttpClient = true; }

    bool refuseManagers = false;
    bool engineHttpClient = false;
    int managerRequests = 0;
    std::map<std::string, std::unique_ptr<CloudAnalyticsManager>> managers;
};

// The cloud SDK's main-thread initialiser: a component it needs on some object of the scene.
class CloudAnalyticsMainThread : public engine::Behaviour {
    HF_BEHAVIOUR(CloudAnalyticsMainThread, engine::Behaviour)
};

// ---- the crash reporter

HF_ENUM(CrashDependencyStatus, int, Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing,
        UnavailablePermission, UnavailableUpdateRequired, UnavailableUpdating, UnavailableOther)

class CrashReporterSdk : public engine::Service {
  public:
    static CrashReporterSdk& current() { return engine::Engine::current().service<CrashReporterSdk>(); }

    // Checks (and where it can, fixes) what the SDK needs; the answer comes on the main thread in
    // the next platform phase.
    void CheckAndFixDependenciesAsync(std::function<void(CrashDependencyStatus)> done);
    // Obtaining the default application object creates it.
    void DefaultInstance() { appCreated = true; }
    // One exception into the crash log.
    void LogException(const std::string& message);

    CrashDependencyStatus dependencyAnswer = CrashDependencyStatus::Available;
    bool appCreated = false;
    int dependencyChecks = 0;
    std::vector<std::string> exceptions;

    void platformPhase() override;

  private:
    std::vector<std::function<void(CrashDependencyStatus)>> pending_;
};

}  // namespace hf::platform
