/*
 * Builds the mission screen and the mission popups in code: object trees, labels, buttons, clips
 * and the screen's animator states. buildMissionScreen puts together the goal bars, next-unlock
 * panels, popup priorities and input rows, then leaves the screen inactive, while
 * buildMissionPopup makes one popup for the kind asked for. Much of the wiring is by string:
 * buttons and clip events name the method they call, and panels are brought up by animator
 * triggers. The compiler checks none of these names, so a rename must be made on both sides.
 */
#include "progression/missions/MissionContent.h"

#include <memory>
#include <string>

#include "core/localisation/StringExtensions.h"
#include "engagement/analytics/FunnelEventManager.h"
#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/ui/SpritePanel.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/missions/MissionDisplay.h"
#include "progression/missions/MissionSetMenu.h"
#include "progression/missions/UnlockInfoPanels.h"
#include "progression/missions/script_microgoalManager.h"
#include "store/ArmouryButton.h"
#include "ui/InputControlBehaviour.h"
#include "ui/MenuInputRegister.h"
#include "ui/popups/PopupBuilders.h"
#include "ui/script_ImageLoader.h"

namespace hf::progression {
namespace {
using engine::GameObject;
using POPUPS = script_popupManager::POPUPS;
using hf::ui::button;
using hf::ui::child;
using hf::ui::label;
using hf::ui::picture;
using hf::ui::popupObject;

constexpr float kPopupIntro = 0.6f;  // s; the reward is paid as the intro ends
constexpr float kPopupOutro = 0.3f;
constexpr float kSkipExit = 0.25f;
constexpr float kPanelClose = 0.25f;

// Creates digit0, digit1 and so on, and adds them to the counter in that order. It appends, so a
// second call on the same counter would leave it with both sets of nodes.
void digits(GameObject& parent, SplitDigitCounter& counter, int places) {
    for (int i = 0; i < places; ++i) {
        GameObject& node = child(parent, "digit" + std::to_string(i));
        counter.numberNode.push_back({&node, &label(node, "value_digit")});
    }
}

// Target and method name are stored separately and matched only when the button is used, so the
// name has to be one the target really offers.
engine::UIButton& screenButton(GameObject& parent, std::string name, engine::Behaviour& target,
                               std::string method) {
    auto& b = child(parent, std::move(name)).addComponent<engine::UIButton>();
    b.scriptWithMethodToInvoke = &target;
    b.methodToInvoke = std::move(method);
    return b;
}

engine::SpriteToggle& toggle(GameObject& parent, std::string name, std::vector<std::string> states) {
    auto& t = child(parent, std::move(name)).addComponent<engine::SpriteToggle>();
    t.states = std::move(states);
    return t;
}

// What the authored panel clips do: the panel state shows its own panel object and hides the
// others; the closing state hides them all.
class UnlockPanelShow : public engine::StateMachineBehaviour {
  public:
    // One sweep shows and hides: with panel 1, index 1 is switched on and the others off, and with
    // the default -1 no index matches, so all go off. The menu is looked up on the animator's own
    // object, so both components must sit on the same one; without a menu or manager nothing
    // changes.
    void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) override {
        auto* menu = animator.gameObject().getComponent<MissionSetMenu>();
        UnlockInfoPanelManager* manager = menu ? menu->panelManager.get() : nullptr;
        if (!manager) return;
        for (std::size_t k = 0; k < manager->panels.size(); ++k)
            if (manager->panels[k]) manager->panels[k]->gameObject().setActive(int(k) == panel);
    }
    int panel = -1;  // -1: none shown
};

// The name serves twice, as the panel's child object and, after "Show", as its animator state. The
// trigger is shared too, by the controller's transition and the panel's panelTrigger.
struct PanelSpec {
    const char* name;
    const char* trigger;
};
// The position in this table is the panel's identity: the same index picks the entry in
// manager.panels and the value of UnlockPanelShow::panel. buildPanels refers to entries 0 to 4 by
// number, so a new or moved entry needs the matching change there.
constexpr PanelSpec kPanels[] = {{"UnlockMissionInfo", "show_mode_unlock"},
                                 {"UnlockMissionWeapon", "show_weapon_unlock"},
                                 {"UnlockDailyChallenge", "show_daily_challenge"},
                                 {"UnlockCoinWeapon", "show_coin_weapon"},
                                 {"UpsellRareSet", "show_rare_set"}};

// With three bars, layer 0 holds Closed, Bar0, Bar1, Bar2, Idle, MissionComplete and UnlockClose.
// Layer 1 holds NoPanel and one state for each entry of kPanels, so a panel can be changed without
// disturbing the state of the bars.
std::shared_ptr<engine::AnimatorController> missionController(int barCount) {
    auto c = std::make_shared<engine::AnimatorController>("MissionSets");
    c->addBool("skip_animation");
    for (const char* t : {"initialized", "trigger_all_goals_complete", "trigger_unlock_close",
                          "trigger_return_to_idle", MicroGoalAnimBehaviour::kCompleteTrigger})
        c->addTrigger(t);
    for (const PanelSpec& p : kPanels) c->addTrigger(p.trigger);

    // Layer 0: the bars fill one after the other, then idle; the mission-complete state runs the
    // completion road; the closing state swaps the next-unlock panel.
    c->addState("Closed", 1.0f, true);
    for (int i = 0; i < barCount; ++i)
        c->addState("Bar" + std::to_string(i), 1.0f, true)
            .withBehaviour<MicroGoalAnimBehaviour>(
                std::function<void(MicroGoalAnimBehaviour&)>([i](MicroGoalAnimBehaviour& b) {
                    b.barIndex = i;
                    b.progressClip = engine::AudioClip::make("ui_goal_progress", 1.0f);
                    b.completeClip = engine::AudioClip::make("ui_goal_complete", 0.5f);
                }));
    c->addState("Idle", 1.0f, true).withBehaviour<MissionIdleBehaviour>();
    // No input while the road runs: its popups come and go over the screen.
    c->addState("MissionComplete", 1.0f, true)
        .withBehaviour<MissionCompleteBehaviour>()
        .withBehaviour<InputControlBehaviour>(std::function<void(InputControlBehaviour&)>(
            [](InputControlBehaviour& b) { b.OnEnterEnabled = b.OnExitEnabled = false; }));
    // UnlockPanelShow is added without a setup function, so its panel stays -1 and entering this
    // state hides every panel.
    c->addState("UnlockClose", kPanelClose)
        .withBehaviour<UnlockPanelShow>()
        .withBehaviour<MissionSetCloseBehaviour>();
    // With no bars there is no Bar0 state to enter, so the animated start goes to Idle as well.
    const std::string first = barCount > 0 ? "Bar0" : "Idle";
    // Both transitions wait for the same trigger and the bool picks between them: unset plays the
    // bars from the first, set goes straight to Idle. They leave from any state, so the screen can
    // be started again from wherever it was.
    c->addAnyStateTransition(first).onTrigger("initialized").ifFalse("skip_animation").toSelf();
    c->addAnyStateTransition("Idle").onTrigger("initialized").ifTrue("skip_animation").toSelf();
    // Three bars give Bar0 to Bar1, Bar1 to Bar2 and Bar2 to Idle, one step for each completion
    // trigger. A bar that never raised its trigger would hold up the chain before Idle, and the
    // completion road can only be entered from Idle.
    for (int i = 0; i < barCount; ++i)
        c->addTransition("Bar" + std::to_string(i), i + 1 < barCount ? "Bar" + std::to_string(i + 1) : "Idle")
            .onTrigger(MicroGoalAnimBehaviour::kCompleteTrigger);
    c->addTransition("Idle", "MissionComplete").onTrigger("trigger_all_goals_complete");
    c->addTransition("Idle", "UnlockClose").onTrigger("trigger_unlock_close");
    // The road has two ways out: through UnlockClose when the next-unlock panel is to be swapped,
    // or directly back to Idle with the panel left as it is.
    c->addTransition("MissionComplete", "UnlockClose").onTrigger("trigger_unlock_close");
    c->addTransition("MissionComplete", "Idle").onTrigger("trigger_return_to_idle");
    // Needs no trigger: the state leaves by exit time, which is why it is given the short
    // kPanelClose length.
    c->addTransition("UnlockClose", "Idle").afterExitTime(1.0f);

    // Layer 1: the next-unlock panel shown.
    const int panels = c->addLayer("Unlocks");
    // No transition leads back to this state. Closing hides the panel objects from layer 0, while
    // this layer stays in the Show state of the last panel.
    c->addState("NoPanel", 1.0f, true, panels);
    for (int k = 0; k < int(std::size(kPanels)); ++k) {
        const std::string state = std::string("Show") + kPanels[k].name;
        c->addState(state, 1.0f, true, panels)
            .withBehaviour<UnlockPanelShow>(
                std::function<void(UnlockPanelShow&)>([k](UnlockPanelShow& b) { b.panel = k; }));
        // Since the layer stays in its last Show state after a close, asking for the same panel
        // again must re-enter that state; toSelf permits it, and the entry is what switches the
        // panel object back on.
        c->addAnyStateTransition(state, panels).onTrigger(kPanels[k].trigger).toSelf();
    }
    return c;
}

}  // namespace

