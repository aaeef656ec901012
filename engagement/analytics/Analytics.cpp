/*
 * Carries analytics events from the game to the analytics back ends. An AnalyticEvent collects
 * named values, and Analytics::Send replaces or drops the private ones, records the result in a
 * packed in-memory log, then hands it to each provider in turn. The providers reshape the event
 * for their own service: key skipping and renaming, name rewriting, or cutting long texts into
 * parts. Events draw on per-thread spare storage, and providers overwrite the entries of their
 * last event, so repeated sends seldom allocate. LoadConfigFromResource fills a config object's
 * fields from a JSON resource.
 */
#include "engagement/analytics/Analytics.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

#include "core/app/Parameters.h"
#include "core/util/Log.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/StaticRegistry.h"

namespace Tavlin::Analytics {
namespace {
// The one log behind Record, Sent, SentNames and ClearSent. As a function-local static it is made
// on first use, whatever order other statics are set up in.
SentEvents& sent() {
    static SentEvents events;
    return events;
}

// Spare event storage, made once: kSpareEvents names and attribute lists with room for an
// ordinary event each.
constexpr std::size_t kSpareEvents = 16;
// Reserved sizes, not limits: a longer name or a 17th attribute makes that string or list grow as
// usual, and the bigger buffer comes back to the store with it.
constexpr std::size_t kSpareNameLength = 48;
constexpr std::size_t kSpareAttributes = 16;

// A per-thread stack of emptied buffers. An event takes a pair when it is made and gives it back
// when destroyed. With 16 pairs, a 17th event alive at the same time on one thread finds the store
// empty and allocates its own.
class SpareStorage {
  public:
    SpareStorage() {
        names_.resize(kSpareEvents);
        lists_.resize(kSpareEvents);
        for (std::string& n : names_) n.reserve(kSpareNameLength);
        for (AttributeList& l : lists_) l.reserve(kSpareAttributes);
    }
    // Thread-local objects die at thread exit, perhaps before the last event does. The flag tells
    // later event destructors not to touch the dead vectors.
    ~SpareStorage() { s_gone = true; }

    // Making the store and testing the flag happen on the calling thread, so no buffer list is
    // shared between threads. Callers must handle null, which means the store has already been
    // destroyed.
    static SpareStorage* current() {
        thread_local SpareStorage store;
        return s_gone ? nullptr : &store;
    }
    void take(std::string& name, AttributeList& attributes) {
        // Testing one vector is enough because names_ and lists_ are pushed and popped together
        // and so have the same length.
        if (names_.empty()) return;
        // Swapping hands the reserved buffer to the event and leaves the event's own empty string
        // in the store, where pop_back discards it.
        name.swap(names_.back());
        attributes.swap(lists_.back());
        names_.pop_back();
        lists_.pop_back();
    }
    // Keeps storage worth keeping while there is room for it.
    void give(std::string& name, AttributeList& attributes) {
        // A full store or a list without a buffer leaves both arguments untouched, and the event's
        // members then free themselves. An event that had no attributes and no reserved list ends
        // here.
        if (names_.size() == kSpareEvents || attributes.capacity() == 0) return;
        // Clearing keeps the capacity, which is the point of storing them, and makes sure the next
        // event starts with no attributes left from this one.
        name.clear();
        attributes.clear();
        names_.push_back(std::move(name));
        lists_.push_back(std::move(attributes));
    }

