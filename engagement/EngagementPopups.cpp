/*
 * Carries out the player's answers to the two prompts and builds the popups. An answer first
 * checks that the popup is not already closing, then goes to the popup rules and to analytics, is
 * saved with the profile, and only then is the popup closed by the base class. A rating answer is
 * also written into the log of the results screen. buildEngagementPopup gives the ad and brand
 * builders the first try, makes the two prompts itself and leaves the remaining kinds to the
 * social builder.
 */
#include "engagement/EngagementPopups.h"

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/Links.h"
#include "engagement/AdPopups.h"
#include "engagement/BrandPlacements.h"
#include "engagement/FacebookPopups.h"
#include "engagement/NotificationHandler.h"
#include "engagement/PushNotifications.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "platform/UrlOpener.h"
#include "progression/results/ResultsManager.h"
#include "ui/popups/PopupBuilders.h"
#include "ui/popups/PopupConfigManager.h"

namespace {

using A = AnalyticExtensions::Attribute;
using LocalId = PlayerProfile::LocalId;

// SOUND_ENABLED keeps its stored meaning: 1 means the player switched sound effects off.
constexpr int kSoundEffectsOff = 1;

bool soundEffectsOff() {
    return PlayerProfile::GetLocalInt(LocalId::SOUND_ENABLED) == kSoundEffectsOff;
}

// Silent when sound effects are off, when the popup has no audio source or when no clip has the
// name.
void playClips(script_popup& popup, const std::vector<engine::AudioClipRef>& clips, const std::string& name) {
    if (soundEffectsOff()) return;
    auto* source = popup.getComponent<engine::AudioSource>();
    if (!source) return;
    source->ignoreListenerVolume = true;
    // The loop does not stop at a match: two clips of the same name would sound together. Null
    // entries are skipped.
    for (const engine::AudioClipRef& clip : clips)
        if (clip && clip->name == name) source->playOneShot(clip);
}

// Without a PopupConfigManager the showing is simply not counted and the answer goes on.
void ruleShown(const char* rule) {
    if (PopupConfigManager* config = PopupConfigManager::ForAppRoot()) config->PopupShown(rule);
}

// The player's answer is kept at once: nothing else may save the profile before the game ends.
void keepAnswer() {
    PlayerProfile::SaveToDevice();
}

// The results step that showed the popup tells how the player answered.
void reportToResults(const std::string& answer) {
    // Searched from the newest step backwards, so the answer lands on the latest rating step and
    // older ones keep theirs. A detail that is already filled is not replaced: the first answer
    // stands.
    for (auto it = ResultsLog::steps.rbegin(); it != ResultsLog::steps.rend(); ++it)
        if (it->kind == ResultsKind::RATE_GAME) {
            if (it->detail.empty()) it->detail = answer;
            return;
        }
}

// Both answers use the same event type; only the Converted value, 1 or 0, tells them apart.
void sendChoice(AnalyticExtensions::Type type, bool converted) {
    auto e = AnalyticExtensions::CreateEvent(type);
    AnalyticExtensions::SetInt(e, A::Converted, converted ? 1 : 0);
    e.Send();
}

}  // namespace

// ---- enable notifications

void EnableNotificationsPopup::EnableNotifications() {
    // A second press while the popup closes would count the rule and send the event again.
    if (isBeingDismissed) return;
    ruleShown(kRule);
    // Written before the registration and the queueing, so either of them finds the setting on if
    // it looks.
    PlayerProfile::SetLocalInt(LocalId::NOTIFICATIONS_ENABLED, 1);
    Tavlin::Notifications::PushNotifications::Instance().RegisterDevice();
    if (NotificationHandler* notes = hf::core::manager<NotificationHandler>())
        notes->QueueReengagementNotifications();
    sendChoice(AnalyticExtensions::Type::Enable_Notifications_Popup, true);
    keepAnswer();
    // The base version is named on purpose: the override below would record a decline after the
    // acceptance.
    script_popup::Dismiss();
}

void EnableNotificationsPopup::Dismiss() {
    if (isBeingDismissed) return;
    ruleShown(kRule);
    // NOTIFICATIONS_ENABLED is not written here, so a decline leaves the setting as it was.
    sendChoice(AnalyticExtensions::Type::Enable_Notifications_Popup, false);
    keepAnswer();
    script_popup::Dismiss();
}