// The slot only goes into the object's name; the caller gets the line with its parts connected and
// still has to give it a goal.
script_microgoalDisplay& buildGoalLine(GameObject& parent, int slot) {
    GameObject& g = child(parent, "line" + std::to_string(slot));
    auto& line = g.addComponent<script_microgoalDisplay>();
    line.type = &toggle(g, "type", {"KILLS", "RUN", "SKILL"});
    line.descriptionBefore = &label(g, "value_descriptionBefore");
    line.descriptionAfter = &label(g, "value_descriptionAfter");
    line.progress = &child(g, "progress").addComponent<engine::SpriteSlider>();
    line.completedImg = &child(g, "completedImg").addComponent<engine::UIButton>();
    line.completedTxt = &label(g, "TXT_COMPLETE");
    GameObject& counter = child(g, "counterGroup");
    // No field of the line keeps this label; it is reachable only as a child of the counter group.
    label(counter, "value_toGo");
    line.counterGroup = &counter;
    line.highlight = &child(g, "highlight", false);
    return line;
}

// Builds one bar with its skip button and the clip that plays as a skipped goal leaves. The caller
// must add bars to the menu in slot order, since the animator's bar states find them by index.
MicroGoalBar& buildGoalBar(GameObject& parent, int slot) {
    GameObject& g = child(parent, "bar" + std::to_string(slot));
    auto& bar = g.addComponent<MicroGoalBar>();
    bar.decriptionText = &label(g, "value_description");
    bar.valueToGoText = &label(g, "value_toGo");
    bar.progressBar = &child(g, "progress").addComponent<engine::SpriteSlider>();
    bar.type = &toggle(g, "type", {"KILLS", "RUN", "SKILL"});
    bar.highlightState = &child(g, "highlight", false);
    auto& skip = screenButton(g, "ButtonSkip", bar, "SkipGoal");
    // buildMissionScreen fetches the UIButton back from this object for the input rows and does
    // not test for null, so it has to be set here.
    bar.skipButton = &skip.gameObject();
    bar.skipCost = &label(skip.gameObject(), "value_skipCost");
    bar.completeTick = &child(g, "completeTick", false);
    auto& exit = g.addComponent<engine::Animation>();
    // The exit clip belongs to a skip, so it must not start when the bar appears.
    exit.playAutomatically = false;
    engine::AnimationClip clip{MicroGoalBar::kSkipExitClip, kSkipExit, engine::WrapMode::Once};
    // Placed at the clip's full length, so the bar is told of the exit only when the movement is
    // over.
    clip.addEvent({kSkipExit, "OnSkipExitAnimEnd", {}});
    exit.addClip(clip);
    bar.skipGroup = &exit;
    return bar;
}

