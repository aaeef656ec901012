// Engagement's part of the app root: brand integration, profile pictures, notifications, the ad
// checks and the device report.
#include "core/Hollowfield.h"
#include "core/app/Hooks.h"
#include "core/app/Managers.h"
#include "engagement/AdMediation.h"
#include "engagement/AdSettings.h"
#include "engagement/BrandIntegrationManager.h"
#include "engagement/CrossPromo.h"
#include "engagement/FacebookPhotos.h"
#include "engagement/FacebookPlugin.h"
#include "engagement/InterstitialManager.h"
#include "engagement/NotificationHandler.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engagement/script_orvekExtras.h"

namespace hf::engagement {
namespace {
using namespace hf::core;

void addManagers(Hollowfield& root) {
    // This component and FacebookPhotos are only attached here; findBrandIntegration and
    // facebookPhotos() enter them in the manager list later. The plugin and the extras are listed
    // at once.
    root.gameObject().addComponent<BrandIntegrationManager>();
    root.gameObject().addComponent<FacebookPhotos>();
    addManager(root, root.gameObject().addComponent<FacebookPlugin>());
    addManager(root, root.gameObject().addComponent<script_orvekExtras>());
    // Puts the cross-promotion settings in the config registry, where CrossPromo::StartStep looks
    // for them.
    registerCrossPromoConfig();
    addAdvertising(root);
}

void addNotifications(Hollowfield& root) {
    addManager(root, root.gameObject().addComponent<NotificationHandler>());
}

// Brings the manager list in line with the root's components: a brand manager found there is
// listed, and without one its entry is removed.
void findBrandIntegration(Hollowfield& root) {
    if (auto* brand = root.getComponent<BrandIntegrationManager>())
        addManager(root, *brand);
    else
        removeManager<BrandIntegrationManager>(root);
}

void validateAds(Hollowfield&) {
    AdMediation::ValidateIntegration();
}

void sendUserInfo(const hooks::UserInfo& info) {
    using A = AnalyticExtensions::Attribute;
    // All values travel in a single event, so each attribute has to be set before Send.
    auto e = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::User_Info_Report);
    AnalyticExtensions::SetString(e, A::Device, info.device, false);
    AnalyticExtensions::SetString(e, A::Platform, info.platform, false);
    AnalyticExtensions::SetString(e, A::OS, info.os, false);
    AnalyticExtensions::SetString(e, A::Version, info.version, false);
    AnalyticExtensions::SetString(e, A::Locale, info.locale, false);
    e.Send();
}
}  // namespace

// Installing only records the functions; none of them runs here, and the core decides when each
// hook is called.
HF_INSTALL_HOOKS(engagement) {
    hooks::addEngagementManagers.install(&addManagers);
    hooks::addNotifications.install(&addNotifications);
    hooks::findBrandIntegration.install(&findBrandIntegration);
    hooks::validateAds.install(&validateAds);
    hooks::initInterstitials.install(&InterstitialManager::Init);
    hooks::sendUserInfo.install(&sendUserInfo);
}
}  // namespace hf::engagement

// Null only without an app root. A manager not yet listed is taken from the root's components, or
// added there, and then listed, so the next call ends at the first lookup.
FacebookPhotos* hf::engagement::facebookPhotos() {
    Hollowfield* root = Hollowfield::Instance();
    if (!root) return nullptr;
    FacebookPhotos* photos = hf::core::manager<FacebookPhotos>(*root);
    if (!photos) {
        photos = root->getComponent<FacebookPhotos>();
        if (!photos) photos = &root->gameObject().addComponent<FacebookPhotos>();
        hf::core::addManager(*root, *photos);
    }
    return photos;
}
