#pragma once
// The maker's cross-promotion: once per start the service is asked which of the maker's other
// games to advertise (with session and device facts in the query); the page it names is loaded
// into a native web view and shown over the front end when the menus allow it. The id of the
// last promotion the player closed and the time of closing are kept in the key-value storage
// and sent with the next query.
//
// The query address is assembled in code: every value is percent-encoded, and only the ten
// placeholders of UrlOptions are filled, so a brace in configured text cannot change it. The
// page address of the reply must be https and from an allowed host.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/ConfigFields.h"
#include "core/util/Singleton.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace Tavlin::Core {
class WebView;
}

namespace Tavlin::CrossPromo {

class CrossPromo;

class CrossPromoConfig : public Tavlin::Core::ConfigAsset {
    HF_CONFIG_TYPE("Tavlin.CrossPromo.CrossPromoConfig")

  public:
    static constexpr std::string_view kPath = "/xpromo/?games[]=";

    // The service host with kPath.
    std::string UrlBase;
    std::string UrlOptions =
        "&sessions={0}&last_id={1}&platform={2}&hardware={3}&version={4}&resolution={5}x{6}"
        "&seconds_since_last={7}&os_version={8}&locale={9}&xpromo_version=2";
    // Hosts the promoted page may come from; empty: the service's own host.
    std::vector<std::string> PageHosts;

    // The query address for the promotion's state and the device facts.
    std::string GetUrl(const CrossPromo& crosspromo) const;
    // The same from given values (in placeholder order), for tests of the encoding.
    std::string Assemble(std::string_view appShortName, const std::vector<std::string>& values) const;
    bool IsAllowedPage(std::string_view url) const;

    void Describe(Tavlin::Core::ConfigFieldVisitor& fields) override;
};

// RFC 3986 percent-encoding: every byte but the unreserved characters.
std::string EscapeDataString(std::string_view text);

class CrossPromo : public Tavlin::Core::Singleton<CrossPromo> {
    HF_BEHAVIOUR(CrossPromo, engine::Behaviour)

  public:
    static constexpr std::string_view LastIdKey = "xp:li";
    static constexpr std::string_view LastTimeKey = "xp:lt";
    static constexpr std::size_t kMaxReplyBytes = 64 * 1024;

    CrossPromo();
    ~CrossPromo() override;

    std::int32_t PreviousPromo = 0;
    std::int64_t DiffTime = 0;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void Pause();
    void Resume();
    void Show();
    bool Ready() const;
    void Stop();
    void Restart();
    void OnApplicationPaused(bool appPaused);
    // UTC seconds since 1970, rounded to the nearest (halves to even).
    static std::int64_t GetCurrentTime();

    void OnWebViewLoaded(bool success);
    void OnWebViewClosed();

    bool IsPaused() const { return m_paused; }
    bool IsShown() const { return m_shown; }
    Tavlin::Core::WebView* WebView() const { return m_webView.get(); }
    std::int32_t LastPromoId() const { return m_lastPromoId; }
    const std::string& LastPromoUrl() const { return m_lastPromoUrl; }
    // Queries started (one per start step that reached the service).
    int Queries() const { return m_queries; }

  private:
    void StartStep();
    engine::Routine Query(std::string url, std::shared_ptr<CrossPromoConfig> config);

    bool m_paused = false;
    bool m_shown = false;
    std::unique_ptr<Tavlin::Core::WebView> m_webView;
    // A view the player closed, kept until its own close event has returned.
    std::unique_ptr<Tavlin::Core::WebView> m_closedView;
    std::int32_t m_lastPromoId = 0;
    std::string m_lastPromoUrl;
    int m_queries = 0;
    int m_generation = 0;
};

}  // namespace Tavlin::CrossPromo

namespace hf::engagement {
// The promotion when the deployment has a cross-promotion service (made on first use), else none.
Tavlin::CrossPromo::CrossPromo* crossPromo();
// Registers the configuration from the settings with the configuration manager (start-up).
void registerCrossPromoConfig();
}  // namespace hf::engagement
