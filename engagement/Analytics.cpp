/*
 * Collects events as ordered name and value lists and hands them to each analytics provider.
 * Analytics::Send is the common gate: it removes private attributes, keeps a copy for inspection
 * and then calls the providers one by one. Each provider translates the event into its back end's
 * terms: renamed keys, widened numbers or split texts. The engine provider also retries while its
 * service is not yet initialised. Sending without an Analytics object still records the event but
 * reaches no provider.
 */
#include "engagement/Analytics.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/app/Parameters.h"
#include "core/util/Log.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/StaticRegistry.h"

namespace Tavlin::Analytics {
namespace {
// A local static is built on first use, so an event sent during static initialisation finds the
// list ready.
std::vector<AnalyticEvent>& sent() {
    static std::vector<AnalyticEvent> events;
    return events;
}
// The sink is for inspection; a long session keeps its most recent events.
constexpr std::size_t kMaxSent = 4096;

// Calls op on every provider; one that throws is skipped and the rest still run.
template <typename Op>
void eachProvider(Op op) {
    // Existing is used because Instance might create the object; a send must not bring one into
    // being.
    Analytics* a = Analytics::Existing();
    if (!a) return;
    // A provider may change the list (or the object may go) while it runs: walk a copy.
    const auto providers = a->Providers;
    for (const auto& p : providers) {
        if (!p) continue;
        try {
            op(*p);
        } catch (...) {
        }
    }
}

// Names are compared whole and with case, so each spelling needs its own entry, as the three forms
// of the access token show.
constexpr std::string_view kPrivateNames[] = {"Receipt",       "Signature",    "UDID",        "AdvertizingID",
                                              "AdvertisingID", "Access Token", "AccessToken", "access_token",
                                              "Push Token",    "PushToken",    "push_token",  "GUID"};

}  // namespace

HF_STATIC_RESET(analyticsSink) {
    sent().clear();
}

// ---- AnalyticEvent

void AnalyticEvent::Set(const std::string& name, AttributeValue value) {
    // Keeps names unique: setting "Amount" to 1 and then to 2 leaves one entry, in its first
    // position, with the value 2.
    for (auto& [k, v] : Attributes)
        if (k == name) {
            v = std::move(value);
            return;
        }
    Attributes.emplace_back(name, std::move(value));
}

AnalyticEvent& AnalyticEvent::AddString(const std::string& name, const std::string& value) {
    // An empty text is not stored, and a value set earlier under that name stays as it was.
    if (value.empty()) {
        Tavlin::Core::Log::Warning("{0} value was null - Ignoring", name);
        return *this;
    }
    Set(name, value);
    return *this;
}

AnalyticEvent& AnalyticEvent::AddInt(const std::string& name, int value) {
    Set(name, value);
    return *this;
}

AnalyticEvent& AnalyticEvent::AddFloat(const std::string& name, float value) {
    Set(name, value);
    return *this;
}

AnalyticEvent& AnalyticEvent::Add(const std::string& name, const std::optional<std::string>& value) {
    // Missing and empty are treated alike and logged as errors, where AddString only warns.
    // Returning the event keeps a chain of adds going.
    if (!value || value->empty()) {
        Tavlin::Core::Log::Error("{0} value was null", name);
        return *this;
    }
    Set(name, *value);
    return *this;
}

const AttributeValue* AnalyticEvent::Find(std::string_view name) const {
    // The result points into Attributes, so adding another attribute can make it invalid.
    for (const auto& [k, v] : Attributes)
        if (k == name) return &v;
    return nullptr;
}

std::string AnalyticEvent::Text(std::string_view name) const {
    const AttributeValue* v = Find(name);
    return v ? hf::platform::scalarText(*v) : std::string();
}

// Stored values are never absent here (texts are checked as they are added), so there is
// nothing to report before the hand-over.
void AnalyticEvent::Send() const {
    Analytics::Send(*this);
}

// ---- Analytics

Analytics* Analytics::Existing() {
    if (s_instance) return s_instance.get();
    // Instance is called only once a component is known to be in the scene, so asking whether one
    // exists doesn't create it.
    if (engine::Engine::current().findObjectsOfType<Analytics>().empty()) return nullptr;
    return Instance();
}

bool Analytics::IsPrivateAttribute(std::string_view name) {
    return std::find(std::begin(kPrivateNames), std::end(kPrivateNames), name) != std::end(kPrivateNames);
}

AnalyticEvent Analytics::WithoutPrivateAttributes(const AnalyticEvent& e) {
    AnalyticEvent out(e.Name);
    // Order is kept and private entries drop out. A receipt leaves its size behind: 1200
    // characters become "Receipt Length" 1200, and a receipt that is not text gives 0.
    for (const auto& [k, v] : e.Attributes) {
        if (!IsPrivateAttribute(k)) {
            out.Attributes.emplace_back(k, v);
        } else if (k == "Receipt") {
            const auto* text = std::get_if<std::string>(&v);
            out.Set("Receipt Length", int(text ? text->size() : 0));
        }
    }
    return out;
}

void Analytics::Send(const AnalyticEvent& e) {
    const bool anyPrivate = std::any_of(e.Attributes.begin(), e.Attributes.end(),
                                        [](const auto& a) { return IsPrivateAttribute(a.first); });
    // Most events need no copy, so the pointer starts at the caller's event. The cleaned copy
    // lives in the optional until the providers are done with it.
    const AnalyticEvent* event = &e;
    std::optional<AnalyticEvent> cleaned;
    if (anyPrivate) {
        cleaned = WithoutPrivateAttributes(e);
        event = &*cleaned;
    }
    auto& s = sent();
    // At 4096 events the oldest 2048 go in one step, leaving 2049 after the push. Dropping one at
    // a time would shift the whole list on every send.
    if (s.size() >= kMaxSent) s.erase(s.begin(), s.begin() + kMaxSent / 2);
    // Recorded before the providers run and after the cleaning, so the list shows what was handed
    // over even if a provider throws.
    s.push_back(*event);
    eachProvider([&](AnalyticsProvider& p) { p.Send(*event); });
}

void Analytics::ResumeSession() {
    eachProvider([](AnalyticsProvider& p) { p.ResumeSession(); });
}

void Analytics::PauseSession() {
    eachProvider([](AnalyticsProvider& p) { p.PauseSession(); });
}

void Analytics::SetUserID(std::int64_t userId) {
    eachProvider([&](AnalyticsProvider& p) { p.SetUserID(userId); });
}

// The device id is left out: it never goes to an analytics back end.
AnalyticEvent Analytics::UserInfoEvent() {
    using P = Tavlin::Core::Parameters;
    // A text that comes back empty is logged and left out by Add; the other attributes still go
    // into the event. The event is only built here, and sending it is up to the caller.
    AnalyticEvent e("User Info");
    e.Add("Platform", P::OS());
    e.Add("OS", P::OsVersion());
    e.Add("Version", P::AppVersion());
    e.Add("VersionCode", P::AppVersionCode());
    e.Add("Language", P::Language());
    e.Add("Locale", P::Locale());
    e.Add("Device", P::DeviceName());
    e.Add("DeviceType", P::DeviceType());
    e.Add("Carrier", P::Carrier());
    return e;
}

Analytics* Analytics::ProductPurchasedEvent(const std::string& product_id, const std::string& category,
                                            float price, const std::string& localised_price,
                                            const std::string& currency_code, bool verified,
                                            const std::string& receipt,
                                            const TransactionData* transactionData) {
    (void)verified;
    Analytics* self = Instance();
    // Nothing is reported without a product id, but the caller still gets the instance back.
    if (product_id.empty()) return self;
    // The proof of purchase stays on the device: the providers get the rest of the data.
    std::optional<TransactionData> data;
    // Absent data stays a null pointer for the providers, while data holding nothing but private
    // entries becomes an empty map.
    if (transactionData) {
        data.emplace();
        for (const auto& [k, v] : *transactionData)
            if (!IsPrivateAttribute(k)) data->emplace(k, v);
    }
    eachProvider([&](AnalyticsProvider& p) {
        p.MonetisationEvent(product_id, price, currency_code, localised_price, 1, data ? &*data : nullptr);
    });
    // The receipt is added whole because Send replaces it with its length before anything is
    // stored or handed on.
    AnalyticEvent e("Real Purchase Success");
    e.Add("Type", product_id)
        .Add("Category", category)
        .Add("Amount", 1)
        .Add("Price", price)
        .Add("CurrencyCode", currency_code)
        .Add("LocalisedPrice", localised_price)
        .Add("Receipt", receipt)
        .Add("Verified Status", "Unknown");
    e.Send();
    return self;
}

void Analytics::onApplicationFocus(bool focused) {
    if (focused)
        ResumeSession();
    else
        PauseSession();
}

void Analytics::onApplicationPause(bool paused) {
    // A mobile system may end a paused app without further notice, so waiting data is flushed now.
    if (paused) hf::platform::AnalyticsOutbox::current().flush();
}

// This refers to the live list, which later sends extend and trim; copy it to keep a snapshot.
const std::vector<AnalyticEvent>& Analytics::Sent() {
    return sent();
}

std::vector<std::string> Analytics::SentNames() {
    std::vector<std::string> out;
    for (const auto& e : sent()) out.push_back(e.Name);
    return out;
}

void Analytics::ClearSent() {
    sent().clear();
}

// ---- the engine's analytics service

void EngineAnalyticsProvider::Send(const AnalyticEvent& analyticEvent) {
    // Held by a shared pointer because a retry may need the parameters long after this call has
    // returned.
    auto parameters = std::make_shared<hf::platform::EngineAnalyticsService::Parameters>();
    for (const auto& [k, v] : analyticEvent.Attributes) {
        // Skipping is decided on the original name, before any replacement is looked up.
        if (s_keysToSkip.count(k)) continue;
        auto r = s_keyReplacements.find(k);
        parameters->emplace_back(r != s_keyReplacements.end() ? r->second : k, v);
    }
    SendEventInternal(analyticEvent.Name, std::move(parameters), 0);
}

// Runs the retry once, a second later, as a routine on the Analytics object. With no such object
// there is nothing to run it on, and the retry is dropped.
template <typename Retry>
void EngineAnalyticsProvider::RetryLater(Retry retry) {
    Analytics* host = Analytics::Existing();
    if (!host) return;
    // The wait is in scaled time: it does not advance while the game is paused.
    host->startRoutine([](Retry r) -> engine::Routine {
        // The retry comes in as a parameter, not a capture. A coroutine keeps its parameters in
        // its own frame, but captures belong to the lambda object, which is gone by the time the
        // wait ends.
        co_await engine::seconds(1.0f);
        r();
    }(std::move(retry)));
}

void EngineAnalyticsProvider::SendEventInternal(const std::string& name, Parameters parameters, int retries) {
    using hf::platform::EngineAnalyticsResult;
    const EngineAnalyticsResult result =
        hf::platform::EngineAnalyticsService::current().CustomEvent(name, *parameters);
    // Only a service that is not ready yet is worth another try; other failures are final. The
    // count starts at 0, so a limit of 3 would allow four attempts in all.
    if (result == EngineAnalyticsResult::NotInitialized && retries < NUM_RETRIES_ON_FAILURE) {
        // A weak pointer, so that a waiting retry doesn't keep a removed provider alive; lock then
        // fails and the retry ends quietly.
        std::weak_ptr<EngineAnalyticsProvider> self = weak_from_this();
        RetryLater([self, name, parameters, retries] {
            if (auto p = self.lock()) p->SendEventInternal(name, parameters, retries + 1);
        });
    }
    // Reached on every attempt, so an event that succeeds on its second try logs one warning and
    // then one success.
    ProcessResult(name, result);
}

void EngineAnalyticsProvider::MonetisationEvent(const std::string& type, float price,
                                                const std::string& currency_code,
                                                const std::string& formatted_price, int quantity,
                                                const TransactionData* transactionData) {
    (void)formatted_price;
    (void)quantity;
    auto t = std::make_shared<Transaction>();
    t->productId = type;
    t->amount = double(price);
    t->currency = currency_code;
    // Gives a value only for a key that is present and holds text; a null map, a missing key or
    // another kind gives none.
    auto text = [&](std::string_view key) -> std::optional<std::string> {
        if (!transactionData) return std::nullopt;
        auto it = transactionData->find(key);
        if (it == transactionData->end()) return std::nullopt;
        if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
        return std::nullopt;
    };
    // Both names are private, so a purchase coming through ProductPurchasedEvent arrives without
    // them and these stay empty. Only a direct call can supply them.
    t->signature = text("Signature");
    t->receipt = text("Receipt");
    SendMonetisationEventInternal(std::move(t), 0);
}

void EngineAnalyticsProvider::SendMonetisationEventInternal(std::shared_ptr<const Transaction> t,
                                                            int retries) {
    using hf::platform::EngineAnalyticsResult;
    const EngineAnalyticsResult result = hf::platform::EngineAnalyticsService::current().Transaction(
        t->productId, t->amount, t->currency, t->receipt, t->signature);
    // Follows the same retry rule as SendEventInternal; the shared transaction is passed along
    // unchanged.
    if (result == EngineAnalyticsResult::NotInitialized && retries < NUM_RETRIES_ON_FAILURE) {
        std::weak_ptr<EngineAnalyticsProvider> self = weak_from_this();
        RetryLater([self, t, retries] {
            if (auto p = self.lock()) p->SendMonetisationEventInternal(t, retries + 1);
        });
    }
    // A transaction has no event name, so the log line uses a fixed label.
    ProcessResult(kTransactionLabel, result);
}

void EngineAnalyticsProvider::ProcessResult(std::string_view name,
                                            hf::platform::EngineAnalyticsResult result) {
    if (result == hf::platform::EngineAnalyticsResult::Ok)
        Tavlin::Core::Log::Debug("(ANALYTICS) Sent Event {0}", name);
    else
        Tavlin::Core::Log::Warning("(ANALYTICS) Failed to send event {0}, Error {1}", name,
                                   engine::name(result));
}

void EngineAnalyticsProvider::SetUserID(std::int64_t userID) {
    hf::platform::EngineAnalyticsService::current().SetUserId(std::to_string(userID));
}

// ---- app analytics

std::string AppAnalyticsProvider::EventName(std::string_view name) {
    std::string out;
    for (char c : name) {
        // Blanks are dropped and dots become underscores: "Real Purchase Success" turns into
        // "RealPurchaseSuccess".
        if (c == ' ') continue;
        out += c == '.' ? '_' : c;
    }
    return out;
}

// Differs from EventName in the character it replaces: here it is the colon, so "ov:LevelEnds"
// becomes "ov_LevelEnds", while a dot stays.
std::string AppAnalyticsProvider::ParameterName(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == ' ') continue;
        out += c == ':' ? '_' : c;
    }
    return out;
}

