#include "platform/AnalyticsServices.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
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

void record(std::string provider, std::string name,
            std::vector<std::pair<std::string, AnalyticsOutbox::Value>> a) {
    AnalyticsOutbox::current().add(
        AnalyticsOutbox::Record{std::move(provider), std::move(name), std::move(a)});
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

namespace {

using detail::TextBuffer;

// Bytes a JSON string writes as they are: printable ASCII but the quote and the backslash.
constexpr auto kPlain = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x80; ++c) t[std::size_t(c)] = c != '"' && c != '\\';
    return t;
}();

// The bytes of a word that are not plain, each as its high bit: at or above 0x80, below 0x20, the
// quote and the backslash. A flag can only be wrong above a true one, so the lowest is exact.
constexpr std::uint64_t flaggedBytes(std::uint64_t x) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const auto zeroBytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    return (x & kHigh) | ((x - 0x20 * kOnes) & ~x & kHigh) | zeroBytes(x ^ (0x22 * kOnes)) |
           zeroBytes(x ^ (0x5C * kOnes));
}

// How many leading bytes of s are plain, eight at a time; the tail of a longer text is read as the
// last eight bytes, the ones already seen shifted out and made plain. The lowest byte flagged in a
// word is exact.
std::size_t plainPrefix(std::string_view s) {
    if (std::endian::native != std::endian::little || s.size() < 8) {
        std::size_t i = 0;
        while (i < s.size() && kPlain[static_cast<unsigned char>(s[i])]) ++i;
        return i;
    }
    constexpr std::uint64_t kPlainWord = 0x6161616161616161ull;  // "aaaaaaaa"
    std::size_t i = 0;
    std::uint64_t x;
    for (; i + 8 <= s.size(); i += 8) {
        std::memcpy(&x, s.data() + i, 8);
        if (const std::uint64_t f = flaggedBytes(x)) return i + std::size_t(std::countr_zero(f)) / 8;
    }
    if (const std::size_t left = s.size() - i) {
        std::memcpy(&x, s.data() + s.size() - 8, 8);
        x = (x >> (8 * (8 - left))) | (kPlainWord << (8 * left));
        if (const std::uint64_t f = flaggedBytes(x)) return i + std::size_t(std::countr_zero(f)) / 8;
    }
    return s.size();
}

// The slack copyPlain may write past a text's end.
constexpr std::size_t kCopySlack = 8;

// Copies s to p, a word at a time, and tells whether every byte of it is plain; p has room for
// s.size() + kCopySlack bytes, and what lies past s.size() is left undefined.
[[gnu::always_inline]] inline bool copyPlain(char* p, std::string_view s) {
    const std::size_t n = s.size();
    std::uint64_t x;
    if (n >= 8) {
        std::uint64_t any = 0;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::memcpy(&x, s.data() + i, 8);
            std::memcpy(p + i, &x, 8);
            any |= flaggedBytes(x);
        }
        if (i < n) {
            // The last eight bytes, overlapping ones already seen.
            std::memcpy(&x, s.data() + n - 8, 8);
            std::memcpy(p + n - 8, &x, 8);
            any |= flaggedBytes(x);
        }
        return any == 0;
    }
    if (n >= 4) {
        // The first and the last four bytes, overlapping for fewer than eight.
        std::uint32_t lo, hi;
        std::memcpy(&lo, s.data(), 4);
        std::memcpy(&hi, s.data() + n - 4, 4);
        std::memcpy(p, &lo, 4);
        std::memcpy(p + n - 4, &hi, 4);
        return flaggedBytes(std::uint64_t(lo) | std::uint64_t(hi) << 32) == 0;
    }
    bool plain = true;
    for (std::size_t i = 0; i < n; ++i) {
        p[i] = s[i];
        plain &= kPlain[static_cast<unsigned char>(s[i])];
    }
    return plain;
}

// A JSON string as the JSON library writes it (short escapes, other controls as \u00xx, UTF-8
// kept); text that is not UTF-8 goes through the library, which replaces the bad bytes.
void appendEscapedString(TextBuffer& out, std::string_view s);
[[gnu::always_inline]] inline void appendJsonString(TextBuffer& out, std::string_view s) {
    char* p = out.room(s.size() + 2 + kCopySlack);
    *p = '"';
    if (copyPlain(p + 1, s)) {
        p[s.size() + 1] = '"';
        out.commit(p + s.size() + 2);
        return;
    }
    appendEscapedString(out, s);
}

