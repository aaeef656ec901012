#pragma once
// The maker's extras on the app root object (kept across scenes): the more-games page, the
// maker's account page and the game's social page, the score brag, the cross-promotion's pause
// and resume for the menus, and the backend's Android host helper.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace Tavlin::Ombrel {
class OmbrelAppHost;
}

class script_orvekExtras : public engine::Behaviour {
    HF_BEHAVIOUR(script_orvekExtras, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnUserLoggedIn), HF_METHOD(TestMessage))

  public:
    script_orvekExtras();
    ~script_orvekExtras() override;

    void awake() override;
    void start() override;

    // Opens the maker's more-games page (the store variant by the freemium switch).
    void LaunchMoreGames();
    // Opens the maker's account page on the short-message network.
    void FollowTavlinOnTwitter();
    // Opens the game's page on the social network.
    void LikeUsOnFacebook();
    // The social plug-in on this object brags the score.
    void PostScoreToFacebook(int score);
    void OnUserLoggedIn(const std::string& id);
    bool IsOmbrelLoggedIn() const { return userID != -1; }
    // Holds the cross-promotion page back (the first-boot menu, as it prepares the game).
    void PrepCrossPromo();
    // Shows the cross-promotion page once it has loaded (the main menu, as it initialises).
    void CheckCrossPromoReady();
    // Never true: the page is closed by its own button.
    bool IsCrossPromoShowing() const { return false; }
    void StopCrossPromo();
    void OnCrossPromoStarted();
    void TestMessage(const std::string& input);

    // The more-games page and the social page when the settings give none of the maker's hosts.
    std::string facebookPageUrl = "https://social.example.com/hollowfield";

    std::unique_ptr<Tavlin::Ombrel::OmbrelAppHost> ombrel;
    std::int64_t userID = -1;

    int prepCalls = 0;
    int readyChecks = 0;
    int moreGamesCalls = 0;
    std::vector<int> postedScores;
};