void AppAnalyticsProvider::Send(const AnalyticEvent& analyticEvent) {
    using Sdk = hf::platform::AppAnalyticsSdk;
    Sdk::Parameters parameters;
    // One more than the attributes, for the original name added at the end.
    parameters.reserve(analyticEvent.Attributes.size() + 1);
    for (const auto& [k, v] : analyticEvent.Attributes) {
        // The listed integer kinds are widened to 64 bits and floats to double, so numbers stay
        // numbers. Whatever is left, text included, goes as text.
        Sdk::Parameter p = std::visit(
            [&](const auto& x) -> Sdk::Parameter {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t> ||
                              std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::uint16_t> ||
                              std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t>)
                    return std::int64_t(x);
                else if constexpr (std::is_floating_point_v<T>)
                    return double(x);
                else
                    return hf::platform::scalarText(x);
            },
            v);
        parameters.emplace_back(ParameterName(k), std::move(p));
    }
    // EventName loses information, since "A B" and "AB" both give "AB"; the untouched name travels
    // along to tell them apart.
    parameters.emplace_back("orig_name", analyticEvent.Name);
    Sdk::current().LogEvent(EventName(analyticEvent.Name), parameters);
}

void AppAnalyticsProvider::SetUserID(std::int64_t userID) {
    hf::platform::AppAnalyticsSdk::current().SetUserId(std::to_string(userID));
}

