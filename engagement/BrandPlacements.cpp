/*
 * Puts a campaign's pictures and links on screen and lets the branded armour into a run. It all
 * reads the live BrandIntegrationManager: a menu item decides whether it shows when first enabled
 * and again on each data event, then copies its picture and link from the manager's current
 * settings. An item that shows calls ShowArmor on the app root; the armour spawner listens to the
 * root's showBrandArmor event and from then on may place its props. The popups read the same
 * settings when they open and report to analytics. Links from the menus and the results popup go
 * through one static LaunchLink.
 */
#include "engagement/BrandPlacements.h"

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/AnalyticsHelper.h"
#include "engagement/ExtrasReport.h"
#include "engine/AppInfo.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/SpriteImage.h"
#include "engine/ui/UIButton.h"
#include "platform/UrlOpener.h"
#include "run/input/ControllerInputManager.h"
#include "run/script_bonusAction.h"
#include "ui/UIHelpers.h"
#include "ui/popups/PopupBuilders.h"

namespace {

BrandIntegrationManager* brandManager() {
    return BrandIntegrationManager::Instance();
}

// A missing manager counts as no campaign, so callers need no null check of their own.
bool available() {
    const BrandIntegrationManager* brand = brandManager();
    return brand && brand->IsBrandIntegrationAvailable();
}

// Null without a manager or before its settings are loaded. The pointer leads into the manager's
// own optional, so use it within the call and do not store it: replacing or clearing the config
// would leave it dangling.
const BrandIntegrationManager::Config* settings() {
    const BrandIntegrationManager* brand = brandManager();
    return brand && brand->config ? &*brand->config : nullptr;
}

// A picture that was never loaded or whose bundle was unloaded is absent.
bool present(const engine::TextureRef& picture) {
    return picture != nullptr;
}

// Scheme, host and path: a query may carry values that do not belong in a report.
std::string withoutQuery(const std::string& url) {
    // Without either mark the search gives npos and substr keeps the whole text; "host/offer?id=7"
    // becomes "host/offer".
    return url.substr(0, url.find_first_of("?#"));
}

void translate(engine::GameObject& tree) {
    const Hollowfield* root = Hollowfield::Instance();
    if (root && root->strings) UIHelpers::TranslateTree(tree.transform(), *root->strings);
}

}  // namespace

// ---- menu items

void BrandMenuItem::onEnable() {
    if (initialised_) return;
    // Set before Init runs, because Init switches this same object on or off and a nested enable
    // must not subscribe a second time.
    initialised_ = true;
    BrandIntegrationManager* brand = brandManager();
    static const Config kNone;
    Init(brand && brand->config ? *brand->config : kNone);
    if (brand) {
        subscribed_ = brand;
        // The subscription lasts until onDestroy, not until the object is disabled, so an item
        // that hid itself in Init still hears the campaign arrive and can come back.
        token_ = brand->OnBrandDataRecieced.add([self = engine::Ref<BrandMenuItem>(this)](const Config& c) {
            if (self) self->Init(c);
        });
    }
}

void BrandMenuItem::start() {
    if (!ShouldShow()) return;
    if (Hollowfield* root = Hollowfield::Instance()) root->ShowArmor();
}

void BrandMenuItem::onDestroy() {
    // The token belongs to the event that issued it, so it is handed back to the remembered
    // manager and not to whatever Instance returns now.
    if (subscribed_) subscribed_->OnBrandDataRecieced.remove(token_);
    subscribed_ = nullptr;
}

void BrandMenuItem::Init(const Config& config) {
    (void)config;
    const bool show = ShouldShow();
    gameObject().setActive(show);
    // A hidden item stops here: it neither arms the armour nor refreshes its picture and link.
    if (!show) return;
    if (Hollowfield* root = Hollowfield::Instance()) root->ShowArmor();
    // The manager's current settings, not the argument: a late event may carry older ones.
    if (const Config* current = settings()) SetUpBrandNodes(*current);
    translate(gameObject());
}

// The plain item has no nodes to fill; the banners override this to pick their picture and link.
void BrandMenuItem::SetUpBrandNodes(const Config& config) {
    (void)config;
}

bool BrandMenuItem::ShouldShow() {
    return available();
}

void BrandMenuItem::LaunchBrandLink() {
    if (!urlLink.empty()) LaunchLink(urlLink);
}

void BrandMenuItem::SetTexture(const engine::TextureRef& texture) {
    // Only the texture's name is handed over, not the reference.
    if (present(texture) && brandImage) brandImage->SetTexture(texture->name());
}