void EnableNotificationsPopup::PlaySoundEffect(const std::string& clipName) {
    playClips(*this, clips, clipName);
}

// ---- rate the game

std::string RateGamePopup::RateGameLink() const {
    return rateGameLink.empty() ? Tavlin::Core::Links::RateGame() : rateGameLink;
}

void RateGamePopup::RateGame() {
    if (isBeingDismissed) return;
    // Opened first, because the result decides below whether RATED_GAME is set. The event reports
    // the player's choice and so says converted even when the page did not open.
    const bool opened = hf::platform::UrlOpener::current().Open(RateGameLink());
    sendChoice(AnalyticExtensions::Type::Rate_Game_Popup, true);
    ruleShown(kRule);
    // Counted as rated only when the store page was shown.
    if (opened) {
        PlayerProfile::SetLocalInt(LocalId::RATED_GAME, 1);
        reportToResults("rated: store page opened");
    } else {
        engine::Log::warning("[RateGamePopup] the store page did not open: the game is not marked as rated");
        reportToResults("accepted, but the store page did not open: not rated");
    }
    keepAnswer();
    script_popup::Dismiss();
}

void RateGamePopup::Dismiss() {
    if (isBeingDismissed) return;
    ruleShown(kRule);
    sendChoice(AnalyticExtensions::Type::Rate_Game_Popup, false);
    reportToResults("declined");
    keepAnswer();
    script_popup::Dismiss();
}

void RateGamePopup::update() {
    script_popup::update();
    Hollowfield* root = Hollowfield::Instance();
    // Without a Hollowfield instance the key alone is enough; with one, CanHitBack must agree.
    if (engine::Input::getKeyDown(engine::KeyCode::Escape) && (!root || root->CanHitBack())) Cancel();
}

void RateGamePopup::PlaySoundEffect(const std::string& clipName) {
    playClips(*this, clips, clipName);
}

// ---- templates

namespace hf::engagement {
namespace {

using hf::ui::button;
using hf::ui::label;
using hf::ui::popupObject;

// P needs a clips list. The same popup is returned, so the call can wrap popupObject. The clip
// sounds only when PlaySoundEffect is called with its name, as playOnAwake is off.
template <typename P>
P& withAudio(P& p, const char* clip) {
    auto& source = p.gameObject().template addComponent<engine::AudioSource>();
    source.playOnAwake = false;
    p.clips.push_back(engine::AudioClip::make(clip, 0.5f));
    return p;
}

}  // namespace

script_popup* buildEngagementPopup(engine::GameObject& root, script_popupManager::POPUPS kind) {
    using POPUPS = script_popupManager::POPUPS;
    // The first builder that returns a popup ends the search, so a kind known to the ad or brand
    // builder never reaches the branches below.
    if (script_popup* ad = buildAdPopup(root, kind)) return ad;
    if (script_popup* brand = buildBrandPopup(root, kind)) return brand;
    if (kind == POPUPS::ENABLE_NOTIFICATIONS) {
        auto& p =
            withAudio(popupObject<EnableNotificationsPopup>(root, "EnableNotifications"), "sfx_popup_open");
        label(p.gameObject(), "TXT_ENABLE_NOTIFICATIONS");
        // The quoted method name must match an entry in the class's HF_METHODS list; rename both
        // together.
        label(button(p.gameObject(), "ButtonEnable", p, "EnableNotifications").gameObject(), "TXT_ENABLE");
        label(button(p.gameObject(), "ButtonNoThanks", p, "Dismiss").gameObject(), "TXT_NO_THANKS");
        return &p;
    }
    if (kind == POPUPS::RATE_GAME) {
        auto& p = withAudio(popupObject<RateGamePopup>(root, "RateGame"), "sfx_popup_open");
        label(p.gameObject(), "TXT_RATE_GAME");
        label(button(p.gameObject(), "ButtonRate", p, "RateGame").gameObject(), "TXT_RATE");
        label(button(p.gameObject(), "ButtonLater", p, "Dismiss").gameObject(), "TXT_LATER");
        return &p;
    }
    return buildSocialPopup(root, kind);
}

}  // namespace hf::engagement
