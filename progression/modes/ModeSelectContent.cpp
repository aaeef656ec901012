/*
 * Builds the node trees of the mode select, hardcore and leaderboard screens, of the mode info
 * popup and of the templates for tiles, items and rows. Each screen builder adds the menu
 * component to the panel it is given, then makes the nodes and stores pointers to them in that
 * component. Taps are wired by giving a button a target object and the name of a method as text.
 * registerModeSelectContent has to run before anything is made from the template names; the
 * screens and the popup are built by direct calls.
 */
#include "progression/modes/ModeSelectContent.h"

#include <string>

#include "core/Hollowfield.h"
#include "engagement/analytics/CTAAnalyticGenerator.h"
#include "engine/Engine.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/boards/script_leaderboardsMenu.h"
#include "progression/dailychallenge/DailyChallengeModeSelectMenu.h"
#include "progression/dailychallenge/DayChallengePanels.h"
#include "progression/modes/script_hardcoreMenu.h"
#include "progression/modes/script_modesMenu.h"
#include "store/ArmouryButton.h"
#include "store/CoinStorePopup.h"
#include "ui/popups/PopupBuilders.h"
#include "ui/script_ImageLoader.h"
#include "ui/script_menuTransition.h"

namespace hf::progression {
namespace {
using engine::GameObject;
using GAME_MODE = Hollowfield::GAME_MODE;

using hf::ui::child;
using hf::ui::picture;

engine::SpriteText& text(GameObject& parent, std::string name) {
    return child(parent, std::move(name)).addComponent<engine::SpriteText>();
}

// The method is plain text, so a name the target does not have still compiles, and renaming a
// handler means changing the string here as well. A caption id serves twice, as the name of the
// child node and as its text; without one the button gets no text node.
engine::UIButton& button(GameObject& parent, std::string name, engine::Behaviour* target, std::string method,
                         std::string captionId = {}) {
    GameObject& go = child(parent, std::move(name));
    auto& b = go.addComponent<engine::UIButton>();
    b.scriptWithMethodToInvoke = target;
    b.methodToInvoke = std::move(method);
    if (!captionId.empty()) text(go, captionId).setText(captionId);
    return b;
}

// The "more coins" button: the coin balance, the new-store badge, and the coin store on a tap.
engine::UIButton& coinStoreButton(GameObject& panel, std::string menuName) {
    // The component is also the target of the button on its own node, so a tap reaches CoinStore
    // without passing through the menu. The menu name tells the screens apart: "Mode Select" or
    // "Hardcore Menu".
    auto& coins = child(panel, "CoinsButton").addComponent<CoinStoreButton>();
    auto& b = coins.gameObject().addComponent<engine::UIButton>();
    b.scriptWithMethodToInvoke = &coins;
    b.methodToInvoke = "CoinStore";
    text(coins.gameObject(), "TXT_MORE_COINS").setText("TXT_MORE_COINS");
    coins.tokenCount = &text(coins.gameObject(), "value_coins");
    coins.notification = &child(coins.gameObject(), "new_badge");
    coins.button = &b;
    coins.menuName = std::move(menuName);
    return b;
}

// States are stored in the order given, so inserting a name in the middle shifts the index of
// those behind it. No target is set here; a toggle that reports taps is wired by its caller.
engine::SpriteToggle& toggle(GameObject& parent, std::string name,
                             std::initializer_list<const char*> states) {
    auto& t = child(parent, std::move(name)).addComponent<engine::SpriteToggle>();
    for (const char* s : states) t.states.emplace_back(s);
    return t;
}

// A number of `places` digit nodes, units first.
void digits(GameObject& parent, SplitDigitCounter& counter, int places) {
    // With 7 places, digit0 holds the units and digit6 the millions. Entries are appended, so
    // filling the same counter twice would leave it with 14.
    for (int i = 0; i < places; ++i) {
        GameObject& node = child(parent, "digit" + std::to_string(i));
        counter.numberNode.push_back({&node, &text(node, "value_digit")});
    }
}

void buildModeTile(GameObject& root) {
    // Added before the nodes, because the buttons below need the item as their target.
    auto& item = root.addComponent<DailyChallengeModeItem>();
    // Title and background list the same states in the same order, so one index fits both; keep
    // them in step. This order differs from the one in which buildModeSelectScreen lists its
    // modes.
    item.titlePanel = &toggle(root, "title", {"CLASSIC", "HARDCORE", "MASSACRE", "FLASHLIGHT"});
    item.titlePanelBtn = &button(item.titlePanel->gameObject(), "TitleButton", &item, "InfoOnClick");
    item.backgroundPanel = &toggle(root, "background", {"CLASSIC", "HARDCORE", "MASSACRE", "FLASHLIGHT"});
    item.highLightPanel = &toggle(root, "highlight", {"NORMAL", "ACTIVE"});
    item.activeGroup = &child(root, "active_grp");
    item.trialNode = &child(root, "trial_marker");
    GameObject& challenge = child(root, "challenge_grp");
    item.challenge.challengeGroup = &challenge;
    item.challenge.imageLoader = &picture(challenge, "picture");
    item.challenge.trailNode = &child(challenge, "not_owned");
    GameObject& completed = child(root, "completed_grp");
    item.challengeComplete.groupBase = &completed;
    // std::pair deduces const char* for both names, so the two entries share one type although the
    // literals differ in length. Each pair joins a line of the result to its node name.
    for (auto [line, name] : {std::pair{&item.challengeComplete.distance, "distance"},
                              std::pair{&item.challengeComplete.kills, "kills"}}) {
        line->groupBase = &child(completed, name);
        line->value = &text(*line->groupBase, "value_completed");
    }
    GameObject& locked = child(root, "locked_grp");
    item.lockedGroup.groupBase = &locked;
    item.lockedGroup.value = &text(locked, "value_missionsToUnlock");
    GameObject& timer = child(root, "timer_grp");
    item.timer.groupBase = &timer;
    text(timer, "TXT_NEXT_CHALLENGE");
    item.timer.TimerText = &text(timer, "value_timer");
    GameObject& score = child(root, "score_grp");
    item.scoreGroup.scoreGroupNode = &score;
    // Both counters use the names digit0 to digit6; the separate parents keep the two sets apart.
    digits(child(score, "distance"), item.scoreGroup.distanceCounter, 7);
    digits(child(score, "kills"), item.scoreGroup.killsCounter, 7);
    GameObject& play = child(root, "play");
    auto& cta = play.addComponent<CTAStateButton>();
    // Both buttons lead to the same handler, so play starts the same way whichever of them is
    // tapped.
    cta.RegularBtn = &button(play, "PlayButton", &item, "PlayOnClicked", "TXT_PLAY");
    cta.CTABtn = &button(play, "PlayButtonCTA", &item, "PlayOnClicked", "TXT_PLAY");
    item.playBtn = &cta;
}

void buildHardcoreItem(GameObject& root) {
    root.addComponent<engine::SpriteListItem>();
    auto& item = root.addComponent<script_hardcoreMenuItem>();
    button(root, "button", &item, "OnInput");  // the item's own first child carries its button
    item.display.nameTextNode = &text(root, "value_name");
    item.display.imageLoader = &picture(root, "picture");
    item.panelToggle = &toggle(root, "frame", {"UNSELECTED", "SELECTED", "UPGRADED", "UNLOCKED", "LOCKED"});
    item.lockedItemGroup = &child(root, "locked_grp");
    item.unlockedItemGroup = &child(root, "unlocked_grp");
}
}  // namespace

void buildModeSelectScreen(GameObject& panel, script_menuTransition& switcher) {
    GameObject& tiles = child(panel, "tiles");
    auto& menu = panel.addComponent<DailyChallengeModeSelectMenu>();
    menu.transitions = &switcher;
    // This order becomes the order of modeNodes. Each mode gets only a named holder node, such as
    // tile_CLASSIC; the content of a tile is built by buildModeTile, which is registered as a
    // template.
    for (GAME_MODE mode :
         {GAME_MODE::CLASSIC, GAME_MODE::MASSACRE, GAME_MODE::HARDCORE, GAME_MODE::PITCHBLACK}) {
        DailyChallengeModeSelectMenu::ModeDefinition node;
        node.mode = mode;
        node.nodeGroup = &child(tiles, "tile_" + engine::name(mode));
        menu.modeNodes.push_back(node);
    }
    // Back goes straight to the switcher, without asking the menu.
    menu.backBtn = &button(panel, "BackButton", &switcher, "Main", "TXT_BACK");
    menu.coinsBtn = &coinStoreButton(panel, "Mode Select");
    menu.armoryNode = &hf::store::BuildArmouryButton(panel).gameObject();
    GameObject& bannerObject = child(panel, "banner");
    auto& banner = bannerObject.addComponent<DailyChallengeProgressPanel>();
    banner.inProgress = &child(bannerObject, "in_progress");
    banner.inProgressText = &text(*banner.inProgress, "value_progress");
    banner.completed = &child(bannerObject, "completed");
    banner.timer = &text(*banner.completed, "value_timer");
    banner.completedPurchased = &child(bannerObject, "completed_purchased");
    banner.timerPurchased = &text(*banner.completedPurchased, "value_timer");
    // Placed under the completed node, so it belongs to that state alone; the purchased state has
    // a timer but no such button. The tap goes to the menu, not to the banner.
    banner.TrialWeaponButton = &child(*banner.completed, "TrialWeaponButton");
    auto& trial = banner.TrialWeaponButton->addComponent<engine::UIButton>();
    trial.scriptWithMethodToInvoke = &menu;
    trial.methodToInvoke = "PurchaseDCItem";
    banner.imageLoader = &picture(bannerObject, "picture");
    menu.banner = &banner;
    GameObject& day = child(panel, "day_challenge");
    auto& dayPanel = day.addComponent<DayChallengePanel>();
    // Two digits, so the counter has room for days up to 99.
    digits(child(day, "counter"), dayPanel.DayCounter.DayCounter, 2);
    menu.DayChallanege = &dayPanel;
    // The menu keeps the pointer, but the tap is handled by the day panel.
    menu.dayTrialBtn = &button(day, "DayTrialButton", &dayPanel, "OnClick");
}

void buildHardcoreScreen(GameObject& panel, script_menuTransition& switcher) {
    auto& menu = panel.addComponent<script_hardcoreMenu>();
    auto& list = child(panel, "weapons").addComponent<engine::SpriteScrollList>();
    list.orientation = engine::SpriteScrollList::ORIENTATION::HORIZONTAL;
    list.viewLength = 900.0f;
    list.snap = true;
    menu.weaponsList = &list;
    GameObject& slots = child(panel, "slots");
    // Names and shown numbers count from 1 while the index counts from 0: index 0 is slot1 and
    // shows 1.
    for (int i = 0; i < script_hardcoreMenu::kSlots; ++i) {
        GameObject& go = child(slots, "slot" + std::to_string(i + 1));
        auto& slot = go.addComponent<script_hardcoreWeaponSlot>();
        auto& tap = go.addComponent<engine::UIButton>();
        // Each slot is the target of its own button, so OnInput runs on the slot that was tapped
        // and needs no index.
        tap.scriptWithMethodToInvoke = &slot;
        tap.methodToInvoke = "OnInput";
        slot.weapon = &picture(go, "picture");
        slot.panel = &toggle(go, "frame", {"UNSELECTED", "SELECTED"});
        slot.number = &text(go, "value_number");
        slot.number->setText(std::to_string(i + 1));
        slot.lockedIcon = &child(go, "lock");
    }
    // The menu receives only the parent node, so the slots are reached through its children.
    menu.weaponSlots = &slots;
    menu.playButton = &button(panel, "PlayButton", &menu, "Play", "TXT_PLAY");
    menu.backButton = &button(panel, "BackButton", &switcher, "Modes", "TXT_BACK");
    menu.moreCoinsButton = &coinStoreButton(panel, "Hardcore Menu");
    menu.armoryNode = &hf::store::BuildArmouryButton(panel).gameObject();
}

// The row has no component and no pointer to its texts is kept, so the three node names are what
// code filling a row has to go by. Renaming one here means renaming it there.
void buildLeaderboardRow(GameObject& root) {
    text(root, "value_name");
    text(root, "value_score");
    text(root, "value_rank");
}

void buildLeaderboardsScreen(GameObject& panel, script_menuTransition& switcher) {
    auto& menu = panel.addComponent<script_leaderboardsMenu>();
    // A template name, not an object. registerModeSelectContent registers buildLeaderboardRow
    // under the same constant, which ties the two together.
    menu.leaderboardEntryPrefab = kLeaderboardsRowTemplate;
    menu.leaderboardsRoot = &child(panel, "rows");
    GameObject& backgrounds = child(panel, "backgrounds");
    // The count is read from the menu just added, so the backgrounds match its number of entries:
    // with 10 entries they run from background0 to background9.
    for (int i = 0; i < menu.numEntries; ++i)
        toggle(backgrounds, "background" + std::to_string(i), {"NORMAL", "PLAYER"});
    menu.leaderboardsBackgrounds = &backgrounds;
    menu.leaderboardToggle =
        &toggle(panel, "BoardToggle",
                {"MASSACRE", "CLASSIC", "HARDCORE", "PITCHBLACK", "TOTALDISTANCE", "TOTALKILLS"});
    // Wired by hand, since toggle() sets no target.
    menu.leaderboardToggle->scriptWithMethodToInvoke = &menu;
    menu.leaderboardToggle->methodToInvoke = "ToggleLeaderboard";
    menu.leaderboardHeader = &text(panel, "value_title");
    menu.outOfCounter = &text(panel, "value_status");
    // Calls the same method as InviteButton below, but is kept as a game object where that one is
    // kept as a button.
    menu.facebookButton = &button(panel, "FacebookButton", &menu, "FacebookInvite").gameObject();
    menu.socialBtn.GPGSBtn = &button(panel, "GameServicesButton", &menu, "LaunchLeaderboards");
    // Leaving goes through the menu's own method, unlike the other two screens, whose back buttons
    // call the switcher.
    menu.backButton = &button(panel, "BackButton", &menu, "LeaveLeaderboards", "TXT_BACK");
    menu.leftButton = &button(panel, "LeftButton", &menu, "PreviousLeaderboard");
    menu.rightButton = &button(panel, "RightButton", &menu, "NextLeaderboard");
    menu.inviteFriendsButton = &button(panel, "InviteButton", &menu, "FacebookInvite");
    (void)switcher;  // left through the screen's parent
}

// The labels and the button hang on the popup's own node, taken from the component and not assumed
// to be root. The component is the button's target, and the caller gets it as the base type.
script_popup& buildModeInfoPopup(GameObject& root) {
    auto& p = hf::ui::popupObject<ModeInfoPopup>(root, "ModeInfo");
    p.titleNode = &hf::ui::label(p.gameObject(), "value_title");
    p.descriptionNode = &hf::ui::label(p.gameObject(), "value_description");
    p.cancelBtn = &hf::ui::button(p.gameObject(), "ButtonOk", p, "DismissOnClick");
    return p;
}

void registerModeSelectContent(engine::Engine& e) {
    // Template names come from the constants and the table that declare them, not from repeated
    // literals, so a changed name carries over to the registration. The hardcore name is the table
    // entry at the index of the HARDCORE enum value.
    e.registerTemplate(kLeaderboardsRowTemplate, buildLeaderboardRow);
    e.registerTemplate(std::string(DailyChallengeModeItem::kTemplate), buildModeTile);
    e.registerTemplate(
        std::string(
            script_weaponMenuItem::BasePrefabNames[std::size_t(script_weaponMenuItem::BASE_TYPE::HARDCORE)]),
        buildHardcoreItem);
}

}  // namespace hf::progression
