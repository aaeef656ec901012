/*
 * Builds two perks screens in code and decides which perks a mode offers. buildPerksScreens is the
 * way in: it makes the sprite menu, points the mission screen at it, then makes the canvas screen.
 * Both take their perks from PerksOfMode, the sprite menu as one list per mode and each canvas
 * panel as the modes that list its perk. The builders only create objects and hand over pointers
 * and callbacks, so an object must exist before the one that refers to it is wired.
 */
#include "progression/perks/PerksContent.h"

#include <algorithm>
#include <string>

#include "core/localisation/StringExtensions.h"
#include "engagement/analytics/CTAAnalyticGenerator.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "engine/ui/SpritePanel.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/missions/MissionSetMenu.h"
#include "progression/perks/PerksCanvasManager.h"
#include "progression/perks/script_perksMenu.h"
#include "ui/hud/script_HUDMenu.h"

namespace hf::progression {
namespace {

using engine::GameObject;
using Mode = Hollowfield::GAME_MODE;
using PERK = script_perkManager::PERK;

// Distance between two perk buttons of the sprite menu before scaling, in UI units.
constexpr float kPerkSpacing = 1.6f;

// An empty id leaves the text unset, as for value_perkTokens and value_perkCost, whose labels are
// handed to the menu instead.
engine::SpriteText& spriteLabel(GameObject& parent, std::string name, const std::string& id = {}) {
    auto& t = engine::createChild(parent, std::move(name)).addComponent<engine::SpriteText>();
    if (!id.empty()) t.setText(StringExtensions::Localize(id));
    return t;
}

// The method is bound by its name as text, so the compiler does not check it: renaming Forward,
// Back or WatchVideo on the menu means changing the strings passed here too.
engine::UIButton& spriteButton(GameObject& parent, std::string name, engine::Behaviour& target,
                               std::string method) {
    auto& b = engine::createChild(parent, std::move(name)).addComponent<engine::UIButton>();
    b.scriptWithMethodToInvoke = &target;
    b.methodToInvoke = std::move(method);
    return b;
}

engine::canvas::Text& canvasText(GameObject& parent, std::string name, const std::string& id = {}) {
    auto& t = engine::createChild(parent, std::move(name)).addComponent<engine::canvas::Text>();
    if (!id.empty()) t.setText(StringExtensions::Localize(id));
    return t;
}

// Unlike spriteButton, this takes a member pointer, which the compiler checks. The callback holds
// a Ref and tests it at each click, so an empty one makes the click do nothing.
engine::canvas::Button& canvasButton(GameObject& parent, std::string name, PerksCanvasManager& screen,
                                     void (PerksCanvasManager::*action)(), const std::string& captionId) {
    GameObject& go = engine::createChild(parent, std::move(name));
    auto& b = go.addComponent<engine::canvas::Button>();
    engine::Ref<PerksCanvasManager> target(&screen);
    b.onClick.add([target, action] {
        if (target) (target.get()->*action)();
    });
    canvasText(go, "Text", captionId);
    return b;
}

// Inverts PerksOfMode: HEADSTART750 gives PITCHBLACK alone, SKIP_AHEAD gives the other three
// modes, and DOG gives all four. A mode left out of this loop never reaches a panel's
// applicableModes.
std::vector<Mode> modesOf(PERK perk) {
    std::vector<Mode> modes;
    for (Mode m : {Mode::CLASSIC, Mode::HARDCORE, Mode::MASSACRE, Mode::PITCHBLACK}) {
        const auto perks = PerksOfMode(m);
        if (std::find(perks.begin(), perks.end(), perk) != perks.end()) modes.push_back(m);
    }
    return modes;
}

script_perksMenu& buildSpriteMenu(GameObject& uiRoot, script_HUDMenu* hud) {
    GameObject& go = engine::createChild(uiRoot, "PerksMenu");
    go.addComponent<engine::SpritePanel>();
    go.addComponent<engine::Renderer>();  // drawn like the panel, for the first launch's pre-cache
    auto& menu = go.addComponent<script_perksMenu>();
    menu.hudMenu = hud;
    menu.perkSpacing = kPerkSpacing;
    // The menu gets one list per mode, in display order. A new mode has to be added here as well
    // as in modesOf.
    for (Mode m : {Mode::CLASSIC, Mode::HARDCORE, Mode::MASSACRE, Mode::PITCHBLACK})
        menu.perkDefinitions.push_back({m, PerksOfMode(m)});
    GameObject& slots = engine::createChild(go, "PerkSlots");
    // Every perk gets a slot, whatever the mode, and perkButtons is filled in the order of the
    // PERK members. Code that looks up a button by position relies on that order.
    for (PERK p : engine::members<PERK>()) {
        GameObject& slot = engine::createChild(slots, engine::name(p));
        auto& btn = engine::createChild(slot, "Button").addComponent<engine::UIButton>();
        auto& toggle = engine::createChild(btn.gameObject(), "Toggle").addComponent<engine::SpriteToggle>();
        toggle.states = {"Off", "On"};
        spriteLabel(btn.gameObject(), "txt_equipped", "TXT_EQUIP");
        spriteLabel(btn.gameObject(), "txt_name", "TXT_PERK_" + engine::name(p));
        menu.perkButtons.emplace_back(&btn);
    }
    menu.perkTokensLabel = &spriteLabel(go, "value_perkTokens");
    menu.perkCostLabel = &spriteLabel(go, "value_perkCost");
    GameObject& play = engine::createChild(go, "PlayButton");
    auto& cta = play.addComponent<CTAStateButton>();
    // Both looks of the play button call Forward, so the action stays the same whichever of them
    // CTAStateButton shows.
    cta.RegularBtn = &spriteButton(play, "Regular", menu, "Forward");
    cta.CTABtn = &spriteButton(play, "CallToAction", menu, "Forward");
    menu.playButton = &cta;
    auto& video = spriteButton(go, "WatchVideoButton", menu, "WatchVideo");
    menu.videoRewardValueTextNodes.emplace_back(&spriteLabel(video.gameObject(), "value_videoReward"));
    menu.watchVideoButton = &video.gameObject();
    menu.watchVideoInActive = &engine::createChild(go, "WatchVideoInActive");
    GameObject& replay = engine::createChild(go, "ReplayButton");
    // These state names are in capitals, while the perk toggles use "Off" and "On"; a lookup by
    // name has to match the spelling.
    engine::createChild(replay, "Toggle").addComponent<engine::SpriteToggle>().states = {"OFF", "ON"};
    spriteButton(replay, "Button", menu, "OnReplayButtonPressed");
    menu.ReplayButton = &replay;
    spriteButton(go, "BackButton", menu, "Back");
    // The overlay is a button too, but no target or method is set on it here.
    auto& overlay = engine::createChild(go, "BlackOverlay").addComponent<engine::UIButton>();
    overlay.gameObject().addComponent<engine::Renderer>();
    menu.blackOverlay = &overlay;
    return menu;
}

void buildCanvasScreen(engine::SpritePanelManager* panels, script_HUDMenu* hud) {
    // Created as an object of its own, not as a child of uiRoot, so searches below uiRoot do not
    // find it.
    GameObject& go = GameObject::create("PerksCanvas");
    auto& group = go.addComponent<engine::canvas::CanvasGroup>();
    auto& screen = go.addComponent<PerksCanvasManager>();
    screen.hudMenu = hud;
    screen.panelMan = panels;
    screen.perksCanvasObject = &group;
    screen.totalCoinDisplay = &canvasText(go, "TotalCoins");
    GameObject& costObject = engine::createChild(go, "TotalCost");
    canvasText(costObject, "Label", "TXT_PERKS_TOTAL");
    // The cost object is made before the perk loop because each panel and each toggle callback
    // below keeps a reference to it.
    auto& cost = costObject.addComponent<PerksTotalCost>();
    cost._TotalCostText = &costObject.addComponent<engine::canvas::Text>();
    screen.perksTotalCost = &cost;

    GameObject& list = engine::createChild(go, "Panels");
    for (PERK p : engine::members<PERK>()) {
        // The member name goes unchanged into the object name, sprite names and text keys. DOG
        // gives "Perk Panel - DOG", perk_DOG_off and TXT_PERK_DOG_VALUE, so renaming a member also
        // changes the assets and texts it needs.
        const std::string name = engine::name(p);
        GameObject& panelObject = engine::createChild(list, "Perk Panel - " + name);
        auto& panel = panelObject.addComponent<PerkUIPanel>();
        panel.perkType = p;
        // A panel is built even for perks the current mode lacks; this list is what
        // OfferedInCurrentMode tests.
        panel.applicableModes = modesOf(p);
        panel.inactiveSprite = "perk_" + name + "_off";
        panel.activeSprite = "perk_" + name + "_on";
        panel.perkHeaderStringKey = "TXT_PERK_" + name;
        panel.UnboostedValueStringKey = "TXT_PERK_" + name + "_VALUE";
        panel.BoostToStringKey = "TXT_BOOST_TO";
        panel.BoostedValueStringKey = "TXT_PERK_" + name + "_BOOSTED";
        GameObject& toggleObject = engine::createChild(panelObject, "Toggle");
        auto& toggle = toggleObject.addComponent<engine::canvas::Toggle>();
        panel.inactiveImage =
            &engine::createChild(toggleObject, "Inactive").addComponent<engine::canvas::Image>();
        panel.activeImage =
            &engine::createChild(toggleObject, "Active").addComponent<engine::canvas::Image>();
        panel.toggle = &toggle;
        panel.perkHeaderText = &canvasText(panelObject, "Header");
        panel.PerkValueText = &canvasText(panelObject, "Value");
        GameObject& boost = engine::createChild(panelObject, "BoostButton");
        auto& boostButton = boost.addComponent<engine::canvas::Button>();
        engine::Ref<PerkUIPanel> target(&panel);
        boostButton.onClick.add([target] {
            if (target) target->WatchVideoToBoostThisPerk();
        });
        panel.ButtonBoostToText = &canvasText(boost, "BoostTo");
        panel.ButtonValueText = &canvasText(boost, "BoostValue");
        panel.boostButton = &boost;
        GameObject& timer = engine::createChild(panelObject, "Timer");
        // The timer starts hidden, while the boost button beside it starts as created.
        timer.setActive(false);
        panel.timerDisplay = &timer;
        panel.perksCanvasManager = &screen;
        panel.perksTotalCost = &cost;
        engine::Ref<PerksTotalCost> price(&cost);
        // The order matters: the perk's status is passed on first and the price recomputed after
        // it, so the new total can take the changed switch into account.
        toggle.onValueChanged.add([target, price](bool on) {
            if (target) target->ToggleGameplayStatusForPerk(on);
            if (price) price->ToggleUpdated();
        });
        // Toggles and panels are appended in the same pass, so the same index in both lists means
        // the same perk.
        cost._PerkToggles.emplace_back(&toggle);
        screen.perkUiPanels.emplace_back(&panel);
    }
    canvasButton(go, "BackButton", screen, &PerksCanvasManager::NavToMissionsMenu, "TXT_BACK");
    // Kept in a variable, unlike the back button, because its object becomes the default selection
    // below.
    auto& play =
        canvasButton(go, "PlayButton", screen, &PerksCanvasManager::NavToPlayingGameAttempt, "TXT_PLAY");
    canvasButton(go, "CoinStoreButton", screen, &PerksCanvasManager::NavToCoinStorePopup, "TXT_COIN_STORE");
    canvasButton(go, "ArmoryButton", screen, &PerksCanvasManager::NavToArmory, "TXT_ARMORY");
    screen.freePerksForIviButton =
        &canvasButton(go, "FreePerksButton", screen, &PerksCanvasManager::AttemptToWatchVideoForFreePerks,
                      "TXT_FREE_PERKS");
    screen.UIToSelectByDefault = &play.gameObject();
    // Sits on the screen's own object and gets the screen it has to hide when a run starts.
    go.addComponent<PerksScreenRunStart>().screen = &screen;
}

}  // namespace

// PITCHBLACK has a list of its own and every other mode shares the second one, including any mode
// added later. AMMO_BOOST and DOG are in both. The order here is the display order, and both
// screens follow a change made here.
std::vector<PERK> PerksOfMode(Mode mode) {
    if (mode == Mode::PITCHBLACK)
        return {PERK::HEADSTART750,  PERK::BATTERYBOOST, PERK::BRIGHTERLIGHT,
                PERK::MORELIGHTNING, PERK::AMMO_BOOST,   PERK::DOG};
    return {PERK::SKIP_AHEAD, PERK::STARTING_WEAPON, PERK::AMMO_BOOST,
            PERK::MORE_DROPS, PERK::BARRELS,         PERK::DOG};
}

// The mission panel must already stand under uiRoot when this runs. If it or its MissionSetMenu is
// absent, nextMenu is simply not set and no error is logged.
void buildPerksScreens(GameObject& uiRoot, script_HUDMenu* hud) {
    script_perksMenu& menu = buildSpriteMenu(uiRoot, hud);
    // The mission screen's Next leads here.
    if (engine::Transform* missions = uiRoot.transform().find(MissionSetMenu::kPanel))
        if (auto* screen = missions->gameObject().getComponent<MissionSetMenu>()) screen->nextMenu = &menu;
    // The panel manager is looked up on uiRoot itself, not among its children.
    buildCanvasScreen(uiRoot.getComponent<engine::SpritePanelManager>(), hud);
}

}  // namespace hf::progression
