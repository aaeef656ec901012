#pragma once
// The developer menu panel of the front end ("DebugMenu"); built only with the developer menu
// option. Handlers that change the profile act only in a debug build; each one goes through the
// calls the game itself uses.
#ifdef HF_DEVELOPER_MENU
#ifdef NDEBUG
#error "the developer menu is never built into a release build"
#endif
#include <vector>

#include "engine/ui/SpriteText.h"
#include "ui/BaseMenu.h"

class script_menuTransition;

class script_debugMenu : public BaseMenu {
    HF_BEHAVIOUR(script_debugMenu, BaseMenu)
    HF_METHODS(HF_METHOD(ToggleLangauge), HF_METHOD(ToggleHUD), HF_METHOD(Invincible),
               HF_METHOD(InfiniteAmmo), HF_METHOD(ToggleBrandIntegrationFeature), HF_METHOD(ToggleCurrentDC),
               HF_METHOD(ResetDCProgress), HF_METHOD(ClearNumOfDCAchieved), HF_METHOD(ResetProgress),
               HF_METHOD(ResetAchievements), HF_METHOD(CleanCache), HF_METHOD(ToggleRareSet),
               HF_METHOD(AddCoins), HF_METHOD(NextMicroGoalLevel), HF_METHOD(UnlockAll),
               HF_METHOD(ExitOnCLick))

    struct RowInputData {
        std::vector<engine::Ref<Button>> buttons;
    };

    int MAX_BUTTON_TIERS() const override { return 6; }

    engine::Ref<engine::SpriteText> HUDText, deathText, languageText, progressText, DCIndexText,
        microGoalLevelText, rareSetText, BIText, NumOfDCCompleted, InfiniteAmmoText;
    engine::Ref<script_menuTransition> menuTransition;
    bool resetMenu = false;  // leaving must reload the front end
    std::vector<RowInputData> rowData;
    engine::Ref<Button> backButton;

    void Init();
    void RefreshLabels();

    void ToggleLangauge();
    void ToggleHUD();
    void Invincible();
    void InfiniteAmmo();
    void ToggleBrandIntegrationFeature();
    // The app root's rare set override steps to the next set of the table in display order.
    void ToggleRareSet();
    void ToggleCurrentDC();
    void ResetDCProgress();
    // Today's challenge becomes the index, its progress and reward status start over.
    void SetCurrentChallenge(int challengeIndex);
    void ClearNumOfDCAchieved();
    void ResetProgress();
    void ResetAchievements();
    void CleanCache();
    void ExitOnCLick();

    // Coins into the wallet, as a developer cheat.
    static constexpr int kDebugCoins = 1000;
    void AddCoins();
    // The mission ladder steps forward to the level, one mission at a time, as a completed
    // mission would (unlocks included) but without its reward. The ladder never steps back:
    // a lower level is refused (false); ResetProgress starts it over.
    bool SetMicroGoalLevel(int level);
    void NextMicroGoalLevel();
    // Every weapon, dog and mode, through the unlock manager.
    void UnlockAll();
};

namespace engine {
class GameObject;
}
namespace hf::ui {
// The "DebugMenu" panel under the panels' parent.
void buildDebugMenu(engine::GameObject& menus, script_menuTransition& switcher);
}  // namespace hf::ui
#endif