  private:
    // Both have room for kSpareEvents from the start: giving back never allocates.
    std::vector<std::string> names_;
    // Paired with names_ by index: entry i of one belongs with entry i of the other.
    std::vector<AttributeList> lists_;
    static thread_local bool s_gone;  // events that outlive the thread's store free their own
};
// A plain bool has no destructor, so it can still be read after the store itself has been
// destroyed during thread exit.
thread_local bool SpareStorage::s_gone = false;

// Calls op on every provider; one that throws is skipped and the rest still run.
template <typename Op>
void eachProvider(Op op) {
    // Existing() rather than Instance(): with no Analytics object there are no providers to call,
    // and asking should not bring one into being.
    Analytics* a = Analytics::Existing();
    if (!a) return;
    // A provider may change the list (or the object may go) while it runs: walk a copy, kept on
    // the stack for the usual few providers.
    constexpr std::size_t kLocal = 8;
    // The copied shared_ptrs keep each provider alive through its own call, even if that call
    // removes it from the list.
    std::shared_ptr<AnalyticsProvider> local[kLocal];
    std::vector<std::shared_ptr<AnalyticsProvider>> many;
    // The count is read once, so a provider added during the walk is first called on the next
    // walk. Up to 8 providers fit in the stack array; 9 or more go to the heap copy.
    const std::size_t n = a->Providers.size();
    if (n <= kLocal)
        std::copy(a->Providers.begin(), a->Providers.end(), local);
    else
        many = a->Providers;
    std::shared_ptr<AnalyticsProvider>* first = n <= kLocal ? local : many.data();
    for (std::size_t i = 0; i < n; ++i) {
        // Empty slots in the list are allowed and passed over.
        if (!first[i]) continue;
        try {
            op(*first[i]);
        } catch (...) {
        }
    }
}

// ---- the sink's packed form: the name, the attribute count, then per attribute its name, the
// value's kind (its index among the alternatives) and the value; texts as a length and bytes.

void putBytes(std::vector<unsigned char>& out, const void* p, std::size_t n) {
    // Appends raw bytes in the machine's own order, which is enough because the records are read
    // back in the same process. Values land at unaligned positions, hence memcpy on both sides.
    // The test on n keeps memcpy away from the null pointer an empty view may carry.
    const std::size_t at = out.size();
    out.resize(at + n);
    if (n) std::memcpy(out.data() + at, p, n);
}
void putSize(std::vector<unsigned char>& out, std::size_t n) {
    putBytes(out, &n, sizeof n);
}
void putText(std::vector<unsigned char>& out, std::string_view t) {
    putSize(out, t.size());
    putBytes(out, t.data(), t.size());
}
// The packed size of what putText writes: a length field and the bytes, with no terminator. With
// an 8-byte size_t, "Test" takes 12.
std::size_t textBytes(std::string_view t) {
    return sizeof(std::size_t) + t.size();
}

// Must mirror pack field by field, since Record reserves by this number. With an 8-byte size_t, an
// event "Test" with one 32-bit attribute "Type" takes 12 for the name, 8 for the count, 12 + 1 for
// the key and kind, and 4 for the value: 37 bytes.
std::size_t packedBytes(const AnalyticEvent& e) {
    std::size_t n = textBytes(e.Name) + sizeof(std::size_t);
    for (const auto& [k, v] : e.Attributes) {
        n += textBytes(k) + 1;
        n += std::visit(
            [](const auto& x) -> std::size_t {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::string>)
                    return textBytes(x);
                else
                    return sizeof(T);
            },
            v);
    }
    return n;
}

// The order written here is the order unpack reads. There are no markers between fields, so a
// change to one side needs the same change in the other and in packedBytes.
void pack(std::vector<unsigned char>& out, const AnalyticEvent& e) {
    putText(out, e.Name);
    putSize(out, e.Attributes.size());
    for (const auto& [k, v] : e.Attributes) {
        putText(out, k);
        // One byte holds the kind, which limits the variant to 256 alternatives. Reordering the
        // alternatives is harmless to the log, as it never leaves the running program.
        out.push_back(static_cast<unsigned char>(v.index()));
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::string>)
                    putText(out, x);
                else
                    putBytes(out, &x, sizeof x);
            },
            v);
    }
}

// The take functions advance the caller's pointer past what they read, so the order of calls
// decides what each one gets.
std::size_t takeSize(const unsigned char*& p) {
    std::size_t n = 0;
    std::memcpy(&n, p, sizeof n);
    p += sizeof n;
    return n;
}
// The view points into the packed bytes and holds only until they move or are erased; callers copy
// the text straight away.
std::string_view takeText(const unsigned char*& p) {
    const std::size_t n = takeSize(p);
    const std::string_view t(reinterpret_cast<const char*>(p), n);
    p += n;
    return t;
}

template <std::size_t I = 0>
AttributeValue takeValue(std::size_t kind, const unsigned char*& p) {
    if constexpr (I < std::variant_size_v<AttributeValue>) {
        if (kind != I) return takeValue<I + 1>(kind, p);
        using T = std::variant_alternative_t<I, AttributeValue>;
        if constexpr (std::is_same_v<T, std::string>) {
            // Building by index rather than by type puts the value in exactly the alternative that
            // was packed, with no conversion between the number types.
            return AttributeValue(std::in_place_index<I>, takeText(p));
        } else {
            T x{};
            std::memcpy(&x, p, sizeof x);
            p += sizeof x;
            return AttributeValue(std::in_place_index<I>, x);
        }
    } else {
        // A kind beyond the last alternative gives a default value and leaves p where it was; pack
        // writes no such kind.
        return AttributeValue();
    }
}

// p must stand at the start of a record written by pack, as the offsets in starts_ do. Lengths and
// counts are taken from the record itself.
AnalyticEvent unpack(const unsigned char* p) {
    AnalyticEvent e(takeText(p), AnalyticEvent::OwnStorage{});
    const std::size_t n = takeSize(p);
    for (std::size_t i = 0; i < n; ++i) {
        std::string key(takeText(p));
        // The kind is read in its own statement so that p has surely moved past it before
        // takeValue reads the value.
        const std::size_t kind = *p++;
        e.Attributes.emplace_back(std::move(key), takeValue(kind, p));
    }
    return e;
}

