/*
 * Passes the menus' ad calls on to the script_adManager component and counts those calls on the
 * way. The component shares an object with the advertising facade, so a call made before the
 * facade exists ends at a null check. Banner requests go through two sets of checks: device,
 * connection and mission level in the static front, then the ads-off state in the component. That
 * state is read from the player profile in awake, in start and again whenever the profile reloads.
 * Offer-wall credits take the other direction, from the facade's event through the component to
 * the perk manager.
 */
#include "engagement/AdManager.h"

#include <cmath>

#include "core/Hollowfield.h"
#include "core/util/AndroidTVHelpers.h"
#include "engagement/AdData.h"
#include "engine/AppInfo.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/StaticRegistry.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/perks/script_perkManager.h"
#include "store/Money.h"
#include "ui/UIHelpers.h"

namespace {
int s_stopCalls = 0;
int s_hideCalls = 0;
int s_bannerRequests = 0;
int s_showCalls = 0;

using Ads = Tavlin::Advertising::Advertising;

bool online() {
    return engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
}

// Without a goals manager the level counts as 0, so any positive numMissionsBeforeBannerAds keeps
// banners away.
int missionLevel() {
    const script_microgoalManager* goals = script_microgoalManager::instance();
    return goals ? goals->microgoalLevel : 0;
}
}  // namespace

// A counter added above needs its own line here, or its count survives the reset.
HF_STATIC_RESET(adManagerCalls) {
    s_stopCalls = 0;
    s_hideCalls = 0;
    s_bannerRequests = 0;
    s_showCalls = 0;
}

// ---- AdManager ----------------------------------------------------------------------------------

engine::GameObject* AdManager::_adManager() {
    Ads* ads = Ads::Instance();
    return ads ? &ads->gameObject() : nullptr;
}

script_adManager* AdManager::Manager() {
    engine::GameObject* object = _adManager();
    return object ? object->getComponent<script_adManager>() : nullptr;
}

void AdManager::ShowBannerAds() {
    // Counted before the checks, so the number says how often a banner was asked for, not how
    // often one was loaded.
    ++s_showCalls;
    if (AndroidTVHelpers::IsAndroidTV() || !online()) return;
    // With a threshold of 3, levels 0 to 2 stop here and level 3 goes on.
    if (missionLevel() < AdData::Get().numMissionsBeforeBannerAds) return;
    if (script_adManager* m = Manager()) m->ShowBannerAds();
}

void AdManager::HideBannerAds() {
    ++s_hideCalls;
    // Neither connection nor mission level is checked here, so a banner loaded while online can
    // still be taken down after the connection drops.
    if (AndroidTVHelpers::IsAndroidTV()) return;
    if (script_adManager* m = Manager()) m->HideBannerAds();
}

void AdManager::StopPreloadingAds() {
    ++s_stopCalls;
}

void AdManager::RequestAndPreloadBanners() {
    ++s_bannerRequests;
}

bool AdManager::AdsDisabled() {
    // Without the component the profile's flag is out of reach, and the root's freemium switch
    // alone decides; with no root either, ads count as enabled.
    if (script_adManager* m = Manager()) return m->AdsDisabled();
    const Hollowfield* root = Hollowfield::Instance();
    return root && root->deactivateFreemiumFeatures;
}

void AdManager::DisableAdsPurchased() {
    if (script_adManager* m = Manager()) m->DisableAdsPurchased();
}

void AdManager::ShowOfferWall() {
    Ads::ShowOfferwall();
}

int AdManager::StopPreloadingCalls() {
    return s_stopCalls;
}
int AdManager::HideBannerCalls() {
    return s_hideCalls;
}
int AdManager::BannerRequests() {
    return s_bannerRequests;
}
int AdManager::ShowBannerCalls() {
    return s_showCalls;
}

// ---- script_adManager ---------------------------------------------------------------------------

void script_adManager::awake() {
    gameObject().dontDestroyOnLoad();
    LoadProfileData();
}

