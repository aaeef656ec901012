#pragma once
// The daily challenge outside a run: the challenge banner of the mode-select screen, the
// countdown to the next daily-challenge dog, and the two dog popups (what the next dog needs,
// and the dog won).
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "progression/NumberCounterAnimator.h"
#include "ui/popups/script_popupManager.h"

class script_ImageLoader;
namespace engine {
class SpriteSlider;
class SpriteText;
}  // namespace engine

class DailyChallengeProgressPanel : public engine::Behaviour {
    HF_BEHAVIOUR(DailyChallengeProgressPanel, engine::Behaviour)

    void Init();
    // While the shown challenge is completed, both timers follow the clock.
    void update() override;

    engine::Ref<engine::GameObject> inProgress;
    engine::Ref<engine::GameObject> completed;
    engine::Ref<engine::GameObject> completedPurchased;
    engine::Ref<engine::SpriteText> timer;
    engine::Ref<engine::SpriteText> timerPurchased;
    engine::Ref<engine::SpriteText> inProgressText;
    engine::Ref<engine::SpriteText> rewardText;
    engine::Ref<engine::GameObject> TrialWeaponButton;
    engine::Ref<script_ImageLoader> imageLoader;
    engine::Ref<engine::SpriteSlider> progressionSlider;
    bool isAchieved = false;
    bool isInitialized = false;
};

struct DayChallengeCounter {
    // Completed challenges still needed for the next daily-challenge dog; 0 when there is none.
    int GetCurrentCount() const;
    // Shows the current count (Count is left as it was).
    void Init();
    void SetCount(int _count);
    int Count() const { return count; }

    SplitDigitCounter DayCounter;
    int count = 0;
};

class DayChallengePanel : public engine::Behaviour {
    HF_BEHAVIOUR(DayChallengePanel, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnClick))

    void Init();
    void OnClick();
    void onEnable() override;
    void onDestroy() override;

    DayChallengeCounter DayCounter;
    float animTime = 3.0f;  // seconds the count before a reward stays shown

  private:
    engine::Routine CounterAnim();
    engine::EventToken subscription_ = 0;
};

class DayChallengeInfoPopup : public GenericPopup {
    HF_BEHAVIOUR(DayChallengeInfoPopup, GenericPopup)

    void Init() override;

    DayChallengeCounter dayCounter;
    engine::Ref<script_ImageLoader> imageDisplay;
    engine::Ref<engine::SpriteText> dogUnlockText;
};

class DayChallengeCompletePopup : public GenericPopup {
    HF_BEHAVIOUR(DayChallengeCompletePopup, GenericPopup)
    HF_METHODS(HF_METHOD(OnClick), HF_METHOD(Dismiss))

    // A next daily-challenge dog exists and the completed challenges have reached its number.
    static bool ShouldLaunch();
    void Init() override;
    // Gives the dog, saves, and opens the store on that dog.
    void OnClick();

    engine::Ref<script_ImageLoader> imageDisplay;
    engine::Ref<engine::SpriteText> completedText;
    engine::Ref<engine::SpriteText> UnlockText;
};
