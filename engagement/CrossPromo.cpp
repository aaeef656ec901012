/*
 * Asks a server which promotion to show, loads its page in a web view and remembers which one the
 * player closed. StartStep reads the last id and time from storage, builds the query address and
 * starts Query, which checks the JSON reply and creates the view. The view's loaded event leads to
 * Show; its closed event stores the id and time that the next query sends. m_paused and m_shown
 * decide whether a loaded page may appear, and m_generation tells a waiting query that the object
 * was destroyed. The functions at the end connect all this to ExtrasSettings.
 */
#include "engagement/CrossPromo.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/app/Parameters.h"
#include "core/bridges/WebView.h"
#include "core/config/ConfigManager.h"
#include "core/storage/KeyValueStorage.h"
#include "core/util/Log.h"
#include "engagement/ExtrasReport.h"
#include "engagement/ExtrasSettings.h"
#include "engine/Clock.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Screen.h"

namespace Tavlin::CrossPromo {
namespace {

using Tavlin::Core::Storage::KeyValueStorage;
using Tavlin::Core::Storage::Value;

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// The host of an absolute address, lower-cased; empty when there is none.
std::string hostOf(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    std::string_view rest = url.substr(scheme + 3);
    // The path, query and fragment are cut off before the search for '@', so an '@' further along
    // the address does not matter.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (rest.find('@') != std::string_view::npos) return {};
    // Drops the port, so "a.example:8443" gives "a.example". A bracketed IPv6 address has colons
    // of its own and is left whole, port included.
    if (const std::size_t colon = rest.rfind(':');
        colon != std::string_view::npos && rest.find(']') == rest.npos)
        rest = rest.substr(0, colon);
    return lower(rest);
}

}  // namespace

// ---------------------------------------------------------------- the query address

std::string EscapeDataString(std::string_view text) {
    return engine::PercentEncode(text);
}

// A placeholder is exactly one digit in braces. With the values "3" and "a b", "s={0}&n={1}"
// becomes "s=3&n=a%20b". An index past the list, such as {7} here, adds nothing, while "{12}" is
// no placeholder and its braces are escaped as data.
std::string CrossPromoConfig::Assemble(std::string_view appShortName,
                                       const std::vector<std::string>& values) const {
    std::string url = UrlBase + EscapeDataString(appShortName);
    const std::string& f = UrlOptions;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '{' && i + 2 < f.size() && f[i + 1] >= '0' && f[i + 1] <= '9' && f[i + 2] == '}') {
            const std::size_t n = std::size_t(f[i + 1] - '0');
            if (n < values.size()) url += EscapeDataString(values[n]);
            // Skips the digit and the closing brace; the loop's own step passes the opening one.
            i += 2;
        } else if (c == '{' || c == '}' || static_cast<unsigned char>(c) <= 32 || c == 127 || c == '#') {
            // Not a placeholder: kept as data, so it cannot end or break the query.
            url += EscapeDataString(std::string_view(&f[i], 1));
        } else {
            url += c;
        }
    }
    return url;
}

std::string CrossPromoConfig::GetUrl(const CrossPromo& crosspromo) const {
    using Tavlin::Core::Parameters;
    // The position in this list is the number used in UrlOptions: {0} is the session count, {1}
    // the previous promo, {7} the seconds since it was closed and {9} the locale. Inserting an
    // entry shifts those after it, and one digit cannot reach past the tenth.
    const std::vector<std::string> values = {std::to_string(Parameters::SessionCount()),
                                             std::to_string(crosspromo.PreviousPromo),
                                             Parameters::OS(),
                                             Parameters::DeviceName(),
                                             Parameters::AppVersion(),
                                             std::to_string(engine::Screen::width()),
                                             std::to_string(engine::Screen::height()),
                                             std::to_string(crosspromo.DiffTime),
                                             Parameters::OsVersion(),
                                             Parameters::Locale()};
    return Assemble(Parameters::AppShortName(), values);
}

// The address form, length and characters are checked before the host. The host must match a
// listed name in full, ignoring case: with "a.example" listed, "shop.a.example" is refused.
// Without a list only the query server's own host passes.
bool CrossPromoConfig::IsAllowedPage(std::string_view url) const {
    if (!Tavlin::Core::WebView::IsAllowedAddress(url) || url.size() > 2048) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 32 || c == 127) return false;
    const std::string host = hostOf(url);
    if (host.empty()) return false;
    if (PageHosts.empty()) return host == hostOf(UrlBase);
    for (const std::string& allowed : PageHosts)
        if (host == lower(allowed)) return true;
    return false;
}

