/*
 * Keeps menu buttons in rows called tiers and moves one highlighted position through them for
 * controller play. A menu adds its buttons in order, then calls InitBaseMenu to choose and
 * highlight the first position. After that currentTier and currentButton are the shared state:
 * moves look for an available button, release the old one, highlight the new one and store it.
 * Selecting sends a made-up tap to the button at that position, and a toggle button then passes
 * the highlight on to its partner after a short wait.
 */
#include "ui/BaseMenu.h"

#include "engine/Log.h"
#include "run/input/ControllerInputManager.h"
#include "ui/popups/script_popupManager.h"

using engine::UIButton;
using State = engine::UIButton::CONTROL_STATE;

// Does its work once; other methods call it, directly or through IsValidTier and slot, so a menu
// need not set itself up first. Rows get their full size with empty entries, and -1 in
// prevButtonInTier means no button is remembered yet.
void BaseMenu::CreateButtons() {
    if (buttonsCreated) return;
    const int tiers = MAX_BUTTON_TIERS(), per = MAX_BUTTONS_PER_TIER();
    prevButtonInTier.assign(std::size_t(tiers), -1);
    menuButtons.assign(std::size_t(tiers), std::vector<engine::Ref<Button>>(std::size_t(per)));
    buttonsCreated = true;
}

std::map<int, int>& BaseMenu::pairMap(int tier) {
    return tier == 0 ? toggleButtonPairs : tier == 1 ? toggleButtonPairsTierTwo : toggleButtonPairsTierThree;
}

// Gives null for a tier or index out of range as well as for an empty entry, so callers may pass
// -1 or an unchecked index.
BaseMenu::Button* BaseMenu::slot(int tier, int button) {
    CreateButtons();
    if (tier < 0 || tier >= int(menuButtons.size())) return nullptr;
    auto& row = menuButtons[std::size_t(tier)];
    if (button < 0 || button >= int(row.size())) return nullptr;
    return row[std::size_t(button)].get();
}

// ---------------------------------------------------------------- building

void BaseMenu::ResetBaseMenu() {
    CreateButtons();
    for (auto& row : menuButtons)
        for (auto& b : row) b.reset();
    toggleButtonPairs.clear();
    toggleButtonPairsTierTwo.clear();
    toggleButtonPairsTierThree.clear();
    currentTier = currentButton = 0;
    startingTier = startingButton = 0;
    defaultTier = defaultButton = 0;
    // -1 rather than 0 because tier 0, button 0 is a real position; DismissButton then finds no
    // back button.
    backButtonTier = backButtonId = -1;
    isPopup = false;
    std::fill(prevButtonInTier.begin(), prevButtonInTier.end(), -1);
    if (engine::Transform* fader = transform().find("bkg_fader"))
        fader->setLocalScale(engine::Vec3(1.5f, 1.5f, 1.0f));
}

void BaseMenu::AddBaseMenuButton(Button* button, int tier, bool isDefault, bool isBackButton) {
    if (!button) return;
    if (isDefault) {
        defaultTier = tier;
        // Counted before the button is added, the number of buttons is the index it will get: with
        // two in the row it becomes 2. Adding first would point one too far.
        defaultButton = NumOfButtonsInTier(tier);
    }
    if (isBackButton) {
        backButtonTier = tier;
        backButtonId = NumOfButtonsInTier(tier);
    }
    if (IsValidTier(tier)) AddButtonToTier(tier, button);
}

void BaseMenu::AddBaseMenuNonTransitionButton(Button* button, int nextButton, int tier) {
    if (!button) return;
    // Keyed by the index the button is about to get, so this must precede the add. A negative
    // nextButton means no fixed partner: the next available button is searched for after the tap.
    pairMap(tier)[NumOfButtonsInTier(tier)] = nextButton;
    AddButtonToTier(tier, button);
}

void BaseMenu::AddButtonToTier(int tier, Button* button) {
    if (!IsValidTier(tier)) return;
    // Takes the first empty entry, which keeps the row filled from the left; counts double as
    // indexes elsewhere and depend on that. With a full row the button is dropped and only the
    // error is logged.
    for (auto& s : menuButtons[std::size_t(tier)])
        if (!s) {
            s = button;
            return;
        }
    engine::Log::error(
        "BaseMenu Error: exceeding MAX_BUTTONS_PER_TIER, increase MAX_BUTTONS_PER_TIER to allow for more "
        "buttons");
}