constexpr std::string_view kPrivateNames[] = {"Receipt",       "Signature",    "UDID",        "AdvertizingID",
                                              "AdvertisingID", "Access Token", "AccessToken", "access_token",
                                              "Push Token",    "PushToken",    "push_token",  "GUID"};

// Whether two texts are equal, the usual short ones compared in place as two overlapping words
// rather than through a library call.
bool sameText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    // Two words of 8 bytes cover at most 16 characters, so longer texts go to the ordinary
    // comparison.
    if (n > 16) return a == b;
    // Compares the first w and the last w bytes, which together cover the text when w <= n <= 2w.
    // For n = 11 and w = 8 these are bytes 0-7 and 3-10; the overlap is compared twice, which does
    // no harm. The xor of equal words is zero, so the combined result is zero only if both pairs
    // match.
    const auto same = [&](auto word) {
        decltype(word) x, y, u, v;
        constexpr std::size_t w = sizeof word;
        std::memcpy(&x, a.data(), w);
        std::memcpy(&y, b.data(), w);
        std::memcpy(&u, a.data() + n - w, w);
        std::memcpy(&v, b.data() + n - w, w);
        return ((x ^ y) | (u ^ v)) == 0;
    };
    if (n >= 8) return same(std::uint64_t{});
    if (n >= 4) return same(std::uint32_t{});
    // Only lengths 0 to 3 come here; a 4-byte word would read past their end.
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Names and texts repeat from one event to the next: an equal text is left as it is.
void assignText(std::string& to, std::string_view from) {
    if (!sameText(to, from)) to.assign(from.data(), from.size());
}

// Attribute lists the providers fill for each event reuse the last event's entries, so an event
// that fits what the one before held allocates nothing.
template <typename V, typename X>
void putAt(std::vector<std::pair<std::string, V>>& list, std::size_t i, std::string_view key, X&& value) {
    // Callers fill from index 0 upwards, so i is at most the list's size: equal means append,
    // smaller means overwrite an entry of an earlier event.
    if (i == list.size()) {
        list.emplace_back(std::string(key), V(std::forward<X>(value)));
        return;
    }
    assignText(list[i].first, key);
    list[i].second = std::forward<X>(value);
}

template <typename V>
void putText(std::vector<std::pair<std::string, V>>& list, std::size_t i, std::string_view key,
             std::string_view value) {
    if (i == list.size()) {
        list.emplace_back(std::string(key), V(std::in_place_type<std::string>, value));
        return;
    }
    assignText(list[i].first, key);
    // An entry that already holds text keeps its buffer. One that held a number in the last event
    // must first be switched to the text alternative.
    if (auto* s = std::get_if<std::string>(&list[i].second))
        assignText(*s, value);
    else
        list[i].second.template emplace<std::string>(value);
}

template <typename V>
void truncateList(std::vector<std::pair<std::string, V>>& list, std::size_t n) {
    // Drops what a longer earlier event left behind. After five entries, an event that writes
    // three must lose the last two, or they would be sent as its own.
    if (n < list.size()) list.erase(list.begin() + std::ptrdiff_t(n), list.end());
}

// Blanks removed and one character replaced.
void writeName(std::string& out, std::string_view name, char from, char to) {
    // Finds the first character that needs a change. Most of the work is saved when there is none,
    // since the name is then compared and usually left alone.
    std::size_t i = 0;
    while (i < name.size() && name[i] != ' ' && name[i] != from) ++i;
    if (i == name.size()) {
        assignText(out, name);
        return;
    }
    // The unchanged front is copied whole and the rest goes character by character: "Store.Enter
    // Now" with '.' to '_' becomes "Store_EnterNow".
    out.assign(name.data(), i);
    for (; i < name.size(); ++i)
        if (name[i] != ' ') out += name[i] == from ? to : name[i];
}

void writeEventName(std::string& out, std::string_view name) {
    writeName(out, name, '.', '_');
}

void writeParameterName(std::string& out, std::string_view name) {
    writeName(out, name, ':', '_');
}

