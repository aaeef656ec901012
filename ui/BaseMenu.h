#pragma once
// The controller-navigable menu base: a grid of button tiers with a current position. This first
// form carries what controller input writes and calls; the grid, highlights and synthetic button
// events join with the menu framework.
#include "engine/Object.h"

class BaseMenu : public engine::Behaviour {
    HF_BEHAVIOUR(BaseMenu, engine::Behaviour)

    // Moves to the starting (or default) button and highlights it.
    virtual void InitBaseMenu() {}
    // With anyKeyToDismiss, next, previous and confirm act as back.
    virtual void NextButton() {
        if (anyKeyToDismiss) DismissButton();
    }
    virtual void PreviousButton() {
        if (anyKeyToDismiss) DismissButton();
    }
    virtual void SelectButton() {
        if (anyKeyToDismiss) DismissButton();
    }
    virtual void DismissButton() {}
    virtual void TabLeft() {}
    virtual void TabRight() {}
    virtual void MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton,
                             bool usePrevTierButton) {
        (void)startAtEndOfTier, (void)specificTier, (void)specificButton, (void)usePrevTierButton;
    }
    virtual void MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton,
                               bool usePrevTierButton) {
        (void)startAtEndOfTier, (void)specificTier, (void)specificButton, (void)usePrevTierButton;
    }
    // Called when the menu becomes the controller focus through a mode change.
    virtual void OnFocus() {}
    // Re-highlights the current button of the current tier.
    virtual void UpdateCurrentMenuButton(bool playAnim) { (void)playAnim; }
    void SelectHighlightedButton() { UpdateCurrentMenuButton(true); }
    // Presses the button at (tier, button) as if the player had; nothing for an invalid cell.
    virtual void FakeButtonInputEvent(int tier, int button) { (void)tier, (void)button; }

    bool useDefaultButton = true;  // initialisation starts at the default button
    int startingTier = 0;
    int startingButton = 0;
    bool anyKeyToDismiss = false;  // any navigation command dismisses the menu
    bool isPopup = false;
    int currentTier = 0;
    int currentButton = 0;
};
