/*
 * Drives the score screen from showing the run's result to paying its coins. Init fills the texts
 * and sets the stage to Waiting; a continue click moves it to Paying, and the next pass of update
 * pays and reports the task finished to the results flow. A multiply click goes through Video and
 * back to Waiting first, so coins are paid only after the player continues.
 */
#include "progression/PostGameScoreAnim.h"

#include "core/Hollowfield.h"
#include "engagement/InterstitialManager.h"
#include "engine/Input.h"
#include "progression/ResultsManager.h"
#include "progression/script_microgoalManager.h"
#include "progression/script_perkManager.h"
#include "run/script_trackables.h"
#include "store/Money.h"

namespace {
const std::string kResultsOrigin = "RESULTS";
}

void PostGameScoreAnim::Init() {
    continueB = false;
    paidThisShowing = false;
    coinsPaid = 0;
    Money::FirstGameCheck();
    const script_trackables* stats = script_trackables::GetInstance();
    const int distance = stats ? stats->currentDistance : 0;
    const int kills = stats ? stats->currentKills : 0;
    scoreText = Hollowfield::CurrentMode() == Hollowfield::GAME_MODE::MASSACRE
                    ? std::to_string(kills)
                    : std::to_string(distance) + "m";
    UpdateCurrency();
    const script_perkManager* perks = script_perkManager::instance();
    // Both ends of the count start equal; they differ only after a watched video raises the
    // amount.
    coinsShown = counterMin = perks ? perks->GetPerkTokensEarned(true) : 0;
    totalTokensText = std::to_string(Money::GetAmount());
    const script_microgoalManager* goals = script_microgoalManager::instance();
    const int level = goals ? goals->microgoalLevel : 0;
    videosAvailable = !ResultsSelector::tvDevice &&
                      InterstitialManager::IsRewardedVideoAvailable(kResultsOrigin) &&
                      InterstitialManager::IVIMultiplierStartLevel < level;
    multiplierText = "x " + std::to_string(InterstitialManager::runVideoRewardMultiplier);
    stage = Stage::Waiting;
}

void PostGameScoreAnim::UpdateCurrency() {
    const script_perkManager* perks = script_perkManager::instance();
    currencyText = "+" + std::to_string(perks ? perks->GetPerkTokensEarned(true) : 0);
}

// The stage moves only from Waiting, so a click during a video or after payment cannot start a
// payment.
void PostGameScoreAnim::OnContinueClick() {
    continueB = true;
    if (stage == Stage::Waiting) stage = Stage::Paying;
}

void PostGameScoreAnim::OnMultiplyClick() {
    if (stage != Stage::Waiting) return;
    if (!videosAvailable || !InterstitialManager::IsRewardedVideoAvailable(kResultsOrigin)) {
        OnContinueClick();
        return;
    }
    // The result may arrive after the screen is gone or was set up again, so the callback checks
    // the reference and the Video stage before it touches anything.
    engine::Ref<PostGameScoreAnim> self(this);
    const bool shown =
        InterstitialManager::ShowRewardedVideo(kResultsOrigin, "MULTIPLIER", [self](bool watched) {
            PostGameScoreAnim* screen = self.get();
            if (!screen || screen->stage != Stage::Video) return;
            if (watched) screen->CurrencyMultiplierAnim();
            // One video per showing; the player continues from here.
            screen->videosAvailable = false;
            screen->stage = Stage::Waiting;
        });
    if (shown)
        stage = Stage::Video;
    else
        OnContinueClick();
}

// Starts the count at the old amount and reads the pending coins again: if 40 was shown and 80 is
// now pending, counterMin becomes 40 and coinsShown 80.
void PostGameScoreAnim::CurrencyMultiplierAnim() {
    const script_perkManager* perks = script_perkManager::instance();
    counterMin = coinsShown;
    coinsShown = perks ? perks->GetPerkTokensEarned(true) : coinsShown;
    UpdateCurrency();
}

// The flag is set before the perk manager is looked up, so a showing makes one attempt, even when
// there is no manager. The amount is also written to the log's last entry, provided that is still
// the score step.
void PostGameScoreAnim::AddTokens() {
    if (paidThisShowing) return;
    paidThisShowing = true;
    script_perkManager* perks = script_perkManager::instance();
    if (!perks) return;
    perks->AwardTokens();
    coinsPaid = perks->previousPerkTokensEarned;
    totalTokensText = std::to_string(Money::GetAmount());
    if (!ResultsLog::steps.empty() && ResultsLog::steps.back().kind == ResultsKind::SCORE)
        ResultsLog::steps.back().coinsPaid = coinsPaid;
}

void PostGameScoreAnim::OnAnimComplete() {
    stage = Stage::Done;
    ResultsSelector::Results()->TaskFinished();
}

void PostGameScoreAnim::update() {
    if (stage == Stage::Waiting && engine::Input::getKeyDown(engine::KeyCode::Escape) &&
        (!Hollowfield::Instance() || Hollowfield::Instance()->CanHitBack()))
        OnContinueClick();
    // Tested after the Escape key, so a press pays and finishes within the same frame.
    if (stage == Stage::Paying) {
        AddTokens();
        OnAnimComplete();
    }
}
