#include "engagement/BrandIntegrationManager.h"

#include "engine/StaticRegistry.h"

HF_STATIC_RESET(brandFeatureSwitch) {
    BrandIntegrationManager::ResetFeatureSwitch();
}
