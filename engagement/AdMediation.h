#pragma once
// The game's calls straight to the ad-mediation SDK (the stand-in in platform/AdvertisingNetwork.h).
class AdMediation {
  public:
    // Asks the SDK to check its integration (adapters, manifest) and log the outcome.
    static void ValidateIntegration();
    static int ValidateIntegrationCalls();
};
