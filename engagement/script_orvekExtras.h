#pragma once
// The maker's extras on the app root object: the cross-promotion page, the more-games page and
// the social page. No cross-promotion service exists here: the calls are counted and the pages
// open through the link seam.
#include <string>
#include <vector>

#include "engine/Object.h"

class script_orvekExtras : public engine::Behaviour {
    HF_BEHAVIOUR(script_orvekExtras, engine::Behaviour)

    // Asks the cross-promotion page to load.
    void PrepCrossPromo() { ++prepCalls; }
    // Shows the cross-promotion page once it has loaded.
    void CheckCrossPromoReady() { ++readyChecks; }
    // Opens the maker's more-games page.
    void LaunchMoreGames();
    // Opens the maker's account page on the short-message network.
    void FollowTavlinOnTwitter();
    // Opens the game's page on the social network.
    void LikeUsOnFacebook();
    // Posts a score to the social network; with no network the posts are recorded.
    void PostScoreToFacebook(int score) { postedScores.push_back(score); }

    std::string facebookPageUrl = "https://social.example.com/hollowfield";
    std::string accountPageUrl = "https://microblog.example.com/tavlin";
    int prepCalls = 0;
    int readyChecks = 0;
    int moreGamesCalls = 0;
    std::vector<int> postedScores;
};