// One text attribute as the cloud service takes it, from entry n on: a name cut to its longest,
// an empty value as a blank, a long value in numbered parts.
void putCloudText(hf::platform::CloudCustomEvent& e, std::size_t& n, std::string_view name,
                  std::string_view value) {
    // The order matters: the blank is put in first, so an empty value still makes one field, while
    // an empty name makes none and leaves n as it was.
    if (value.empty()) value = " ";
    if (name.empty()) return;
    name = name.substr(0, CloudAnalyticsProvider::kMaxNameLength);
    if (value.size() <= CloudAnalyticsProvider::kMaxValueLength) {
        putText(e.fields, n++, name, value);
        return;
    }
    // A value one character over the longest gives two fields, name0 with the full length and
    // name1 with the last character. n moves on once per part, so it counts fields, not
    // attributes.
    int part = 0;
    for (std::size_t at = 0; at < value.size(); at += CloudAnalyticsProvider::kMaxValueLength, ++part)
        putText(e.fields, n++, std::string(name) + std::to_string(part),
                value.substr(at, CloudAnalyticsProvider::kMaxValueLength));
}

}  // namespace

// Start-up makes the sink's buffers and the spare storage, so no run frame does.
HF_STATIC_RESET(analyticsSink) {
    // Clear also reserves the log's buffers. The call below makes the spare store for this thread
    // only; another thread makes its own at its first event.
    sent().Clear();
    SpareStorage::current();
}

// ---- AnalyticEvent

AnalyticEvent::AnalyticEvent(std::string_view name) {
    if (SpareStorage* store = SpareStorage::current()) store->take(Name, Attributes);
    Name.assign(name);
}

// Copies into spare buffers instead of letting the members copy themselves, which would allocate a
// new list for each copied event.
AnalyticEvent::AnalyticEvent(const AnalyticEvent& other) {
    if (SpareStorage* store = SpareStorage::current()) store->take(Name, Attributes);
    Name.assign(other.Name);
    Attributes.assign(other.Attributes.begin(), other.Attributes.end());
}

AnalyticEvent::~AnalyticEvent() {
    if (SpareStorage* store = SpareStorage::current()) store->give(Name, Attributes);
}

// Names are unique within an event: setting one again replaces the value and keeps its place in
// the list. The search is linear, which suits the short lists events have.
void AnalyticEvent::Set(const std::string& name, AttributeValue value) {
    for (auto& [k, v] : Attributes)
        if (k == name) {
            v = std::move(value);
            return;
        }
    Attributes.emplace_back(name, std::move(value));
}

AnalyticEvent& AnalyticEvent::AddString(const std::string& name, const std::string& value) {
    // An empty text is left out, and a value set earlier under the same name stays as it was.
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
    // Differs from AddString in the log level: a missing or empty value is reported as an error
    // here, a warning there. Neither stores anything.
    if (!value || value->empty()) {
        Tavlin::Core::Log::Error("{0} value was null", name);
        return *this;
    }
    Set(name, *value);
    return *this;
}

// The pointer leads into the attribute list, so it is good only until the event is next changed or
// destroyed.
const AttributeValue* AnalyticEvent::Find(std::string_view name) const {
    for (const auto& [k, v] : Attributes)
        if (k == name) return &v;
    return nullptr;
}

// An absent attribute and one holding an empty text both give "", so use Find where the difference
// matters.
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
    // Without a stored instance, Instance() is called only after the scene is known to hold an
    // Analytics object. Callers get null otherwise and must test for it.
    if (s_instance) return s_instance.get();
    if (engine::Engine::current().findObjectsOfType<Analytics>().empty()) return nullptr;
    return Instance();
}

// The match is exact, case and blanks included, so each spelling in use needs its own entry in
// kPrivateNames.
bool Analytics::IsPrivateAttribute(std::string_view name) {
    return std::find(std::begin(kPrivateNames), std::end(kPrivateNames), name) != std::end(kPrivateNames);
}

AnalyticEvent Analytics::WithoutPrivateAttributes(const AnalyticEvent& e) {
    AnalyticEvent out(e.Name);
    for (const auto& [k, v] : e.Attributes) {
        if (!IsPrivateAttribute(k)) {
            out.Attributes.emplace_back(k, v);
        } else if (k == "Receipt") {
            // Only the receipt's length is passed on: a receipt text of 5 characters becomes
            // "Receipt Length" 5, and a receipt stored as something other than text gives 0.
            const auto* text = std::get_if<std::string>(&v);
            out.Set("Receipt Length", int(text ? text->size() : 0));
        }
    }
    return out;
}

