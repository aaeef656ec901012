#pragma once
// The hardcore loadout: before a hardcore run the player picks at most three usable weapons from
// a carousel of every weapon in hardcore order; the crates of the run hold only those. The choice
// is kept on the device (WEAPON_SELECTION_0..2, -1 for an unused slot) and handed to the unlock
// registry when the run starts.
//
// Two index spaces meet: a weapon's table row r (row 0 is "None") and its selection index r - 1,
// which the selection array, the slots, the stored loadout and the registry use.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "store/script_weaponMenuItem.h"
#include "ui/BaseMenu.h"

class script_ImageLoader;
class script_hardcoreMenu;
class script_unlockManager;
class WeaponData;
namespace engine {
class SpriteListItem;
class SpriteScrollList;
class SpriteText;
class SpriteToggle;
}  // namespace engine

class script_hardcoreMenuItem : public script_weaponMenuItem {
    HF_BEHAVIOUR(script_hardcoreMenuItem, script_weaponMenuItem)
    HF_METHODS(HF_METHOD(OnInput))

    void Init(script_hardcoreMenu* menu, bool unlocked, bool overridden, bool isUpgrade, bool isInArmory,
              int originItemIndex);
    // The item's tap.
    void OnInput();
    void UpdateUI();
    void Select();
    void UnSelect();
    int GetID() const { return weaponIndex - 1; }
    bool IsUnlocked() const { return isUnlocked; }
    bool IsSelected() const { return isSelected; }
    void SetIsCurrentItemInCarousel(bool b) { isCurrentItemInCarousel = b; }
    BUTTON_TYPE GetButtonType() override { return BUTTON_TYPE::NONE; }
    // In the carousel (the list holds its container).
    bool InCarousel() const;

    void awake() override;
    void onEnable() override;

    engine::Ref<script_hardcoreMenu> hardcoreMenu;
    bool isUnlocked = false;
    bool IsOverridden = false;  // a later upgrade of this weapon is owned
    bool isSelected = false;
    bool initialised = false;
    bool isCurrentItemInCarousel = false;
    engine::Ref<engine::SpriteListItem> container;
};

class script_hardcoreWeaponSlot : public engine::Behaviour {
    HF_BEHAVIOUR(script_hardcoreWeaponSlot, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnInput))

    // Empty, usable or not.
    void Init(script_hardcoreMenu* menu, bool active);
    // The slot's tap: a filled usable slot gives its weapon back.
    void OnInput();
    void UpdateUI();
    void SetWeapon(int weaponID);
    void Clear();
    int GetWeaponID() const { return weaponSelectedID; }
    bool IsEmpty() const { return isEmpty; }
    bool IsActive() const { return isActive; }
    void PlayFlashAnim();
    engine::UIButton* Button() const { return getComponent<engine::UIButton>(); }

    engine::Ref<script_ImageLoader> weapon;
    engine::Ref<engine::SpriteToggle> panel;  // "SELECTED" / "UNSELECTED"
    engine::Ref<engine::SpriteText> number;
    engine::Ref<engine::GameObject> lockedIcon;
    engine::Ref<script_hardcoreMenu> hardcoreMenu;
    int weaponSelectedID = -1;  // selection index; -1 empty
    bool isEmpty = true;
    bool isActive = false;
    int flashes = 0;  // flash animations played
};

class script_hardcoreMenu : public BaseMenu {
    HF_BEHAVIOUR(script_hardcoreMenu, BaseMenu)
    HF_METHODS(HF_METHOD(Play), HF_METHOD(OpenCoinStore))

    static constexpr int kSlots = 3;

    int MAX_BUTTONS_PER_TIER() const override { return 40; }
    void NextButton() override;
    void PreviousButton() override;
    void SelectButton() override { BaseMenu::SelectButton(); }
    void MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton,
                     bool usePrevTierButton) override;
    void MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton,
                       bool usePrevTierButton) override;

    // First activation: the registry, the table, the stored choice and every item.
    void awake() override;
    void update() override;

    // Rebuilds the screen; the panel switcher calls it each time the panel is shown.
    void Init();
    // Only with every usable slot filled: stores the choice, hands it to the registry, starts the run.
    void Play();
    void OnWepaonSelected(int weaponID);
    void OnWepaonUnSelected(int weaponID);
    void OnSlotCleared(int weaponID);
    void DisplayPlayButton(bool show);
    void PlayAllSlotsFilledAnim();
    bool IsSlotAvailable() const { return numSelected < maxSelection; }
    // The carousel item of that table row; null when none.
    script_hardcoreMenuItem* FindWeaponScript(int weaponIndex) const;
    int GetSnappedItem() const;
    void LoadWeapons();
    void SaveWeapons();
    void SendAnalyticsReport();
    void LoadHardcoreItemsFromExcel();
    void ChangeWeaponItemInCarousel(bool forwards);
    engine::Routine SetDefault(int index);
    engine::Routine MoveToCarouselItem(int index);

    // ---- the stored loadout, shared with the command line
    // The stored choice as a selection array of `size` entries: a stored index in range sets
    // its entry; -1, other negative or out-of-range values and absent keys are ignored.
    static std::vector<bool> LoadStoredSelection(int size);
    // The set entries into WEAPON_SELECTION_0..2 in increasing index, -1 into the rest; saves.
    static void StoreSelection(const std::vector<bool>& selection);
    // How many slots the player can fill: the usable weapons, at most three.
    static int UsableSlotCount();
    // The hardcore order: table rows 1.. by their hardcore index (ties by row).
    static std::vector<int> HardcoreOrder(const WeaponData& table);

    engine::Ref<engine::GameObject> weaponSlots;
    engine::Ref<engine::SpriteScrollList> weaponsList;
    engine::Ref<engine::UIButton> playButton, backButton, moreCoinsButton;
    // The coins button: the coin store popup, as the perks screen opens it.
    void OpenCoinStore();
    engine::Ref<engine::GameObject> armoryNode;
    std::vector<bool> selections;
    engine::Ref<script_unlockManager> unlockMan;
    std::vector<engine::Ref<script_hardcoreWeaponSlot>> slots;
    std::vector<engine::Ref<script_hardcoreMenuItem>> weaponsAll;
    std::vector<engine::Ref<script_hardcoreMenuItem>> weapons;
    int numSelected = 0;
    int maxSelection = 0;
    int currentCarouselItem = 0;
    int weaponCarouselItem = 0;
    float scrollTime = 0.5f;  // seconds of real time a carousel move takes

  private:
    void addItemToCarousel(script_hardcoreMenuItem& item, int position);
};

namespace hf::progression {
// The command line's loadout, as if chosen on the loadout screen: weapon ids separated by commas,
// each usable, none twice, filling every usable slot. Stores it and hands it to the registry;
// an empty text restores the stored loadout instead (dropping what is no longer usable). The
// error text is empty on success; `chosen` gets the ids in selection order.
std::string ChooseHardcoreLoadout(std::string_view ids, std::vector<std::string>& chosen);
}  // namespace hf::progression