// ---- cloud analytics

void CloudAnalyticsProvider::Describe(Tavlin::Core::ConfigFieldVisitor& fields) {
    // These names are also the JSON keys that LoadConfigFromResource looks up, so renaming one
    // stops its configured value from being read.
    fields.Field("AccountIdentifier", AccountIdentifier);
    fields.Field("MobileAnalyticsApplicationIdentifier", MobileAnalyticsApplicationIdentifier);
    fields.Field("IdentityPoolIdentifier", IdentityPoolIdentifier);
    fields.Field("UnauthenticatedRole", UnauthenticatedRole);
    fields.Field("AuthenticatedRole", AuthenticatedRole);
    fields.Field("IdentityRegion", IdentityRegion);
    fields.Field("MobileAnalyticsRegion", MobileAnalyticsRegion);
}

// Called at the start of each session, event and purchase call, so whichever comes first sets
// things up. The helper component is checked every time, because the Analytics object may be a new
// one, while the manager is made once and then kept.
void CloudAnalyticsProvider::CreateManagerIfNeeded() {
    if (Analytics* host = Analytics::Existing();
        host && !host->gameObject().getComponent<hf::platform::CloudAnalyticsMainThread>())
        host->gameObject().addComponent<hf::platform::CloudAnalyticsMainThread>();
    if (m_manager) return;
    auto& sdk = hf::platform::CloudAnalyticsSdk::current();
    // Chosen before the manager is requested, so the manager is created with this client already
    // selected.
    sdk.UseEngineHttpClient();
    hf::platform::CloudCredentials credentials{AccountIdentifier, IdentityPoolIdentifier, UnauthenticatedRole,
                                               AuthenticatedRole, IdentityRegion};
    hf::platform::CloudManagerConfig config;
    config.allowUseDataNetwork = true;
    m_manager = sdk.GetOrCreateManager(MobileAnalyticsApplicationIdentifier, credentials,
                                       MobileAnalyticsRegion, config);
}

