#include "engagement/script_orvekExtras.h"

#include "core/util/Links.h"

void script_orvekExtras::LaunchMoreGames() {
    ++moreGamesCalls;
    Tavlin::Core::Links::Open(Tavlin::Core::Links::MoreGames());
}

void script_orvekExtras::LikeUsOnFacebook() {
    Tavlin::Core::Links::Open(facebookPageUrl);
}

void script_orvekExtras::FollowTavlinOnTwitter() {
    Tavlin::Core::Links::Open(accountPageUrl);
}
