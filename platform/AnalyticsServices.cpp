#include "platform/AnalyticsServices.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

namespace hf::platform {
namespace {

template <typename F>
std::string floatText(F v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc{}) return "0";
    return std::string(buf, end);
}

AnalyticsOutbox::Value outboxValue(const std::variant<std::string, double>& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return std::get<double>(v);
}

void record(std::string provider, std::string name,
            std::vector<std::pair<std::string, AnalyticsOutbox::Value>> a) {
    AnalyticsOutbox::current().add({std::move(provider), std::move(name), std::move(a)});
}

}  // namespace

std::string scalarText(const Scalar& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::string>)
                return x;
            else if constexpr (std::is_same_v<T, bool>)
                return x ? "True" : "False";
            else if constexpr (std::is_same_v<T, char>)
                return std::string(1, x);
            else if constexpr (std::is_floating_point_v<T>)
                return floatText(x);
            else
                return std::to_string(
                    static_cast<std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>>(x));
        },
        v);
}

// ---- outbox

void AnalyticsOutbox::add(Record r) {
    if (pending_.size() >= kMaxPendingLines) {
        pending_.pop_front();
        if (dropped_++ == 0)
            engine::Log::warning(
                "[Analytics] analytics.jsonl cannot be written: the oldest lines are dropped");
    }
    pending_.push_back(toJsonLine(r));
    if (records_.size() >= kMaxRecords) records_.erase(records_.begin(), records_.begin() + kMaxRecords / 2);
    records_.push_back(std::move(r));
}

namespace {

// A JSON string as the JSON library writes it (short escapes, other controls as \u00xx, UTF-8
// kept); text that is not UTF-8 goes through the library, which replaces the bad bytes.
void appendJsonString(std::string& out, std::string_view s) {
    if (!engine::isValidUtf8(s)) {
        out += nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
        }
    }
    out.append(s.data() + plain, s.size() - plain);
    out += '"';
}

void appendJsonValue(std::string& out, const AnalyticsOutbox::Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) {
        appendJsonString(out, *s);
    } else if (const auto* i = std::get_if<std::int64_t>(&v)) {
        char buf[24];
        out.append(buf, std::to_chars(buf, buf + sizeof buf, *i).ptr);
    } else if (const double d = std::get<double>(v);
               d == std::trunc(d) && std::abs(d) < 1e15 && !(d == 0 && std::signbit(d))) {
        // A whole number, as the library writes it: "12.0".
        char buf[24];
        out.append(buf, std::to_chars(buf, buf + sizeof buf, std::int64_t(d)).ptr);
        out += ".0";
    } else {
        // The library's shortest form of any other double ("0.1", "1e+20", null for non-finite).
        out += nlohmann::json(d).dump();
    }
}

}  // namespace

// Written by hand: a document per line costs the sender more than the event itself. The text is
// the JSON library's compact form of the ordered document, a repeated key keeping its first
// place with the last value.
std::string AnalyticsOutbox::toJsonLine(const Record& r) {
    std::string out;
    out.reserve(64 + r.name.size() + r.attributes.size() * 32);
    out += "{\"provider\":";
    appendJsonString(out, r.provider);
    out += ",\"name\":";
    appendJsonString(out, r.name);
    out += ",\"attributes\":{";
    const auto& a = r.attributes;
    bool first = true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        bool repeated = false;
        for (std::size_t j = 0; j < i && !repeated; ++j) repeated = a[j].first == a[i].first;
        if (repeated) continue;
        std::size_t last = i;
        for (std::size_t j = i + 1; j < a.size(); ++j)
            if (a[j].first == a[i].first) last = j;
        if (!first) out += ',';
        first = false;
        appendJsonString(out, a[i].first);
        out += ':';
        appendJsonValue(out, a[last].second);
    }
    out += "}}";
    return out;
}

namespace {
std::uint64_t g_rotateAtBytes = AnalyticsOutbox::kMaxFileBytes;
}

std::uint64_t AnalyticsOutbox::rotateAtBytes() {
    return g_rotateAtBytes;
}

void AnalyticsOutbox::setRotateAtBytes(std::uint64_t bytes) {
    g_rotateAtBytes = bytes;
}

bool AnalyticsOutbox::flush() {
    if (pending_.empty()) return true;
    const std::filesystem::path& folder = engine::Paths::persistentDataPath();
    engine::Engine& eng = engine::Engine::current();
    engine::IFileSystem* fs = files ? files.get() : &eng.fileSystem();
    // An inspecting run (read-only data) writes nothing.
    if (!writeToFile || folder.empty() || eng.config().readOnlyData) {
        pending_.clear();
        return true;
    }
    const std::string path = engine::JoinPath(folder.string(), std::string(kFileName));
    std::string text;
    for (const auto& l : pending_) {
        text += l;
        text += '\n';
    }
    engine::IoResult result;
    uint64_t sizeBefore = 0;
    if (fs->Exists(path)) {
        if (auto in = fs->OpenRead(path, result)) sizeBefore = in->Size();
    }
    // A full file moves aside, replacing the one before it, as log rotation does.
    if (sizeBefore > 0 && sizeBefore + text.size() > rotateAtBytes()) {
        result = fs->Rename(path, path + std::string(kRotatedSuffix));
        if (result) sizeBefore = 0;
    }
    std::unique_ptr<engine::IWriteFile> out = fs->OpenWrite(path, engine::WriteMode::Append, result);
    if (out) result = out->Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (out) {
        engine::IoResult closed = out->Close();
        if (result) result = closed;
    }
    if (!result) {
        // Half a batch is taken back, so the file holds whole lines only.
        if (out) fs->Truncate(path, sizeBefore);
        if (!warned_)
            engine::Log::warning("[Analytics] cannot write " + path + " (" + result.message +
                                 "); the lines stay pending");
        warned_ = true;
        nextTryAt_ = pending_.size() + kBatchLines;
        return false;
    }
    pending_.clear();
    nextTryAt_ = kBatchLines;
    return true;
}

