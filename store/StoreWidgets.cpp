/*
 * Holds separate pieces of store interface: the store button's icon and countdown, the store
 * badges, a link button and the download popup for zombie packs. StoreButtonPopulator rebuilds its
 * icon when the active rare set or donation changes, with a donation taking precedence, while its
 * update keeps the countdown text and pulse going. StoreBadges and UIStoreButtonLink set up their
 * buttons once, and the badges look up their page when pressed. ZombiePackPopup polls the network
 * and the cache manager each frame, and closes itself when the download ends or the connection is
 * lost.
 */
#include "store/StoreWidgets.h"

#include <chrono>
#include <cmath>

#include "core/Hollowfield.h"
#include "core/bridges/NetworkState.h"
#include "core/content/script_cacheManager.h"
#include "core/loading/PrefabInstantiationHelpers.h"
#include "core/localisation/StringExtensions.h"
#include "engagement/AdManager.h"
#include "engagement/FacebookPlatform.h"
#include "engine/Animation.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/UIButton.h"
#include "run/input/ControllerInputManager.h"
#include "store/DonationsData.h"
#include "store/SpecialsData.h"
#include "store/StoreSettings.h"

namespace {

using TimeSpan = StoreButtonPopulator::TimeSpan;
// A set with at least 14 days left is presented as new, without a countdown. Below 7 days the
// countdown pulses.
constexpr TimeSpan kNewSetAge = std::chrono::hours(24 * 14);
constexpr TimeSpan kPulseBelow = std::chrono::hours(24 * 7);

bool liveDonation() {
    const DonationData* d = DonationsData::Instance().ActiveDonation();
    return d && d->TimeLeft() > TimeSpan::zero();
}

// Accepts null, and skips setActive when the object is already in the wanted state, so callers can
// repeat it freely.
void show(engine::GameObject* g, bool on) {
    if (g && g->activeSelf() != on) g->setActive(on);
}

// Null when the child or its text component is missing; callers test for that.
engine::SpriteText* childText(engine::GameObject& parent, std::string_view name) {
    engine::Transform* t = parent.transform().find(name);
    return t ? t->gameObject().getComponent<engine::SpriteText>() : nullptr;
}

}  // namespace

// ---- StoreButtonPopulator

void StoreButtonPopulator::start() {
    // Each label's present text serves as its lookup key, so this belongs to start and should run
    // once: a second pass would look up text that is already translated.
    Translate();
    engine::Ref<StoreButtonPopulator> self(this);
    // These handlers are added without a life token, so the returned tokens are kept for onDestroy
    // to remove them. The checked reference covers a call that comes in after the object is gone.
    setToken_ = SpecialsData::Instance().OnActiveSetChanged.add([self](RareSetData* set) {
        if (self) self->OnActiveSetChanged(set);
    });
    donationToken_ = DonationsData::Instance().OnActiveDonationChanged.add([self](DonationData* d) {
        if (self) self->OnActiveDonationChanged(d);
    });
    engine::Log::info("Start setup");
    // A set or donation may have become active before the handlers were added, so the icon is
    // built once here without waiting for an event.
    SetupIcon();
}

void StoreButtonPopulator::onDestroy() {
    // A zero token means the handler was never added, as when the object is destroyed before start
    // has run.
    if (setToken_) SpecialsData::Instance().OnActiveSetChanged.remove(setToken_);
    if (donationToken_) DonationsData::Instance().OnActiveDonationChanged.remove(donationToken_);
    setToken_ = donationToken_ = 0;
}

void StoreButtonPopulator::Translate() {
    for (const auto& text : translate_text)
        if (text) text->setText(StringExtensions::Localize(text->text()));
}

// The argument is not used: SetupIcon reads the active set and donation again, so both events lead
// to the same result.
void StoreButtonPopulator::OnActiveSetChanged(RareSetData*) {
    engine::Log::info("Specials setup");
    SetupIcon();
}

