#pragma once
// Stand-ins for the three analytics back ends and the crash reporter. None of them talks to a
// network: each keeps what it was told, answers as scripted, and hands what it would send to the
// outbox, which writes one JSON line per item to "analytics.jsonl" in the persistent folder.
#include <cstddef>
#include <cstdint>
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

// What the stand-ins would have sent, in order. Lines are buffered and written in batches (a full
// batch at the end of a frame), when the application pauses and at shutdown, never one write per
// item.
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
    // Records kept in memory for inspection; older ones are dropped beyond this.
    static constexpr std::size_t kMaxRecords = 4096;

    using Value = std::variant<std::string, std::int64_t, double>;
    struct Record {
        std::string provider;
        std::string name;
        std::vector<std::pair<std::string, Value>> attributes;
    };

    static AnalyticsOutbox& current() { return engine::Engine::current().service<AnalyticsOutbox>(); }

    void add(Record record);
    // Appends every pending line to the file; false (with one warning) when it cannot be written,
    // the lines then stay pending for the next try.
    bool flush();

    const std::deque<Record>& records() const { return records_; }
    std::size_t pendingLines() const { return pending_.size(); }
    // Off: nothing reaches the disk (records are still kept).
    bool writeToFile = true;
    // Where the file is written; none: the engine's file system.
    std::shared_ptr<engine::IFileSystem> files;
    // Lines kept while the file cannot be written; the oldest go beyond this.
    static constexpr std::size_t kMaxPendingLines = 16384;

    void endOfFrame() override;
    void shutdown() override { flush(); }

    static std::string toJsonLine(const Record& record);

  private:
    std::deque<Record> records_;
    std::deque<std::string> pending_;
    bool warned_ = false;
    // After a failed write the next try waits for another batch, not the next frame.
    std::size_t nextTryAt_ = kBatchLines;
    std::size_t dropped_ = 0;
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
        Parameters parameters;
    };
    std::vector<Sent> sent;
    struct SentTransaction {
        std::string productId;
        double amount = 0;
        std::string currency;
        std::optional<std::string> receipt, signature;
    };
    std::vector<SentTransaction> transactions;

  private:
    EngineAnalyticsResult answer();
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
    std::vector<Logged> logged;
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
    std::vector<CloudCustomEvent> events;
    std::vector<CloudMonetizationEvent> monetizations;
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
