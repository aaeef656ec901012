#pragma once
// Banners, the ads-off state and the offer wall, as the menus ask for them. AdManager is the
// static front; script_adManager, on the advertising facade's object, keeps the current banner
// and the ads-disabled flag and turns offer-wall credits into coins.
#include <memory>
#include <string>

#include "core/profile/PlayerProfile.h"
#include "engine/Object.h"
#include "platform/Advertising.h"

class script_adManager;

class AdManager {
  public:
    // The facade's object; null before the ad layer exists.
    static engine::GameObject* _adManager();
    static script_adManager* Manager();

    // The bottom banner, from mission level AdData::numMissionsBeforeBannerAds, online, not on a TV.
    static void ShowBannerAds();
    static void HideBannerAds();
    // Hooks at a run's start and on the way back to the menus; they load and stop nothing.
    static void StopPreloadingAds();
    static void RequestAndPreloadBanners();
    static bool AdsDisabled();
    // A purchase removed the ads.
    static void DisableAdsPurchased();
    static void ShowOfferWall();

    // How often the hooks were called (the menus' tests read them).
    static int ShowBannerCalls();
    static int BannerRequests();
    static int StopPreloadingCalls();
    static int HideBannerCalls();
};

class script_adManager : public engine::Behaviour {
    HF_BEHAVIOUR(script_adManager, engine::Behaviour)

    bool adsDisabled = false;
    std::shared_ptr<Tavlin::Advertising::Banner> currentbanner;
    bool m_enableBanners = true;
    std::string _banner_status;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void LoadProfileData();
    bool AdsDisabled() const;
    void ShowBannerAds();
    void HideBannerAds();
    void StopPreloadingAds() {}
    void RequestAndPreloadBanners() {}
    void DisableAdsPurchased();
    // Credits a whole positive number of coins through the coin facade; anything else is logged
    // and credits nothing.
    void OnOfferwallAdCredited(int credits, int totalCreditsEver);
    float GetScreenSize() const;
    const std::string& getBannerStatus() const { return _banner_status; }

  private:
    PlayerProfile::ReloaderToken reloader_ = 0;
    engine::EventToken credited_ = 0;
    bool listening_ = false;
};