void BaseMenu::ClearButtonsFromTier(int tier) {
    if (!IsValidTier(tier)) return;
    for (auto& s : menuButtons[std::size_t(tier)]) s.reset();
    // The pairs are keyed by positions in this row and would apply to whatever buttons are added
    // next if they stayed.
    if (tier == 0) toggleButtonPairs.clear();
    if (tier == 1) toggleButtonPairsTierTwo.clear();
    if (tier == 2) toggleButtonPairsTierThree.clear();
}

int BaseMenu::NumOfButtonsInTier(int tier) {
    if (!IsValidTier(tier)) return 0;
    int n = 0;
    for (auto& s : menuButtons[std::size_t(tier)])
        if (s) ++n;
    return n;
}

// ---------------------------------------------------------------- tests

bool BaseMenu::IsValidTier(int tier) {
    CreateButtons();
    return tier >= 0 && tier < int(menuButtons.size());
}

bool BaseMenu::IsValidButton(int tier, int button) {
    return slot(tier, button) != nullptr;
}

bool BaseMenu::IsButtonAvailable(const Button* button) {
    // Active is judged through the parents too, so a button in a closed panel is not available
    // even when it is enabled itself.
    return button && button->enabled() && button->gameObject().activeInHierarchy() && !button->IsHidden();
}

bool BaseMenu::IsButtonAvailable(int tier, int button) {
    return IsButtonAvailable(slot(tier, button));
}

bool BaseMenu::IsAToggleButton(int button) {
    return pairMap(currentTier).count(button) > 0;
}

bool BaseMenu::IsCurrentButton(const Button* button) {
    return button && slot(currentTier, currentButton) == button;
}

BaseMenu::Button* BaseMenu::GetButton(int button) {
    return slot(currentTier, button);
}

BaseMenu::Button* BaseMenu::GetButton(int tier, int button) {
    return slot(tier, button);
}

int BaseMenu::FindBaseMenuButtonId(int tier, const Button* button) {
    if (!IsValidTier(tier) || !button) return -1;
    const auto& row = menuButtons[std::size_t(tier)];
    for (std::size_t i = 0; i < row.size(); ++i)
        if (row[i].get() == button) return int(i);
    return -1;
}

// ---------------------------------------------------------------- highlight

void BaseMenu::HighlightButton(int tier, int button, bool playAnim) {
    // Without a controller the look stays unchanged, while callers still move currentTier and
    // currentButton.
    if (!ControllerInputManager::IsControllerConnected()) return;
    if (!IsValidTier(tier)) tier = currentTier;
    if (!IsButtonAvailable(tier, button)) return;
    slot(tier, button)->SetControlState(State::OVER, playAnim);
}

void BaseMenu::UnHighlightButton(int tier, int button) {
    if (!ControllerInputManager::IsControllerConnected()) return;
    if (!IsValidTier(tier)) tier = currentTier;
    if (!IsButtonAvailable(tier, button)) return;
    slot(tier, button)->SetControlState(State::NORMAL, true);
}

void BaseMenu::UnHighlightAll(int tier) {
    if (!IsValidTier(tier)) return;
    for (int i = 0; i < int(menuButtons[std::size_t(tier)].size()); ++i)
        if (slot(tier, i)) UnHighlightButton(tier, i);
}

void BaseMenu::UpdateCurrentMenuButton(bool playAnim) {
    if (!IsButtonAvailable(currentTier, currentButton)) currentButton = FindAvailableButton(true);
    HighlightButton(currentTier, currentButton, playAnim);
}

void BaseMenu::ChangeToDefaultButton() {
    if (currentTier == defaultTier && currentButton == defaultButton) {
        HighlightButton(defaultTier, defaultButton, false);
        return;
    }
    UnHighlightButton(currentTier, currentButton);
    HighlightButton(defaultTier, defaultButton, true);
    currentTier = defaultTier;
    currentButton = defaultButton;
}

void BaseMenu::ChangeToBaseMenuButton(Button* button) {
    if (!IsButtonAvailable(button)) return;
    const int id = FindBaseMenuButtonId(currentTier, button);
    if (id == -1) return;
    if (id == currentButton) {
        UpdateCurrentMenuButton(true);
        return;
    }
    UnHighlightButton(currentTier, currentButton);
    HighlightButton(currentTier, id, true);
    currentButton = id;
}

// ---------------------------------------------------------------- init and moves