// The connection is tested before the address, so offline even a malformed link brings up the
// connection popup. Every exit leaves a report line, and callers send their analytics event only
// on true.
bool BrandMenuItem::LaunchLink(const std::string& urlLink) {
    if (engine::AppInfo::current().internetReachability == engine::NetworkReachability::NotReachable) {
        if (script_popupManager* popups = script_popupManager::Instance())
            popups->LaunchInternetConnectionPopup();
        hf::engagement::reportExtras("brand: the link is not opened offline; the connection popup shows");
        return false;
    }
    // The address is campaign data, so anything but a web address stops here before it reaches the
    // system's opener. Neither message repeats the refused address.
    if (!hf::platform::UrlOpener::IsWebAddress(urlLink)) {
        engine::Log::warning("[BrandMenuItem] a campaign link that is not an http(s) address is not opened");
        hf::engagement::reportExtras("brand: a link that is not an http or https address is not opened");
        return false;
    }
    if (!hf::platform::UrlOpener::current().Open(urlLink)) {
        hf::engagement::reportExtras("brand: the browser did not open the link");
        return false;
    }
    hf::engagement::reportExtras("brand: the browser opened " + withoutQuery(urlLink));
    return true;
}

// Each banner tests its own picture, so a campaign that carries only armouryBanner shows in the
// armoury and leaves the title screen without a banner. The null test on c must stay ahead of the
// picture test.
bool BrandMainMenuBanner::ShouldShow() {
    const Config* c = settings();
    return BrandMenuItem::ShouldShow() && c && present(c->mainMenuImg);
}

void BrandMainMenuBanner::SetUpBrandNodes(const Config& config) {
    SetTexture(config.mainMenuImg);
    // Assigned even when empty, so a later campaign without a link does not leave the previous
    // one's behind.
    urlLink = config.mainMenuButtonUrlAndroid;
}

void BrandMainMenuBanner::LaunchBrandLink() {
    // The event below is sent only after the browser has opened the link; a press while offline or
    // on a refused address is not reported to analytics.
    if (urlLink.empty() || !LaunchLink(urlLink)) return;
    AnalyticsHelper::SendBrandIntegrationEvent(1, "Title Screen Banner", 1, "Top middle", "Title Screen",
                                               0.0f);
}

bool BrandArmouryBanner::ShouldShow() {
    const Config* c = settings();
    return BrandMenuItem::ShouldShow() && c && present(c->armouryBanner);
}

// Sets a picture but no link: urlLink keeps whatever the item already holds, and with an empty one
// a press does nothing.
void BrandArmouryBanner::SetUpBrandNodes(const Config& config) {
    SetTexture(config.armouryBanner);
}

bool BrandInGameNotification::ShouldShow() {
    const Config* c = settings();
    return BrandMenuItem::ShouldShow() && c && present(c->inGameBanner);
}

void BrandInGameNotification::SetUpBrandNodes(const Config& config) {
    SetTexture(config.inGameBanner);
}

// ---- results popup

void BrandResultsPopup::Init() {
    // The menu is reset before the buttons are added, cancel first and link second. A button the
    // popup does not have is skipped.
    ResetBaseMenu();
    if (buttonCancel) AddBaseMenuButton(buttonCancel.get(), 0, false, false);
    if (buttonLaunchLink) AddBaseMenuButton(buttonLaunchLink.get(), 0, true, false);
    ControllerInputManager::SetPopupDelegate(this, 0.0f);
    SetIsPopup(true);
    SetUpBrandNodes();
    // Sent on each Init, whether or not settings or pictures were found. The first argument is 0
    // here and 1 once the link has been opened.
    AnalyticsHelper::SendBrandIntegrationEvent(0, "Gifting Interstitial", 1, "Interstitial", "Results", 0.0f);
}

void BrandResultsPopup::SetUpBrandNodes() {
    // Without settings the link and both images stay as they are. Each picture is replaced on its
    // own, so a campaign may supply just one of them; the labels are translated in either case.
    if (const BrandIntegrationManager::Config* c = settings()) {
        urlLink = c->upsellButtonUrlAndroid;
        if (present(c->resultPoupBackground) && brandBackgroundImage)
            brandBackgroundImage->SetTexture(c->resultPoupBackground->name());
        if (present(c->resultPopupArmourImg) && armorImage)
            armorImage->SetTexture(c->resultPopupArmourImg->name());
    }
    translate(gameObject());
}

// Opening the link does not dismiss the popup; that is left to the next button and the back key.
void BrandResultsPopup::LaunchLink() {
    if (!BrandMenuItem::LaunchLink(urlLink)) return;
    AnalyticsHelper::SendBrandIntegrationEvent(1, "Gifting Interstitial", 1, "Interstitial", "Results", 0.0f);
}

