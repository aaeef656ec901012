#pragma once
// The purchase managers on the app root object. This first form has no billing: enabling the
// Google Play manager records that its billing set-up started.
#include <string>
#include <string_view>

#include "engine/Object.h"

// The base through which every subsystem reaches purchases.
class PurchaseManager : public engine::Behaviour {
    HF_BEHAVIOUR(PurchaseManager, engine::Behaviour)

    // The platform key of this build; the store tables' product ids are read under it.
    static constexpr std::string_view kDefaultPlatformKey = "google_play_purchase_id";
    std::string weaponPurchaseDataXMLID{kDefaultPlatformKey};
    // The start of every full store product id; the tables hold the codes that follow it.
    static constexpr std::string_view kDefaultProductPrefix = "com.hollowfield.";
    std::string productPrefix{kDefaultProductPrefix};
};

class GooglePlayPurchaseManager : public PurchaseManager {
    HF_BEHAVIOUR(GooglePlayPurchaseManager, PurchaseManager)

    void onEnable() override { ++billingSetups; }

    // Times its billing set-up was started.
    int billingSetups = 0;
};

// The social network's purchase manager: empty; the app root destroys it.
class FacebookPurchaseManager : public PurchaseManager {
    HF_BEHAVIOUR(FacebookPurchaseManager, PurchaseManager)
};