void Analytics::Send(const AnalyticEvent& e) {
    // The usual event has nothing private and is passed on without a copy. Only otherwise is a
    // cleaned one built, and event then points into the optional, which lives to the end of the
    // call.
    const bool anyPrivate = std::any_of(e.Attributes.begin(), e.Attributes.end(),
                                        [](const auto& a) { return IsPrivateAttribute(a.first); });
    const AnalyticEvent* event = &e;
    std::optional<AnalyticEvent> cleaned;
    if (anyPrivate) {
        cleaned = WithoutPrivateAttributes(e);
        event = &*cleaned;
    }
    // Recording comes before the providers, so the log holds the event even when there is no
    // provider or one throws. It gets the cleaned event, never the private values.
    sent().Record(*event);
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
    // Without a product id nothing is sent to the providers or the log, but the caller still gets
    // the instance back for chaining.
    if (product_id.empty()) return self;
    // The proof of purchase stays on the device: the providers get the rest of the data.
    std::optional<TransactionData> data;
    if (transactionData) {
        data.emplace();
        for (const auto& [k, v] : *transactionData)
            if (!IsPrivateAttribute(k)) data->emplace(k, v);
    }
    // The providers get a pointer to a local copy, or null when the caller gave no data. It is
    // valid only during the call, so a provider must copy what it wants to keep.
    eachProvider([&](AnalyticsProvider& p) {
        p.MonetisationEvent(product_id, price, currency_code, localised_price, 1, data ? &*data : nullptr);
    });
    // The purchase is reported a second time as an ordinary event. The receipt may be added here
    // because Send swaps it for its length before it is recorded or handed on.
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
    // Going into the background may be the last chance to send, so the outbox is flushed then;
    // coming back needs nothing here.
    if (paused) hf::platform::AnalyticsOutbox::current().flush();
}

const SentEvents& Analytics::Sent() {
    return sent();
}

std::vector<std::string> Analytics::SentNames() {
    std::vector<std::string> out;
    for (const auto& e : sent()) out.push_back(e.Name);
    return out;
}

void Analytics::ClearSent() {
    sent().Clear();
}

// ---- the recording sink

void SentEvents::Record(const AnalyticEvent& e) {
    // Dropping half at once, rather than one event per call, means the costly shift of the byte
    // buffer happens only once in every kMaxKept / 2 records when the log is full.
    if (starts_.size() >= kMaxKept) DropOldest(kMaxKept / 2);
    if (starts_.capacity() < kMaxKept) starts_.reserve(kMaxKept);
    const std::size_t need = packedBytes(e);
    // Grows at least twofold, so that a long run of events causes few reallocations; the third
    // term covers a single event larger than that.
    if (bytes_.capacity() - bytes_.size() < need)
        bytes_.reserve(std::max({kStartBytes, 2 * bytes_.capacity(), bytes_.size() + need}));
    // The start must be noted before pack runs, while the size of bytes_ is still the offset of
    // the new record.
    starts_.push_back(bytes_.size());
    pack(bytes_, e);
}

void SentEvents::Clear() {
    // The buffers are reserved here as well as in Record, so clearing at start-up makes the room
    // before the first event. clear() then keeps it.
    if (bytes_.capacity() < kStartBytes) bytes_.reserve(kStartBytes);
    if (starts_.capacity() < kMaxKept) starts_.reserve(kMaxKept);
    bytes_.clear();
    starts_.clear();
    read_.clear();
}

void SentEvents::DropOldest(std::size_t n) {
    n = std::min(n, starts_.size());
    if (n == 0) return;
    // The cut is where the first kept record starts. With starts 0, 40, 90 and 120 bytes, dropping
    // one cuts 40 bytes and leaves starts 0, 50 and 80 bytes.
    const std::size_t cut = n < starts_.size() ? starts_[n] : bytes_.size();
    bytes_.erase(bytes_.begin(), bytes_.begin() + std::ptrdiff_t(cut));
    starts_.erase(starts_.begin(), starts_.begin() + std::ptrdiff_t(n));
    for (std::size_t& at : starts_) at -= cut;
    // read_ holds the unpacked form of the first records, matched by index, so it must lose the
    // same n from its front, or all it has when it holds no more than n.
    if (read_.size() > n)
        read_.erase(read_.begin(), read_.begin() + std::ptrdiff_t(n));
    else
        read_.clear();
}

// Unpacks only the records added since the last call, so recording costs no unpacking until
// someone looks. Being a deque, read_ keeps earlier elements in place as new ones are appended.
const std::deque<AnalyticEvent>& SentEvents::read() const {
    while (read_.size() < starts_.size()) read_.push_back(unpack(bytes_.data() + starts_[read_.size()]));
    return read_;
}

// ---- the engine's analytics service

namespace {
// The sizes of a set's names as bits (63 for any longer), so that a name of another size is
// passed without a look in the set.
class NamesBySize {
  public:
    explicit NamesBySize(const std::set<std::string, std::less<>>& names) : names_(names) {
        for (const std::string& n : names) sizes_ |= bit(n.size());
    }
    // A clear bit proves that no name of that size is in the set; a set bit only means one may be,
    // and the set decides.
    bool holds(std::string_view name) const {
        return (sizes_ & bit(name.size())) != 0 && names_.count(name) != 0;
    }

