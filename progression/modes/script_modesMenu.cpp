/*
 * Runs the mode-select screen and the mode information popup. Init refreshes the unlock states,
 * writes each tile's texts and lock look from them and builds the controller tiers from the tiles
 * that are open. A tile's tap sets the game mode on the root and then has the panel switcher start
 * play or, for hardcore, move to the loadout screen. Tiles are numbered classic, massacre,
 * hardcore, flashlight, and the unlock registry is asked with the same numbers; game mode values
 * have their own order.
 */
#include "progression/modes/script_modesMenu.h"

#include "core/Hollowfield.h"
#include "core/localisation/StringExtensions.h"
#include "core/localisation/StringTable.h"
#include "engine/Input.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/input/ControllerInputManager.h"
#include "ui/script_menuTransition.h"

using GAME_MODE = Hollowfield::GAME_MODE;

namespace {
// Indexed by game mode value, not by tile: 1 is HARDCORE here, while tile 1 is massacre. A tile
// number passed to TitleId would swap the two.
constexpr std::array<const char*, 4> kModeNames{"CLASSIC", "HARDCORE", "MASSACRE", "FLASHLIGHT"};

engine::GameObject* childOf(const engine::GameObject* tile, std::string_view name) {
    engine::Transform* t = tile ? tile->transform().find(name) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

template <typename T>
T* componentOf(const engine::GameObject* tile, std::string_view name) {
    engine::GameObject* g = childOf(tile, name);
    return g ? g->getComponent<T>() : nullptr;
}

void show(engine::GameObject* g, bool on) {
    if (g) g->setActive(on);
}
}  // namespace

// ---------------------------------------------------------------- modes menu

void script_modesMenu::takeFromRoot() {
    // Called from start and again from Init, so Init does not depend on start having run. Without
    // a registry on the root, the global instance is used.
    Hollowfield* root = Hollowfield::Instance();
    strings = root ? root->strings.get() : nullptr;
    unlockMan = root && root->unlockManager ? root->unlockManager.get() : script_unlockManager::instance();
}

void script_modesMenu::start() {
    takeFromRoot();
}

void script_modesMenu::update() {
    if (!engine::Input::getKeyDown(engine::KeyCode::Escape)) return;
    Hollowfield* root = Hollowfield::Instance();
    if (root && root->CanHitBack())
        if (script_menuTransition* s = switcher()) s->Main();
}

script_menuTransition* script_modesMenu::switcher() const {
    // A reference that has been set wins; otherwise the switcher is looked up on the parent
    // object.
    if (transitions) return transitions.get();
    engine::Transform* parent = transform().parent();
    return parent ? parent->gameObject().getComponent<script_menuTransition>() : nullptr;
}

engine::UIButton* script_modesMenu::tileButton(int index) const {
    // The index is not checked; callers pass 0 to 3.
    const engine::GameObject* tile = modes[std::size_t(index)].get();
    return tile ? tile->getComponent<engine::UIButton>() : nullptr;
}

bool script_modesMenu::unlocked(int index) const {
    // Without a registry the mode counts as locked.
    return unlockMan && unlockMan->ModeUnlocked(index);
}

std::string script_modesMenu::missionsToUnlock(int index) const {
    // Takes a tile number. Without a string table the plain localised text is returned, with no
    // mission number put in.
    const int mission = unlockMan ? unlockMan->GetMissionNumToUnlockMode(index) : -1;
    return strings ? strings->TranslateWithParameter("MISSIONSTOUNLOCK", mission)
                   : StringExtensions::Localize("MISSIONSTOUNLOCK");
}

void script_modesMenu::Init() {
    ++inits;
    takeFromRoot();
    // Must come before the tiles are set up, since they read their lock state from the registry.
    if (unlockMan) unlockMan->UpdateMissionUnlockStates();
    InitClassicMode();
    InitMassacreMode();
    InitHardcoreMode();
    InitFlashlightMode();

    // Controller tiers: 2 holds the coins button, 1 the tiles, 0 back.
    ResetBaseMenu();
    const Hollowfield* root = Hollowfield::Instance();
    if (!(root && root->deactivateFreemiumFeatures) && moreCoinsButton)
        AddBaseMenuButton(moreCoinsButton.get(), 2);
    // Classic has no lock and is added without a test, so it is the first button of its tier
    // whenever the tile has one.
    if (engine::UIButton* b = tileButton(0)) AddBaseMenuButton(b, 1);
    // Buttons follow in the order hardcore, massacre, flashlight. Locked tiles are left out and
    // the rest close up: with hardcore locked and massacre open, massacre comes right after
    // classic.
    for (int index : {2, 1, 3})
        if (unlocked(index))
            if (engine::UIButton* b = tileButton(index)) AddBaseMenuButton(b, 1);
    if (backButton) AddBaseMenuButton(backButton.get(), 0, false, true);

    // -1 means nothing has been picked yet. The current mode is then turned into a tile number
    // through modeIndices and looked up in itemOrder, with position 0 if it is not found. Later
    // visits keep the player's last position.
    if (selectedItem == -1) {
        const int current =
            script_unlockManager::modeIndices[std::size_t(root ? int(root->GetMode()) : 0) % 4];
        selectedItem = 0;
        for (std::size_t p = 0; p < itemOrder.size(); ++p)
            if (itemOrder[p] == current) {
                selectedItem = int(p);
                break;
            }
    }
    ControllerInputManager::SetMenuDelegate(this, 0.0f, false, 1, selectedItem);
}

void script_modesMenu::InitClassicMode() {
    // Both title variants get the text and no lock state is applied, because classic is always
    // open.
    const engine::GameObject* tile = modes[0].get();
    const std::string title = StringExtensions::Localize("TXT_CLASSIC");
    for (const char* name : {"txt_classic_grey", "txt_classic_white"})
        if (auto* t = componentOf<engine::SpriteText>(tile, name)) t->setText(title);
    if (auto* t = componentOf<engine::SpriteText>(tile, "txt_description"))
        t->setText(StringExtensions::Localize("TXT_CLASSICMODEDESCRIPTION"));
}

void script_modesMenu::initTile(int index, const char* grey, const char* white, const char* titleId,
                                const char* descriptionId, const char* lockInfo, bool lockInfoShown) {
    const engine::GameObject* tile = modes[std::size_t(index)].get();
    if (!tile) return;
    if (auto* t = componentOf<engine::SpriteText>(tile, "txt_description"))
        t->setText(StringExtensions::Localize(descriptionId));
    const bool open = unlocked(index);
    const std::string title = StringExtensions::Localize(titleId);
    // An open tile shows the white title and a locked one the grey. The other is hidden, so the
    // two never overlap.
    engine::GameObject* shownTitle = childOf(tile, open ? white : grey);
    if (auto* t = shownTitle ? shownTitle->getComponent<engine::SpriteText>() : nullptr) t->setText(title);
    show(shownTitle, true);
    show(childOf(tile, open ? grey : white), false);
    if (auto* bkg = componentOf<engine::SpriteToggle>(tile, "img_bkg")) bkg->SetToggleState(open ? 0 : 1);
    show(childOf(tile, "img_iconLock"), !open);
    show(childOf(tile, "img_icon"), open);
    engine::GameObject* info = childOf(tile, lockInfo);
    if (open) {
        show(info, false);
    } else {
        // The mission text is written even where lockInfoShown is false; the label's visibility is
        // then left as it was.
        if (auto* t = info ? info->getComponent<engine::SpriteText>() : nullptr)
            t->setText(missionsToUnlock(index));
        if (lockInfoShown) show(info, true);
    }
    // A locked tile's button is disabled, and the mode methods test the lock again themselves.
    if (engine::UIButton* b = tileButton(index)) b->setControlIsEnabled(open);
}

void script_modesMenu::InitMassacreMode() {
    initTile(1, "txt_massacre_grey", "txt_massacre_white", "TXT_MASSACRE", "TXT_MASSACREMODEDESCRIPTION",
             "txt_unlockInfo", false);
}

void script_modesMenu::InitHardcoreMode() {
    // The mission text goes into the label named txt_comingSoon on this tile.
    initTile(2, "txt_hardcore_grey", "txt_hardcore_white", "TXT_HARDCORE", "TXT_HARDCOREMODEDESCRIPTION",
             "txt_comingSoon", false);
}

void script_modesMenu::InitFlashlightMode() {
    // The only tile that passes true, so its label is switched on while the mode is locked.
    initTile(3, "txt_flashlight_grey", "txt_flashlight_white", "TXT_FLASHLIGHT", "TXT_DESC_FLASHLIGHT",
             "TXT_COMINGSOON", true);
}

void script_modesMenu::play(int mode) {
    // The mode is set before the switcher starts play, so that it is in place when play begins.
    if (Hollowfield* root = Hollowfield::Instance()) root->SetMode(GAME_MODE(mode));
    if (script_menuTransition* s = switcher()) s->Play();
}

void script_modesMenu::ClassicMode() {
    play(int(GAME_MODE::CLASSIC));
}

void script_modesMenu::MassacreMode() {
    if (unlocked(1)) play(int(GAME_MODE::MASSACRE));
}

void script_modesMenu::FlashlightMode() {
    if (unlocked(3)) play(int(GAME_MODE::PITCHBLACK));
}

void script_modesMenu::HardcoreMode() {
    if (!unlocked(2)) return;
    if (Hollowfield* root = Hollowfield::Instance()) root->SetMode(GAME_MODE::HARDCORE);
    if (script_menuTransition* s = switcher()) {
        // DismissCurrent takes no target, so the panel to open next has to be set first.
        s->nextPanel = s->hardcore;
        s->DismissCurrent();
    }
}

void script_modesMenu::TriggerModeLockedPopup(int modeID) {
    script_popupManager* popups = script_popupManager::Instance();
    auto* p =
        popups ? dynamic_cast<GenericPopup*>(popups->LaunchPopup(script_popupManager::POPUPS::GENERIC, true))
               : nullptr;
    // modeID is a tile number, as missionsToUnlock expects, not a game mode value.
    if (p) p->SetText(missionsToUnlock(modeID));
}

void script_modesMenu::NextButton() {
    // From back, next climbs to the tier above. On the last tile it stops and does not wrap.
    if (IsCurrentButton(backButton.get())) {
        MoveUpATier(false, -1, -1, false);
        return;
    }
    if (IsOnTheLastButtonOfTheTier()) return;
    BaseMenu::NextButton();
    // Kept so that the next Init puts the focus on the same tile.
    selectedItem = currentButton;
}

void script_modesMenu::PreviousButton() {
    // From the first tile, previous leads down a tier, towards back.
    if (IsOnTheFirstButtonOfTheTier()) {
        MoveDownATier(false, -1, -1, false);
        return;
    }
    BaseMenu::PreviousButton();
    selectedItem = currentButton;
}

// ---------------------------------------------------------------- mode information

void ModeInfoPopup::Init() {
    // Cancel is the popup's one controller button.
    ResetBaseMenu();
    if (cancelBtn) AddBaseMenuButton(cancelBtn.get(), 0, true);
    ControllerInputManager::SetPopupDelegate(this, 0.0f);
    SetIsPopup(true);
}

void ModeInfoPopup::SetUp(const std::string& title, const std::string& description) {
    if (titleNode) titleNode->setText(title);
    if (descriptionNode) descriptionNode->setText(description);
}

std::string ModeInfoPopup::TitleId(int gameMode) {
    // The remainder keeps a value past the table within it: 1 gives TXT_HARDCORE, and so does 5.
    return std::string("TXT_") + kModeNames[std::size_t(gameMode) % kModeNames.size()];
}

std::string ModeInfoPopup::DescriptionId(int gameMode) {
    // Mode 1 gives TXT_HARDCORE_MODE_INFO.
    return TitleId(gameMode) + "_MODE_INFO";
}

// Takes a game mode value. Returns null without a popup manager or when the launched popup is of
// another type; no texts are set then.
ModeInfoPopup* ModeInfoPopup::Launch(int gameMode) {
    script_popupManager* popups = script_popupManager::Instance();
    auto* p = popups ? dynamic_cast<ModeInfoPopup*>(
                           popups->LaunchPopup(script_popupManager::POPUPS::MODE_INFO_POPUP, true))
                     : nullptr;
    if (p)
        p->SetUp(StringExtensions::Localize(TitleId(gameMode)),
                 StringExtensions::Localize(DescriptionId(gameMode)));
    return p;
}
