/*
 * Counts each request to validate the ad SDK's integration, then passes it on only when an engine
 * exists to hold the current network.
 */
#include "engagement/AdMediation.h"

#include "engine/StaticRegistry.h"
#include "platform/AdvertisingNetwork.h"

namespace {
int s_validateCalls = 0;
}  // namespace

HF_STATIC_RESET(adMediationCalls) {
    s_validateCalls = 0;
}

void AdMediation::ValidateIntegration() {
    ++s_validateCalls;
    if (engine::Engine::hasCurrent()) hf::platform::AdNetwork::current().validateIntegration();
}

int AdMediation::ValidateIntegrationCalls() {
    return s_validateCalls;
}