  private:
    // Size 5 gives bit 5, and sizes 63 and 80 both give bit 63. The cap is needed because shifting
    // a 64-bit value by 64 or more is undefined.
    static std::uint64_t bit(std::size_t size) { return std::uint64_t{1} << std::min<std::size_t>(size, 63); }
    // Held by reference, and the size bits are taken once, so the set must neither go away nor
    // gain names while this object is in use.
    const std::set<std::string, std::less<>>& names_;
    std::uint64_t sizes_ = 0;
};
}  // namespace

void EngineAnalyticsProvider::Send(const AnalyticEvent& analyticEvent) {
    // Built anew for each event, so changes to s_keysToSkip between events are picked up.
    const NamesBySize skipped(s_keysToSkip);
    // Nothing to skip or rename: the service reads the event's own list.
    const bool asItIs = s_keyReplacements.empty() &&
                        std::none_of(analyticEvent.Attributes.begin(), analyticEvent.Attributes.end(),
                                     [&](const auto& a) { return skipped.holds(a.first); });
    if (asItIs) {
        Deliver(analyticEvent.Name, analyticEvent.Attributes, nullptr, 0);
        return;
    }
    std::size_t n = 0;
    for (const auto& [k, v] : analyticEvent.Attributes) {
        if (skipped.holds(k)) continue;
        auto r = s_keyReplacements.find(k);
        // n counts only the attributes kept, so skipped ones leave no gap. The replacement changes
        // the key alone; the value goes through as it is.
        putAt(m_parameters, n++, r != s_keyReplacements.end() ? r->second : k, v);
    }
    truncateList(m_parameters, n);
    Deliver(analyticEvent.Name, m_parameters, nullptr, 0);
}

template <typename Retry>
void EngineAnalyticsProvider::RetryLater(Retry retry) {
    // The wait runs on the Analytics object, so without one the resend is dropped.
    Analytics* host = Analytics::Existing();
    if (!host) return;
    // The wait is in scaled time: it does not advance while the game is paused.
    host->startRoutine([](Retry r) -> engine::Routine {
        co_await engine::seconds(1.0f);
        r();
    }(std::move(retry)));
}

// The entry point for resends. The list and the shared pointer passed on are the same object, so a
// further retry makes no new copy.
void EngineAnalyticsProvider::SendEventInternal(const std::string& name, Parameters parameters, int retries) {
    if (parameters) Deliver(name, *parameters, parameters, retries);
}

// A resend holds its own copy of the parameters, made only when one is needed.
void EngineAnalyticsProvider::Deliver(const std::string& name,
                                      const hf::platform::EngineAnalyticsService::Parameters& list,
                                      Parameters shared, int retries) {
    using hf::platform::EngineAnalyticsResult;
    const EngineAnalyticsResult result =
        hf::platform::EngineAnalyticsService::current().CustomEvent(name, list);
    // Only a service that is not yet initialised is worth waiting for; other failures are just
    // logged. The first try has retries 0, so an event is tried at most NUM_RETRIES_ON_FAILURE + 1
    // times.
    if (result == EngineAnalyticsResult::NotInitialized && retries < NUM_RETRIES_ON_FAILURE) {
        // The copy is needed because list may be the caller's event or m_parameters, and the first
        // may be gone and the second overwritten by the time of the resend.
        if (!shared) shared = std::make_shared<const hf::platform::EngineAnalyticsService::Parameters>(list);
        // A weak pointer lets the provider be destroyed during the wait; the resend then does
        // nothing.
        std::weak_ptr<EngineAnalyticsProvider> self = weak_from_this();
        RetryLater([self, name, shared, retries] {
            if (auto p = self.lock()) p->SendEventInternal(name, shared, retries + 1);
        });
    }
    // Runs for each try, so an event that is about to be resent is logged as a failure first.
    ProcessResult(name, result);
}

void EngineAnalyticsProvider::MonetisationEvent(const std::string& type, float price,
                                                const std::string& currency_code,
                                                const std::string& formatted_price, int quantity,
                                                const TransactionData* transactionData) {
    (void)formatted_price;
    (void)quantity;
    // Shared and not changed after this function, so all tries use one transaction without copying
    // its texts.
    auto t = std::make_shared<Transaction>();
    t->productId = type;
    t->amount = double(price);
    t->currency = currency_code;
    // No data, a missing key and a value that is not text all give nullopt.
    auto text = [&](std::string_view key) -> std::optional<std::string> {
        if (!transactionData) return std::nullopt;
        auto it = transactionData->find(key);
        if (it == transactionData->end()) return std::nullopt;
        if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
        return std::nullopt;
    };
    // Both stay absent for purchases coming from ProductPurchasedEvent, which removes these two
    // keys from the data beforehand.
    t->signature = text("Signature");
    t->receipt = text("Receipt");
    SendMonetisationEventInternal(std::move(t), 0);
}