void script_adManager::start() {
    engine::Log::info("Starting adManager");
    // Read again although awake did so: the profile may have changed in between, and the reloader
    // is registered just below.
    LoadProfileData();
    engine::Ref<script_adManager> self(this);
    reloader_ = PlayerProfile::AddReloader([self] {
        if (self) self->LoadProfileData();
    });
    credited_ = Ads::OfferwallAdCredited().add([self](int credits, int total) {
        if (self) self->OnOfferwallAdCredited(credits, total);
    });
    // Tells onDestroy that both tokens are real; a component destroyed before its start has
    // nothing to remove.
    listening_ = true;
}

void script_adManager::onDestroy() {
    if (!listening_) return;
    PlayerProfile::RemoveReloader(reloader_);
    Ads::OfferwallAdCredited().remove(credited_);
    listening_ = false;
}

void script_adManager::LoadProfileData() {
    using Id = PlayerProfile::CloudId;
    // Either condition is enough: a flag of 0 with two real-money purchases still turns the ads
    // off.
    adsDisabled =
        PlayerProfile::GetInt(Id::IAP_DISABLE_ADS) == 1 || PlayerProfile::GetInt(Id::RealMoneyPurchases) > 0;
}

bool script_adManager::AdsDisabled() const {
    const Hollowfield* root = Hollowfield::Instance();
    return adsDisabled || (root && root->deactivateFreemiumFeatures);
}

void script_adManager::ShowBannerAds() {
    if (!m_enableBanners || AdsDisabled()) return;
    currentbanner = Ads::LoadBanner(Tavlin::Advertising::Banner::AdPosition::Bottom,
                                    Tavlin::Advertising::Banner::AdSize::Size_320x50);
}

void script_adManager::HideBannerAds() {
    if (!m_enableBanners || !currentbanner) return;
    // Moving the pointer out empties the member before Destroy runs, so a second hide returns at
    // the check above.
    auto banner = std::move(currentbanner);
    banner->Destroy();
}

void script_adManager::DisableAdsPurchased() {
    if (auto banner = std::move(currentbanner)) banner->Destroy();
    adsDisabled = true;
    // Writing 1 to the profile makes the next LoadProfileData reach the same answer; setting the
    // member alone would be undone by a reload.
    PlayerProfile::SetInt(PlayerProfile::CloudId::IAP_DISABLE_ADS, 1);
    PlayerProfile::Save();
}

void script_adManager::OnOfferwallAdCredited(int credits, int totalCreditsEver) {
    (void)totalCreditsEver;  // every report credits what it carries
    engine::Log::info("Offerwall credited = " + std::to_string(credits));
    if (credits <= 0) {
        engine::Log::warning("[adManager] offer-wall credits of " + std::to_string(credits) +
                             " are not a whole positive number: nothing credited");
        return;
    }
    // Looked up before anything is paid, so a missing manager leaves no sound or counter change
    // behind.
    script_perkManager* perks = script_perkManager::instance();
    if (!perks) {
        engine::Log::error("[adManager] no perk manager: offer-wall credits of " + std::to_string(credits) +
                           " not paid");
        return;
    }
    perks->AddTokensEarned(credits, Money::Origin::Offer_Wall);
    perks->AwardTokens();
    if (engine::GameObject* sound = engine::GameObject::find("UIAudio/UIAudioPurchase"))
        if (auto* source = sound->getComponent<engine::AudioSource>()) source->play();
    UIHelpers::UpdateTokenCounter();
}

float script_adManager::GetScreenSize() const {
    const engine::EngineConfig& cfg = engine::Engine::current().config();
    const float w = float(cfg.screenWidth), h = float(cfg.screenHeight);
    // The diagonal in inches: 1080 by 1920 pixels is about 2203 along the diagonal, and at 440 dpi
    // that gives about 5.0.
    return std::sqrt(h * h + w * w) / cfg.screenDpi;
}
