/*
 * Runs the score step of the results flow: it shows the run's score and earned currency, offers a
 * video that multiplies the earnings, and pays them out. A stage value drives it, from Waiting,
 * through Video and back if the offer is taken, to Paying and Done. The click handlers only move
 * the stage; the payout itself happens in update, which awards the tokens, plays the shake and
 * then reports the task finished. Init must run before each showing, since it resets the payment
 * guard.
 */
#include "progression/results/PostGameScoreAnim.h"

#include "core/Hollowfield.h"
#include "core/localisation/StringExtensions.h"
#include "engagement/AdData.h"
#include "engagement/InterstitialManager.h"
#include "engagement/analytics/CTAAnalyticGenerator.h"
#include "engine/Animation.h"
#include "engine/Input.h"
#include "engine/ui/SpriteText.h"
#include "progression/NumberCounterAnimator.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/perks/script_perkManager.h"
#include "progression/results/ResultsManager.h"
#include "run/script_trackables.h"
#include "store/Money.h"
#include "ui/UIHelpers.h"

namespace {
const std::string kResultsOrigin = "RESULTS";
constexpr std::string_view kUIRoot = "UIRoot";  // the UI kit's root object

void write(const std::vector<engine::Ref<engine::SpriteText>>& nodes, const std::string& text) {
    for (const auto& node : nodes)
        if (node) node->setText(text);
}

// The counters of the currency texts: from `from` up to `to`.
void count(const std::vector<engine::Ref<engine::SpriteText>>& nodes, int from, int to, bool restart) {
    // Texts without a counter component are skipped. With restart false the counter keeps its
    // progress and only its range changes.
    for (const auto& node : nodes) {
        auto* counter = node ? node->gameObject().getComponent<NumberCounterAnimator>() : nullptr;
        if (!counter) continue;
        counter->minValue = from;
        counter->maxValue = to;
        if (restart) counter->percent = 0.0f;
    }
}
}  // namespace

void PostGameScoreAnim::Init() {
    continueB = false;
    paidThisShowing = false;
    coinsPaid = 0;
    Money::FirstGameCheck();
    const script_trackables* stats = script_trackables::GetInstance();
    const int distance = stats ? stats->currentDistance : 0;
    const int kills = stats ? stats->currentKills : 0;
    scoreText = Hollowfield::CurrentMode() == Hollowfield::GAME_MODE::MASSACRE
                    ? StringExtensions::FormatInterger(kills)
                    : StringExtensions::FormatInterger(distance) + "m";
    write(scoreTextNodes, scoreText);
    UpdateCurrency();
    const script_perkManager* perks = script_perkManager::instance();
    // Both ends of the range start at the same amount, so the counter holds still until a watched
    // video raises the upper end.
    coinsShown = counterMin = perks ? perks->GetPerkTokensEarned(true) : 0;
    count(currencyTextNodes, coinsShown, coinsShown, true);
    totalTokensText = StringExtensions::FormatCurrency(Money::GetAmount());
    write(totalTokenNodes, totalTokensText);
    const script_microgoalManager* goals = script_microgoalManager::instance();
    const int level = goals ? goals->microgoalLevel : 0;
    // The level must be above the start level, not equal to it: with a start level of 3, level 3
    // gets no offer and level 4 does.
    videosAvailable = !ResultsSelector::tvDevice &&
                      Tavlin::Advertising::Advertising::IsVideoAvailable(kResultsOrigin) &&
                      AdData::Get().IVIMultiplierStartLevel < level;
    if (videosAvailable && eventButton)
        eventButton->LaunchAnalyticEvent(CTAAnalyticGenerator::CountType::Impression);
    multiplierText = "x " + std::to_string(AdData::Get().runVideoRewardMultiplier);
    if (multiplier) multiplier->setText(multiplierText);
    stage = Stage::Waiting;
}

void PostGameScoreAnim::UpdateCurrency() {
    const script_perkManager* perks = script_perkManager::instance();
    currencyText = "+" + StringExtensions::FormatCurrency(perks ? perks->GetPerkTokensEarned(true) : 0);
    write(currencyTextNodes, currencyText);
}