namespace {

// Shared by the two panels that sell a weapon. P must have the name, desc, cost and imageLoader
// fields set here, and a FastUnlockWeapon method for the button to call.
template <typename P>
P& weaponPanel(GameObject& parent, const char* name) {
    GameObject& g = child(parent, name, false);
    auto& p = g.addComponent<P>();
    p.name = &label(g, "value_name");
    p.desc = &label(g, "value_desc");
    p.cost = &label(g, "value_cost");
    p.imageLoader = &picture(g, "picture");
    // The object name matters beyond this function: buildMissionScreen searches each panel for a
    // child called ButtonBuy to fill its row of buy buttons.
    screenButton(g, "ButtonBuy", p, "FastUnlockWeapon");
    return p;
}

// Creates the five panels under one manager and hands that manager to the menu, where
// UnlockPanelShow looks for it.
void buildPanels(GameObject& screen, MissionSetMenu& menu) {
    GameObject& g = child(screen, "unlocks");
    auto& manager = g.addComponent<UnlockInfoPanelManager>();
    // Copied from the menu, so menu.animator has to be set before this function is called.
    manager.animator = menu.animator;
    menu.panelManager = &manager;

    GameObject& modeObject = child(g, kPanels[0].name, false);
    auto& mode = modeObject.addComponent<UnlockMissionInfo>();
    digits(child(modeObject, "missionSet"), mode.missionSet, 3);
    mode.titlePanel = &toggle(modeObject, "title", {"", "MASSACRE", "HARDCORE", "FLASHLIGHT"});

    auto& ladder = weaponPanel<UnlockMissionWeapon>(g, kPanels[1].name);
    digits(child(ladder.gameObject(), "missionSet"), ladder.missionSet, 3);

    GameObject& dcObject = child(g, kPanels[2].name, false);
    auto& dc = dcObject.addComponent<UnlockDailyChallenge>();
    digits(child(dcObject, "missionSet"), dc.missionSet, 3);

    auto& coin = weaponPanel<UnlockCoinWeapon>(g, kPanels[3].name);
    coin.set = &child(coin.gameObject(), "set");
    coin.rareSetDependant = true;

    GameObject& upsellObject = child(g, kPanels[4].name, false);
    auto& upsell = upsellObject.addComponent<UpsellRareSet>();
    upsell.imageLoader = &picture(upsellObject, "picture");
    upsell.set = &child(upsellObject, "set");
    upsell.rareSetDependant = true;

    // Has to follow the order of kPanels. Entry 3 is the coin weapon panel and receives
    // show_coin_weapon, whose state switches on index 3; swapping two entries in only one of the
    // lists would bring up the wrong panel.
    UnlockInfoPanelManager::UnlockInfoPanel* order[] = {&mode, &ladder, &dc, &coin, &upsell};
    for (int k = 0; k < int(std::size(order)); ++k) {
        order[k]->panelTrigger = kPanels[k].trigger;
        manager.panels.emplace_back(order[k]);
    }
}
}  // namespace

