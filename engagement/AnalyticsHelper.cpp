/*
 * Builds the game's composite analytics events and sends them. Each sender creates an event of a
 * fixed type, fills its attributes through AnalyticExtensions and ends with Send. The brand and
 * trial senders first ask their managers for the current state and return silently when there is
 * nothing to describe. Only the run report depends on the helper's own action flags; the senders
 * are static and take what they need from arguments, managers and the profile.
 */
#include "engagement/AnalyticsHelper.h"

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/Number.h"
#include "engagement/BrandIntegrationManager.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "progression/dailychallenge/DailyChallengeManager.h"

using A = AnalyticExtensions::Attribute;

// Sends one event per missing action, so a run with a weapon collected and fired but no kill and
// no steering sends two. The flags are left as they are: until Init clears them, a second call
// sends the same conditions again.
void AnalyticsHelper::Report() {
    // Counts calls, not events: it rises even when the check below stops the report.
    ++reports;
    Hollowfield* root = Hollowfield::Instance();
    if (!root || !root->HasCompleteFirstGameRun()) return;
    if (!gotWeapon) SendFailedCondition("No weapons collected");
    if (!firedWeapon) SendFailedCondition("No weapons fired");
    if (!killedZombie) SendFailedCondition("No zombies killed");
    if (!steered) SendFailedCondition("Didn't steer left or right");
}

void AnalyticsHelper::SendFailedCondition(const std::string& condition) {
    auto e = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::Bad_Run);
    AnalyticExtensions::SetString(e, A::Failed_Condition, condition, true);
    AnalyticExtensions::SetInt(e, A::Control_Scheme_Idx,
                               PlayerProfile::GetLocalInt(PlayerProfile::LocalId::CONTROL_METHOD));
    e.Send();
}

void AnalyticsHelper::SendBrandIntegrationEvent(int converted, const std::string& impressionType,
                                                int impressionCount, const std::string& placement,
                                                const std::string& screen, float time) {
    const BrandIntegrationManager* brand = hf::core::manager<BrandIntegrationManager>();
    // Falls back to the manager's own instance when the lookup finds none.
    if (!brand) brand = BrandIntegrationManager::Instance();
    if (!brand || !brand->IsBrandIntegrationAvailable()) return;
    auto e = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::Ad_Campaign_Event);
    const std::string& brandId = brand->config->brandID;
    AnalyticExtensions::SetString(e, A::Brand, brandId, true);
    AnalyticExtensions::SetString(e, A::Campaign_ID, brandId, true);
    // Sent as text so that -1 can travel as the word null, while 0 and 1 become "0" and "1".
    AnalyticExtensions::SetString(e, A::Converted,
                                  converted == -1 ? std::string("null") : std::to_string(converted), true);
    AnalyticExtensions::SetString(e, A::Impression_Type, impressionType, true);
    AnalyticExtensions::SetString(e, A::Impression_Seconds, hf::formatRoundTrip(time), true);
    AnalyticExtensions::SetString(e, A::Impression_Count, std::to_string(impressionCount), true);
    AnalyticExtensions::SetString(e, A::Placement, placement, true);
    AnalyticExtensions::SetString(e, A::Screen, screen, true);
    e.Send();
}

void AnalyticsHelper::SendTrialOfTheValeEvent(TrialOfTheValeState state) {
    const DailyChallengeManager* manager = hf::core::manager<DailyChallengeManager>();
    const DailyChallengeManager::Challenge* today = manager ? manager->GetCurrentDailyChallenge() : nullptr;
    // A null manager also ends here, which is why manager can be used unchecked for the content id
    // below.
    if (!today) return;
    auto e = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::Trial_Of_The_Vale);
    AnalyticExtensions::SetString(e, A::Trial_State, engine::name(state), true);
    AnalyticExtensions::SetString(e, A::Trial_ID, today->ID, true);
    AnalyticExtensions::SetString(e, A::Trial_Criteria, engine::name(today->criteria), true);
    AnalyticExtensions::SetString(e, A::Trial_Type, engine::name(today->contentType), true);
    AnalyticExtensions::SetString(e, A::Trial_Content, manager->ContentID(), true);
    e.Send();
}

void AnalyticsHelper::SendIVIEvent(IVIOrigin origin) {
    auto e = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::IVIShown);
    AnalyticExtensions::SetString(e, A::IVIOrigin, engine::name(origin), true);
    e.Send();
}

void AnalyticsHelper::SendDailyChallengeEvent(int numChallengesCompleted) {
    auto e = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::challenge);
    AnalyticExtensions::SetString(e, A::Daily_Challenge_version, dailyChallengeVersion, true);
    AnalyticExtensions::SetString(e, A::Daily_Challenge_Progression, std::to_string(numChallengesCompleted),
                                  true);
    e.Send();
}
