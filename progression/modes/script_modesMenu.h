#pragma once
// The older modes menu "ModeSelectMenu": one tile per game mode (classic, massacre, hardcore,
// pitch black, by mode unlock index), locked tiles telling the mission that unlocks them. Playing
// a tile starts the run; hardcore goes to the hardcore loadout first. ModeInfoPopup explains a
// mode before its first play.
#include <array>
#include <string>

#include "engine/Object.h"
#include "ui/BaseMenu.h"
#include "ui/popups/script_popupManager.h"

class StringTable;
class script_menuTransition;
class script_unlockManager;
namespace engine {
class SpriteText;
}

class script_modesMenu : public BaseMenu {
    HF_BEHAVIOUR(script_modesMenu, BaseMenu)
    HF_METHODS(HF_METHOD(ClassicMode), HF_METHOD(MassacreMode), HF_METHOD(HardcoreMode),
               HF_METHOD(FlashlightMode), HF_METHOD(TriggerModeLockedPopup))

    // Tile position in the navigation row -> mode unlock index.
    static constexpr std::array<int, 4> itemOrder{0, 2, 1, 3};

    void NextButton() override;
    void PreviousButton() override;

    void start() override;
    void update() override;

    // Rebuilds the tiles from the current unlocks and hands the menu to the controller.
    virtual void Init();
    void InitClassicMode();
    void InitMassacreMode();
    void InitHardcoreMode();
    void InitFlashlightMode();
    void ClassicMode();
    void MassacreMode();
    void HardcoreMode();
    void FlashlightMode();
    // modeID is a mode unlock index.
    void TriggerModeLockedPopup(int modeID);

    engine::Ref<script_menuTransition> transitions;
    // The tiles by mode unlock index: 0 classic, 1 massacre, 2 hardcore, 3 pitch black.
    std::array<engine::Ref<engine::GameObject>, 4> modes;
    engine::Ref<engine::UIButton> backButton;
    engine::Ref<engine::UIButton> moreCoinsButton;
    engine::Ref<StringTable> strings;
    engine::Ref<script_unlockManager> unlockMan;
    int selectedItem = -1;
    int inits = 0;  // builds so far

  private:
    void takeFromRoot();
    // One locked-or-unlocked tile; lockInfoShown: the tile also shows its lock text when locked.
    void initTile(int index, const char* grey, const char* white, const char* titleId,
                  const char* descriptionId, const char* lockInfo, bool lockInfoShown);
    engine::UIButton* tileButton(int index) const;
    bool unlocked(int index) const;
    std::string missionsToUnlock(int index) const;
    script_menuTransition* switcher() const;
    void play(int mode);
};

class ModeInfoPopup : public script_popup {
    HF_BEHAVIOUR(ModeInfoPopup, script_popup)
    HF_METHODS(HF_METHOD(DismissOnClick), HF_METHOD(Dismiss), HF_METHOD(Cancel))

    // Its only button is cancelBtn; it takes the controller at once.
    void Init() override;
    void SetUp(const std::string& title, const std::string& description);
    void DismissOnClick() { Dismiss(); }

    // "TXT_" + name and "TXT_" + name + "_MODE_INFO", name from the game mode ("CLASSIC",
    // "HARDCORE", "MASSACRE", "FLASHLIGHT").
    static std::string TitleId(int gameMode);
    static std::string DescriptionId(int gameMode);
    // Launches the popup for the game mode and sets it up; null without the popup.
    static ModeInfoPopup* Launch(int gameMode);

    engine::Ref<engine::SpriteText> titleNode;
    engine::Ref<engine::SpriteText> descriptionNode;
    engine::Ref<engine::UIButton> cancelBtn;
};
