/*
 * Builds and runs the popup in which the player ticks friends and sends them an invitation. The
 * popup owns one entry per friend, and the entry alone holds the ticked flag; cells are reusable
 * views bound to entries that pass the current filter. A tap flips the flag in the entry, whose
 * event then redraws the cell's tick and the select-all button. buildFriendsSelector must run
 * before Init, which instantiates rows and cells from the templates registered there, and the list
 * must be filled before the controller buttons are collected from it.
 */
#include "engagement/InviteFriendsSelector.h"

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/localisation/StringExtensions.h"
#include "core/localisation/StringTable.h"
#include "engagement/AdManager.h"
#include "engagement/FacebookPhotos.h"
#include "engagement/FacebookPlugin.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "run/input/ControllerInputManager.h"
#include "ui/EditableTextBoxManager.h"
#include "ui/popups/PopupBuilders.h"

namespace {
constexpr int kCellsPerRow = 5;

// Falls back to the id itself when the root object or its string table is absent, so a label still
// gets some text.
std::string translate(std::string_view id) {
    Hollowfield* root = Hollowfield::Instance();
    return root && root->strings ? root->strings->Translate(id) : std::string(id);
}

void resetTransform(engine::GameObject& go) {
    go.transform().setLocalPosition(engine::Vec3(0.0f));
    go.transform().setLocalScale(engine::Vec3(1.0f));
    go.transform().setLocalRotation(engine::Quat());
}

// One event type covers both outcomes: Converted is 1 for an invitation and 0 for a cancel.
void sendInviteEvent(bool converted) {
    using A = AnalyticExtensions::Attribute;
    auto e = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::Invite_Friends_Popup);
    AnalyticExtensions::SetInt(e, A::Converted, converted ? 1 : 0);
    e.Send();
}
}  // namespace

// ---- one cell

void FriendsSelectorItem::awake() {
    if (!primaryButton) return;
    engine::Ref<FriendsSelectorItem> self = this;
    primaryButton->AddInputDelegate([self](engine::POINTER_INFO& p) {
        if (self) self->OnInput(p);
    });
}

void FriendsSelectorItem::onDestroy() {
    // The entry belongs to the popup, not to the cell, so the subscription is taken off by hand;
    // otherwise the entry would go on calling for a cell that is gone.
    if (friendData && follow_) friendData->StateChangedDelegate.remove(follow_);
    friendData = nullptr;
}

void FriendsSelectorItem::Initilaise(FriendSelectorItemData& data) {
    // A cell may be bound again without a Deactivate in between. If the old subscription stayed, a
    // cell moved from one friend to another would still redraw on the first friend's changes.
    if (friendData && follow_) friendData->StateChangedDelegate.remove(follow_);
    friendData = &data;
    engine::Ref<FriendsSelectorItem> self = this;
    follow_ = data.StateChangedDelegate.add([self] {
        if (self) self->OnSelectionChanged();
    });
    if (firstNameNode) firstNameNode->setText(data.friendInfo->Name);
    if (secondNameNode) {
        secondNameNode->setText("");
        secondNameNode->Hide(true);  // nothing to show under the name
    }
    ResetUVs();
    SetUpMaterial();
    // The event reports only later changes, so the tick is drawn once here from the flag the entry
    // already carries.
    OnSelectionChanged();
}

void FriendsSelectorItem::SetUpMaterial() {
    ::FriendInfo* info = FriendInfo();
    if (!info) return;
    if (!info->HasProfilePic())
        if (FacebookPhotos* photos = hf::engagement::facebookPhotos()) photos->GetPhotoIntoMaterial(*info);
    // The sprite is chosen by the texture's name, so it can be set here only when the material
    // already has its texture.
    if (profileImageNode && info->ProfilePic && info->ProfilePic->mainTexture())
        profileImageNode->sprite = info->ProfilePic->mainTexture()->name();
}

void FriendsSelectorItem::OnSelectionChanged() {
    if (activeIcon) activeIcon->setActive(friendData && friendData->IsSelected());
}

