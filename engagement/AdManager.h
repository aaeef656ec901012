#pragma once
// Banners and ad preloading. Nothing is shown here; the calls are counted.
class AdManager {
  public:
    static void StopPreloadingAds();
    static void HideBannerAds();
    static void RequestAndPreloadBanners();
    static void ShowBannerAds();
    static int ShowBannerCalls();
    static int BannerRequests();
    static int StopPreloadingCalls();
    static int HideBannerCalls();
};