void AnalyticsOutbox::endOfFrame() {
    if (pending_.size() >= nextTryAt_) flush();
}

// ---- engine analytics service

EngineAnalyticsResult EngineAnalyticsService::answer() {
    ++calls;
    if (throwNext) {
        throwNext = false;
        throw std::runtime_error("engine analytics service failed");
    }
    if (scriptedResults.empty()) return EngineAnalyticsResult::Ok;
    EngineAnalyticsResult r = scriptedResults.front();
    scriptedResults.pop_front();
    return r;
}

EngineAnalyticsResult EngineAnalyticsService::CustomEvent(const std::string& name,
                                                          const Parameters& parameters) {
    const EngineAnalyticsResult r = answer();
    if (r != EngineAnalyticsResult::Ok) return r;
    keepRecord(sent, {name, parameters});
    std::vector<std::pair<std::string, AnalyticsOutbox::Value>> a;
    for (const auto& [k, v] : parameters) {
        std::visit(
            [&, &k = k](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::string>)
                    a.emplace_back(k, x);
                else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, char>)
                    a.emplace_back(k, scalarText(x));
                else if constexpr (std::is_floating_point_v<T>)
                    a.emplace_back(k, double(x));
                else
                    a.emplace_back(k, std::int64_t(x));
            },
            v);
    }
    record("engine", name, std::move(a));
    return r;
}

EngineAnalyticsResult EngineAnalyticsService::Transaction(const std::string& productId, double amount,
                                                          const std::string& currency,
                                                          const std::optional<std::string>& receipt,
                                                          const std::optional<std::string>& signature) {
    const EngineAnalyticsResult r = answer();
    if (r != EngineAnalyticsResult::Ok) return r;
    keepRecord(transactions, {productId, amount, currency, receipt, signature});
    // The stand-in keeps no proof of purchase in its file: only whether one came.
    record("engine", "transaction",
           {{"productId", productId},
            {"amount", amount},
            {"currency", currency},
            {"receiptLength", std::int64_t(receipt ? receipt->size() : 0)},
            {"signed", std::string(signature ? "yes" : "no")}});
    return r;
}

// ---- app analytics

void AppAnalyticsSdk::LogEvent(const std::string& name, const Parameters& parameters) {
    if (throwNext) {
        throwNext = false;
        throw std::runtime_error("app analytics failed");
    }
    keepRecord(logged, {name, parameters});
    std::vector<std::pair<std::string, AnalyticsOutbox::Value>> a;
    for (const auto& [k, v] : parameters) std::visit([&, &k = k](const auto& x) { a.emplace_back(k, x); }, v);
    record("app", name, std::move(a));
}

// ---- cloud analytics

void CloudAnalyticsManager::ResumeSession() {
    sessionActive = true;
    ++resumes;
}

void CloudAnalyticsManager::PauseSession() {
    sessionActive = false;
    ++pauses;
}

void CloudAnalyticsManager::RecordEvent(const CloudCustomEvent& e) {
    if (throwNext) {
        throwNext = false;
        throw std::runtime_error("cloud analytics failed");
    }
    keepRecord(events, e);
    std::vector<std::pair<std::string, AnalyticsOutbox::Value>> a;
    for (const auto& [k, v] : e.fields) a.emplace_back(k, outboxValue(v));
    record("cloud", e.name, std::move(a));
}

void CloudAnalyticsManager::RecordEvent(const CloudMonetizationEvent& e) {
    keepRecord(monetizations, e);
    record("cloud", "_monetization.purchase",
           {{"productId", e.productId},
            {"itemPrice", e.itemPrice},
            {"formattedItemPrice", e.formattedItemPrice},
            {"currency", e.currency},
            {"quantity", e.quantity}});
}

CloudAnalyticsManager* CloudAnalyticsSdk::GetOrCreateManager(const std::string& applicationId,
                                                             const CloudCredentials& credentials,
                                                             CloudRegion region,
                                                             const CloudManagerConfig& config) {
    ++managerRequests;
    if (refuseManagers || applicationId.empty() || credentials.identityPoolId.empty()) return nullptr;
    auto& slot = managers[applicationId];
    if (!slot) {
        slot = std::make_unique<CloudAnalyticsManager>();
        slot->applicationId = applicationId;
        slot->credentials = credentials;
        slot->region = region;
        slot->config = config;
    }
    return slot.get();
}

// ---- crash reporter

void CrashReporterSdk::CheckAndFixDependenciesAsync(std::function<void(CrashDependencyStatus)> done) {
    ++dependencyChecks;
    pending_.push_back(std::move(done));
}

void CrashReporterSdk::platformPhase() {
    if (pending_.empty()) return;
    auto answers = std::move(pending_);
    pending_.clear();
    for (auto& done : answers)
        if (done) done(dependencyAnswer);
}

void CrashReporterSdk::LogException(const std::string& message) {
    keepRecord(exceptions, message);
    record("crash", "exception", {{"message", message}});
}

}  // namespace hf::platform
