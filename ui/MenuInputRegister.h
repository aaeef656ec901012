#pragma once
// Fills a BaseMenu grid from rows of buttons configured on a screen, one tier per row that has
// an active button, and hands the menu to the controller input.
#include <vector>

#include "engine/Object.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/canvas/Selectable.h"
#include "ui/BaseMenu.h"

class MenuInputRegister : public engine::Behaviour {
    HF_BEHAVIOUR(MenuInputRegister, engine::Behaviour)

    struct ButtonData {
        engine::Ref<engine::UIButton> button;
        bool isDefault = false;
        bool isBackButton = false;
    };
    struct RowInputData {
        std::vector<ButtonData> buttons;
    };

    engine::Ref<BaseMenu> menu;
    std::vector<RowInputData> rowData;
    bool IsPopup = false;

    void InitialiseInput();
    // Switches the touch colliders of the configured buttons; switching on registers again.
    void SetButtonsEnabled(bool enable);
};

// Hold-to-scroll buttons and page dots for a sprite UI kit scroll list.
class ScrollPanel : public engine::Behaviour {
    HF_BEHAVIOUR(ScrollPanel, engine::Behaviour)

    struct ScrollButton {
        engine::Ref<engine::UIButton> scrollBtn;
        float scrollValue = 0.0f;  // speed while held; the sign is the direction
    };

    engine::Ref<engine::SpriteScrollList> scrollList;
    engine::Ref<engine::GameObject> scrollButtonGroup;
    std::vector<ScrollButton> scrollListButtons;
    std::vector<engine::Ref<engine::SpriteToggle>> scrollDots;

    void update() override;
};

// The controller look of canvas UI screens: with a TV-style controller the selected look of each
// control copies its highlighted look; the event system's selection is tracked every frame.
class UpdateButtons : public engine::Behaviour {
    HF_BEHAVIOUR(UpdateButtons, engine::Behaviour)

    engine::Ref<engine::GameObject> selected;
    engine::Ref<engine::GameObject> cache;
    std::vector<engine::Ref<engine::canvas::Selectable>> selectables;

    void start() override;
    void update() override;
    engine::Routine highlightBtn();
};