void CloudAnalyticsProvider::ResumeSession() {
    CreateManagerIfNeeded();
    // The manager can still be null after the attempt, so each caller checks it.
    if (m_manager) m_manager->ResumeSession();
}

void CloudAnalyticsProvider::PauseSession() {
    CreateManagerIfNeeded();
    if (m_manager) m_manager->PauseSession();
}

void CloudAnalyticsProvider::AddEventString(hf::platform::CloudCustomEvent& customEvent, std::string name,
                                            std::string value) {
    // An empty value is sent as a single blank so the attribute still appears, whereas an
    // attribute without a name is dropped.
    if (value.empty()) value = " ";
    if (name.empty()) return;
    if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
    if (value.size() <= kMaxValueLength) {
        customEvent.AddAttribute(name, value);
        return;
    }
    // A long value is spread over numbered attributes. If the limit were 200, a value of 450
    // characters under "Data" would become "Data0" and "Data1" with 200 each and "Data2" with 50.
    int part = 0;
    for (std::size_t at = 0; at < value.size(); at += kMaxValueLength, ++part)
        customEvent.AddAttribute(name + std::to_string(part), value.substr(at, kMaxValueLength));
}

void CloudAnalyticsProvider::Send(const AnalyticEvent& analyticEvent) {
    CreateManagerIfNeeded();
    if (!m_manager) return;
    hf::platform::CloudCustomEvent customEvent(analyticEvent.Name);
    for (const auto& attribute : analyticEvent.Attributes) {
        // Plain references: clang 14 cannot capture structured bindings.
        const auto& k = attribute.first;
        const auto& v = attribute.second;
        // Texts go through AddEventString for its length limits, numbers become metrics as
        // doubles, and the remaining kinds are written as text attributes.
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::string>)
                    AddEventString(customEvent, k, x);
                else if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t> ||
                                   std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::uint16_t> ||
                                   std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t> ||
                                   std::is_floating_point_v<T>)
                    customEvent.AddMetric(k, double(x));
                else
                    customEvent.AddAttribute(k, hf::platform::scalarText(x));
            },
            v);
    }
    m_manager->RecordEvent(customEvent);
}