void StoreButtonPopulator::OnActiveDonationChanged(DonationData*) {
    engine::Log::info("Donations setup");
    SetupIcon();
}

void StoreButtonPopulator::CheckDonationMode() {
    if (liveDonation()) DonationOverride = true;
}

TimeSpan StoreButtonPopulator::TimeLeft() const {
    const TimeSpan left = DonationOverride ? DonationsData::Instance().GetTimeRemainingTimeSpan()
                                           : SpecialsData::Instance().GetTimeRemainingTimeSpan();
    // Clamped so that an expired offer reads as exactly zero, the value update compares with to
    // stop the pulse.
    return left < TimeSpan::zero() ? TimeSpan::zero() : left;
}

// The timer's parent is taken so that whatever is grouped with the timer shows and hides with it.
// A timer without a parent stands for itself.
engine::GameObject* StoreButtonPopulator::CountdownGroup() const {
    if (!countdownTimer) return nullptr;
    engine::Transform* parent = countdownTimer->transform().parent();
    return parent ? &parent->gameObject() : &countdownTimer->gameObject();
}

void StoreButtonPopulator::SetupIcon() {
    // No real second is -1, so the next update formats the countdown again for the new set or
    // donation.
    shownSecond_ = -1;
    if (!iconParent) return;
    CheckDonationMode();
    const SpecialsData::Data* set = SpecialsData::Instance().GetRareSetData();
    if (DonationOverride) {
        const DonationsData::Data* campaign = DonationsData::Instance().GetDonationData();
        SetIcon(campaign ? campaign->iconPrefabArmoryname : std::string(), TimeLeft());
    } else if (set && !set->iconPrefabname.empty()) {
        SetIcon(set->iconPrefabArmoryname, TimeLeft());
    } else {
        // With neither a donation nor a set that has an icon, there is nothing to announce, so
        // both the new flag and the countdown are hidden.
        show(newIcon.get(), false);
        show(CountdownGroup(), false);
    }
    // The armoury layout is chosen by whether ArmouryTimer is assigned, which is also what lets
    // SetupText use it unchecked.
    SetupText(bool(ArmouryTimer));
}

void StoreButtonPopulator::SetIcon(const std::string& iconName, TimeSpan timeLeft) {
    show(newIcon.get(), true);
    show(CountdownGroup(), true);
    engine::Transform& parent = iconParent->transform();
    // Goes from the last child to the first, so that the indices still to be visited stay valid if
    // a destroyed child leaves the list at once.
    for (std::size_t i = parent.childCount(); i-- > 0;) engine::destroy(parent.child(i)->gameObject());
    if (engine::GameObject* icon = engine::Engine::current().instantiate(rareSetPrefabPath + iconName))
        PrefabInstantiationHelpers::SetObjectToParent(*icon, &parent, true, true, true, true);
    else
        engine::Log::warning("[StoreButtonPopulator] no icon " + rareSetPrefabPath + iconName);
    // A new set shows only its "new" flag.
    if (timeLeft >= kNewSetAge)
        show(CountdownGroup(), false);
    else
        show(newIcon.get(), false);
}

// Passing true requires ArmouryTimer to be set. The armoury version uses the same 14-day limit as
// SetIcon, so its text and the icon agree on whether a set is new.
void StoreButtonPopulator::SetupText(bool armory) {
    CheckDonationMode();
    const TimeSpan left = TimeLeft();
    if (!armory) {
        SetupNormalInfo();
        if (countdownTimer) show(&countdownTimer->gameObject(), true);
        return;
    }
    show(ArmouryTimer.get(), true);
    engine::Transform* icon = ArmouryTimer->transform().find("img_icon_timer");
    if (left >= kNewSetAge) {
        if (engine::SpriteText* t = childText(*ArmouryTimer, "txt_timer"))
            t->setText(StringExtensions::Localize("TXT_NEW_RARE_SET"));
        // A new set shows a plain message where the countdown would be, so the clock icon and the
        // timer are hidden along with it.
        if (icon) show(&icon->gameObject(), false);
        if (countdownTimer) show(&countdownTimer->gameObject(), false);
    } else {
        SetupArmoryInfo();
        if (icon) show(&icon->gameObject(), true);
        if (countdownTimer) show(&countdownTimer->gameObject(), true);
    }
}