// The order of the steps counts: the animator is given to the menu before the panels copy it, and
// bars and panels exist before the input rows collect their buttons. Animator and menu go on the
// same object because the state behaviours look for the menu there.
void buildMissionScreen(GameObject& uiRoot) {
    GameObject& screen = child(uiRoot, std::string(MissionSetMenu::kPanel));
    screen.addComponent<engine::SpritePanel>();
    auto& source = screen.addComponent<engine::AudioSource>();
    source.playOnAwake = false;
    auto& animator = screen.addComponent<engine::Animator>();
    auto& menu = screen.addComponent<MissionSetMenu>();
    menu.animator = &animator;

    digits(child(screen, "missionNumber"), menu.missionCounter, 3);
    menu.rewardValue = &label(screen, "value_reward");
    GameObject& bars = child(screen, "bars");
    // One number sizes both the row of bars and the chain of Bar states. If they differed, a state
    // would point at a bar that does not exist, or a bar would never get its turn.
    const int barCount = script_microgoalManager::NUM_ACTIVE_GOALS;
    for (int i = 0; i < barCount; ++i) menu.bars.emplace_back(&buildGoalBar(bars, i));
    animator.setController(missionController(barCount));
    buildPanels(screen, menu);

    auto& popups = child(screen, "MissionCompletePopupManager").addComponent<MissionCompletePopupManager>();
    // The intro of the daily challenge first (it leaves the run), then unlocks, milestones and
    // the plain mission popup, which always launches.
    using K = MissionCompletePopupType;
    popups.priotySystem = {K::DC_UNLOCKED, K::WEAPON_UNLOCK, K::MODE_UNLOCK, K::MILESTONE_COMPLETE,
                           K::MISSION_COMPLETE};
    menu.missionCompletePopupManager = &popups;

    GameObject& buttons = child(screen, "buttons");
    auto& back = screenButton(buttons, "ButtonBack", menu, "OnModeClicked");
    auto& next = screenButton(buttons, "ButtonNext", menu, "OnNextClicked");
    ArmouryButton& armory = hf::store::BuildArmouryButton(screen, "armoryNode", "ButtonArmory");
    engine::UIButton& armoryButton = *armory.Button();
    menu.armoryNode = &armory.gameObject();

    auto& input = screen.addComponent<MenuInputRegister>();
    input.menu = &menu;
    MenuInputRegister::RowInputData skips, buys, nav, last;
    for (const auto& bar : menu.bars)
        skips.buttons.push_back({bar->skipButton->getComponent<engine::UIButton>(), false, false});
    // Panels without a ButtonBuy child add nothing. Of the five built above, only the ladder and
    // coin weapon panels are given one, so this row gets two buttons.
    for (const auto& panel : menu.panelManager->panels)
        if (engine::Transform* buy = panel->transform().find("ButtonBuy"))
            buys.buttons.push_back({buy->gameObject().getComponent<engine::UIButton>(), false, false});
    // Back and next carry opposite flags, the same pairing that Cancel and Store have in the
    // unlock-weapons popup.
    nav.buttons.push_back({&back, false, true});
    nav.buttons.push_back({&next, true, false});
    last.buttons.push_back({&armoryButton, false, false});
    // The rows are copied into the register, so a button pushed to one of the local rows after
    // this line would not reach it.
    input.rowData = {skips, buys, nav, last};
    menu.inputManager = &input;
    // Left inactive once everything is connected; whoever opens the screen has to activate it.
    screen.setActive(false);
}