void EngineAnalyticsProvider::SendMonetisationEventInternal(std::shared_ptr<const Transaction> t,
                                                            int retries) {
    using hf::platform::EngineAnalyticsResult;
    const EngineAnalyticsResult result = hf::platform::EngineAnalyticsService::current().Transaction(
        t->productId, t->amount, t->currency, t->receipt, t->signature);
    if (result == EngineAnalyticsResult::NotInitialized && retries < NUM_RETRIES_ON_FAILURE) {
        std::weak_ptr<EngineAnalyticsProvider> self = weak_from_this();
        RetryLater([self, t, retries] {
            if (auto p = self.lock()) p->SendMonetisationEventInternal(t, retries + 1);
        });
    }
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
    // The same rewrite Send applies: '.' becomes '_' and blanks disappear, so "Game Start" gives
    // "GameStart".
    std::string out;
    writeEventName(out, name);
    return out;
}

std::string AppAnalyticsProvider::ParameterName(std::string_view name) {
    // Like EventName, but the character replaced is ':', so "a:b c" gives "a_bc".
    std::string out;
    writeParameterName(out, name);
    return out;
}

namespace {
// Rewrites name into out unless out already holds the rewrite of that same name.
template <typename Rewrite>
void rewriteOnce(std::string& out, std::string& from, bool& valid, std::string_view name, Rewrite rewrite) {
    // The flag is needed besides the name, because out may have been overwritten by something else
    // while from still holds the old name.
    if (valid && sameText(from, name)) return;
    rewrite(out, name);
    assignText(from, name);
    valid = true;
}
}  // namespace

void AppAnalyticsProvider::Send(const AnalyticEvent& analyticEvent) {
    using Sdk = hf::platform::AppAnalyticsSdk;
    // One entry per attribute and one for "orig_name". Sizing it before the loop keeps the
    // reference taken inside valid. It is not shortened here, so entries can outlast their
    // counterparts in m_parameters.
    if (m_parameterNamesFrom.size() < analyticEvent.Attributes.size() + 1)
        m_parameterNamesFrom.resize(analyticEvent.Attributes.size() + 1);
    std::size_t n = 0;
    for (const auto& [k, v] : analyticEvent.Attributes) {
        RewrittenName& from = m_parameterNamesFrom[n];
        // A shorter event may have cut m_parameters since this name was remembered. The new entry
        // has an empty name, so the remembered one must not count as done.
        if (n == m_parameters.size()) {
            m_parameters.emplace_back();
            from.valid = false;
        }
        rewriteOnce(m_parameters[n].first, from.from, from.valid, k, writeParameterName);
        auto& param = m_parameters[n++];
        auto& value = param.second;
        // The service's values are brought down to three kinds: whole numbers as 64-bit, fractions
        // as double, and the rest as text.
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t> ||
                              std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::uint16_t> ||
                              std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t>)
                    value = std::int64_t(x);
                else if constexpr (std::is_floating_point_v<T>)
                    value = double(x);
                else if constexpr (std::is_same_v<T, std::string>) {
                    if (auto* s = std::get_if<std::string>(&value))
                        assignText(*s, x);
                    else
                        value = x;
                } else {
                    value = hf::platform::scalarText(x);
                }
            },
            v);
    }
    // This entry's name is not a rewrite.
    m_parameterNamesFrom[n].valid = false;
    // The name as given travels along, because the rewrite loses information: "Bad Run" and
    // "BadRun" both become "BadRun". The flag cleared above matters when a later, longer event
    // puts an attribute in this place.
    putAt(m_parameters, n++, "orig_name", analyticEvent.Name);
    truncateList(m_parameters, n);
    rewriteOnce(m_name, m_nameFrom.from, m_nameFrom.valid, analyticEvent.Name, writeEventName);
    Sdk::current().LogEvent(m_name, m_parameters);
}

void AppAnalyticsProvider::SetUserID(std::int64_t userID) {
    hf::platform::AppAnalyticsSdk::current().SetUserId(std::to_string(userID));
}

// ---- cloud analytics

void CloudAnalyticsProvider::Describe(Tavlin::Core::ConfigFieldVisitor& fields) {
    // The names given here are the keys LoadConfigFromResource looks up in the JSON, so renaming
    // one means changing the resource too.
    fields.Field("AccountIdentifier", AccountIdentifier);
    fields.Field("MobileAnalyticsApplicationIdentifier", MobileAnalyticsApplicationIdentifier);
    fields.Field("IdentityPoolIdentifier", IdentityPoolIdentifier);
    fields.Field("UnauthenticatedRole", UnauthenticatedRole);
    fields.Field("AuthenticatedRole", AuthenticatedRole);
    fields.Field("IdentityRegion", IdentityRegion);
    fields.Field("MobileAnalyticsRegion", MobileAnalyticsRegion);
}

