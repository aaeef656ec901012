/*
 * Turns calls from menus and game code into opened links, plug-in calls and cross-promotion
 * control. Links are chosen on each call from the current extras settings, with a fallback or an
 * early return when the setting is empty. The methods that pause, resume or stop the
 * cross-promotion fetch it anew and do nothing without one.
 */
#include "engagement/script_orvekExtras.h"

#include <charconv>

#include "backend/BackendSettings.h"
#include "backend/OmbrelManager.h"
#include "core/Hollowfield.h"
#include "core/util/Links.h"
#include "core/util/Log.h"
#include "engagement/AdManager.h"
#include "engagement/CrossPromo.h"
#include "engagement/ExtrasSettings.h"
#include "engagement/FacebookPhotos.h"
#include "engagement/FacebookPlugin.h"
#include "engine/Log.h"
#include "engine/ui/SpriteUIManager.h"

// Both are defaulted here because the header only forward-declares OmbrelAppHost, and unique_ptr
// needs the complete type to delete it.
script_orvekExtras::script_orvekExtras() = default;
script_orvekExtras::~script_orvekExtras() = default;

void script_orvekExtras::awake() {
    gameObject().dontDestroyOnLoad();
    // The host helper talks to the backend's production address: only a deployment with one.
    if (const auto* backend = hf::backend::BackendSettings::Current(); backend && !backend->serverUrl.empty())
        ombrel = std::make_unique<Tavlin::Ombrel::OmbrelAppHost>("Hollowfield", backend->serverUrl, "QX");
}

void script_orvekExtras::start() {
    Tavlin::Core::Log::Debug("Starting orvekExtras, will init XPromo");
    // -1 is what IsOmbrelLoggedIn reads as logged out, so a login counts only if it arrives after
    // start.
    userID = -1;
    if (!getComponent<FacebookPhotos>()) gameObject().addComponent<FacebookPhotos>();
}

void script_orvekExtras::LaunchMoreGames() {
    ++moreGamesCalls;
    const auto& settings = hf::engagement::ExtrasSettings::Current();
    if (settings.moreGamesHost.empty()) {
        Tavlin::Core::Links::Open(Tavlin::Core::Links::MoreGames());
        return;
    }
    const Hollowfield* root = Hollowfield::Instance();
    // Without a root object this is false, and the android page is opened.
    const bool amazon = root && root->deactivateFreemiumFeatures;
    Tavlin::Core::Links::Open(settings.moreGamesHost +
                              (amazon ? "/moregames/amazon?games=qx" : "/moregames/android?games=qx"));
}

void script_orvekExtras::FollowTavlinOnTwitter() {
    const auto& settings = hf::engagement::ExtrasSettings::Current();
    if (settings.accountPage.empty()) {
        engine::Log::info("orvekExtras: no account page in the settings");
        return;
    }
    Tavlin::Core::Links::Open(settings.accountPage);
}

void script_orvekExtras::LikeUsOnFacebook() {
    Tavlin::Core::Log::Debug("Executing script_orvekExtras.LikeUsOnFacebook() ...");
    const auto& settings = hf::engagement::ExtrasSettings::Current();
    Tavlin::Core::Links::Open(settings.linkHost.empty() ? facebookPageUrl
                                                        : settings.linkHost + "/qx/facebook");
    Tavlin::Core::Log::Debug("Finished script_orvekExtras.LikeUsOnFacebook()");
}

void script_orvekExtras::PostScoreToFacebook(int score) {
    // Recorded first, so the score is kept even when the object has no plug-in.
    postedScores.push_back(score);
    if (auto* plugin = getComponent<FacebookPlugin>()) plugin->Brag(score);
}

void script_orvekExtras::OnUserLoggedIn(const std::string& id) {
    Tavlin::Core::Log::Debug("Received Ombrel user id: " + id);
    if (id.empty()) return;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), value);
    // The whole text must be a number that fits 64 bits: "12a" parses as 12 but stops before the
    // "a", so userID keeps its earlier value. An overflowing number sets ec and is ignored too.
    if (ec == std::errc{} && end == id.data() + id.size()) userID = value;
}

void script_orvekExtras::PrepCrossPromo() {
    ++prepCalls;
    if (auto* promo = hf::engagement::crossPromo()) promo->Pause();
}

void script_orvekExtras::CheckCrossPromoReady() {
    ++readyChecks;
    auto* promo = hf::engagement::crossPromo();
    // Nothing is remembered when the page isn't ready, so a caller has to check again later.
    if (promo && promo->Ready()) promo->Resume();
}

void script_orvekExtras::StopCrossPromo() {
    if (auto* promo = hf::engagement::crossPromo()) promo->Stop();
}

void script_orvekExtras::OnCrossPromoStarted() {
    Tavlin::Core::Log::Debug("Cross promo started");
    AdManager::HideBannerAds();
    if (auto* ui = engine::SpriteUIManager::find()) ui->lockInput();
}

void script_orvekExtras::TestMessage(const std::string& input) {
    Tavlin::Core::Log::Debug("TestMessage called with " + input);
}