void BaseMenu::InitBaseMenu() {
    CreateButtons();
    if (useDefaultButton) {
        currentTier = defaultTier;
        currentButton = defaultButton;
    } else {
        currentTier = IsValidTier(startingTier) ? startingTier : 0;
        // A bad starting tier or button falls back to 0, and if the result is not available the
        // defaults below take over.
        currentButton = IsValidButton(startingTier, startingButton) ? startingButton : 0;
    }
    if (!IsButtonAvailable(currentTier, currentButton)) {
        currentTier = defaultTier;
        currentButton = defaultButton;
    }
    HighlightButton(currentTier, currentButton, true);
}

void BaseMenu::NextButton() {
    if (anyKeyToDismiss) {
        DismissButton();
        return;
    }
    if (enableWrapping || !IsOnTheLastButtonOfTheTier()) ChangeButton(true);
}

void BaseMenu::PreviousButton() {
    if (anyKeyToDismiss) {
        DismissButton();
        return;
    }
    if (enableWrapping || !IsOnTheFirstButtonOfTheTier()) ChangeButton(false);
}

void BaseMenu::ChangeButton(bool forwards) {
    const int n = NumOfButtonsInTier(currentTier);
    if (n > 1) {
        const int b = FindAvailableButton(forwards);
        // Getting the current index back means no other button is available, so there is nothing
        // to leave and the highlight is only renewed.
        if (b == currentButton) {
            UpdateCurrentMenuButton(true);
            return;
        }
        UnHighlightButton(currentTier, currentButton);
        HighlightButton(currentTier, b, true);
        currentButton = b;
    } else if (n == 1) {
        if (Button* b = slot(currentTier, currentButton)) b->SetControlState(State::OVER, false);
    }
}

int BaseMenu::FindAvailableButton(bool forwards) {
    const int n = NumOfButtonsInTier(currentTier);
    if (n <= 0) return currentButton;
    // A negative position, as left by ChangeTier when a tier has no remembered button, has no
    // neighbour to step from, so the row is scanned from its start or its end.
    if (currentButton < 0) {
        for (int k = 0; k < n; ++k) {
            const int i = forwards ? k : n - 1 - k;
            if (IsButtonAvailable(currentTier, i)) return i;
        }
        return -1;
    }
    int i = currentButton;
    for (int k = 0; k < n; ++k) {
        // Steps around the row and wraps at both ends: with three buttons and the current one at
        // 2, going forwards tries 0, then 1, and stops at 2. The current index is returned if
        // nothing else is available, even when that button is not available either.
        i = forwards ? (i + 1 >= n ? 0 : i + 1) : (i - 1 < 0 ? n - 1 : i - 1);
        if (i == currentButton) break;
        if (IsButtonAvailable(currentTier, i)) return i;
    }
    return currentButton;
}

bool BaseMenu::IsOnTheLastButtonOfTheTier() {
    const int n = NumOfButtonsInTier(currentTier);
    if (currentButton == 0 && n < 2) return true;
    const int b = FindAvailableButton(true);
    // The search wraps, so a result at or before the current index means nothing available lies
    // after it. With four buttons, position 2 and button 3 hidden, it finds 0 and 2 counts as
    // last.
    return b <= currentButton;
}

bool BaseMenu::IsOnTheFirstButtonOfTheTier() {
    const int n = NumOfButtonsInTier(currentTier);
    if (currentButton == 0 || n < 2) return true;
    // The mirror case: from 1 with button 0 hidden, three buttons wrap the search to 2, which is
    // not before 1.
    const int b = FindAvailableButton(false);
    return b >= currentButton;
}

int BaseMenu::FindAvailableButtonTier(bool upwards) {
    const int tiers = MAX_BUTTON_TIERS();
    if (upwards) {
        for (int t = currentTier + 1; t < tiers; ++t)
            if (NumOfButtonsInTier(t) > 0) return t;
        // This last tier may be empty; the callers count its buttons again before changing to it.
        return tiers - 1;
    }
    for (int t = currentTier - 1; t >= 0; --t)
        if (NumOfButtonsInTier(t) > 0) return t;
    return 0;
}

void BaseMenu::MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton,
                           bool usePrevTierButton) {
    CreateButtons();
    if (currentTier >= int(menuButtons.size()) - 1) return;
    const int tier = IsValidTier(specificTier) ? specificTier : FindAvailableButtonTier(true);
    if (tier != currentTier && NumOfButtonsInTier(tier) > 0)
        ChangeTier(tier, startAtEndOfTier, specificButton, usePrevTierButton);
}

