/*
 * Builds analytics events whose names and attribute keys are taken from enum names. CreateEvent
 * stamps a new event with the shared progress and purchase attributes, then returns it for the
 * caller to extend and send. Those shared figures come from the analytics hooks and the player
 * profile.
 */
#include "engagement/analytics/AnalyticExtensions.h"

#include <algorithm>

#include "core/profile/PlayerProfile.h"
#include "core/util/Number.h"
#include "engagement/analytics/AnalyticsHooks.h"
#include "engine/Log.h"

namespace {
std::string blanks(std::string s) {
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}
}  // namespace

// Underscores become blanks, so Social_Upsell_Yes is sent as "Social Upsell Yes".
std::string AnalyticExtensions::GetEventName(Type t) {
    return blanks(engine::name(t));
}

std::string AnalyticExtensions::GetAttributeName(Attribute a, bool stripUnderscores) {
    return stripUnderscores ? blanks(engine::name(a)) : engine::name(a);
}

Tavlin::Analytics::AnalyticEvent AnalyticExtensions::CreateEvent(Type type) {
    return CreateEvent(GetEventName(type));
}

// The name is used as given: only the overload taking a Type replaces underscores.
Tavlin::Analytics::AnalyticEvent AnalyticExtensions::CreateEvent(const std::string& name) {
    auto e = Tavlin::Analytics::Analytics::Event(name);
    SetMandatoryAttributes(e);
    return e;
}

void AnalyticExtensions::SetString(Tavlin::Analytics::AnalyticEvent& e, Attribute attibute,
                                   const std::string& value, bool stripUnderscores) {
    e.AddString(GetAttributeName(attibute, stripUnderscores), value);
}

void AnalyticExtensions::SetInt(Tavlin::Analytics::AnalyticEvent& e, Attribute attibute, int value) {
    e.AddInt(GetAttributeName(attibute, true), value);
}

// Missing values are sent as "null" and empty ones as "empty", so the two can be told apart.
// SetString called directly makes no such substitution.
void AnalyticExtensions::SetAttributes(Tavlin::Analytics::AnalyticEvent& e, const AttributeMap& args) {
    for (const auto& [attribute, value] : args) SetString(e, attribute, NullCheck(value), true);
}

std::string AnalyticExtensions::NullCheck(const std::optional<std::string>& value) {
    if (!value) {
#ifndef NDEBUG
        engine::Log::info("Passing null to analytics");
#endif
        return "null";
    }
    return NullCheck(*value);
}

std::string AnalyticExtensions::NullCheck(const std::string& s) {
    if (s.empty()) {
#ifndef NDEBUG
        engine::Log::info("Passing empty string to analytics");
#endif
        return "empty";
    }
    return s;
}

// "0" stands for a player without a backend id.
std::string AnalyticExtensions::OmbrelID() {
    const std::optional<std::int64_t> id = hf::analytics::hooks::backendUserId();
    return id ? std::to_string(*id) : std::string("0");
}

// Returns the last index of the unbroken run of unlocked modes from 0. With modes 0, 1 and 3
// unlocked the loop stops at 2 and the result is 1. The result is 0 both when only mode 0 is
// unlocked and when none is.
int AnalyticExtensions::WorldProgress() {
    int progress = 0;
    for (int i = 0; i < 4; ++i) {
        if (!hf::analytics::hooks::modeUnlocked(i)) break;
        progress = i;
    }
    return progress;
}

// The device's advertising id is not among them: no device id goes to an analytics back end.
void AnalyticExtensions::SetMandatoryAttributes(Tavlin::Analytics::AnalyticEvent& e) {
    const std::optional<hf::analytics::hooks::RunCounts> t = hf::analytics::hooks::runCounts();
    // Without run counts the profile figures are skipped as well. The event itself is still
    // returned and can be sent, carrying only what the caller adds.
    if (!t) {
        engine::Log::error(
            "ERROR in AnalyticEvent.SetMandatoryAttributes(): couldn't get script_trackables instance!");
        return;
    }
    using Id = PlayerProfile::CloudId;
    e.AddInt("ov:LevelEnds", t->timesFinished);
    e.AddInt("ov:LevelStarts", t->timesStarted);
    e.AddInt("ov:PurchaseCount", PlayerProfile::GetInt(Id::RealMoneyPurchases));
    e.AddInt("ov:PlayerProgress", hf::analytics::hooks::missionLevel());
    e.AddInt("ov:WorldProgress", WorldProgress());
    e.AddInt("ov:Performance", t->bestDistance);
    e.AddInt("ov:PlayTime", t->totalTime);
    e.AddInt("ov:Sessions", PlayerProfile::GetInt(Id::sessionCount));
    e.AddString("ov:PurchaseCurrency", PlayerProfile::GetString(Id::purchaseCurrency));
    // The sum of purchase prices is kept as a number; its text goes out.
    const PlayerProfile::TablePtr cloud = PlayerProfile::GetCloudData();
    // The raw entry is examined because its type decides the text: a string goes out unchanged,
    // another kind is read as a float and formatted, and an absent entry leaves the amount empty.
    const ProfileValue* stored =
        cloud ? cloud->find(PlayerProfile::GetCloudKey(Id::purchaseAmount)) : nullptr;
    std::string amount = stored && stored->getString() ? *stored->getString() : std::string();
    if (amount.empty() && stored && !stored->getString())
        amount = hf::formatRoundTrip(PlayerProfile::GetFloat(Id::purchaseAmount));
    e.AddString("ov:PurchaseAmount", amount);
    e.AddString("ov:Cohort", PlayerProfile::GetString(Id::firstBoot));
    e.AddString("OmbrelID", OmbrelID());
}
