#include "engagement/SocialUpsellManager.h"

#include "engine/StaticRegistry.h"

namespace {
SocialUpsellManager& single() {
    static SocialUpsellManager m;
    return m;
}
}  // namespace

HF_STATIC_RESET(socialUpsell) {
    single() = SocialUpsellManager{};
}

SocialUpsellManager& SocialUpsellManager::Instance() {
    return single();
}