void FriendsSelectorItem::OnInput(engine::POINTER_INFO& pointer) {
    using E = engine::POINTER_INFO::INPUT_EVENT;
    // Pressing or moving on lights the cell, and only a tap flips the tick. A drag puts the light
    // out without a flip, so scrolling the list by a cell leaves the selection as it was.
    switch (pointer.evt) {
        case E::PRESS:
        case E::MOVE_ON:
            SetStateButtons(true);
            break;
        case E::TAP:
            SetStateButtons(false);
            if (friendData) friendData->OnSelectionChanged();
            break;
        case E::MOVE_OFF:
        case E::RELEASE_OFF:
        case E::DRAG:
            SetStateButtons(false);
            break;
        default:
            break;
    }
}

void FriendsSelectorItem::SetStateButtons(bool active) {
    for (auto& b : highlightStateButtons)
        if (b) b->SetToggleState(active ? "ACTIVE" : "NORMAL");
}

// Lets go of the entry without touching its selected flag, so a friend hidden by the filter stays
// ticked. Clearing both members also keeps the guard in Initilaise from removing the same token
// again.
void FriendsSelectorItem::Deactivate() {
    if (friendData && follow_) friendData->StateChangedDelegate.remove(follow_);
    friendData = nullptr;
    follow_ = 0;
    gameObject().setActive(false);
}

// ---- one row

void FriendsSelectorRow::Init() {
    // A slot whose cell can't be made is passed over, so friendSelectorItems may be shorter than
    // itemSlots. CreateRowItems therefore counts the cells and not the slots.
    for (auto& slot : itemSlots) {
        if (!slot) continue;
        engine::GameObject* cell = engine::Engine::current().instantiate(FriendsSelectorPopup::kCellTemplate);
        if (!cell) continue;
        cell->transform().setParent(&slot->transform());
        cell->setName("Cell");
        resetTransform(*cell);
        if (auto* item = cell->getComponent<FriendsSelectorItem>()) friendSelectorItems.emplace_back(item);
    }
}

void FriendsSelectorRow::Deactivate() {
    gameObject().setActive(false);
    // Hiding the row alone would leave its cells subscribed to their entries.
    for (auto& item : friendSelectorItems)
        if (item) item->Deactivate();
}

// ---- the popup

bool FriendsSelectorPopup::IsControllerActive() {
    // A connected keyboard is reported as a controller type too, but it keeps the pointer layout
    // with the search box and the larger friend limit.
    return ControllerInputManager::IsControllerConnected() &&
           ControllerInputManager::GetConnectedControllerType() != CONTROLLER_TYPE::KEYBOARD;
}

void FriendsSelectorPopup::awake() {
    script_popup::awake();
    if (!m_animator) m_animator = gameObject().getComponent<engine::Animator>();
    if (filterTextManager) {
        engine::Ref<FriendsSelectorPopup> self = this;
        filterTextManager->TextChangedDelegate = [self](const std::string& text) {
            if (self) self->SetUpScrollList(text);
        };
    }
}

void FriendsSelectorPopup::Init() {
    StringExtensions::TranslateRecursively(gameObject());
    if (m_animator) m_animator->setTrigger("In");
    AdManager::HideBannerAds();
    // Entries and rows are kept for as long as this object lives, so ticks from an earlier opening
    // are still set at the next one. The row count also stays as the first opening made it, even
    // if a controller is connected later.
    if (!Initialised) {
        CreateFriendData();
        CreateRowItems();
        Initialised = true;
    }
    // The list has to be filled before InitInput, which registers just the rows and cells active
    // at that moment. InitInput isn't repeated when the filter changes; with a controller the
    // search panel is hidden.
    SetUpScrollList("");
    const bool controller = IsControllerActive();
    if (controller) InitInput();
    if (scrollPanel) scrollPanel->setActive(!controller);
    if (searchPanel) searchPanel->setActive(!controller);
}

void FriendsSelectorPopup::CreateFriendData() {
    const FacebookPlugin* social = hf::core::manager<FacebookPlugin>();
    if (!social) return;
    for (const FriendInfo& f : social->InvitableFriends()) {
        auto entry = std::make_unique<FriendSelectorItemData>(f);
        engine::Ref<FriendsSelectorPopup> self = this;
        entry->StateChangedDelegate.add([self] {
            if (self) self->OnItemStateChanged();
        });
        // Held by pointer so that an entry's address stays the same while the vector grows: the
        // filtered list and the cells keep raw pointers to it.
        friendData.push_back(std::move(entry));
    }
}

