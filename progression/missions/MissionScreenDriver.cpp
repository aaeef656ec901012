/*
 * Works the mission screen as a player would: it steps the engine frame by frame, taps popups shut
 * and reports what the labels show. VisitMissionScreen opens the screen if needed and hands over
 * to SettleMissionScreen, which waits until no popup is up, the animator idles and no completion
 * road is due. If the scene disappears meanwhile, ReachFrontEnd takes over with the time that is
 * left. Reading and describing change nothing in the game, while settling spends game time and can
 * change the wallet. Failures come back as text in the result.
 */
#include "progression/missions/MissionScreenDriver.h"

#include <algorithm>
#include <string_view>

#include "core/localisation/StringExtensions.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Engine.h"
#include "engine/ui/Driver.h"
#include "engine/ui/SpritePanel.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/UIButton.h"
#include "progression/missions/MissionSetMenu.h"
#include "progression/missions/UnlockInfoPanels.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/missions/script_microgoals.h"
#include "store/Money.h"
#include "ui/popups/script_popupManager.h"

namespace hf::progression {
namespace {
MissionSetMenu* shownScreen() {
    if (!engine::Engine::hasCurrent()) return nullptr;
    return engine::Engine::current().findObjectOfType<MissionSetMenu>();
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The first button a player would press to close the popup: a close, next, ok or cancel button,
// else the only button it shows (the mode-unlock popup's mode).
engine::UIButton* closeButton(script_popup& popup) {
    for (std::string_view name : {"ButtonClose", "ButtonNext", "ButtonOk", "ButtonCancel"})
        if (engine::Transform* b = popup.transform().find("buttons"))
            if (engine::Transform* t = b->find(name))
                if (auto* button = t->gameObject().getComponent<engine::UIButton>()) return button;
    engine::UIButton* only = nullptr;
    int shown = 0;
    if (engine::Transform* b = popup.transform().find("buttons"))
        for (std::size_t i = 0; i < b->childCount(); ++i)
            if (engine::Transform* t = b->child(i); t && t->gameObject().activeInHierarchy())
                if (auto* button = t->gameObject().getComponent<engine::UIButton>()) {
                    only = button;
                    ++shown;
                }
    // With none of the known names and two or more buttons on show, the choice would be a guess,
    // so the caller gets null and taps nothing.
    return shown == 1 ? only : nullptr;
}

// Every goal of a mission with goals achieved: the completion road is still to come.
bool roadPending(const script_microgoalManager* m) {
    if (!m) return false;
    bool any = false;
    for (int i = 0; i < script_microgoalManager::NUM_ACTIVE_GOALS; ++i)
        if (const script_microgoals* g = m->GetActiveGoal(i)) {
            if (!g->GetAchieved()) return false;
            any = true;
        }
    // Stays false when every slot is empty, so a mission without goals doesn't keep the wait
    // going.
    return any;
}
}  // namespace

MissionScreenShown ReadMissionScreen() {
    MissionScreenShown shown;
    MissionSetMenu* menu = shownScreen();
    if (!menu) return shown;
    shown.shown = true;
    // The nodes hold the lowest digit first, so the walk runs backwards: "2" then "1" reads as
    // "12". Digits whose group is switched off are left out.
    for (auto it = menu->missionCounter.numberNode.rbegin(); it != menu->missionCounter.numberNode.rend();
         ++it)
        if (it->value && it->groupBase && it->groupBase->activeSelf()) shown.number += it->value->text();
    if (shown.number.empty()) shown.number = "-";
    // Points at the label's own string, as the goal texts do, so the result has to be used before
    // the engine steps again or the label goes away.
    if (menu->rewardValue) shown.reward = &menu->rewardValue->text();
    for (const auto& bar : menu->bars) {
        if (!bar || !bar->gameObject().activeSelf()) continue;
        MissionScreenShown::Goal goal;
        if (bar->decriptionText) goal.text = &bar->decriptionText->text();
        // The tick wins over the label. With neither on show, the count has normally reached zero
        // but the skip button's exit clip hasn't yet brought the tick.
        if (bar->completeTick && bar->completeTick->activeSelf())
            goal.state = "done";
        else if (bar->valueToGoText && bar->valueToGoText->gameObject().activeSelf())
            goal.state = lower(bar->valueToGoText->text());
        else
            goal.state = "done, not yet ticked";
        shown.goals.push_back(std::move(goal));
    }
    const UnlockInfoPanelManager* panels = menu->panelManager.get();
    shown.nextUnlock = panels ? panels->currentPanel.get() : nullptr;
    return shown;
}

std::string DescribeMissionScreen() {
    const MissionScreenShown shown = ReadMissionScreen();
    if (!shown.shown) return "mission screen not shown";
    std::string line =
        "mission " + shown.number + ", reward " + (shown.reward ? *shown.reward : "-") + "; goals:";
    for (std::size_t i = 0; i < shown.goals.size(); ++i)
        line += (i ? " | " : " ") + (shown.goals[i].text ? *shown.goals[i].text : "?") + " " +
                shown.goals[i].state;
    return line + "; next unlock " +
           (shown.nextUnlock ? std::string(shown.nextUnlock->typeName()) : std::string("none"));
}

FrontEndReached ReachFrontEnd(engine::Engine& eng, double maxSeconds) {
    FrontEndReached reached;
    // The floor of 1 ms lets the loops below run out of time even with a frame delta of zero.
    const double frame = std::max(double(eng.config().frameDelta), 1e-3);
    // One clock runs through all three waits, so together they share maxSeconds.
    double t = 0;
    engine::ui::stepWhile(
        eng, [&eng] { return eng.activeSceneName() != "UI"; }, maxSeconds, &t);
    // The panel asked for comes in on the scene's first frame and is set up on the next.
    using PP = PlayerProfile;
    // Counts three frames with the scene up and the panel request gone from the profile; until the
    // request is taken, the current panel may not be the one asked for.
    for (int settled = 0; t < maxSeconds && settled < 3; t += frame) {
        eng.step();
        if (eng.activeSceneName() == "UI" && !PP::HasLocalKey(PP::LocalId::SHOW_PANEL)) ++settled;
    }
    const engine::GameObject* gui =
        eng.activeSceneName() == "UI" ? engine::GameObject::find("GUICamera") : nullptr;
    const engine::SpritePanelManager* panels =
        gui ? gui->getComponentInChildren<engine::SpritePanelManager>() : nullptr;
    const engine::SpritePanel* current = panels ? panels->currentPanel() : nullptr;
    if (!current) {
        reached.error =
            eng.activeSceneName() == "UI" ? "the front end shows no panel" : "the front end was not reached";
        return reached;
    }
    reached.ok = true;
    reached.panel = "panel " + current->gameObject().name();
    // What the screen brings up (a reward waiting on the challenge's screen) is answered as the
    // back key answers it: the collect popup collects.
    std::vector<const script_popup*> answered;
    double answeredAt = -1.0;
    for (int quiet = 0; t < maxSeconds && quiet < 3; t += frame) {
        script_popupManager* popups = script_popupManager::Find();
        script_popup* top = popups ? popups->GetActivePopup() : nullptr;
        // Three popup-free frames in a row end the wait, which gives a follow-up popup time to
        // appear.
        quiet = top ? 0 : quiet + 1;
        // A popup still up half a second after its answer is answered again.
        if (top && top->Ready() && !top->isBeingDismissed && (answeredAt < 0 || t - answeredAt >= 0.5)) {
            if (std::find(answered.begin(), answered.end(), top) == answered.end()) {
                answered.push_back(top);
                reached.popups.push_back(engine::name(popups->KindOf(top)));
            }
            // The half second is shared by all popups: after an answer at 2.0 s, another popup
            // ready at 2.2 s is answered at about 2.5 s.
            answeredAt = t;
            top->Cancel();
        }
        eng.step();
    }
    if (script_popupManager* popups = script_popupManager::Find(); popups && popups->GetActivePopup()) {
        reached.ok = false;
        reached.error = "a popup on the front end could not be closed";
    }
    return reached;
}

MissionScreenVisit SettleMissionScreen(engine::Engine& eng, double maxSeconds) {
    MissionScreenVisit visit;
    // A Ref rather than a pointer, because it turns null when the scene is unloaded and the loop
    // below relies on that.
    engine::Ref<MissionSetMenu> menu = shownScreen();
    if (!menu) {
        visit.error = "the mission screen is not shown";
        return visit;
    }
    // Taken before any frame runs, so only what happens during the wait counts: a wallet going
    // from 400 to 550 reports 150.
    const int roads = menu->completionRoads;
    const int walletBefore = Money::GetAmount();
    // The popup manager comes with the first popup: it may not be there yet.
    script_popupManager* popups = nullptr;
    const double frame = std::max(double(eng.config().frameDelta), 1e-3);
    int quiet = 0;
    for (double t = 0; t < maxSeconds; t += frame) {
        popups = script_popupManager::Find();
        if (!menu) {  // the scene went (the daily challenge's intro leaves for the front end)
            // Only the remaining time is passed on: with 30 s allowed and 12 s gone, the front end
            // gets 18 s.
            const FrontEndReached front = ReachFrontEnd(eng, maxSeconds - t);
            visit.ok = front.ok;
            if (!visit.ok) visit.error = front.error + " after the mission screen";
            visit.missionCompleted = true;
            visit.leftForFrontEnd = true;
            visit.coinsPaid = Money::GetAmount() - walletBefore;
            visit.shown = "left for the front end";
            return visit;
        }
        script_popup* top = popups ? popups->GetActivePopup() : nullptr;
        if (top) {
            quiet = 0;
            if (visit.popup.empty()) visit.popup = engine::name(popups->KindOf(top));
            // Skips a popup still coming in or already leaving, so one dismissal isn't tapped
            // twice.
            if (top->Ready() && !top->isBeingDismissed)
                if (engine::UIButton* b = closeButton(*top)) engine::ui::tap(*b);
        } else if (menu->animator && menu->animator->currentState(0).name == "Idle" &&
                   !roadPending(script_microgoalManager::instance())) {
            // The animator can be idle with every goal achieved and the completion road still to
            // start, so roadPending makes that case count as busy. Three calm frames in a row are
            // needed.
            if (++quiet >= 3) {
                visit.ok = true;
                visit.missionCompleted = menu->completionRoads > roads;
                visit.coinsPaid = Money::GetAmount() - walletBefore;
                visit.shown = DescribeMissionScreen();
                return visit;
            }
        } else {
            quiet = 0;
        }
        eng.step();
    }
    // Out of time: a popup still up is named first, else the animator state if it isn't Idle.
    visit.error = "the mission screen did not settle in " + std::to_string(int(maxSeconds)) + " s";
    if (script_popup* top = popups ? popups->GetActivePopup() : nullptr)
        visit.error += " (popup " + engine::name(popups->KindOf(top)) + " still up)";
    else if (menu && menu->animator && menu->animator->currentState(0).name != "Idle")
        visit.error += " (its animation stays in " + menu->animator->currentState(0).name + ")";
    visit.shown = DescribeMissionScreen();
    return visit;
}

MissionScreenVisit VisitMissionScreen(engine::Engine& eng, double maxSeconds) {
    if (!shownScreen() && !MissionSetMenu::Open(true)) {
        MissionScreenVisit visit;
        visit.error = "the scene has no mission screen";
        return visit;
    }
    return SettleMissionScreen(eng, maxSeconds);
}

std::string DescribeVisit(const MissionScreenVisit& visit) {
    // A failed visit still adds the screen text when there is one, which shows where it stopped.
    if (!visit.ok) return "not settled: " + visit.error + (visit.shown.empty() ? "" : "; " + visit.shown);
    std::string line = visit.popup.empty() ? "no after-mission popup" : "after-mission popup " + visit.popup;
    line += ", " + std::to_string(visit.coinsPaid) + " coins paid; " + visit.shown;
    return line;
}

}  // namespace hf::progression
