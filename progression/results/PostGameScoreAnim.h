#pragma once
// The score and coin screen of the results. It shows the run's score and coins, offers the
// video multiplier, pays the pending run coins once per showing and then hands back to the flow.
// Its clip is played here in code: the screen waits for "continue" (or the multiplier video),
// then pays (AddTokens) and ends (OnAnimComplete).
#include <string>
#include <vector>

#include "engine/Object.h"

class CTAEventButton;
namespace engine {
class SpriteText;
}

class PostGameScoreAnim : public engine::Behaviour {
    HF_BEHAVIOUR(PostGameScoreAnim, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnContinueClick), HF_METHOD(OnMultiplyClick))

  public:
    enum class Stage { Idle, Waiting, Video, Paying, Done };

    void Init();
    void UpdateCurrency();
    void OnContinueClick();
    void OnMultiplyClick();
    void AddTokens();
    void CameraShake();
    void OnAnimComplete();
    // The multiplier state: the counters now run up to the raised pending amount.
    void CurrencyMultiplierAnim();
    void update() override;

    // The screen's texts; each currency text carries a NumberCounterAnimator.
    std::vector<engine::Ref<engine::SpriteText>> scoreTextNodes, currencyTextNodes, totalTokenNodes;
    engine::Ref<engine::SpriteText> multiplier;
    engine::Ref<CTAEventButton> eventButton;

    // What the screen shows, as written to its texts.
    std::string scoreText, currencyText, totalTokensText, multiplierText;
    int coinsShown = 0;  // the counters' current target
    int counterMin = 0;  // the counters' start value
    bool continueB = false;
    bool videosAvailable = false;
    int coinsPaid = 0;  // paid by this showing
    bool paidThisShowing = false;
    Stage stage = Stage::Idle;
};