void FriendsSelectorPopup::CreateRowItems() {
    std::size_t cells = 0;
    // Whole rows are added until the cells cover the friends or the limit. With 5 cells a row, 12
    // friends give 3 rows (5, 10, 15 cells) under the limit of 50, but 2 rows under the controller
    // limit of 10.
    while (cells < friendData.size() && cells < std::size_t(friendLimit())) {
        engine::GameObject* go = engine::Engine::current().instantiate(kRowTemplate);
        auto* row = go ? go->getComponent<FriendsSelectorRow>() : nullptr;
        if (!row) break;
        resetTransform(*go);
        go->setName("Row" + std::to_string(rowItems.size()));
        rowItems.emplace_back(row);
        row->Init();
        if (row->friendSelectorItems.empty()) {
            engine::Log::error(
                "FriendsSelectorPopup - CreateRowItems no children in row  will cause infite loop");
            break;
        }
        cells += row->friendSelectorItems.size();
    }
}

void FriendsSelectorPopup::ResetScrollList() {
    if (scrollList) scrollList->ClearList(false);
    // Everything is switched off and released first, so SetUpScrollList only has to switch on the
    // rows and cells it fills.
    for (auto& row : rowItems)
        if (row) row->Deactivate();
    UpdateStateNodes(false);
}

void FriendsSelectorPopup::SetUpScrollList(const std::string& nameFilter) {
    ResetScrollList();
    filteredFriendsData.clear();
    for (auto& entry : friendData)
        if (entry->friendInfo->DoesItemFitFilter(nameFilter)) filteredFriendsData.push_back(entry.get());
    // p runs on across the rows. With 7 matches the first row takes 5 and the second takes 2; its
    // other 3 cells and the later rows stay inactive. Matches beyond the last cell get no cell but
    // remain in the filtered list.
    std::size_t p = 0;
    for (auto& row : rowItems) {
        if (p >= filteredFriendsData.size()) break;
        if (!row) continue;
        row->gameObject().setActive(true);
        for (auto& cell : row->friendSelectorItems) {
            if (p >= filteredFriendsData.size()) break;
            if (!cell) continue;
            cell->gameObject().setActive(true);
            cell->Initilaise(*filteredFriendsData[p++]);
        }
        if (scrollList && row->containerItem) scrollList->AddItem(*row->containerItem);
    }
    if (scrollList) scrollList->RepositionItems();
    UpdateStateNodes(AllItemsSelected());
}

// Tiers count from the bottom of the screen upwards: Later and Invite are tier 0, the lowest
// active row is tier 1, and the select-all button comes above the top row. That is why the rows
// are walked backwards. With 2 active rows, the lower is tier 1, the upper tier 2 and select-all
// tier 3; the bound leaves room for ten rows and select-all in the 12 tiers.
void FriendsSelectorPopup::InitInput() {
    ResetBaseMenu();
    AddBaseMenuButton(laterBtn.get(), 0, false, true);
    AddBaseMenuButton(inviteBtn.get(), 0);
    int tier = 1;
    for (auto it = rowItems.rbegin(); it != rowItems.rend() && tier < MAX_BUTTON_TIERS() - 1; ++it) {
        if (!*it || !(*it)->gameObject().activeSelf()) continue;
        for (auto& cell : (*it)->friendSelectorItems)
            if (cell && cell->gameObject().activeSelf() && cell->primaryButton)
                AddBaseMenuButton(cell->primaryButton.get(), tier);
        ++tier;
    }
    AddBaseMenuButton(selectAllBtn.get(), tier);
    ControllerInputManager::SetPopupDelegate(this, 0.0f);
    SetIsPopup(true);
}

void FriendsSelectorPopup::UpdateStateNodes(bool selected) {
    if (selectAllIcon) selectAllIcon->setActive(selected);
    if (selectAllText) selectAllText->setText(translate(selected ? "txt_deselect_all" : "txt_select_all"));
}

void FriendsSelectorPopup::OnItemStateChanged() {
    UpdateStateNodes(AllItemsSelected());
}

// Judges the filtered entries, not the visible cells, so a match without a cell counts as well. An
// empty list counts as all selected.
bool FriendsSelectorPopup::AllItemsSelected() const {
    for (const FriendSelectorItemData* e : filteredFriendsData)
        if (!e->IsSelected()) return false;
    return true;
}

void FriendsSelectorPopup::SelectAllOnClick() {
    SetAllItemsSelected(!AllItemsSelected());
}