void BaseMenu::MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton,
                             bool usePrevTierButton) {
    if (currentTier <= 0) return;
    const int tier = IsValidTier(specificTier) ? specificTier : FindAvailableButtonTier(false);
    if (tier != currentTier && NumOfButtonsInTier(tier) > 0)
        ChangeTier(tier, startAtEndOfTier, specificButton, usePrevTierButton);
}

void BaseMenu::ChangeTier(int newTier, bool startAtEndOfTier, int specificButton, bool usePrevTierButton) {
    // Has to run before currentTier changes, as it stores the position under the tier being left.
    SaveCurrentTierInfo();
    UnHighlightAll(currentTier);
    currentTier = newTier;
    currentButton = 0;
    // The remembered button wins over specificButton, and that over startAtEndOfTier. A valid but
    // unavailable specificButton leaves 0 and does not fall through to the end of the tier.
    if (usePrevTierButton) {
        currentButton = GetPrevTierButton(newTier);
    } else if (IsValidButton(newTier, specificButton)) {
        if (IsButtonAvailable(newTier, specificButton)) currentButton = specificButton;
    } else if (startAtEndOfTier) {
        currentButton = NumOfButtonsInTier(newTier) - 1;
    }
    // Also catches the -1 of a tier not visited before. Starting at the end searches backwards,
    // otherwise forwards.
    if (!IsButtonAvailable(currentTier, currentButton))
        currentButton = FindAvailableButton(!startAtEndOfTier);
    HighlightButton(currentTier, currentButton, true);
}

void BaseMenu::SaveCurrentTierInfo() {
    if (IsValidTier(currentTier)) prevButtonInTier[std::size_t(currentTier)] = currentButton;
}

int BaseMenu::GetPrevTierButton(int tier) {
    if (!IsValidTier(tier)) return -1;
    return prevButtonInTier[std::size_t(tier)];
}

// ---------------------------------------------------------------- select and back

void BaseMenu::SelectButton() {
    if (anyKeyToDismiss) {
        DismissButton();
        return;
    }
    FakeButtonInputEvent(currentButton);
}

namespace {
void syntheticTap(UIButton& b) {
    engine::POINTER_INFO ptr;
    ptr.evt = engine::POINTER_INFO::INPUT_EVENT::TAP;
    ptr.isTap = true;
    b.OnInput(ptr);
}
}  // namespace

void BaseMenu::FakeButtonInputEvent(int button) {
    Button* b = slot(currentTier, button);
    if (!b) return;
    if (auto* panelButton = dynamic_cast<engine::UIPanelButton*>(b))
        panelButton->takeFocusFromOtherPanels = false;
    if (!IsButtonAvailable(b)) return;
    syntheticTap(*b);
    if (IsAToggleButton(button)) startRoutine(UpdateNonTransitionButton(button), "UpdateNonTransitionButton");
}

// Unlike the version for the current tier, this one does not ask whether the button is available
// and starts no toggle routine. DismissButton uses it, as the back button may lie in another tier.
void BaseMenu::FakeButtonInputEvent(int tier, int button) {
    Button* b = slot(tier, button);
    if (!b) return;
    if (auto* panelButton = dynamic_cast<engine::UIPanelButton*>(b))
        panelButton->takeFocusFromOtherPanels = false;
    syntheticTap(*b);
}

engine::Routine BaseMenu::UpdateNonTransitionButton(int button) {
    co_await engine::realSeconds(0.2);
    // Looked up after the wait, because the menu may have been rebuilt or the tier changed
    // meanwhile; a missing pair ends the routine.
    auto& pairs = pairMap(currentTier);
    auto it = pairs.find(button);
    if (it == pairs.end()) co_return;
    const int p = it->second;
    if (p < 0) {
        currentButton = FindAvailableButton(true);
        HighlightButton(currentTier, currentButton, true);
    } else if (p != currentButton) {
        UnHighlightButton(currentTier, currentButton);
        HighlightButton(currentTier, p, true);
        currentButton = p;
    } else {
        HighlightButton(currentTier, p, true);
    }
}

void BaseMenu::DismissButton() {
    // A popup is left to the manager and does not use its own back button, even if no manager is
    // found.
    if (isPopup) {
        if (script_popupManager* manager = script_popupManager::Find()) manager->HandleBackButton();
        return;
    }
    if (IsValidButton(backButtonTier, backButtonId)) FakeButtonInputEvent(backButtonTier, backButtonId);
}