namespace {
// The common body of the plain, milestone and weapon mission popups; the last two add their own
// part to components afterwards. The object is named after the popup kind, which keeps the three
// apart under one root.
MissionCompletePopup& missionPopup(GameObject& root, POPUPS kind) {
    auto& p = popupObject<MissionCompletePopup>(root, std::string(engine::name(kind)));
    GameObject& go = p.gameObject();
    digits(child(go, "missionNumber"), p.missionCounter, 3);
    p.rewardCoins.push_back(&label(go, "value_reward"));
    p.totalCoinsPreReward.push_back(&label(go, "value_coinsBefore"));
    p.totalCoins.push_back(&label(go, "value_coinsAfter"));
    engine::UIButton& close = button(go, "ButtonClose", p, "Cancel");
    p.okButton = &close;
    auto& clips = go.addComponent<engine::Animation>();
    clips.playAutomatically = false;
    engine::AnimationClip intro{p.introAnimName, kPopupIntro, engine::WrapMode::Once};
    // The intro fires AwardTokens at its end, 0.6 s in, and the outro fires it at 0 s. A popup
    // that plays both clips therefore calls it twice, and paying a reward just once rests on
    // AwardTokens itself.
    intro.addEvent({kPopupIntro, "AwardTokens", {}});
    clips.addClip(intro);
    // Closed before the intro ended, the popup still pays as it goes.
    engine::AnimationClip outro{p.outroAnimName, kPopupOutro, engine::WrapMode::Once};
    outro.addEvent({0.0f, "AwardTokens", {}});
    clips.addClip(outro);
    go.addComponent<engine::AudioSource>().playOnAwake = false;
    p.clips.push_back(engine::AudioClip::make("ui_mission_coins", 0.5f));
    return p;
}

// Serves the ordinary and the first weapon unlock with the same layout; only the object's name and
// the funnel component differ.
script_popup& weaponUnlocked(GameObject& root, POPUPS kind) {
    auto& p = popupObject<WeaponUnlockedPopup>(root, std::string(engine::name(kind)));
    GameObject& go = p.gameObject();
    p.unlockText = &label(go, "value_weapon");
    p.weaponImage = &picture(go, "picture");
    p.nextBtn = &button(go, "ButtonNext", p, "Dismiss");
    // The first weapon's popup closing is a step of the new-user funnel.
    if (kind == POPUPS::FIRST_WEAPON_UNLOCK)
        go.addComponent<PopupFunnelEventController>().m_funnelProgression = 10;
    return p;
}

// The mode just unlocked: its name and its button (the other two hidden), and the hint for the
// input in use.
script_popup& modeUnlocked(GameObject& root) {
    auto& p = popupObject<ModeUnlockPopup>(root, "MODE_UNLOCK");
    GameObject& go = p.gameObject();
    p.modeName = &label(go, "value_mode");
    // The three buttons call the same SelectButton, so the choice of mode is made by the popup and
    // not by the button pressed. The returned pointer is to the component on the new object, so it
    // outlives the lambda. The caption is localized once, as the popup is built.
    const auto modeButton = [&](const char* name, const char* id) {
        engine::UIButton& b = button(go, name, p, "SelectButton");
        label(b.gameObject(), "txt_mode").setText(StringExtensions::Localize(id));
        return &b;
    };
    p.massacre = modeButton("ButtonMassacre", "TXT_MASSACRE");
    p.hardcore = modeButton("ButtonHardcore", "TXT_HARDCORE");
    p.flashlight = modeButton("ButtonFlashlight", "TXT_FLASHLIGHT_WHITE");
    const auto hint = [&](const char* name, const char* id) {
        GameObject& g = child(go, name, false);
        label(g, "txt_hint").setText(StringExtensions::Localize(id));
        return &g;
    };
    p.textTap = hint("hint_tap", "TXT_TAP_TO_CONTINUE");
    p.textPress = hint("hint_press", "TXT_PRESSA");
    // Shows the same words as the tap hint but is an object of its own, because the popup keeps a
    // separate field for each kind of input.
    p.textAny = hint("hint_any", "TXT_TAP_TO_CONTINUE");
    return p;
}

// This popup registers its own buttons for menu input, as a single row with Cancel before Store,
// and is marked as a popup in the register.
script_popup& unlockWeapons(GameObject& root) {
    auto& p = popupObject<UnlockWeaponsPopup>(root, "UNLOCK_WEAPONS");
    GameObject& go = p.gameObject();
    p.textContainer = &label(go, "value_message");
    auto& input = go.addComponent<MenuInputRegister>();
    input.menu = &p;
    input.IsPopup = true;
    MenuInputRegister::RowInputData row;
    row.buttons.push_back({&button(go, "ButtonCancel", p, "Cancel"), false, true});
    row.buttons.push_back({&button(go, "ButtonStore", p, "Store"), true, false});
    input.rowData = {row};
    p.input = &input;
    return p;
}
}  // namespace

