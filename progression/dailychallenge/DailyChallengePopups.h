#pragma once
// The daily challenge's popups around a run: the reward collect popup, the trial item offer,
// today's progress after a run, and the in-run notice that the amount has been reached.
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "ui/hud/InGamePopupManager.h"
#include "ui/popups/script_popupManager.h"

class CompanionRow;
class DailyChallengeManager;
class WeaponRow;
class script_ImageLoader;
namespace engine {
class SpriteSlider;
class SpriteText;
}  // namespace engine

namespace dailychallenge {
// Back to the menu scene with the mode-select panel: the day check, the panel to open, unpaused
// at time scale 1, the restart registry cleared, banners requested, multi-touch off, then
// "Loading" with "UI" as the next scene. The popups still up are closed first.
void ReturnToModeSelect();
// Dismisses every popup of the stack, top first.
void CloseRunPopups();
// "TXT_COMPLETED" and the amount; distance challenges add the metre unit.
std::string CompletedText(const DailyChallengeManager& dcm, bool distance);
// The progress line of an open challenge ("TXT_DISTANCE_TRIAL" or "TXT_KILLS_TRIAL").
std::string ProgressText(const DailyChallengeManager& dcm);
// Progress over the amount, 0..1 (0 for an amount of 0 or less).
float ProgressFraction(const DailyChallengeManager& dcm);
// The manager of the app root, else the live instance.
DailyChallengeManager* Manager();
}  // namespace dailychallenge

class DailyChallengeCollectPopup : public script_popup {
    HF_BEHAVIOUR(DailyChallengeCollectPopup, script_popup)
    HF_METHODS(HF_METHOD(OnPurchaseButtonPressed), HF_METHOD(Cancel), HF_METHOD(Dismiss))

    struct TextNodeDefiniton {
        engine::Ref<engine::GameObject> baseObject;
        engine::Ref<engine::SpriteText> textObject;
    };

    // A reward waits: the status is ACHIEVED.
    static bool ShouldLaunch();

    void awake() override;
    void Init() override;
    void update() override;
    void SetupString();
    // Pays the reward and records it, once; later presses (and the back key) do nothing.
    void OnPurchaseButtonPressed();
    // Backing out collects as the button does.
    void Cancel() override { OnPurchaseButtonPressed(); }
    void StartExitAnim();
    void LaunchUpsellPopup();
    void LaunchDailyChallengeUpsellPopup();
    void ReturnToModeSelect();

    TextNodeDefiniton distance;
    TextNodeDefiniton kills;
    engine::Ref<engine::SpriteText> nextTrial;
    std::vector<engine::Ref<engine::SpriteText>> coinText;
    std::vector<engine::Ref<engine::SpriteText>> totalCoinsPreReward;
    std::vector<engine::Ref<engine::SpriteText>> totalCoins;
    engine::Ref<engine::Animator> m_animator;
    bool launchedFromResults = false;
    bool collected = false;  // the reward of this showing was paid

  private:
    engine::Routine DelayDeactivate();
    engine::Routine DelayLauchChallengeUpsell();
    engine::Routine DelayReturnToMenu();
    bool firstChildInactive() const;
    void fire(std::string_view trigger);
};

class DailyChallengeUpsellPopup : public script_popup {
    HF_BEHAVIOUR(DailyChallengeUpsellPopup, script_popup)
    HF_METHODS(HF_METHOD(GetItNow), HF_METHOD(MissOut), HF_METHOD(Cancel))

    // The framework's set-up, then the offer of today's trial item; launchers show the popup
    // without the framework's initialisation and call this.
    void Init() override;
    void SetUpInput(BaseMenu& menu);
    void GetItNow();
    void MissOut();
    void Cancel() override { MissOut(); }
    void Dismiss() override;
    void Exit();
    void ReturnToModeSelect() { dailychallenge::ReturnToModeSelect(); }
    void OnNodeReactivated() override;
    bool IsPremium() const;
    bool IsWeapon() const;
    bool IsDog() const;
    // The item's product id under this platform's key (promotional or regular); "" when none.
    std::string GetPurchaseID(bool promo) const;
    // The coin price text: the fast-unlock price (original) or the discount price.
    std::string GetStringPrice(bool origional) const;
    bool exitStarted() const { return exitRoutineStarted; }

    engine::Ref<engine::SpriteText> LimitedOfferText;
    engine::Ref<engine::UIButton> ButtonCancel;
    engine::Ref<engine::UIButton> ButtonOk;
    engine::Ref<engine::SpriteText> ButtonOkText;
    engine::Ref<engine::SpriteText> originalPriceText;
    engine::Ref<engine::SpriteText> salePriceText;
    engine::Ref<engine::SpriteText> weaponOfferString;
    engine::Ref<engine::SpriteText> dogOfferString;
    engine::Ref<script_ImageLoader> contentImage;
    const WeaponRow* m_weaponData = nullptr;
    const CompanionRow* m_companionData = nullptr;
    std::string contentName;
    engine::Ref<DailyChallengeManager> dcm;
    bool exitRoutineStarted = false;
    int premiumPurchaseRequests = 0;  // store purchases asked for (no billing here)

  private:
    void ReportPurchase(bool accepted);
    bool MakePurchase();
    engine::Routine ExitRoutine(engine::Ref<DailyChallengeUpsellPopup> self);
};

class DailyChallengeProgressPopup : public script_popup {
    HF_BEHAVIOUR(DailyChallengeProgressPopup, script_popup)
    HF_METHODS(HF_METHOD(OnNextButtonPressed), HF_METHOD(Dismiss))

    void awake() override;
    void Init() override;
    void update() override;
    void SetupString();
    void OnNextButtonPressed() { Dismiss(); }
    void ReturnToModeSelect() { dailychallenge::ReturnToModeSelect(); }

    engine::Ref<engine::SpriteText> progress;
    engine::Ref<engine::SpriteText> coinText;
    engine::Ref<engine::SpriteText> nextTrial;
    engine::Ref<engine::SpriteText> totalCoins;
    engine::Ref<engine::GameObject> weaponSlot;
    engine::Ref<engine::GameObject> dogSlot;
    engine::Ref<engine::SpriteSlider> slider;
    engine::Color textColor;
};

class DailyChallengeCompleteInGamePopup : public InGamePopup {
    HF_BEHAVIOUR(DailyChallengeCompleteInGamePopup, InGamePopup)

    void LaunchPopup() override;
    void SetupPopup();

    engine::Ref<engine::GameObject> kills;
    engine::Ref<engine::GameObject> distance;
};
