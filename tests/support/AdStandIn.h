#pragma once
// The ad layer as it is once start-up has finished: the facade with its provider, the session
// started, the interstitial pacing listening, and the network stand-in filling as asked.
#include "engagement/AdSettings.h"
#include "engagement/InterstitialManager.h"
#include "platform/Advertising.h"
#include "platform/AdvertisingNetwork.h"

namespace hftest {

inline hf::platform::AdNetwork& startAds(hf::platform::AdFill fill = hf::platform::AdFill::Always) {
    using Tavlin::Advertising::Advertising;
    hf::platform::AdNetwork& network = hf::platform::AdNetwork::current();
    network.fill = fill;
    if (!Advertising::Instance()) hf::engagement::makeAdvertisingObject();
    Advertising::Instance()->Initialise();
    Advertising::IsInitialised = true;
    Advertising::StartSession();
    InterstitialManager::Init();
    return network;
}

inline bool videoShowing() {
    return !hf::platform::AdNetwork::current().openVideo.empty();
}

}  // namespace hftest