// PageHosts is not offered to the visitor; registerCrossPromoConfig fills it directly.
void CrossPromoConfig::Describe(Tavlin::Core::ConfigFieldVisitor& fields) {
    fields.Field("UrlBase", UrlBase);
    fields.Field("UrlOptions", UrlOptions);
}

// ---------------------------------------------------------------- the promotion

CrossPromo::CrossPromo() = default;
CrossPromo::~CrossPromo() = default;

void CrossPromo::awake() {
    gameObject().dontDestroyOnLoad();
}

void CrossPromo::start() {
    StartStep();
}

void CrossPromo::onDestroy() {
    // Changed before the views go, so a query still waiting for its reply finds a different number
    // and does not create a new view.
    ++m_generation;
    m_webView.reset();
    m_closedView.reset();
}

void CrossPromo::StartStep() {
    using Tavlin::Core::Parameters;
    if (Parameters::AppShortName().empty()) {
        engine::Log::warning(
            "Parameters.AppShortName not set for this project! CrossPromo will not work until this is "
            "fixed.");
        return;
    }
    auto config = Tavlin::Core::ConfigManager::Instance().GetConfig<CrossPromoConfig>();
    std::int32_t lastId = 0;
    std::int64_t lastTime = 0;
    // With nothing stored, or a value that does not convert, both count as 0; DiffTime is then the
    // whole current UTC time in seconds.
    const Value id = KeyValueStorage::GetValue(LastIdKey, Value(std::int32_t{0}));
    const Value time = KeyValueStorage::GetValue(LastTimeKey, Value(std::int64_t{0}));
    if (auto v = id.ToType<std::int32_t>()) lastId = *v;
    if (auto v = time.ToType<std::int64_t>()) lastTime = *v;
    // PreviousPromo and DiffTime must be set before GetUrl, which reads them from this object.
    PreviousPromo = lastId;
    DiffTime = GetCurrentTime() - lastTime;
    if (!config) {
        engine::Log::warning("Cross promo config not found. Add the cross promo config to the build config");
        return;
    }
    const std::string url = config->GetUrl(*this);
    // The query carries device facts: its values stay out of the log.
    Tavlin::Core::Log::Debug("CrossPromo: url=" + url);
    ++m_queries;
    startRoutine(Query(url, config), "CrossPromoQuery");
}

// The parameters are taken by value because the coroutine outlives the StartStep call; references
// to its locals would dangle after the first wait.
engine::Routine CrossPromo::Query(std::string url, std::shared_ptr<CrossPromoConfig> config) {
    const int generation = m_generation;
    auto reply = engine::HttpService::current().get(url);
    while (!reply->isDone()) co_await engine::nextFrame();
    if (generation != m_generation) co_return;
    if (!reply->error().empty()) {
        engine::Log::warning("CrossPromo: the query failed: " + reply->error());
        co_return;
    }
    if (reply->text().empty() || reply->text().size() > kMaxReplyBytes) co_return;
    // Parsed with exceptions off: malformed text gives a discarded value, which fails the object
    // test below. The expected shape is {"ResponseObject": {"id": 42, "url": "..."}}, and a reply
    // of another shape ends the query quietly.
    const nlohmann::json doc = nlohmann::json::parse(reply->text(), nullptr, false);
    if (!doc.is_object()) co_return;
    auto response = doc.find("ResponseObject");
    if (response == doc.end() || !response->is_object()) co_return;
    auto id = response->find("id");
    auto page = response->find("url");
    if (id == response->end() || !id->is_number() || page == response->end() || !page->is_string()) co_return;
    const double number = id->get<double>();
    // Checked before the conversion, since an out-of-range or non-finite number has no valid int32
    // value. 2147483648 is refused, while 41.6 passes and is rounded to 42.
    if (!std::isfinite(number) || number < double(std::numeric_limits<std::int32_t>::min()) ||
        number > double(std::numeric_limits<std::int32_t>::max()))
        co_return;
    const std::string pageUrl = page->get<std::string>();
    if (!config->IsAllowedPage(pageUrl)) {
        engine::Log::warning("CrossPromo: the page address is refused (https from an allowed host only)");
        co_return;
    }
    m_lastPromoId = std::int32_t(std::lround(number));
    m_lastPromoUrl = pageUrl;
    m_webView = std::make_unique<Tavlin::Core::WebView>("CrossClose", "", false);
    // Both handlers are attached before Load, so an early event is not missed. They capture this,
    // which works because the object owns the view and releases it in onDestroy.
    m_webView->WebViewLoaded.add([this](bool ok) { OnWebViewLoaded(ok); });
    m_webView->WebViewClosed.add([this] { OnWebViewClosed(); });
    m_webView->Load(m_lastPromoUrl);
    Tavlin::Core::Log::Debug("Loading CrossPromo " + std::to_string(m_lastPromoId));
    m_shown = false;
    hf::engagement::reportExtras("cross-promotion: page " + std::to_string(m_lastPromoId) + " loading from " +
                                 hostOf(m_lastPromoUrl));
}

