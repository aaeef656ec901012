/*
 * Steps a booted client until its backend inbox has arrived, and turns the offers and rules found
 * then into JSON. The three functions hand nothing to each other: UseBackendConfig fills the
 * process-wide current settings, WaitForInbox drives frames while the managers log in and load,
 * and LiveOffersJson reads the store, popup and ad singletons as they stand. So LiveOffersJson,
 * called before the wait has succeeded, reports whatever those singletons hold at that moment.
 */
#include "app/OnlineBoot.h"

#include "backend/BackendSettings.h"
#include "backend/OmbrelManager.h"
#include "backend/OmbrelMessage.h"
#include "backend/PayloadDownloader.h"
#include "backend/Zentro.h"
#include "core/app/Managers.h"
#include "engagement/AdData.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "store/CoinStorePopup.h"
#include "store/DonationsData.h"
#include "store/SpecialsData.h"
#include "ui/popups/PopupConfigManager.h"

namespace hf::app {

bool UseBackendConfig(const Options& opts, std::string& error) {
    if (opts.backendConfig.empty()) return true;
    const hf::backend::SettingsLoad load = hf::backend::LoadBackendSettings(opts.dataDir, opts.backendConfig);
    // A load without error text but also without settings fails too, with "none" as its reason.
    // The current settings are replaced after this test, so a failed load leaves the earlier ones
    // in place.
    if (!load.error.empty() || !load.settings) {
        error = "backend settings " + load.path + ": " + (load.error.empty() ? "none" : load.error);
        return false;
    }
    hf::backend::BackendSettings::SetCurrent(load.settings);
    return true;
}

bool WaitForInbox(engine::Engine& eng, std::chrono::milliseconds wallLimit) {
    const auto end = std::chrono::steady_clock::now() + wallLimit;
    auto done = [] {
        // Looked up again on each poll, because the managers may appear while frames are stepped.
        // No Zentro means not done yet, while no downloader means nothing to wait for. A load that
        // completed without success does not end the wait.
        const Zentro* z = hf::core::manager<Zentro>();
        const PayloadDownloader* downloads = PayloadDownloader::Instance();
        return z && z->inboxLoad && z->inboxLoad->IsComplete && z->inboxLoad->IsSuccessful &&
               (!downloads || downloads->runningRoutines() == 0);
    };
    // A client that found no backend says so once: no need to wait out the limit.
    auto unreached = [] {
        const Zentro* z = hf::core::manager<Zentro>();
        const auto* manager = hf::core::manager<Tavlin::Ombrel::OmbrelManager>();
        return (z && z->offlineWarned) || (manager && !manager->LastHandshakeFailure().empty());
    };
    while (!done()) {
        // The limit is wall time, not game time. Since done() is asked first, an inbox already
        // loaded gives true even with a limit of 0.
        if (std::chrono::steady_clock::now() > end || unreached()) return false;
        eng.step();
        if (auto* http = eng.findService<engine::HttpService>()) http->waitForActivity(5);
    }
    return true;
}

namespace {
using Json = nlohmann::ordered_json;

template <class Offer>
Json offerJson(const Offer* offer) {
    if (!offer) return nullptr;
    return Json{{"id", offer->SetId}, {"ends_ms", offer->expiryMillis}};
}
}  // namespace

nlohmann::ordered_json LiveOffersJson() {
    Json rareSet = offerJson(SpecialsData::Instance().ActiveRareSet());
    // Members are added just when a set is live: indexing a JSON null by key would turn it into an
    // object, and "rare_set" should stay null without an offer.
    if (const RareSetData* set = SpecialsData::Instance().ActiveRareSet()) {
        rareSet["promo"] = set->isPromo;
        rareSet["splash_screen_override"] = SpecialsData::Instance().SplashScreenOverride;
    }
    // Starts as an object so that no popup rules print as {} and not as null.
    Json rules = Json::object();
    if (const PopupConfigManager* popups = PopupConfigManager::ForAppRoot())
        for (const auto& [name, c] : popups->configs)
            rules[name] = Json{{"prereq_games", c.prereqGames},
                               {"games_between", c.gamesBetween},
                               {"max_views", c.maxViews}};
    const AdData& ads = AdData::Get();
    return Json{{"rare_set", rareSet},
                {"donation", offerJson(DonationsData::Instance().ActiveDonation())},
                {"coin_store_sale",
                 {{"on_special", CoinStorePopup::IsOnSpecial},
                  {"banner",
                   CoinStorePopup::saleTexture ? Json(CoinStorePopup::saleTexture->name()) : Json(nullptr)}}},
                {"popup_rules", rules},
                {"ads",
                 {{"missions_before_banner_ads", ads.numMissionsBeforeBannerAds},
                  {"missions_before_Interstitials", ads.numMissionsBeforeInterstitials},
                  {"time_between_interstitials", ads.timeBetweenInterstitials},
                  {"games_between_interstitials", ads.gamesBetweenInterstitials},
                  {"watchVideoReward", ads.watchVideoReward},
                  {"watchVideoPerkReward", ads.watchVideoPerkReward},
                  {"runVideoRewardMultiplier", ads.runVideoRewardMultiplier},
                  {"IVIMultiplierStartLevel", ads.IVIMultiplierStartLevel}}}};
}

}  // namespace hf::app
