#pragma once
// The --ads option of play and the session: how the ad network stand-in fills, and the lines
// that tell each ad shown.
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "app/Commands.h"
#include "platform/AdvertisingNetwork.h"

namespace hf::app {

struct AdsChoice {
    bool given = false;
    hf::platform::AdFill fill = hf::platform::AdFill::None;
    std::string word = "none";
};

// None with the reason in `error` for a word other than none, always or sometimes.
std::optional<AdsChoice> parseAds(const Options& opts, std::string& error);
// With --ads: the network fills as chosen, each ad shown is watched to its end, the results'
// video is taken when offered, and reachability is the connectivity stand-in's answer (told).
void applyAds(const AdsChoice& ads, std::ostream& out);
// One line per ad shown since `from`; how many.
int reportAds(std::ostream& out, std::size_t& from);
// ", 3 ads shown" for a count above 0, else nothing.
std::string adsShownText(int n);

}  // namespace hf::app
