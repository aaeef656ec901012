#pragma once
// The live timed offers switched on from the backend inbox: the rare weapon set on sale and the
// donation campaign. One object of each at most, kept across scene loads; the inbox readers make
// it, fill it, start its timer and hand it to its table (SpecialsData, DonationsData).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/DateTime.h"
#include "engine/Object.h"

class LiveOfferData : public engine::Behaviour {
    HF_BEHAVIOUR(LiveOfferData, engine::Behaviour)

    using TimeSpan = StringTable::TimeSpan;

    // Marks the object to survive scene loads.
    void awake() override;

    // The end, whole seconds UTC; the millisecond form keeps what the stored records hold.
    hf::DateTime ExpiryDateTime() const;
    void SetExpiryDateTime(const hf::DateTime& utc);
    // The end minus the engine's UTC now; negative after the end.
    TimeSpan TimeLeft() const;

    // Waits the time left (counted when it starts, as scaled game time: the wait stands still at
    // time scale 0, though the UTC clock goes on) and then calls the callback once. A later call
    // replaces the earlier wait.
    void SetOnExpiredCallback(std::function<void()> callback);

    std::string SetId;              // id of the offer's table row
    std::int64_t expiryMillis = 0;  // the end, milliseconds since 1970-01-01 UTC

  private:
    engine::Routine Expire(float seconds, std::function<void()> callback);
    engine::RoutineId timer_ = 0;
};

// The live rare weapon set, on the object "RareSetData".
class RareSetData : public LiveOfferData {
    HF_BEHAVIOUR(RareSetData, LiveOfferData)

    static constexpr const char* kObjectName = "RareSetData";
    bool isPromo = false;  // the set's items sell at their promotional price
};

// The live donation campaign, on the object "DonationData".
class DonationData : public LiveOfferData {
    HF_BEHAVIOUR(DonationData, LiveOfferData)

    static constexpr const char* kObjectName = "DonationData";
};

namespace liveoffers {
// The text under the key of a device-only offer record; empty when absent or not a text.
std::string RecordText(PlayerProfile::LocalId record, const char* key);
// The offer's time left in at most two units; the translated fallback without an offer or once
// no unit is left.
std::string FormatTimeLeft(const LiveOfferData* offer, std::string_view fallbackId);
// At start: a set or campaign of the device-only records that has not ended becomes live again,
// without an expiry timer (the inbox readers start one when their messages arrive). One that has
// ended is left for the inbox to replace.
void RestoreStoredOffers();
// One line on the current rare set and donation campaign: their rows and whether they are live
// ("rare set harvest_set (not live), donation shelter_drive (live, 2d 3h)").
std::string Describe();
}  // namespace liveoffers
