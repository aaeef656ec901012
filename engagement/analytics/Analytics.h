#pragma once
// The analytics layer: named events with ordered attributes, handed by the one Analytics object
// to each provider in its list. A recording sink also keeps every sent event in order, for the
// tests and the developer tools.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/config/ConfigFields.h"
#include "core/util/Singleton.h"
#include "engine/Routine.h"
#include "platform/AnalyticsServices.h"

namespace Tavlin::Analytics {

// Text, integers of 8 to 64 bits, floats, truth values and characters; the game itself stores
// text, 32-bit integers and 32-bit floats.
using AttributeValue = hf::platform::Scalar;
using AttributeList = std::vector<std::pair<std::string, AttributeValue>>;
// Extra purchase data handed to the providers with a real-money purchase.
using TransactionData = std::map<std::string, AttributeValue, std::less<>>;

// An event's name and attribute list come from a small store of spare storage and go back to it
// when the event goes, so building and sending events in a run reuses storage instead of
// allocating.
class AnalyticEvent {
  public:
    explicit AnalyticEvent(std::string_view name);
    // With storage of its own, leaving the spares to events being built: for events kept long.
    struct OwnStorage {};
    AnalyticEvent(std::string_view name, OwnStorage) : Name(name) {}
    AnalyticEvent(const AnalyticEvent& other);
    AnalyticEvent(AnalyticEvent&& other) noexcept = default;
    AnalyticEvent& operator=(const AnalyticEvent& other) = default;
    AnalyticEvent& operator=(AnalyticEvent&& other) noexcept = default;
    ~AnalyticEvent();