// Makes a new popup under root on each call and does not look for an earlier one. Kinds not listed
// here give null, so the caller must test the result before using it.
script_popup* buildMissionPopup(GameObject& root, POPUPS kind) {
    switch (kind) {
        case POPUPS::MISSION_COMPLETED:
            return &missionPopup(root, kind);
        case POPUPS::MILESTONE_COMPLETED: {
            // A mission popup with one extra part: the distance and kill figures of the milestone.
            auto& p = missionPopup(root, kind);
            auto& part = child(p.gameObject(), "progression").addComponent<ProgresssionMissionComponent>();
            // Each figure gets an animator on its own object, with the label it writes to as a
            // child, so the two numbers run independently.
            part.distanceText =
                &child(part.gameObject(), "value_distance").addComponent<RandomNumberAnimator>();
            part.distanceText->text = &label(part.distanceText->gameObject(), "value_text");
            part.killsText = &child(part.gameObject(), "value_kills").addComponent<RandomNumberAnimator>();
            part.killsText->text = &label(part.killsText->gameObject(), "value_text");
            p.components.emplace_back(&part);
            return &p;
        }
        case POPUPS::MISSION_WEAPON_COMPLETED: {
            // Again the common mission popup, here with a weapon picture as its extra part.
            auto& p = missionPopup(root, kind);
            auto& part = child(p.gameObject(), "weapon").addComponent<WeaponMissionComponent>();
            part.imageLoader = &picture(part.gameObject(), "picture");
            p.components.emplace_back(&part);
            return &p;
        }
        case POPUPS::MODE_UNLOCK:
            return &modeUnlocked(root);
        case POPUPS::WEAPON_UNLOCKED:
        case POPUPS::FIRST_WEAPON_UNLOCK:
            return &weaponUnlocked(root, kind);
        case POPUPS::UNLOCK_WEAPONS:
            return &unlockWeapons(root);
        default:
            return nullptr;
    }
}

}  // namespace hf::progression