void FriendsSelectorPopup::SetAllItemsSelected(bool selected) {
    // Needed for an empty list, where no entry raises an event. Otherwise the events redraw the
    // button during the loop, and the last one leaves it in this same state.
    UpdateStateNodes(selected);
    // A snapshot: each write raises the state event, which reads the filtered list.
    const std::vector<FriendSelectorItemData*> shown = filteredFriendsData;
    for (FriendSelectorItemData* e : shown) e->SetSelectionState(selected);
}

void FriendsSelectorPopup::InviteOnClick() {
    std::vector<std::string> ids;
    // Reads the full list, not the filtered one, so ticks made under an earlier filter are
    // included.
    for (const auto& e : friendData)
        if (e->IsSelected()) ids.push_back(e->friendInfo->ID);
    FacebookPlugin* social = hf::core::manager<FacebookPlugin>();
    if (!ids.empty()) {
        if (social) social->InviteFriends(nullptr, ids);
        sendInviteEvent(true);
    }
    // Recorded even when nobody was ticked and no request or event went out; from then on
    // CanShowAtResults returns false.
    if (social && social->GetInviteManager()) social->GetInviteManager()->Invited();
    Dismiss();
}

void FriendsSelectorPopup::CancelOnClick() {
    sendInviteEvent(false);
    Dismiss();
}

void FriendsSelectorPopup::Dismiss() {
    // The callers send their event before this check, so it goes out whether or not a popup is
    // active.
    if (!script_popupManager::PopupsActive()) return;
    script_popup::Dismiss();
    if (m_animator) m_animator->setTrigger("Out");
}

std::vector<FriendsSelectorItem*> FriendsSelectorPopup::ShownCells() const {
    std::vector<FriendsSelectorItem*> out;
    for (const auto& row : rowItems) {
        if (!row || !row->gameObject().activeSelf()) continue;
        // An active cell counts only while it is bound, so callers may read friendData without a
        // null check.
        for (const auto& cell : row->friendSelectorItems)
            if (cell && cell->gameObject().activeSelf() && cell->friendData) out.push_back(cell.get());
    }
    return out;
}

// ---- controller navigation

FriendsSelectorItem* FriendsSelectorPopup::cellAt(int tier, int button) {
    // The bottom tier and the highest possible one never hold cells. Select-all may also sit on a
    // lower tier when there are few rows; the component lookup below then decides whether the
    // button is a cell's.
    if (tier == 0 || tier == MAX_BUTTON_TIERS() - 1) return nullptr;
    engine::UIButton* b = GetButton(tier, button);
    if (!b) return nullptr;
    // In the cell template the button sits on a child object, so the cell component is found on
    // its parent.
    engine::Transform* t = b->transform().parent();
    return t ? t->gameObject().getComponent<FriendsSelectorItem>()
             : b->gameObject().getComponent<FriendsSelectorItem>();
}

void FriendsSelectorPopup::highlightCurrent(bool on) {
    if (FriendsSelectorItem* cell = cellAt(currentTier, currentButton)) cell->SetStateButtons(on);
}

void FriendsSelectorPopup::NextButton() {
    // The light goes out before the base class moves currentTier and currentButton, because
    // highlightCurrent finds the cell through them; afterwards the old cell could no longer be
    // reached this way.
    highlightCurrent(false);
    script_popup::NextButton();
    highlightCurrent(true);
}

void FriendsSelectorPopup::PreviousButton() {
    highlightCurrent(false);
    script_popup::PreviousButton();
    highlightCurrent(true);
}

void FriendsSelectorPopup::MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton,
                                       bool usePrevTierButton) {
    highlightCurrent(false);
    const int column = currentButton;
    // Tier 10 is the highest that can hold cells, so the step beyond it passes on the caller's
    // arguments. Lower down the column is carried along: from button 3 of tier 1 the base class is
    // asked for button 3 of the tier above.
    if (currentTier == 10)
        script_popup::MoveUpATier(startAtEndOfTier, specificTier, specificButton, usePrevTierButton);
    else
        script_popup::MoveUpATier(false, -1, column, false);
    highlightCurrent(true);
}

