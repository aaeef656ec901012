#pragma once
// The glue for a browser build inside the social network's page: the banner and page functions
// it injects, pop-up windows it opens, and the player's "third_party_id". Made on first use of
// Instance() on a persistent object "_FacebookPlatform".
#include <functional>
#include <map>
#include <string>

#include "engine/Object.h"

class FacebookPlatform : public engine::Behaviour {
    HF_BEHAVIOUR(FacebookPlatform, engine::Behaviour)
    HF_METHODS(HF_METHOD(MessageFromPlayer), HF_METHOD(OnWindowClose), HF_METHOD(PopupsBlocked),
               HF_METHOD(OnWindowResized))

    static FacebookPlatform& Instance();
    static engine::Ref<FacebookPlatform> _instance;

    std::function<void()> OnFinishedProfileLoad;
    std::string ThirdPartyID;
    bool WaitingOnProfile = false;
    int BannerWidth = 728;
    int BannerHeight = 90;
    std::string BannerlinkURL = "https://social.example.com/hollowfield";
    // The browser build's asset host (a setting).
    std::string assetHost = "https://cdn.example.com/hollowfield";
    int MinResWidth = 720;
    int MinResHeight = 480;
    std::string m_backgroundImgURL;
    std::string m_bannerImgURL;
    int aspectW = 16;
    int aspectH = 10;

    void awake() override;

    // Opens a centred pop-up on the address with the form data as a query: keys and values
    // percent-encoded, "?" (or "&" after an existing query) before the first pair.
    void WindowOpenURL(const std::string& url, const std::string& windowName,
                       const std::map<std::string, std::string>& formData, int width, int height);
    void SetGameFrameVisibility(bool visible);
    void PopupsBlocked(const std::string& error);
    void FinishedProfileLoad();
    void CanvasResize();
    void CalculateAspectRatio();
    void MessageFromPlayer(const std::string& msg);
    void OnWindowResized();
    void OnWindowClose(const std::string& id);

    // The address WindowOpenURL opens.
    static std::string WithFormData(const std::string& url,
                                    const std::map<std::string, std::string>& formData);
};