void CloudAnalyticsProvider::MonetisationEvent(const std::string& type, float price,
                                               const std::string& currency_code,
                                               const std::string& formatted_price, int quantity,
                                               const TransactionData* transactionData) {
    (void)transactionData;
    CreateManagerIfNeeded();
    // Without a manager the purchase is not recorded, and nothing is kept for later.
    if (!m_manager) return;
    hf::platform::CloudMonetizationEvent e;
    e.productId = type;
    e.itemPrice = double(price);
    e.formattedItemPrice = formatted_price;
    e.currency = currency_code;
    e.quantity = double(quantity);
    m_manager->RecordEvent(e);
}

// ---- configuration

bool LoadConfigFromResource(Tavlin::Core::ConfigObject& config, std::string_view resourceName) {
    const std::optional<std::string> text = engine::Resources::loadText(resourceName);
    // A missing resource is not logged, and the config keeps the values it already has.
    if (!text) return false;
    // Parsing without exceptions returns a discarded value for broken text, which the next line
    // reports.
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        engine::Log::error("[Analytics] " + std::string(resourceName) +
                           " is not a JSON object; defaults kept");
        return false;
    }
    // The config lists its own fields through Describe, and this visitor fills each one from the
    // document. New fields therefore need no change here.
    struct Reader : Tavlin::Core::ConfigFieldVisitor {
        const nlohmann::json* doc = nullptr;
        std::string_view resource;
        void Visit(const Tavlin::Core::ConfigField& f) override {
            auto it = doc->find(f.name);
            // Keys absent from the document and fields that are not simple keep their current
            // value.
            if (it == doc->end() || !f.IsSimple()) return;
            // A JSON string is taken without its quotes, which dump would add; other values use
            // their JSON text, so 5 and "5" both arrive as 5.
            const std::string value = it->is_string() ? it->get<std::string>() : it->dump();
            // The visitor receives a const field, yet setting it has to write, hence the cast. A
            // value that doesn't fit is logged and the remaining fields are still read.
            if (!const_cast<Tavlin::Core::ConfigField&>(f).SetFromText(value))
                engine::Log::error("[Analytics] " + std::string(resource) + ": " + f.name +
                                   " does not read as " + "its kind; default kept");
        }
    } reader;
    // Both members must be set before Describe runs, because Visit follows the document pointer
    // without checking it.
    reader.doc = &doc;
    reader.resource = resourceName;
    config.Describe(reader);
    // True means that the resource was a JSON object, not that every field in it was accepted.
    return true;
}

}  // namespace Tavlin::Analytics
