#pragma once
// Banners and ad preloading. Nothing is shown here; the calls are counted.
class AdManager {
  public:
    static void StopPreloadingAds();
    static void HideBannerAds();
    static void RequestAndPreloadBanners();
    static void ShowBannerAds();
    // Ads bought off: the profile's IAP_DISABLE_ADS is set to 1 and saved.
    static void DisableAdsPurchased();
    static int ShowBannerCalls();
    static int BannerRequests();
    static int StopPreloadingCalls();
    static int HideBannerCalls();
};