void StoreButtonPopulator::SetupNormalInfo() {
    if (OfferEnds)
        OfferEnds->setText(
            StringExtensions::Localize(DonationOverride ? "TXT_CAMPAIGN_ENDS" : "TXT_OFFER_ENDS"));
}

void StoreButtonPopulator::SetupArmoryInfo() {
    if (!ArmouryTimer) return;
    if (engine::SpriteText* t = childText(*ArmouryTimer, "txt_timer"))
        t->setText(StringExtensions::Localize(DonationOverride ? "TXT_CAMPAIGN_ENDS" : "TXT_OFFER_ENDS"));
}

void StoreButtonPopulator::update() {
    if (countdownTimer) {
        // The countdown shows whole seconds: it is formatted again only when one has passed.
        const std::int64_t second = engine::Clock::utcMillis() / 1000;
        // Also formats when the donation mode flips within the same second, since the two modes
        // count down to different ends.
        if (second != shownSecond_ || DonationOverride != shownDonation_) {
            shownSecond_ = second;
            shownDonation_ = DonationOverride;
            countdownTimer->setText(DonationOverride ? DonationsData::Instance().GetTimeRemaining()
                                                     : SpecialsData::Instance().GetTimeRemaining());
        }
        const TimeSpan left = TimeLeft();
        engine::GameObject* group = CountdownGroup();
        auto* animation = group ? group->getComponent<engine::Animation>() : nullptr;
        // Pulses only in the last 7 days and before the end, and not while the game is paused with
        // a time scale of 0. The isPlaying test keeps the clip from being restarted on each frame.
        if (animation && left < kPulseBelow && left != TimeSpan::zero() &&
            engine::Time::timeScale() != 0.0f && animation->getClip(kPulseClip) &&
            !animation->isPlaying(kPulseClip))
            animation->play(kPulseClip);
    }
    // Sets the label again while it is visible, so its wording follows a switch between offer and
    // campaign. With an armoury timer, SetupText looks after the wording instead.
    if (!ArmouryTimer && OfferEnds && OfferEnds->gameObject().activeInHierarchy()) SetupNormalInfo();
}

// ---- StoreBadges

void StoreBadges::awake() {
    // Buttons call their handler by its name as text, so a renamed method must be renamed here
    // too. Badges that are not assigned are skipped.
    const std::pair<engine::Ref<engine::UIButton>*, const char*> bindings[] = {
        {&m_btnIOSStore, "OpenStoreIOS"},
        {&m_btnGoogleStore, "OpenStoreGoogle"},
        {&m_btnWindowsPhoneStore, "OpenStoreWindowsPhone"},
        {&m_btnWindowsStore, "OpenStoreWindows"},
        {&m_btnAmazonStore, "OpenAmazonStore"}};
    for (const auto& [button, method] : bindings)
        if (*button) {
            (*button)->scriptWithMethodToInvoke = this;
            (*button)->methodToInvoke = method;
        }
}

// Maps the badge to its key in the settings' store pages. A type outside the cases leaves the key
// null and opens nothing; a key without a page is only logged.
void StoreBadges::OpenStore(StoreType type) {
    const char* store = nullptr;
    switch (type) {
        case StoreType::IOS:
            store = "ios";
            break;
        case StoreType::Google:
            store = "google";
            break;
        case StoreType::Windows:
            store = "windows";
            break;
        case StoreType::WindowsPhone:
            store = "windows_phone";
            break;
        case StoreType::Amazon:
            store = "amazon";
            break;
    }
    if (!store) return;
    const auto& pages = hf::store::StoreSettings::Current().storePages;
    const auto it = pages.find(store);
    if (it == pages.end()) {
        engine::Log::info(std::string("[StoreBadges] no store page for ") + store + " in the store settings");
        return;
    }
    FacebookPlatform::Instance().WindowOpenURL(it->second, "", {}, 0, 0);
}

