#pragma once
// The advertising mediation SDK. No ad network exists here; the integration checks asked for are
// counted.
class AdMediation {
  public:
    // Asks the SDK to check its integration (adapters, manifest) and log the outcome.
    static void ValidateIntegration();
    static int ValidateIntegrationCalls();
};
