#pragma once
// The controller-navigable menu base: the screen's sprite UI kit buttons in a grid of tiers
// (rows) and slots, the highlighted position, and the controller's abstract inputs turned into
// highlight moves and synthetic taps. Touches never pass through it.
#include <map>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/UIButton.h"

class BaseMenu : public engine::Behaviour {
    HF_BEHAVIOUR(BaseMenu, engine::Behaviour)

    using Button = engine::UIButton;

    // ---- grid size (a subclass may answer larger values; the grid is built from them)
    virtual int MAX_BUTTON_TIERS() const { return 4; }
    virtual int MAX_BUTTONS_PER_TIER() const { return 30; }

    // ---- virtual operations
    virtual void InitBaseMenu();
    virtual void NextButton();
    virtual void PreviousButton();
    virtual void SelectButton();
    virtual void DismissButton();
    virtual void TabLeft() {}
    virtual void TabRight() {}
    virtual void MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton,
                             bool usePrevTierButton);
    virtual void MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton,
                               bool usePrevTierButton);
    virtual void Scroll(float magnitude) { (void)magnitude; }
    virtual bool IsOnTheLastButtonOfTheTier();
    virtual bool IsOnTheFirstButtonOfTheTier();
    // Called when the menu becomes the controller focus through a mode change.
    virtual void OnFocus() {}

    // ---- grid building
    void ResetBaseMenu();
    void AddBaseMenuButton(Button* button, int tier, bool isDefault = false, bool isBackButton = false);
    void AddBaseMenuNonTransitionButton(Button* button, int nextButton, int tier);
    void AddButtonToTier(int tier, Button* button);
    void ClearButtonsFromTier(int tier);
    int NumOfButtonsInTier(int tier);

    // ---- tests of the grid
    bool IsValidTier(int tier);
    bool IsValidButton(int tier, int button);
    bool IsButtonAvailable(int tier, int button);
    static bool IsButtonAvailable(const Button* button);

    // ---- highlight and moves
    void HighlightButton(int tier, int button, bool playAnim);
    void UnHighlightButton(int tier, int button);
    void UnHighlightAll(int tier);
    virtual void UpdateCurrentMenuButton(bool playAnim);
    void SelectHighlightedButton() { UpdateCurrentMenuButton(true); }
    void ChangeToDefaultButton();
    void ChangeToBaseMenuButton(Button* button);
    int FindBaseMenuButtonId(int tier, const Button* button);
    // A synthetic tap on a button of the current tier (availability and toggle pairs apply).
    void FakeButtonInputEvent(int button);
    // A synthetic tap at (tier, button), without the availability test and toggle pairs.
    virtual void FakeButtonInputEvent(int tier, int button);
    void ChangeTier(int newTier, bool startAtEndOfTier, int specificButton, bool usePrevTierButton);
    int FindAvailableButton(bool forwards);
    int FindAvailableButtonTier(bool upwards);
    void SaveCurrentTierInfo();
    int GetPrevTierButton(int tier);
    bool IsAToggleButton(int button);
    bool IsCurrentButton(const Button* button);
    Button* GetButton(int button);
    Button* GetButton(int tier, int button);
    int GetCurrentTierNumber() const { return currentTier; }
    bool AnyKeyToDismiss() const { return anyKeyToDismiss; }
    void SetIsPopup(bool on) { isPopup = on; }
    void SetUseDefaultButton(bool on) { useDefaultButton = on; }
    void SetStartingTier(int tier) { startingTier = tier; }
    void SetStartingButton(int button) { startingButton = button; }
    // After a toggle pair's button was pressed: 0.2 s later the highlight goes to its partner.
    // The wait is real time, so it also ends while the game is paused.
    engine::Routine UpdateNonTransitionButton(int button);

    // ---- fields
    bool enableWrapping = false;
    std::vector<std::vector<engine::Ref<Button>>> menuButtons;
    int currentTier = 0;
    int currentButton = 0;
    std::vector<int> prevButtonInTier;
    int startingTier = 0;
    int startingButton = 0;
    int defaultTier = 0;
    int defaultButton = 0;
    int backButtonTier = -1;
    int backButtonId = -1;
    bool isPopup = false;
    bool anyKeyToDismiss = false;
    bool useDefaultButton = true;
    std::map<int, int> toggleButtonPairs;
    std::map<int, int> toggleButtonPairsTierTwo;
    std::map<int, int> toggleButtonPairsTierThree;
    bool buttonsCreated = false;

  protected:
    // Builds the grid from the actual class's sizes (once).
    void CreateButtons();
    std::map<int, int>& pairMap(int tier);

  private:
    void ChangeButton(bool forwards);
    Button* slot(int tier, int button);
};