// ---- UIStoreButtonLink

std::string UIStoreButtonLink::LinkFor(std::string link, const std::string& campaignId) {
    // Replaces each "{store}" with "play" and appends the campaign, if there is one.
    // "app/{store}/x" with campaign "spring" becomes "app/play/x?c=spring". Since the campaign
    // starts the query with "?", the link should not bring a query of its own.
    constexpr std::string_view token = "{store}";
    for (std::size_t at = link.find(token); at != std::string::npos; at = link.find(token, at)) {
        link.replace(at, token.size(), "play");
        // Moves past the 4 letters of "play", so the search goes on behind the inserted text. The
        // number has to follow if that word changes.
        at += 4;
    }
    return campaignId.empty() ? link : link + "?c=" + campaignId;
}

void UIStoreButtonLink::start() {
    const std::string url = LinkFor(m_link, m_campaignId);
    if (auto* button = getComponent<engine::UILinkButton>()) button->url = url;
    engine::Log::info("Setting button link to " + url);
}

// ---- ZombiePackPopup

void ZombiePackPopup::start() {
    script_popup::start();
    rotation = 0.0f;
    // Without a root the cache manager stays unset; update allows for that and then shows 0
    // percent.
    if (Hollowfield* root = Hollowfield::Instance()) cacheManager = root->cacheManager;
}

// Prepares the popup for each use. Clearing dismissed lets it close once more, and the download
// text is translated here so that update need not do it on each frame.
void ZombiePackPopup::Init() {
    ResetBaseMenu();
    ControllerInputManager::SetPopupDelegate(this, 0.0f);
    isPopup = true;
    downloadText = StringExtensions::Localize("TXT_DOWNLOADING");
    dismissed = false;
}

void ZombiePackPopup::SetText(const std::string& text) {
    if (textContainer) textContainer->setText(text);
}

void ZombiePackPopup::update() {
    script_popup::update();
    rotation += spinRate * engine::Time::deltaTime();
    // The spinner turns in steps, not smoothly: each time the sum reaches 1 it moves on by one
    // segment. With 12 segments that is 30 degrees, and a spinRate of 10 gives about ten steps a
    // second. Subtracting 1 instead of setting 0 keeps the remainder, so the pace does not drift
    // with the frame rate.
    if (rotation >= 1.0f) {
        // The test on segments prevents a division by zero.
        if (spinner && segments > 0.0f)
            spinner->transform().rotate(engine::Vec3(0.0f, 0.0f, 360.0f / segments));
        rotation -= 1.0f;
    }
    script_cacheManager* loader = cacheManager.get();
    // Tested before the finished download, so a lost connection takes precedence. The flags and
    // the connection error are set on each offline frame, but dismissed lets Dismiss run only
    // once.
    if (Tavlin::Core::NetworkState::CurrentState() != Tavlin::Core::NetworkStatus::Online) {
        if (loader) {
            loader->downloadPopupShowing = false;
            loader->errorPopupLaunched = true;
        }
        if (script_popupManager* popups = script_popupManager::Instance()) popups->SetConnectionError(true);
        if (!dismissed) {
            dismissed = true;
            Dismiss();
        }
        AdManager::StopPreloadingAds();
        return;
    }
    // Closes once and then returns on each frame, so the text is no longer updated after the
    // download is done.
    if (loader && loader->downloadFinished) {
        if (!dismissed) {
            dismissed = true;
            loader->downloadPopupShowing = false;
            Dismiss();
        }
        return;
    }
    // Progress is a fraction, rounded to whole percent: 0.426 shows as 43%. Before a request
    // exists it counts as 0.
    const float progress = loader && loader->www ? loader->www->progress : 0.0f;
    SetText(downloadText + "... " +
            StringExtensions::FormatInterger(std::int32_t(std::lround(progress * 100.0f))) + "%");
}
