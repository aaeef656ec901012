/*
 * Keeps the time of a timed offer and brings stored offers back at start. The end is held as a UTC
 * millisecond count, from which the time left, the expiry wait and the displayed text are derived.
 * RestoreStoredOffers() checks the device's records, fills the live object of each kind and then
 * hands it to SpecialsData or DonationsData, which Describe() reads.
 */
#include "store/LiveOffer.h"

#include <cmath>
#include <optional>
#include <utility>

#include "core/localisation/StringExtensions.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "store/DonationsData.h"
#include "store/SpecialsData.h"

void LiveOfferData::awake() {
    gameObject().dontDestroyOnLoad();
}

// Integer division rounds towards zero, so negative values need the added 999: 1500 gives 1, and
// -1500 gives -(2499 / 1000) = -2 instead of -1.
hf::DateTime LiveOfferData::ExpiryDateTime() const {
    // Whole seconds, rounded towards the past.
    const std::int64_t seconds = expiryMillis >= 0 ? expiryMillis / 1000 : -((-expiryMillis + 999) / 1000);
    return hf::DateTime::fromSecondsSinceEpoch(seconds);
}

void LiveOfferData::SetExpiryDateTime(const hf::DateTime& utc) {
    expiryMillis = utc.secondsSinceEpoch() * 1000;
}

LiveOfferData::TimeSpan LiveOfferData::TimeLeft() const {
    return std::chrono::duration_cast<TimeSpan>(
        std::chrono::milliseconds(expiryMillis - engine::Clock::utcMillis()));
}

// The old routine is stopped first, or both would run and the earlier callback would fire as well.
// A timer_ of 0 means that none is waiting.
void LiveOfferData::SetOnExpiredCallback(std::function<void()> callback) {
    const float seconds = float(double(expiryMillis - engine::Clock::utcMillis()) / 1000.0);
    if (timer_) stopRoutine(timer_);
    timer_ = startRoutine(Expire(seconds, std::move(callback)), "expiry");
}

engine::Routine LiveOfferData::Expire(float seconds, std::function<void()> callback) {
    co_await engine::seconds(seconds);
    // Cleared before the callback runs, so a callback that sets a new timer does not try to stop
    // this routine, and the new id is not overwritten with 0.
    timer_ = 0;
    if (callback) callback();
}

namespace liveoffers {

// A missing record, a missing key and a value of another type each turn the next pointer null, so
// all three end as an empty string.
std::string RecordText(PlayerProfile::LocalId record, const char* key) {
    const PlayerProfile::Dictionary table = PlayerProfile::GetLocalDictionary(record);
    const hf::Variant* value = table ? table->find(key) : nullptr;
    const std::string* text = value ? value->getString() : nullptr;
    return text ? *text : std::string();
}

std::string FormatTimeLeft(const LiveOfferData* offer, std::string_view fallbackId) {
    std::string text = offer ? StringExtensions::FormatTimer(offer->TimeLeft(), 2) : std::string();
    // The timer format leaves a blank after a last unit that stopped short of the count.
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text.empty() ? StringExtensions::Localize(fallbackId) : text;
}

namespace {
using LocalId = PlayerProfile::LocalId;

// The record's end, when it holds one.
std::optional<std::int64_t> recordExpiry(const PlayerProfile::Dictionary& record, const char* key) {
    const hf::Variant* v = record ? record->find(key) : nullptr;
    if (!v) return std::nullopt;
    // The integer form is tried first because it is exact; a double is rounded to the nearest
    // millisecond, so 1999.6 becomes 2000.
    if (const std::optional<std::int64_t> whole = v->getInt()) return whole;
    // A stored text read back may hold the number as a double.
    const std::optional<double> number = v->getNumber();
    return number ? std::optional<std::int64_t>(std::llround(*number)) : std::nullopt;
}

// Reuses the live object when there is one, which keeps a single object per kind and leaves
// existing pointers to it valid.
template <class Offer>
Offer& offerObject(Offer* live) {
    if (live) return *live;
    return engine::GameObject::create(Offer::kObjectName).template addComponent<Offer>();
}
}  // namespace

// Both records are judged against one reading of the clock, and an offer whose end equals now
// still counts as running. The fields are filled before the object is handed to its table, so the
// table is not given a half-filled offer. A record without an id or an end is treated like an
// ended one.
void RestoreStoredOffers() {
    const std::int64_t now = engine::Clock::utcMillis();
    if (const PlayerProfile::Dictionary record =
            PlayerProfile::GetLocalDictionary(LocalId::RareWeaponSetActive)) {
        const std::string id = RecordText(LocalId::RareWeaponSetActive, rareset::kRecordId);
        const std::optional<std::int64_t> end = recordExpiry(record, rareset::kRecordExpiry);
        if (!id.empty() && end && now <= *end) {
            SpecialsData& sets = SpecialsData::Instance();
            RareSetData& live = offerObject(sets.ActiveRareSet());
            live.SetId = id;
            live.expiryMillis = *end;
            const hf::Variant* promo = record->find(rareset::kRecordPromo);
            live.isPromo = promo && promo->getBool().value_or(false);
            sets.SplashScreenOverride = RecordText(LocalId::RareWeaponSetActive, rareset::kRecordSplash);
            engine::Log::info("Loading Offline Rareset info.");
            sets.ActiveRareSet(&live);
        } else {
            engine::Log::info("Refresh Rare set Message.");
        }
    }
    if (const PlayerProfile::Dictionary record = PlayerProfile::GetLocalDictionary(LocalId::DonationActive)) {
        const std::string id = RecordText(LocalId::DonationActive, donation::kRecordId);
        const std::optional<std::int64_t> end = recordExpiry(record, donation::kRecordExpiry);
        if (!id.empty() && end && now <= *end) {
            DonationsData& campaigns = DonationsData::Instance();
            DonationData& live = offerObject(campaigns.ActiveDonation());
            live.SetId = id;
            live.expiryMillis = *end;
            engine::Log::info("Loading Offline Donation info.");
            campaigns.ActiveDonation(&live);
        } else {
            engine::Log::info("Refresh Donation Message.");
        }
    }
}

std::string Describe() {
    const SpecialsData& sets = SpecialsData::Instance();
    const DonationsData& campaigns = DonationsData::Instance();
    // Without a live offer the sale flag and time are ignored. A live one on sale with "2d 3h"
    // left gives " (live, on sale, 2d 3h)".
    const auto state = [](const LiveOfferData* live, bool onSale, const std::string& left) {
        if (!live) return std::string(" (not live)");
        return std::string(" (live") + (onSale ? ", on sale" : "") + ", " + left + ")";
    };
    const SpecialsData::Data* set = sets.GetRareSetData();
    const RareSetData* liveSet = sets.ActiveRareSet();
    const DonationsData::Data* drive = campaigns.GetDonationData();
    std::string line = "rare set " + (set ? set->ID : std::string("none"));
    // liveSet is tested first because SetId is read through it.
    line += state(liveSet, liveSet && sets.IsItemOnSale(liveSet->SetId), sets.GetTimeRemaining());
    line += ", donation " + (drive ? drive->ID : std::string("none"));
    line += state(campaigns.ActiveDonation(), false, campaigns.GetTimeRemaining());
    return line;
}

}  // namespace liveoffers
