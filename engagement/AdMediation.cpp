#include "engagement/AdMediation.h"

#include "engine/StaticRegistry.h"

namespace {
int s_validateCalls = 0;
}  // namespace

HF_STATIC_RESET(adMediationCalls) {
    s_validateCalls = 0;
}

void AdMediation::ValidateIntegration() {
    ++s_validateCalls;
}

int AdMediation::ValidateIntegrationCalls() {
    return s_validateCalls;
}