    // An empty text is not stored (a warning goes to the library log).
    AnalyticEvent& AddString(const std::string& name, const std::string& value);
    AnalyticEvent& AddInt(const std::string& name, int value);
    AnalyticEvent& AddFloat(const std::string& name, float value);
    // Any kind; an absent or empty text is not stored (an error goes to the library log).
    AnalyticEvent& Add(const std::string& name, const std::optional<std::string>& value);
    AnalyticEvent& Add(const std::string& name, const std::string& value) {
        return Add(name, std::optional<std::string>(value));
    }
    AnalyticEvent& Add(const std::string& name, const char* value) {
        return Add(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    template <typename T>
    requires std::is_constructible_v<AttributeValue, T> AnalyticEvent& Add(const std::string& name, T value) {
        Set(name, AttributeValue(value));
        return *this;
    }
    void Send() const;

    // Storing a name that is present replaces its value in place.
    void Set(const std::string& name, AttributeValue value);
    const AttributeValue* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    // The value as text ("" when absent).
    std::string Text(std::string_view name) const;

    std::string Name;
    AttributeList Attributes;
};

// The recording sink: the events sent, oldest first. They are kept packed in one buffer made at
// start-up, so recording an event copies bytes rather than allocating an event; they are
// unpacked on the first look after they were sent. A long session keeps its most recent events.
class SentEvents {
  public:
    using value_type = AnalyticEvent;
    using const_iterator = std::deque<AnalyticEvent>::const_iterator;
    using const_reverse_iterator = std::deque<AnalyticEvent>::const_reverse_iterator;

    static constexpr std::size_t kMaxKept = 4096;
    static constexpr std::size_t kStartBytes = 64 * 1024;

    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    const AnalyticEvent& operator[](std::size_t i) const { return read()[i]; }
    const AnalyticEvent& front() const { return read().front(); }
    const AnalyticEvent& back() const { return read().back(); }
    const_iterator begin() const { return read().begin(); }
    const_iterator end() const { return read().end(); }
    const_reverse_iterator rbegin() const { return read().rbegin(); }
    const_reverse_iterator rend() const { return read().rend(); }

    void Record(const AnalyticEvent& e);
    // Forgets the events; the buffers stay.
    void Clear();

  private:
    const std::deque<AnalyticEvent>& read() const;
    void DropOldest(std::size_t n);

    std::vector<unsigned char> bytes_;
    std::vector<std::size_t> starts_;         // where each kept event begins in bytes_
    mutable std::deque<AnalyticEvent> read_;  // the first read_.size() kept events, unpacked
};

// One analytics back end, a shared configuration asset.
class AnalyticsProvider : public Tavlin::Core::ConfigAsset {
  public:
    virtual void ResumeSession() = 0;
    virtual void PauseSession() = 0;
    virtual void Send(const AnalyticEvent& analyticEvent) = 0;
    // type: the product id; transactionData: none, or extra purchase data.
    virtual void MonetisationEvent(const std::string& type, float price, const std::string& currency_code,
                                   const std::string& formatted_price, int quantity,
                                   const TransactionData* transactionData) = 0;
    virtual void SetUserID(std::int64_t userID) = 0;

    void Describe(Tavlin::Core::ConfigFieldVisitor& fields) override { (void)fields; }
};

class Analytics : public Tavlin::Core::Singleton<Analytics> {
    HF_BEHAVIOUR(Analytics, Tavlin::Core::Singleton<Analytics>)

  public:
    // The active providers in calling order, set on the scene object.
    std::vector<std::shared_ptr<AnalyticsProvider>> Providers;

    // The Analytics object of the scene, or none (never creates one: without it events only
    // reach the recording sink).
    static Analytics* Existing();

    static AnalyticEvent Event(std::string_view name) { return AnalyticEvent(name); }
    // Hands the event to every provider in turn; one that throws is skipped for this event.
    static void Send(const AnalyticEvent& e);
    static void ResumeSession();
    static void PauseSession();
    static void SetUserID(std::int64_t userId);
    // Built, not sent.
    static AnalyticEvent UserInfoEvent();
    static Analytics* ProductPurchasedEvent(const std::string& product_id, const std::string& category,
                                            float price, const std::string& localised_price,
                                            const std::string& currency_code, bool verified,
                                            const std::string& receipt,
                                            const TransactionData* transactionData);

    // Attribute names that never leave the device: proofs of purchase, tokens and device ids.
    // A receipt is replaced by its length ("Receipt Length"); the others are dropped.
    static bool IsPrivateAttribute(std::string_view name);
    static AnalyticEvent WithoutPrivateAttributes(const AnalyticEvent& e);

    void onApplicationFocus(bool focused) override;
    // The stand-in back ends' outbox is written when the application pauses.
    void onApplicationPause(bool paused) override;

    // The recording sink: every event sent since the engine started, in order.
    static const SentEvents& Sent();
    static std::vector<std::string> SentNames();
    static void ClearSent();
};

// The engine's own analytics service.
class EngineAnalyticsProvider : public AnalyticsProvider,
                                public std::enable_shared_from_this<EngineAnalyticsProvider> {
    HF_CONFIG_TYPE("Tavlin.Analytics.EngineAnalyticsProvider")

  public:
    using Parameters = std::shared_ptr<const hf::platform::EngineAnalyticsService::Parameters>;
    static constexpr int NUM_RETRIES_ON_FAILURE = 5;
    // Shown in place of an event name for transactions.
    static constexpr std::string_view kTransactionLabel = "Transaction";

    std::map<std::string, std::string, std::less<>> s_keyReplacements;
    std::set<std::string, std::less<>> s_keysToSkip{"Receipt"};

    void ResumeSession() override {}
    void PauseSession() override {}
    void Send(const AnalyticEvent& analyticEvent) override;
    void MonetisationEvent(const std::string& type, float price, const std::string& currency_code,
                           const std::string& formatted_price, int quantity,
                           const TransactionData* transactionData) override;
    void SetUserID(std::int64_t userID) override;

    void SendEventInternal(const std::string& name, Parameters parameters, int retries);

  private:
    struct Transaction {
        std::string productId;
        double amount = 0;
        std::string currency;
        std::optional<std::string> receipt, signature;
    };
    void SendMonetisationEventInternal(std::shared_ptr<const Transaction> t, int retries);
    void Deliver(const std::string& name, const hf::platform::EngineAnalyticsService::Parameters& list,
                 Parameters shared, int retries);
    hf::platform::EngineAnalyticsService::Parameters m_parameters;  // the last event's, reused
    void ProcessResult(std::string_view name, hf::platform::EngineAnalyticsResult result);
    template <typename Retry>
    void RetryLater(Retry retry);
};

// The mobile app-analytics service: names without blanks, attribute names without ":" and
// blanks, and the original event name as "orig_name".
class AppAnalyticsProvider : public AnalyticsProvider {
    HF_CONFIG_TYPE("AppAnalyticsProvider")

  public:
    static std::string EventName(std::string_view name);
    static std::string ParameterName(std::string_view name);

    void ResumeSession() override {}
    void PauseSession() override {}
    void Send(const AnalyticEvent& analyticEvent) override;
    void MonetisationEvent(const std::string&, float, const std::string&, const std::string&, int,
                           const TransactionData*) override {}
    void SetUserID(std::int64_t userID) override;

  private:
    // A name rewritten once: the rewrite is kept beside the name it came from and reused while
    // the same name comes again in the same place.
    struct RewrittenName {
        std::string from;
        bool valid = false;
    };
    // The last event's name and parameters, reused.
    std::string m_name;
    RewrittenName m_nameFrom;
    hf::platform::AppAnalyticsSdk::Parameters m_parameters;
    std::vector<RewrittenName> m_parameterNamesFrom;  // one per entry of m_parameters
};

// The cloud mobile-analytics service. Its ids are settings of the asset, read from the shipped
// configuration ("CloudAnalyticsProvider" among the resources).
class CloudAnalyticsProvider : public AnalyticsProvider {
    HF_CONFIG_TYPE("Tavlin.Analytics.CloudAnalyticsProvider")

  public:
    static constexpr std::string_view ResourceName = "CloudAnalyticsProvider";
    static constexpr std::size_t kMaxNameLength = 50;
    static constexpr std::size_t kMaxValueLength = 255;

    std::string AccountIdentifier;
    std::string MobileAnalyticsApplicationIdentifier;
    std::string IdentityPoolIdentifier;
    std::string UnauthenticatedRole;
    std::string AuthenticatedRole;
    hf::platform::CloudRegion IdentityRegion = hf::platform::CloudRegion::USEast1;
    hf::platform::CloudRegion MobileAnalyticsRegion = hf::platform::CloudRegion::USEast1;

    hf::platform::CloudAnalyticsManager* Manager() const { return m_manager; }
    void CreateManagerIfNeeded();

    void ResumeSession() override;
    void PauseSession() override;
    void Send(const AnalyticEvent& analyticEvent) override;
    void MonetisationEvent(const std::string& type, float price, const std::string& currency_code,
                           const std::string& formatted_price, int quantity,
                           const TransactionData* transactionData) override;
    void SetUserID(std::int64_t) override {}

    static void AddEventString(hf::platform::CloudCustomEvent& customEvent, std::string name,
                               std::string value);

    void Describe(Tavlin::Core::ConfigFieldVisitor& fields) override;

  private:
    hf::platform::CloudAnalyticsManager* m_manager = nullptr;
    hf::platform::CloudCustomEvent m_event{""};  // the last event's, reused
};

// The maker's own provider: does nothing.
class TavlinAnalyticsProvider : public AnalyticsProvider {
    HF_CONFIG_TYPE("Tavlin.Analytics.TavlinAnalyticsProvider")

  public:
    void ResumeSession() override {}
    void PauseSession() override {}
    void Send(const AnalyticEvent&) override {}
    void MonetisationEvent(const std::string&, float, const std::string&, const std::string&, int,
                           const TransactionData*) override {}
    void SetUserID(std::int64_t) override {}
};

// Reads a configuration asset's fields from a JSON object of the resources (name to value);
// fields the text does not name keep their defaults. False when the resource is missing or
// does not parse.
bool LoadConfigFromResource(Tavlin::Core::ConfigObject& config, std::string_view resourceName);

}  // namespace Tavlin::Analytics
