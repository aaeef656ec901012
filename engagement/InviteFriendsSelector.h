#pragma once
// The friends selector (popup kind FRIENDS_SELECTOR_POPUP): the plug-in's invitable friends in
// rows of cells, a name filter, select or deselect all over the filtered friends, and Invite,
// which sends the network's app request to every selected friend (also those the filter hides).
// Entries and rows are made at the first opening; at most `friendLimit` friends (whole rows) are
// on screen, and later filters draw from the same rows.
#include <memory>
#include <string>
#include <vector>

#include "engagement/FacebookFriendInfo.h"
#include "engine/Animator.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/PointerInfo.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "ui/popups/script_popupManager.h"

class EditableTextBoxManager;

class FriendSelectorItemData {
  public:
    // A copy of the plug-in's record (sharing its material): the plug-in rebuilds its lists.
    explicit FriendSelectorItemData(const FriendInfo& info)
        : friendInfo(std::make_shared<FriendInfo>(info)) {}
    std::shared_ptr<FriendInfo> friendInfo;
    bool selected = false;
    engine::Event<> StateChangedDelegate;

    bool IsSelected() const { return selected; }
    void SetSelectionState(bool on) {
        selected = on;
        StateChangedDelegate.invoke();
    }
    void OnSelectionChanged() { SetSelectionState(!selected); }
};

class FriendsSelectorItem : public engine::Behaviour {
    HF_BEHAVIOUR(FriendsSelectorItem, engine::Behaviour)

    engine::Ref<engine::SpriteText> firstNameNode, secondNameNode;
    engine::Ref<engine::SpriteRenderer> profileImageNode;
    engine::Ref<engine::UIButton> primaryButton;
    std::vector<engine::Ref<engine::SpriteToggle>> highlightStateButtons;
    engine::Ref<engine::GameObject> activeIcon;
    FriendSelectorItemData* friendData = nullptr;

    ::FriendInfo* FriendInfo() const { return friendData ? friendData->friendInfo.get() : nullptr; }

    void awake() override;
    void onDestroy() override;
    void Initilaise(FriendSelectorItemData& data);
    void SetUpMaterial();
    void OnSelectionChanged();
    void OnInput(engine::POINTER_INFO& pointer);
    void SetStateButtons(bool active);
    void Deactivate();
    // The picture's name on the cell's sprite (the material's main texture).
    void ResetUVs() {}

  private:
    engine::EventToken follow_ = 0;
};

class FriendsSelectorRow : public engine::Behaviour {
    HF_BEHAVIOUR(FriendsSelectorRow, engine::Behaviour)

    engine::Ref<engine::SpriteListItem> containerItem;
    std::vector<engine::Ref<engine::GameObject>> itemSlots;
    std::vector<engine::Ref<FriendsSelectorItem>> friendSelectorItems;
    const std::vector<engine::Ref<FriendsSelectorItem>>& FriendSelectorItems() const {
        return friendSelectorItems;
    }

    void Init();
    void Deactivate();
};

class FriendsSelectorPopup : public script_popup {
    HF_BEHAVIOUR(FriendsSelectorPopup, script_popup)
    HF_METHODS(HF_METHOD(InviteOnClick), HF_METHOD(CancelOnClick), HF_METHOD(SelectAllOnClick),
               HF_METHOD(Dismiss), HF_METHOD(Cancel))

    static constexpr const char* kRowTemplate = "facebook_friends/fbf_scroll_row";
    static constexpr const char* kCellTemplate = "facebook_friends/fbf_scroll_cell";

    engine::Ref<engine::SpriteScrollList> scrollList;
    engine::Ref<engine::GameObject> selectAllIcon;
    engine::Ref<engine::SpriteText> selectAllText;
    engine::Ref<EditableTextBoxManager> filterTextManager;
    engine::Ref<engine::UIButton> laterBtn, inviteBtn, selectAllBtn;
    engine::Ref<engine::GameObject> scrollPanel;
    engine::Ref<engine::GameObject> searchPanel;
    std::vector<std::unique_ptr<FriendSelectorItemData>> friendData;
    std::vector<FriendSelectorItemData*> filteredFriendsData;
    std::vector<engine::Ref<FriendsSelectorRow>> rowItems;
    engine::Ref<engine::Animator> m_animator;
    bool Initialised = false;

    int MAX_BUTTON_TIERS() const override { return 12; }
    void NextButton() override;
    void PreviousButton() override;
    void MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton,
                     bool usePrevTierButton) override;
    void MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton,
                       bool usePrevTierButton) override;
    void Init() override;
    void Dismiss() override;
    void Cancel() override { CancelOnClick(); }

    static bool IsControllerActive();
    int friendLimit() const { return IsControllerActive() ? 10 : 50; }

    void awake() override;
    void CreateFriendData();
    void CreateRowItems();
    void SetUpScrollList(const std::string& nameFilter);
    void ResetScrollList();
    void InitInput();
    void UpdateStateNodes(bool selected);
    void OnItemStateChanged();
    bool AllItemsSelected() const;
    void SelectAllOnClick();
    void SetAllItemsSelected(bool selected);
    void InviteOnClick();
    void CancelOnClick();

    // The cells that show a friend, in order.
    std::vector<FriendsSelectorItem*> ShownCells() const;

  private:
    // The cell under a button of the grid, when it is a cell's.
    FriendsSelectorItem* cellAt(int tier, int button);
    void highlightCurrent(bool on);
};

namespace hf::engagement {
// Registers the row and cell templates (once) and builds the popup under the manager's root.
FriendsSelectorPopup& buildFriendsSelector(engine::GameObject& root);
}  // namespace hf::engagement