void CloudAnalyticsProvider::CreateManagerIfNeeded() {
    // Checked on each call, before the early return, so that a host object that appears or is
    // replaced after the manager was made still gets the component.
    if (Analytics* host = Analytics::Existing();
        host && !host->gameObject().getComponent<hf::platform::CloudAnalyticsMainThread>())
        host->gameObject().addComponent<hf::platform::CloudAnalyticsMainThread>();
    // The manager is made once, from the identifiers as they are then, so the configuration must
    // be loaded before the first session call or event. If none was obtained, the next call tries
    // again.
    if (m_manager) return;
    auto& sdk = hf::platform::CloudAnalyticsSdk::current();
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
    if (m_manager) m_manager->ResumeSession();
}

void CloudAnalyticsProvider::PauseSession() {
    CreateManagerIfNeeded();
    if (m_manager) m_manager->PauseSession();
}

void CloudAnalyticsProvider::AddEventString(hf::platform::CloudCustomEvent& customEvent, std::string name,
                                            std::string value) {
    // Starting at the current size makes putCloudText append, so fields already in the event are
    // kept.
    std::size_t n = customEvent.fields.size();
    putCloudText(customEvent, n, name, value);
}

void CloudAnalyticsProvider::Send(const AnalyticEvent& analyticEvent) {
    CreateManagerIfNeeded();
    if (!m_manager) return;
    assignText(m_event.name, analyticEvent.Name);
    // Counts fields, not attributes: a long text adds several, and a text without a name adds
    // none.
    std::size_t n = 0;
    for (const auto& attribute : analyticEvent.Attributes) {
        // Plain references: clang 14 cannot capture structured bindings.
        const auto& k = attribute.first;
        const auto& v = attribute.second;
        // Numbers go as double, the rest as text through putCloudText, which sees to empty and
        // long values.
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::string>)
                    putCloudText(m_event, n, k, x);
                else if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t> ||
                                   std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::uint16_t> ||
                                   std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t> ||
                                   std::is_floating_point_v<T>)
                    putAt(m_event.fields, n++, k, double(x));
                else
                    putCloudText(m_event, n, k, hf::platform::scalarText(x));
            },
            v);
    }
    // m_event is reused between events, so leftovers of a longer one must go before it is
    // recorded.
    truncateList(m_event.fields, n);
    m_manager->RecordEvent(m_event);
}

void CloudAnalyticsProvider::MonetisationEvent(const std::string& type, float price,
                                               const std::string& currency_code,
                                               const std::string& formatted_price, int quantity,
                                               const TransactionData* transactionData) {
    (void)transactionData;
    CreateManagerIfNeeded();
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
    // A missing resource is not logged: the config keeps its defaults and the caller learns of it
    // from the result.
    if (!text) return false;
    // The last argument turns exceptions off, so malformed text gives a discarded document, which
    // the next test catches together with valid JSON that is not an object.
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        engine::Log::error("[Analytics] " + std::string(resourceName) +
                           " is not a JSON object; defaults kept");
        return false;
    }
    // Describe calls back once per field, and this visitor looks each one up in the document. A
    // local struct cannot use the function's variables, so it is handed pointers to them below.
    struct Reader : Tavlin::Core::ConfigFieldVisitor {
        const nlohmann::json* doc = nullptr;
        std::string_view resource;
        void Visit(const Tavlin::Core::ConfigField& f) override {
            auto it = doc->find(f.name);
            // Keys missing from the document leave the field at its default without a message, as
            // do fields that are not simple.
            if (it == doc->end() || !f.IsSimple()) return;
            // dump() would leave the quotes around a string, so strings are taken directly; a
            // number or flag is dumped to text such as 5 or true.
            const std::string value = it->is_string() ? it->get<std::string>() : it->dump();
            // The visitor interface hands fields over as const, yet setting the value is the
            // purpose here. A value that does not read is logged and the other fields are still
            // visited.
            if (!const_cast<Tavlin::Core::ConfigField&>(f).SetFromText(value))
                engine::Log::error("[Analytics] " + std::string(resource) + ": " + f.name +
                                   " does not read as " + "its kind; default kept");
        }
    } reader;
    reader.doc = &doc;
    reader.resource = resourceName;
    config.Describe(reader);
    // True means the document was read, not that each field was set: fields that failed have only
    // been logged.
    return true;
}

}  // namespace Tavlin::Analytics
