/*
 * Turns the --ads option into a choice, applies it to the process-wide ad network and puts the ads
 * shown since the last look into words. Parsing changes nothing; applying changes the shared
 * network, the results' video setting and the reported reachability, so it belongs before the play
 * whose ads are to be told. Reporting walks the network's own list from a position the caller
 * keeps, and its count can go straight to adsShownText.
 */
#include "app/Ads.h"

#include "app/RunStory.h"
#include "core/bridges/NetworkState.h"
#include "engine/AppInfo.h"
#include "progression/results/ResultsPlayback.h"

namespace hf::app {

std::optional<AdsChoice> parseAds(const Options& opts, std::string& error) {
    using hf::platform::AdFill;
    AdsChoice c;
    c.given = opts.flag("--ads");
    c.word = opts.value("--ads", "none");
    if (c.word == "none")
        c.fill = AdFill::None;
    else if (c.word == "always")
        c.fill = AdFill::Always;
    else if (c.word == "sometimes")
        c.fill = AdFill::Sometimes;
    else {
        error = "--ads must be none, always or sometimes";
        return std::nullopt;
    }
    return c;
}

void applyAds(const AdsChoice& ads, std::ostream& out) {
    // The default choice None is not applied: without the option the network, the video setting
    // and reachability keep what they had.
    if (!ads.given) return;
    hf::platform::AdNetwork& network = hf::platform::AdNetwork::current();
    network.fill = ads.fill;
    network.endShownAdsByThemselves = true;
    hf::progression::setWatchResultsVideo(true);
    const bool online = Tavlin::Core::NetworkState::CurrentState() == Tavlin::Core::NetworkStatus::Online;
    engine::AppInfo::current().internetReachability =
        online ? engine::NetworkReachability::ViaLocalArea : engine::NetworkReachability::NotReachable;
    out << "ads: the network fills " << ads.word << "; the connectivity stand-in reports "
        << (online ? "online" : "offline") << "\n";
}

int reportAds(std::ostream& out, std::size_t& from) {
    const hf::platform::AdNetwork* network = hf::platform::AdNetwork::find();
    if (!network) return 0;
    int n = 0;
    // The caller's `from` ends at the size of the list, so the next call tells only newer ads:
    // with 2 told and 5 shown, three lines are written, 3 is returned and `from` becomes 5.
    for (; from < network->shown.size(); ++from, ++n) {
        const hf::platform::AdNetwork::Shown& ad = network->shown[from];
        out << "  ad: " << ad.kind << " at " << ad.placement << ", reward "
            << (ad.reward.empty() ? std::string("none") : ad.reward) << "\n";
    }
    return n;
}

std::string adsShownText(int n) {
    if (n <= 0) return {};
    return ", " + grouped(n) + (n == 1 ? " ad shown" : " ads shown");
}

}  // namespace hf::app
