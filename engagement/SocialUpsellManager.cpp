#include "engagement/SocialUpsellManager.h"

#include <cmath>

#include "core/profile/PlayerProfile.h"
#include "engine/Clock.h"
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

void SocialUpsellManager::UpsellCollected() {
    PlayerProfile::SetInt(PlayerProfile::CloudId::LAST_UPSELL_TIME, int(std::floor(engine::Clock::utcSeconds())));
}
