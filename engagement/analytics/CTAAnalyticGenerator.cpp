/*
 * Turns the showing and tapping of named calls to action into analytics events and running counts.
 * CTAEventButton passes a visibility change or a tap to GenerateCTAAnalyticEvent, which looks up
 * the name's record in one shared map, sends the event with the moment's context and only then
 * raises the count. Session impressions live in that map alone, while the totals are written to
 * PlayerProfile at each change. CTAStateButton stands apart and only swaps two buttons.
 */
#include "engagement/analytics/CTAAnalyticGenerator.h"

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/Number.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engine/Engine.h"
#include "engine/StaticRegistry.h"
#include "progression/results/ResultsManager.h"
#include "run/script_moveAction.h"

// A std::map keeps its elements in place, so a reference from GetHistory stays good while other
// names are added; clearing the map ends it.
std::map<std::string, CTAHistory>& CTAAnalyticGenerator::history() {
    static std::map<std::string, CTAHistory> h;
    return h;
}

// Drops the session counts; the totals are read from the profile again when a name is next used.
HF_STATIC_RESET(ctaHistory) {
    CTAAnalyticGenerator::history().clear();
}

CTAHistory::CTAHistory(std::string _eventName) : eventName(std::move(_eventName)) {
    // The profile keys are built from the eventName member, which is already set here; the
    // parameter has been moved from.
    totalImpressions = PlayerProfile::GetIntUnsafe(ImpressionProfileID());
    totalConversions = PlayerProfile::GetIntUnsafe(ConversionProfileID());
}

// With a stored total of 7, the first view in a session leaves the session count at 1 and both the
// total and the profile at 8.
void CTAHistory::IncrementViews() {
    ++numImpressionsThisSession;
    ++totalImpressions;
    lastImpressionTime = engine::Time::realtimeSinceStartup();
    PlayerProfile::SetIntUnsafe(ImpressionProfileID(), totalImpressions);
}

void CTAHistory::IncrementConversions() {
    ++totalConversions;
    PlayerProfile::SetIntUnsafe(ConversionProfileID(), totalConversions);
}

CTAHistory& CTAAnalyticGenerator::GetHistory(const std::string& name) {
    auto& h = history();
    auto it = h.find(name);
    // The record is built only on a miss, so the profile is read once per name and later counts
    // are not overwritten.
    if (it == h.end()) it = h.emplace(name, CTAHistory(name)).first;
    return it->second;
}

void CTAAnalyticGenerator::GenerateCTAAnalyticEvent(const std::string& name, CountType type,
                                                    CTACategory category, const std::string& subcategory) {
    using A = AnalyticExtensions::Attribute;
    CTAHistory& record = GetHistory(name);
    auto e = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::CTA_Event);
    AnalyticExtensions::SetString(e, A::ImpressionName, name, true);
    AnalyticExtensions::SetString(e, A::CountType, engine::name(type), true);
    AnalyticExtensions::SetString(e, A::CTA_Category, engine::name(category), false);
    AnalyticExtensions::SetString(e, A::CTA_SubCategory, subcategory, false);
    AnalyticExtensions::SetString(e, A::ImpressionsThisSession,
                                  std::to_string(record.numImpressionsThisSession), true);
    AnalyticExtensions::SetString(e, A::FlowPlacement, engine::name(GetFlowPlacement()), true);
    AnalyticExtensions::SetString(e, A::SecondsIntoSession,
                                  hf::formatRoundTrip(engine::Time::realtimeSinceStartup()), true);
    AnalyticExtensions::SetString(e, A::RecentScreen, GetRecentScreen(), true);
    AnalyticExtensions::SetString(e, A::RecentGameMode, GetCurrentMode(), true);
    // For a name never seen before, the first view sends 0 and 0 here; a tap right after it sends
    // 1 impression and 0 conversions.
    AnalyticExtensions::SetInt(e, A::Impression_Count, record.totalImpressions);
    AnalyticExtensions::SetInt(e, A::Conversion_Count, record.totalConversions);
    e.Send();
    // The event carries the counts from before this one.
    if (type == CountType::Conversion)
        record.IncrementConversions();
    else
        record.IncrementViews();
}

// The order decides: a run in progress wins over active results, and whatever is neither counts as
// PreGame.
CTAAnalyticGenerator::FlowPlacement CTAAnalyticGenerator::GetFlowPlacement() {
    if (script_moveAction::gameGoing()) return FlowPlacement::InGame;
    if (ResultsSelector::IsResultsActive()) return FlowPlacement::PostGame;
    return FlowPlacement::PreGame;
}

std::string CTAAnalyticGenerator::GetRecentScreen() {
    Hollowfield* root = Hollowfield::Instance();
    if (!root) return {};
    return root->GetCurrentMenuPanelName().value_or(std::string());
}

std::string CTAAnalyticGenerator::GetCurrentMode() {
    return engine::name(Hollowfield::CurrentMode());
}

void CTAEventButton::awake() {
    if (!recordConversions) return;
    button = gameObject().getComponent<engine::UIButton>();
    if (!button) return;
    // The delegate captures this, so its token is kept for onDestroy to remove it before the
    // component goes.
    tapToken_ = button->AddInputDelegate([this](engine::POINTER_INFO& ptr) {
        if (ptr.evt == engine::POINTER_INFO::INPUT_EVENT::TAP)
            LaunchAnalyticEvent(CTAAnalyticGenerator::CountType::Conversion);
    });
}

void CTAEventButton::onDestroy() {
    // The button or token is unset when awake returned early, and then there is nothing to remove.
    if (button && tapToken_) button->RemoveInputDelegate(tapToken_);
    tapToken_ = 0;
}

// Each call counts, so an object that is hidden and shown again records another impression.
void CTAEventButton::onBecameVisible() {
    if (recordImpressions) LaunchAnalyticEvent(CTAAnalyticGenerator::CountType::Impression);
}

void CTAEventButton::LaunchAnalyticEvent(CTAAnalyticGenerator::CountType type) {
    CTAAnalyticGenerator::GenerateCTAAnalyticEvent(eventName, type, category, subCategory);
}

// Either button may be unset; the flag is stored regardless, and ActiveBtn then returns null for a
// missing one.
void CTAStateButton::SetCallToAction(bool cta) {
    isCTa = cta;
    if (RegularBtn) RegularBtn->gameObject().setActive(!cta);
    if (CTABtn) CTABtn->gameObject().setActive(cta);
}