void BrandResultsPopup::OnNextButtonPressed() {
    Dismiss();
}

void BrandResultsPopup::update() {
    script_popup::update();
    Hollowfield* root = Hollowfield::Instance();
    // CanHitBack is asked only in the frame the key goes down, and without an app root the key
    // does nothing here.
    if (engine::Input::getKeyDown(engine::KeyCode::Escape) && root && root->CanHitBack()) Dismiss();
}

// ---- in-run popup

void BrandIntegrationInGamePopup::LaunchPopup() {
    const BrandIntegrationManager::Config* c = settings();
    if (c && present(c->inGameBanner) && !available()) {
        // Nothing plays, so no clip's end would tell the queue: it is told now.
        ++skipped;
        gameObject().setActive(false);
        OnPopupFinished();
        return;
    }
    ++shown;
    if (animator) animator->setTrigger("popup");
    PlayClip();
    // The sound is looked up by path at each launch; a scene without that object, or without an
    // audio source on it, shows the popup silently.
    if (engine::GameObject* sound = engine::GameObject::find("UIAudio/UIAudioGoalCompletePopup"))
        if (auto* source = sound->getComponent<engine::AudioSource>()) source->play();
    AnalyticsHelper::SendBrandIntegrationEvent(-1, "Armour Pop Up", 1, "Bottom Middle", "Game", 0.0f);
}

// ---- armour spawner

void BrandIntegrationArmorSpawner::onEnable() {
    script_propsSpawner::onEnable();
    Hollowfield* root = Hollowfield::Instance();
    // Without an app root nothing is subscribed and the next enable tries again. The flag keeps a
    // repeated enable from overwriting the token of a live subscription.
    if (!root || subscribed_) return;
    token_ = root->showBrandArmor.add([self = engine::Ref<BrandIntegrationArmorSpawner>(this)] {
        if (self) self->ShowArmor();
    });
    subscribed_ = true;
}

void BrandIntegrationArmorSpawner::onDisable() {
    if (Hollowfield* root = Hollowfield::Instance(); root && subscribed_) root->showBrandArmor.remove(token_);
    // Cleared even when the root is already gone, so the next enable subscribes afresh.
    subscribed_ = false;
    script_propsSpawner::onDisable();
}

void BrandIntegrationArmorSpawner::ShowArmor() {
    // Calling this again changes nothing, which lets a menu item arm the spawner from both Init
    // and start.
    canSpawnProps = true;
}

bool BrandIntegrationArmorSpawner::CheckSpawnChance(const PropInfo& prop) {
    // Tested at every check and not just when armed, so a spawner armed earlier places no more
    // armour once the campaign becomes unavailable. The base chance is not consulted in that case.
    if (!available()) return false;
    return script_propsSpawner::CheckSpawnChance(prop);
}

// Does not call the base version: only the prop's bonus pickup is placed, given the camera and
// textured. A prop without such a pickup is left untouched.
void BrandIntegrationArmorSpawner::ResetScripts(engine::GameObject& prop, const engine::Vec3& pos) {
    auto* pickup = prop.getComponentInChildren<script_bonusAction>(true);
    if (!pickup) return;
    pickup->AddToPlayfield(pos);
    pickup->cameraToTrack = cameraMove;
    pickup->InitArmorTexture();
}

// ---- template

namespace hf::engagement {

script_popup* buildBrandPopup(engine::GameObject& root, script_popupManager::POPUPS kind) {
    if (kind != script_popupManager::POPUPS::BRAND_RESULTS_POPUP) return nullptr;
    using namespace hf::ui;
    auto& p = popupObject<BrandResultsPopup>(root, "BrandResults");
    p.brandBackgroundImage = &child(p.gameObject(), "BrandBackground").addComponent<engine::SpriteImage>();
    p.armorImage = &child(p.gameObject(), "ArmourImage").addComponent<engine::SpriteImage>();
    label(p.gameObject(), "TXT_BRAND_RESULTS_POPUP");
    label(p.gameObject(), "BRAND_RESULTS_OFFER");
    // Handlers are bound by name, so these strings must match the HF_METHODS list of
    // BrandResultsPopup. The cancel button uses OnNextButtonPressed because Cancel is overridden
    // to do nothing.
    p.buttonCancel = &button(p.gameObject(), "ButtonCancel", p, "OnNextButtonPressed");
    label(p.buttonCancel->gameObject(), "TXT_NO_THANKS");
    p.buttonLaunchLink = &button(p.gameObject(), "ButtonLaunchLink", p, "LaunchLink");
    label(p.buttonLaunchLink->gameObject(), "TXT_ACCEPTOFFER");
    return &p;
}

}  // namespace hf::engagement