// The same for a text with a byte that needs care.
void appendEscapedString(TextBuffer& out, std::string_view s) {
    std::size_t i = plainPrefix(s);
    if (!engine::isValidUtf8(s)) {
        out.append(
            nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    char* p = out.room(s.size() * 6 + 2);
    *p++ = '"';
    std::memcpy(p, s.data(), i);
    p += i;
    for (; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            *p++ = char(c);
            continue;
        }
        *p++ = '\\';
        switch (c) {
            case '"':
                *p++ = '"';
                break;
            case '\\':
                *p++ = '\\';
                break;
            case '\b':
                *p++ = 'b';
                break;
            case '\f':
                *p++ = 'f';
                break;
            case '\n':
                *p++ = 'n';
                break;
            case '\r':
                *p++ = 'r';
                break;
            case '\t':
                *p++ = 't';
                break;
            default:
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = kHex[c >> 4];
                *p++ = kHex[c & 0xF];
        }
    }
    *p++ = '"';
    out.commit(p);
}

// An attribute's name and its colon, after a comma unless it is the first; a plain name in one
// write.
[[gnu::always_inline]] inline void appendKey(TextBuffer& out, std::string_view key, bool first) {
    char* p = out.room(key.size() + 4 + kCopySlack);
    if (!first) *p++ = ',';
    *p++ = '"';
    if (copyPlain(p, key)) {
        p += key.size();
        *p++ = '"';
        *p++ = ':';
        out.commit(p);
        return;
    }
    if (!first) out.append(",");
    appendEscapedString(out, key);
    out.append(":");
}

void appendInteger(TextBuffer& out, std::int64_t v) {
    char* p = out.room(24);
    out.commit(std::to_chars(p, p + 24, v).ptr);
}

void appendDouble(TextBuffer& out, double d) {
    if (d == std::trunc(d) && std::abs(d) < 1e15 && !(d == 0 && std::signbit(d))) {
        // A whole number, as the library writes it: "12.0".
        char* p = out.room(24);
        p = std::to_chars(p, p + 22, std::int64_t(d)).ptr;
        *p++ = '.';
        *p++ = '0';
        out.commit(p);
    } else {
        // The library's shortest form of any other double ("0.1", "1e+20", null for non-finite).
        out.append(nlohmann::json(d).dump());
    }
}

// One value of each kind the back ends send: texts, whole numbers and floats as they are, truth
// values and characters as text.
void appendJsonScalar(TextBuffer& out, const std::string& x) {
    appendJsonString(out, x);
}
void appendJsonScalar(TextBuffer& out, bool x) {
    out.append(x ? "\"True\"" : "\"False\"");
}
void appendJsonScalar(TextBuffer& out, char x) {
    appendJsonString(out, std::string_view(&x, 1));
}
template <typename T>
void appendJsonScalar(TextBuffer& out, T x) {
    if constexpr (std::is_floating_point_v<T>)
        appendDouble(out, double(x));
    else
        appendInteger(out, std::int64_t(x));
}

// The value of any back end's attribute list.
template <typename... T>
void appendJsonValue(TextBuffer& out, const std::variant<T...>& v) {
    // Tests in the order of the kinds, cheaper than a visit's jump for these few common ones.
    (void)((std::holds_alternative<T>(v) && (appendJsonScalar(out, *std::get_if<T>(&v)), true)) || ...);
}

// Whether a name comes again in the list: sizes and end bytes first, so distinct names rarely
// compare their text.
template <typename Attributes>
bool anyRepeatedExactly(const Attributes& a) {
    constexpr std::size_t kQuick = 32;
    if (a.size() > kQuick) return true;  // the careful walk decides
    std::uint64_t sig[kQuick];
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string& k = a[i].first;
        sig[i] = k.empty() ? 0
                           : (std::uint64_t(k.size()) << 16) | (std::uint64_t(std::uint8_t(k.front())) << 8) |
                                 std::uint8_t(k.back());
        for (std::size_t j = 0; j < i; ++j)
            if (sig[j] == sig[i] && a[j].first == k) return true;
    }
    return false;
}

// The same, first through one bit per bucket of size and end bytes: names in different buckets
// differ, so only a shared bucket sends the list to the exact test.
template <typename Attributes>
bool anyRepeated(const Attributes& a) {
    if (a.size() < 2) return false;
    std::uint64_t seen[4] = {};
    std::uint64_t shared = 0;
    for (const auto& attribute : a) {
        const std::string& k = attribute.first;
        const std::size_t bucket =
            k.empty()
                ? 0
                : (k.size() * 131u + std::size_t(std::uint8_t(k.front())) * 31u + std::uint8_t(k.back())) &
                      255u;
        const std::uint64_t bit = std::uint64_t{1} << (bucket & 63u);
        shared |= seen[bucket >> 6] & bit;
        seen[bucket >> 6] |= bit;
    }
    return shared != 0 && anyRepeatedExactly(a);
}

