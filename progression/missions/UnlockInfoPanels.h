#pragma once
// The mission screen's next-unlock panel: what comes soonest (the next mode or ladder weapon by
// mission level, the daily challenge before it opens, a coin weapon of the active rare set that
// can be bought at once, else the rare-set advertisement), switched through the screen's
// animator. Also the unlock registry's small popups: a weapon unlocked, a mode unlocked, and a
// locked weapon chosen.
#include <climits>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "progression/NumberCounterAnimator.h"
#include "ui/popups/script_popupManager.h"

class MenuInputRegister;
class RareSetData;
class WeaponRow;
class script_ImageLoader;
class script_menuTransition;
namespace engine {
class SpriteText;
class SpriteToggle;
class UIButton;
}  // namespace engine

class UnlockInfoPanelManager : public engine::Behaviour {
    HF_BEHAVIOUR(UnlockInfoPanelManager, engine::Behaviour)

    static constexpr const char* kCloseTrigger = "trigger_unlock_close";

    class UnlockInfoPanel : public engine::Behaviour {
        HF_BEHAVIOUR(UnlockInfoPanel, engine::Behaviour)
        virtual void Init() = 0;
        // The sort key, normally the mission level of the item; -1: nothing to show.
        virtual int MissionsTillUnlock() = 0;
        // The shown content is out of date.
        virtual bool HasUpdated() { return false; }

        std::string panelTrigger;
        bool rareSetDependant = false;
    };

    void awake() override;
    void onDestroy() override;

    void Init();
    // Among the panels with something to show, the smallest key; ties go to the earlier panel.
    UnlockInfoPanel* GetNextUnlockPanel();
    void UpdateUnlocks();
    void TriggerNextState(UnlockInfoPanel* panel);
    void TriggerNextState();
    void ExitCurrentUnlocks();
    bool NewPanelAvaible();
    void OnActiveSetChanged(RareSetData* rareSet);
    void DelayUnlock();
    engine::Routine DelayUpdatePopup();

    engine::Ref<engine::Animator> animator;
    std::vector<engine::Ref<UnlockInfoPanel>> panels;
    engine::Ref<UnlockInfoPanel> currentPanel;

  private:
    engine::EventToken setChanged_ = 0;
};

class UnlockWeaponInfo : public UnlockInfoPanelManager::UnlockInfoPanel {
    HF_BEHAVIOUR(UnlockWeaponInfo, UnlockInfoPanelManager::UnlockInfoPanel)
    HF_METHODS(HF_METHOD(FastUnlockWeapon))

    void Init(const WeaponRow* row, bool promo);
    int GetCost() const;
    // The buy action: pays the shown price, or shows the no-coins popup.
    void FastUnlockWeapon();
    void PurchaseWeapon();
    void CantAfford();

    engine::Ref<engine::SpriteText> name;
    engine::Ref<engine::SpriteText> desc;
    engine::Ref<engine::SpriteText> cost;
    engine::Ref<script_ImageLoader> imageLoader;
    const WeaponRow* data = nullptr;
    bool isPromo = false;

    using UnlockInfoPanelManager::UnlockInfoPanel::Init;
};

class UnlockMissionInfo : public UnlockInfoPanelManager::UnlockInfoPanel {
    HF_BEHAVIOUR(UnlockMissionInfo, UnlockInfoPanelManager::UnlockInfoPanel)
    void Init() override;
    int MissionsTillUnlock() override;
    bool HasUpdated() override;

    SplitDigitCounter missionSet;
    engine::Ref<engine::SpriteToggle> titlePanel;
    int nextUnlock = -1;
};

class UnlockMissionWeapon : public UnlockWeaponInfo {
    HF_BEHAVIOUR(UnlockMissionWeapon, UnlockWeaponInfo)
    void Init() override;
    int MissionsTillUnlock() override;
    bool HasUpdated() override;
    // The first locked weapon of the unlock registry, as a weapon table row position.
    static int WeaponID();

    SplitDigitCounter missionSet;
};

// The rare-set icon under `set`, made from "<rareSetPrefabPath><icon name>".
struct RareSetIcon {
    static void SetupIcon(engine::GameObject* set, const std::string& rareSetPrefabPath);
};

class UnlockCoinWeapon : public UnlockWeaponInfo {
    HF_BEHAVIOUR(UnlockCoinWeapon, UnlockWeaponInfo)
    static constexpr int kSortKey = INT_MAX - 1;

    void Init() override;
    int MissionsTillUnlock() override;
    bool HasUpdated() override;
    // The first table row with an id, not premium, not owned, in the active rare set's tab.
    static const WeaponRow* GetCoinWeapon();
    void SetupIcon() { RareSetIcon::SetupIcon(set.get(), rareSetPrefabPath); }

    std::string rareSetPrefabPath = "weapon_menu/Weapons/";
    engine::Ref<engine::GameObject> set;
};

class UnlockDailyChallenge : public UnlockInfoPanelManager::UnlockInfoPanel {
    HF_BEHAVIOUR(UnlockDailyChallenge, UnlockInfoPanelManager::UnlockInfoPanel)
    void Init() override;
    int MissionsTillUnlock() override;

    SplitDigitCounter missionSet;
};

class UpsellRareSet : public UnlockInfoPanelManager::UnlockInfoPanel {
    HF_BEHAVIOUR(UpsellRareSet, UnlockInfoPanelManager::UnlockInfoPanel)
    static constexpr int kSortKey = INT_MAX;

    void Init() override;
    int MissionsTillUnlock() override { return kSortKey; }
    void SetupIcon() { RareSetIcon::SetupIcon(set.get(), rareSetPrefabPath); }

    engine::Ref<script_ImageLoader> imageLoader;
    std::string rareSetPrefabPath = "weapon_menu/Weapons/";
    engine::Ref<engine::GameObject> set;
};

class WeaponUnlockedPopup : public script_popup {
    HF_BEHAVIOUR(WeaponUnlockedPopup, script_popup)
    HF_METHODS(HF_METHOD(Cancel), HF_METHOD(Dismiss))

    void Init() override;
    void Populate(int weaponIndex);
    void update() override;
    void Dismiss() override;

    engine::Ref<engine::SpriteText> unlockText;
    engine::Ref<script_ImageLoader> weaponImage;
    engine::Ref<engine::UIButton> nextBtn;
    int m_funnelProgressionOnShow = 0;
    int m_funnelProgressionOnDisable = 0;
};

class ModeUnlockPopup : public script_popup {
    HF_BEHAVIOUR(ModeUnlockPopup, script_popup)
    HF_METHODS(HF_METHOD(SelectButton), HF_METHOD(Dismiss))

    void SelectButton() override;
    void Init() override;
    void Populate(int mode);

    engine::Ref<engine::SpriteText> modeName;
    engine::Ref<engine::UIButton> massacre, hardcore, flashlight;
    engine::Ref<engine::GameObject> textTap, textPress, textAny;
};

class UnlockWeaponsPopup : public script_popup {
    HF_BEHAVIOUR(UnlockWeaponsPopup, script_popup)
    HF_METHODS(HF_METHOD(Cancel), HF_METHOD(Store))

    void awake() override;
    void Init() override;
    void Init(const std::string& text) override;
    void update() override {}
    void Cancel() override;
    void Store();

    engine::Ref<MenuInputRegister> input;
    engine::Ref<engine::SpriteText> textContainer;
    engine::Ref<script_menuTransition> m_menuTransitions;
};