// Moves on only from Waiting, so a click while the video is showing or after the payout cannot
// trigger a payment.
void PostGameScoreAnim::OnContinueClick() {
    continueB = true;
    if (stage == Stage::Waiting) stage = Stage::Paying;
}

void PostGameScoreAnim::OnMultiplyClick() {
    if (stage != Stage::Waiting) return;
    // Availability is asked again because it may have changed since Init; if the video is gone,
    // the click counts as a plain continue.
    if (!videosAvailable || !Tavlin::Advertising::Advertising::IsVideoAvailable(kResultsOrigin)) {
        OnContinueClick();
        return;
    }
    // The callback may come after the screen has been destroyed, so it holds a reference it can
    // test and not a bare pointer.
    engine::Ref<PostGameScoreAnim> self(this);
    using IM = InterstitialManager;
    // Waiting for the video before asking: a video that fails at once ends before the answer.
    stage = Stage::Video;
    const bool shown = IM::ShowVideo(IM::IVIOrigin::RESULTS, IM::Reward::MULTIPLIER, [self](bool watched) {
        PostGameScoreAnim* screen = self.get();
        // An answer that arrives when the screen is no longer waiting for a video is dropped.
        if (!screen || screen->stage != Stage::Video) return;
        if (watched) screen->CurrencyMultiplierAnim();
        // One video per showing; the player continues from here.
        screen->videosAvailable = false;
        screen->stage = Stage::Waiting;
    });
    // Back to Waiting first, because OnContinueClick starts the payout only from that stage.
    if (!shown) {
        stage = Stage::Waiting;
        OnContinueClick();
    }
}

// Counts on from the amount already shown to the perk manager's new total: with 100 shown and 200
// now returned, the range becomes 100 to 200. Without a perk manager the amount stays as it was.
void PostGameScoreAnim::CurrencyMultiplierAnim() {
    const script_perkManager* perks = script_perkManager::instance();
    counterMin = coinsShown;
    coinsShown = perks ? perks->GetPerkTokensEarned(true) : coinsShown;
    count(currencyTextNodes, counterMin, coinsShown, false);
    UpdateCurrency();
}

void PostGameScoreAnim::AddTokens() {
    // One showing pays at most once; Init clears the flag for the next.
    if (paidThisShowing) return;
    paidThisShowing = true;
    script_perkManager* perks = script_perkManager::instance();
    if (!perks) return;
    perks->AwardTokens();
    // Read after AwardTokens, so that it holds the amount of this award.
    coinsPaid = perks->previousPerkTokensEarned;
    UIHelpers::UpdateTokenCounter();
    totalTokensText = StringExtensions::FormatCurrency(Money::GetAmount());
    write(totalTokenNodes, totalTokensText);
    // This has to happen before OnAnimComplete reports the task finished, while the score step is
    // still the last one in the log.
    if (!ResultsLog::steps.empty() && ResultsLog::steps.back().kind == ResultsKind::SCORE)
        ResultsLog::steps.back().coinsPaid = coinsPaid;
}

void PostGameScoreAnim::CameraShake() {
    engine::Transform* at = transform().parent();
    while (at && at->parent() && at->gameObject().name() != kUIRoot) at = at->parent();
    if (!at) return;
    if (auto* anim = at->gameObject().getComponent<engine::Animation>()) anim->play();
}

void PostGameScoreAnim::OnAnimComplete() {
    // Set before TaskFinished so that whatever the flow does in that call already sees this step
    // as done.
    stage = Stage::Done;
    ResultsSelector::Results()->TaskFinished();
}

void PostGameScoreAnim::update() {
    // The back key acts as continue, unless the running game currently refuses it.
    if (stage == Stage::Waiting && engine::Input::getKeyDown(engine::KeyCode::Escape) &&
        (!Hollowfield::Instance() || Hollowfield::Instance()->CanHitBack()))
        OnContinueClick();
    // Not an else branch, so a back key press is paid out within the same update.
    if (stage == Stage::Paying) {
        AddTokens();
        CameraShake();
        OnAnimComplete();
    }
}