// Written by hand: a document per line costs the sender more than the event itself. The text is
// the JSON library's compact form of the ordered document, a repeated key keeping its first
// place with the last value.
template <typename Attributes>
void appendLine(TextBuffer& out, std::string_view provider, std::string_view name, const Attributes& a) {
    out.append("{\"provider\":");
    appendJsonString(out, provider);
    out.append(",\"name\":");
    appendJsonString(out, name);
    out.append(",\"attributes\":{");
    const bool repeats = anyRepeated(a);
    bool first = true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::size_t last = i;
        if (repeats) {
            bool repeated = false;
            for (std::size_t j = 0; j < i && !repeated; ++j) repeated = a[j].first == a[i].first;
            if (repeated) continue;
            for (std::size_t j = i + 1; j < a.size(); ++j)
                if (a[j].first == a[i].first) last = j;
        }
        appendKey(out, a[i].first, first);
        first = false;
        appendJsonValue(out, a[last].second);
    }
    out.append("}}");
}

AnalyticsOutbox::Value readValue(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number()) return v.get<double>();
    return std::numeric_limits<double>::quiet_NaN();
}

std::optional<AnalyticsOutbox::Record> readLine(std::string_view line) {
    const auto doc = nlohmann::ordered_json::parse(line, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    AnalyticsOutbox::Record r;
    r.provider = doc.value("provider", "");
    r.name = doc.value("name", "");
    if (auto it = doc.find("attributes"); it != doc.end() && it->is_object())
        for (const auto& [k, v] : it->items()) r.attributes.emplace_back(k, readValue(v));
    return r;
}

}  // namespace

std::string AnalyticsOutbox::toJsonLine(const Record& r) {
    TextBuffer out;
    appendLine(out, r.provider, r.name, r.attributes);
    return std::string(out.view());
}