void CrossPromo::Pause() {
    m_paused = true;
}

void CrossPromo::Resume() {
    m_paused = false;
    // A page that finished loading during the pause was held back by Show, so it is tried again
    // here.
    Show();
}

void CrossPromo::Show() {
    // Show is reached from the loaded event and from Resume; whichever comes last brings the page
    // up, and m_shown keeps it from being shown twice.
    if (m_paused || m_shown) return;
    if (!Ready()) return;
    m_webView->Show();
    m_shown = true;
    hf::engagement::reportExtras("cross-promotion: page " + std::to_string(m_lastPromoId) + " shown");
}

bool CrossPromo::Ready() const {
    return m_webView && m_webView->Loaded();
}

// Writes no id or time itself; OnWebViewClosed does that for a page the player closes.
void CrossPromo::Stop() {
    if (m_webView) m_webView->Hide();
    m_shown = false;
    m_webView.reset();
    m_closedView.reset();
}

void CrossPromo::Restart() {
    Stop();
    StartStep();
}

void CrossPromo::OnApplicationPaused(bool appPaused) {
    if (appPaused) return;
    // On return to the foreground a loaded page is kept and a paused promotion is left alone.
    // Otherwise a restart reads the stored values again and sends a new query.
    if (Ready() || m_paused) return;
    Restart();
}

std::int64_t CrossPromo::GetCurrentTime() {
    // Whole UTC seconds, rounded to nearest. The same value is stored on close and subtracted at
    // the next start, so changing the unit would upset times already stored.
    return std::int64_t(std::nearbyint(engine::Clock::utcSeconds()));
}

void CrossPromo::OnWebViewLoaded(bool success) {
    if (success)
        Show();
    else
        hf::engagement::reportExtras("cross-promotion: page " + std::to_string(m_lastPromoId) +
                                     " did not load");
}

void CrossPromo::OnWebViewClosed() {
    // A close event for a page that was not on screen does not count as seen and stores nothing.
    if (!m_shown) return;
    // The view raised this event: it goes at the end of the frame, not inside its own call.
    if (m_webView) m_webView->Hide();
    m_shown = false;
    // The move keeps the view alive beyond this handler and leaves m_webView null, so Ready turns
    // false and the next return to the foreground asks for a new promotion.
    m_closedView = std::move(m_webView);
    KeyValueStorage::SetValue(std::string(LastIdKey), Value(m_lastPromoId));
    KeyValueStorage::SetValue(std::string(LastTimeKey), Value(GetCurrentTime()));
    hf::engagement::reportExtras("cross-promotion: page " + std::to_string(m_lastPromoId) +
                                 " closed by the player; the next query names it");
}

}  // namespace Tavlin::CrossPromo

namespace hf::engagement {

Tavlin::CrossPromo::CrossPromo* crossPromo() {
    // Without cross-promotion settings the answer is null before Instance is even asked.
    if (!ExtrasSettings::Current().crossPromo) return nullptr;
    return Tavlin::CrossPromo::CrossPromo::Instance();
}

void registerCrossPromoConfig() {
    const auto& settings = ExtrasSettings::Current().crossPromo;
    if (!settings) return;
    auto config = std::make_shared<Tavlin::CrossPromo::CrossPromoConfig>();
    // Trailing slashes are stripped from this copy, so a host written with or without them gives
    // the same UrlBase.
    std::string host = settings->host;
    while (!host.empty() && host.back() == '/') host.pop_back();
    config->UrlBase = host + std::string(Tavlin::CrossPromo::CrossPromoConfig::kPath);
    // May be empty; IsAllowedPage then falls back to the host in UrlBase.
    config->PageHosts = settings->pageHosts;
    Tavlin::Core::ConfigManager::Instance().SetConfig(config);
}

}  // namespace hf::engagement