void FriendsSelectorPopup::MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton,
                                         bool usePrevTierButton) {
    highlightCurrent(false);
    const int column = currentButton;
    // Below tier 1 are just Later and Invite, where a grid column such as 4 has no counterpart, so
    // the caller's arguments are used. Between rows the column is kept.
    if (currentTier == 1)
        script_popup::MoveDownATier(startAtEndOfTier, specificTier, specificButton, usePrevTierButton);
    else
        script_popup::MoveDownATier(false, -1, column, false);
    highlightCurrent(true);
}

// ---- templates

namespace hf::engagement {
namespace {
using hf::ui::label;

void buildCell(engine::GameObject& cell) {
    auto& item = cell.addComponent<FriendsSelectorItem>();
    item.firstNameNode = &label(cell, "FirstName");
    item.secondNameNode = &label(cell, "SecondName");
    item.profileImageNode = &engine::createChild(cell, "Picture").addComponent<engine::SpriteRenderer>();
    engine::GameObject& tap = engine::createChild(cell, "CellButton");
    tap.addComponent<engine::BoxCollider>();
    item.primaryButton = &tap.addComponent<engine::UIButton>();
    auto& highlight = engine::createChild(cell, "Highlight").addComponent<engine::SpriteToggle>();
    // These names must match the strings SetStateButtons passes, or the highlight won't switch.
    highlight.states = {"NORMAL", "ACTIVE"};
    item.highlightStateButtons.emplace_back(&highlight);
    engine::GameObject& tick = hf::ui::child(cell, "Tick", false);
    label(tick, "TXT_FB_SELECTED");
    item.activeIcon = &tick;
}

void buildRow(engine::GameObject& row) {
    auto& r = row.addComponent<FriendsSelectorRow>();
    auto& item = row.addComponent<engine::SpriteListItem>();
    item.extent = 120.0f;
    // SetUpScrollList hands this item to the scroll list; a row without one would be filled but
    // never added.
    r.containerItem = &item;
    for (int i = 0; i < kCellsPerRow; ++i)
        r.itemSlots.emplace_back(&engine::createChild(row, "Slot" + std::to_string(i)));
}
}  // namespace

FriendsSelectorPopup& buildFriendsSelector(engine::GameObject& root) {
    engine::Engine& e = engine::Engine::current();
    // Templates are registered with the engine by name and may be there from an earlier build of
    // the popup, hence the check before each registration.
    if (!e.hasTemplate(FriendsSelectorPopup::kRowTemplate))
        e.registerTemplate(FriendsSelectorPopup::kRowTemplate, &buildRow);
    if (!e.hasTemplate(FriendsSelectorPopup::kCellTemplate))
        e.registerTemplate(FriendsSelectorPopup::kCellTemplate, &buildCell);

    auto& p = hf::ui::popupObject<FriendsSelectorPopup>(root, "FriendsSelector");
    label(p.gameObject(), "TXT_FB_INVITE_FRIENDS");
    engine::GameObject& search = engine::createChild(p.gameObject(), "Search");
    p.searchPanel = &search;
    auto& box = search.addComponent<EditableTextBoxManager>();
    box.textNode = &label(search, "TXT_FB_SEARCH");
    p.filterTextManager = &box;
    engine::GameObject& panel = engine::createChild(p.gameObject(), "ScrollPanel");
    p.scrollPanel = &panel;
    p.scrollList = &engine::createChild(p.gameObject(), "Friends").addComponent<engine::SpriteScrollList>();
    // The click handlers are given by name, so renaming one means changing it here and in the
    // popup's HF_METHODS list too.
    p.laterBtn = &hf::ui::button(p.gameObject(), "ButtonLater", p, "CancelOnClick");
    label(p.laterBtn->gameObject(), "TXT_LATER");
    p.inviteBtn = &hf::ui::button(p.gameObject(), "ButtonInvite", p, "InviteOnClick");
    label(p.inviteBtn->gameObject(), "TXT_FB_INVITE");
    p.selectAllBtn = &hf::ui::button(p.gameObject(), "ButtonSelectAll", p, "SelectAllOnClick");
    p.selectAllText = &label(p.selectAllBtn->gameObject(), "SelectAllText");
    engine::GameObject& tick = hf::ui::child(p.selectAllBtn->gameObject(), "Tick", false);
    label(tick, "TXT_FB_SELECTED");
    p.selectAllIcon = &tick;
    return p;
}

}  // namespace hf::engagement