void detail::TextBuffer::grow(std::size_t n) {
    const std::size_t capacity = std::max({std::size_t(256), 2 * capacity_, size_ + n});
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

void detail::TextBuffer::eraseFront(std::size_t n) {
    n = std::min(n, size_);
    if (n < size_) std::memmove(data_.get(), data_.get() + n, size_ - n);
    size_ -= n;
}

void AnalyticsOutbox::beginLine() {
    // Written lines beyond the kept ones go half at a time; pending ones only when the file has
    // not taken them for long.
    if (starts_.size() >= kMaxRecords && pendingFrom_ >= kMaxRecords / 2)
        dropFront(std::min(pendingFrom_, starts_.size() - kMaxRecords / 2));
    const std::size_t written = pendingFrom_ < starts_.size() ? starts_[pendingFrom_] : text_.size();
    if (written > kMaxKeptBytes) {
        std::size_t keepFrom = 0;
        while (keepFrom < pendingFrom_ && written - starts_[keepFrom] > kMaxKeptBytes / 2) ++keepFrom;
        dropFront(keepFrom);
    }
    if (pendingLines() >= kMaxPendingLines) {
        if (dropped_ == 0)
            engine::Log::warning(
                "[Analytics] analytics.jsonl cannot be written: the oldest lines are dropped");
        dropped_ += kBatchLines;
        pendingFrom_ += kBatchLines;
        dropFront(std::min(pendingFrom_, starts_.size() - kMaxRecords / 2));
    }
    if (starts_.capacity() < kMaxRecords) starts_.reserve(kMaxRecords);
    starts_.push_back(text_.size());
}

std::uint64_t AnalyticsOutbox::endLine() {
    text_.append("\n");
    return nextNumber() - 1;
}

void AnalyticsOutbox::dropFront(std::size_t lines) {
    lines = std::min({lines, starts_.size(), pendingFrom_});
    if (lines == 0) return;
    const std::size_t cut = lines < starts_.size() ? starts_[lines] : text_.size();
    text_.eraseFront(cut);
    starts_.erase(starts_.begin(), starts_.begin() + std::ptrdiff_t(lines));
    for (std::size_t& at : starts_) at -= cut;
    pendingFrom_ -= lines;
    first_ += lines;
}

template <typename Attributes>
std::uint64_t AnalyticsOutbox::addLine(std::string_view provider, std::string_view name,
                                       const Attributes& attributes) {
    beginLine();
    appendLine(text_, provider, name, attributes);
    return endLine();
}

std::uint64_t AnalyticsOutbox::add(const Record& r) {
    return addLine(r.provider, r.name, r.attributes);
}

std::uint64_t AnalyticsOutbox::add(std::string_view provider, std::string_view name,
                                   const EngineAttributes& attributes) {
    return addLine(provider, name, attributes);
}

std::uint64_t AnalyticsOutbox::add(std::string_view provider, std::string_view name,
                                   const AppAttributes& attributes) {
    return addLine(provider, name, attributes);
}

std::uint64_t AnalyticsOutbox::add(std::string_view provider, std::string_view name,
                                   const CloudAttributes& attributes) {
    return addLine(provider, name, attributes);
}

std::optional<AnalyticsOutbox::Record> AnalyticsOutbox::record(std::uint64_t number) const {
    if (number < first_ || number >= nextNumber()) return std::nullopt;
    const std::size_t i = std::size_t(number - first_);
    const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
    return readLine(text_.view().substr(starts_[i], end - starts_[i] - 1));
}

const std::deque<AnalyticsOutbox::Record>& AnalyticsOutbox::records() const {
    if (readAt_ == nextNumber() && readFirst_ == first_) return read_;
    read_.clear();
    const std::uint64_t from = nextNumber() - std::min<std::uint64_t>(starts_.size(), kMaxRecords);
    for (std::uint64_t n = from; n < nextNumber(); ++n)
        if (auto r = record(n)) read_.push_back(std::move(*r));
    readAt_ = nextNumber();
    readFirst_ = first_;
    return read_;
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
    if (pendingLines() == 0) return true;
    const std::filesystem::path& folder = engine::Paths::persistentDataPath();
    engine::Engine& eng = engine::Engine::current();
    engine::IFileSystem* fs = files ? files.get() : &eng.fileSystem();
    // An inspecting run (read-only data) writes nothing.
    if (!writeToFile || folder.empty() || eng.config().readOnlyData) {
        pendingFrom_ = starts_.size();
        return true;
    }
    const std::string path = engine::JoinPath(folder.string(), std::string(kFileName));
    const std::string_view text = text_.view().substr(starts_[pendingFrom_]);
    engine::IoResult result;
    uint64_t sizeBefore = 0;
    if (fs->Exists(path)) {
        if (auto in = fs->OpenRead(path, result)) sizeBefore = in->Size();
    }
    // A full file moves aside, replacing the one before it, as log rotation does.
    if (sizeBefore > 0 && sizeBefore + text.size() > rotateAtBytes()) {
        // The older file goes first: a rename over a file makes some file systems write the
        // renamed one out at once.
        const std::string rotated = path + std::string(kRotatedSuffix);
        if (fs->Exists(rotated)) fs->Remove(rotated);
        result = fs->Rename(path, rotated);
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
        nextTryAt_ = pendingLines() + kBatchLines;
        return false;
    }
    pendingFrom_ = starts_.size();
    nextTryAt_ = kBatchLines;
    return true;
}

void AnalyticsOutbox::endOfFrame() {
    if (pendingLines() >= nextTryAt_) flush();
}

// ---- what the stand-ins read back

namespace {
// A read-back value in the kinds a back end's list holds: a whole number as a double where the
// list holds none.
template <typename V, typename T>
V valueAs(T& x) {
    if constexpr (std::is_constructible_v<V, std::in_place_type_t<T>, T&&>)
        return V(std::in_place_type<T>, std::move(x));
    else
        return V(std::in_place_type<double>, double(x));
}

template <typename V>
std::vector<std::pair<std::string, V>> attributesAs(AnalyticsOutbox::Record& r) {
    std::vector<std::pair<std::string, V>> out;
    out.reserve(r.attributes.size());
    for (auto& attribute : r.attributes)
        out.emplace_back(std::move(attribute.first),
                         std::visit([](auto& x) { return valueAs<V>(x); }, attribute.second));
    return out;
}
}  // namespace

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
    sent.note(AnalyticsOutbox::current().add("engine", name, parameters));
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

EngineAnalyticsService::Sent EngineAnalyticsService::readSent(AnalyticsOutbox::Record&& r) {
    return {std::move(r.name), attributesAs<Scalar>(r)};
}

// ---- app analytics

AppAnalyticsSdk::Logged AppAnalyticsSdk::readLogged(AnalyticsOutbox::Record&& r) {
    return {std::move(r.name), attributesAs<Parameter>(r)};
}

void AppAnalyticsSdk::LogEvent(const std::string& name, const Parameters& parameters) {
    if (throwNext) {
        throwNext = false;
        throw std::runtime_error("app analytics failed");
    }
    logged.note(AnalyticsOutbox::current().add("app", name, parameters));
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

CloudCustomEvent CloudAnalyticsManager::readEvent(AnalyticsOutbox::Record&& r) {
    CloudCustomEvent out(std::move(r.name));
    out.fields = attributesAs<std::variant<std::string, double>>(r);
    return out;
}

void CloudAnalyticsManager::RecordEvent(const CloudCustomEvent& e) {
    if (throwNext) {
        throwNext = false;
        throw std::runtime_error("cloud analytics failed");
    }
    events.note(AnalyticsOutbox::current().add("cloud", e.name, e.fields));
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
