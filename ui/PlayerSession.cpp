/*
 * Plays whole sessions of the game through its own screens, pressing the buttons a player would
 * press and writing a log line for each step. playSession builds one Session, whose road goes from
 * the boot through the front end and then, for each run, through the perks screen, the run, the
 * results and the mission screen, back to the perks screen. Most waits go through stepUntil, which
 * advances the engine until a condition holds; the conditions often press buttons themselves. A
 * step that cannot go on records its reason through failed() and returns false, which ends the
 * road.
 */
#include "ui/PlayerSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>

#include "backend/OmbrelManager.h"
#include "backend/OmbrelMessage.h"
#include "backend/Zentro.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/localisation/StringExtensions.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/ui/SpritePanel.h"
#include "engine/ui/SpriteUIManager.h"
#include "engine/ui/UIButton.h"
#include "platform/Advertising.h"
#include "platform/AdvertisingNetwork.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/dailychallenge/DailyChallengeModeSelectMenu.h"
#include "progression/missions/MissionSetMenu.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/missions/script_microgoals.h"
#include "progression/modes/script_hardcoreMenu.h"
#include "progression/perks/PerksCanvasManager.h"
#include "progression/perks/PerksContent.h"
#include "progression/results/ResultsManager.h"
#include "progression/results/ResultsPlayback.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/HeadlessRun.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "store/Money.h"
#include "ui/Driver.h"
#include "ui/ScreenChecks.h"
#include "ui/frontend/FrontEnd.h"
#include "ui/hud/HUDContent.h"
#include "ui/popups/ProfileConflictPopup.h"
#include "ui/popups/script_popupManager.h"

namespace hf::ui {
namespace {

using PERK = script_perkManager::PERK;
using State = script_moveAction::GameState;
using GAME_MODE = Hollowfield::GAME_MODE;

// Waits are counted in frames, not in clock time: 3600 steps make a minute at 60 frames a second.
constexpr int kStepFrames = 60 * 60;  // a minute of frames for each step of the road
constexpr const char* kScreen = "PerksCanvas";

std::string seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", s);
    return buf;
}

// 5395 -> "5,395".
std::string grouped(int n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    // Commas go in from the right, so the positions still to come stay valid: "1234567" gets one
    // at 4, then one at 1, giving "1,234,567". Three digits or fewer start at 0 or below and skip
    // the loop.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), ",");
    return (n < 0 ? "-" : "") + digits;
}

std::string panelPath(PERK p) {
    return std::string(kScreen) + "/Panels/Perk Panel - " + engine::name(p);
}

// Null when the panel is not found or carries no toggle; callers test for it, since a mode's perk
// may have no switch on the screen.
engine::canvas::Toggle* toggleOf(engine::Engine& eng, PERK p) {
    engine::GameObject* g = ::ui::find(eng, panelPath(p) + "/Toggle");
    return g ? g->getComponent<engine::canvas::Toggle>() : nullptr;
}

// Closes a popup as a player would: with its close button (which may pay what it shows), else
// its lone button, else the back key. Says which. An offer is declined rather than taken.
std::string closePopup(script_popup& popup) {
    // The profile conflict is answered, not closed.
    if (const std::string choice = hf::ui::ChooseProfileAsAPlayer(popup); !choice.empty())
        return " with " + choice;
    engine::Transform* buttons = popup.transform().find("buttons");
    // The names are tried in order of preference, each under the button group first and then
    // directly under the popup. A button that is missing, inactive or does not take the tap lets
    // the search go on to the next place.
    for (std::string_view name : {"ButtonClose", "ButtonCancel", "ButtonCollect", "ButtonNext", "ButtonOk",
                                  "ButtonNoThanks", "ButtonLater"})
        for (engine::Transform* under : {buttons, &popup.transform()})
            if (engine::Transform* t = under ? under->find(name) : nullptr)
                if (auto* b = t->gameObject().getComponent<engine::UIButton>();
                    b && t->gameObject().activeInHierarchy() && ::ui::tap(*b))
                    return " with " + std::string(name);
    // Else the one button it shows (the mode-unlock popup's mode); with a choice of several
    // (an offer), the back key declines.
    engine::UIButton* only = nullptr;
    // With several buttons shown, the pointer holds just the last one found, so it may be used
    // only when the count is exactly one.
    int shown = 0;
    if (buttons)
        for (std::size_t i = 0; i < buttons->childCount(); ++i)
            if (engine::Transform* t = buttons->child(i); t && t->gameObject().activeInHierarchy())
                if (auto* b = t->gameObject().getComponent<engine::UIButton>()) {
                    only = b;
                    ++shown;
                }
    if (shown == 1 && ::ui::tap(*only)) return " with " + only->gameObject().name();
    if (script_popupManager* popups = script_popupManager::Find()) popups->HandleBackButton();
    return " with the back key";
}

// Plays one session. The engine, the options and the stream are held by reference and must outlive
// the object.
class Session {
  public:
    Session(engine::Engine& e, const SessionOptions& o, std::ostream& out) : eng_(e), opt_(o), out_(out) {}

    // The wallet and the mission level are filled in after a failed road as well, so the caller
    // sees how far the player got. Success is set by playRoad at its very end.
    SessionResult run() {
        if (!playRoad()) result_.ok = false;
        result_.coins = Money::GetAmount();
        if (script_microgoalManager* missions = script_microgoalManager::instance())
            result_.missionLevel = missions->microgoalLevel;
        return result_;
    }

  private:
    // A popup not closed in the last three seconds: a close takes its own frames to play out.
    // A popup still up after three tries is a popup the player cannot leave: the session fails.
    bool fresh(script_popup* popup) {
        const std::int64_t frame = eng_.time().frameCount;
        // Example: a popup first closed at frame 1000 is refused until frame 1180, which is try 1;
        // frame 1360 is try 2, and at 1540 the count reaches 3 and the popup is declared stuck. If
        // 400 frames or more pass between two closes, the count starts again from 0.
        if (popup == lastClosed_ && frame - lastClosedAt_ < 180) return false;
        // The same popup shown again later (popups are kept and reused) starts its count afresh.
        closeTries_ = popup == lastClosed_ && frame - lastClosedAt_ < 400 ? closeTries_ + 1 : 0;
        lastClosed_ = popup;
        lastClosedAt_ = frame;
        if (closeTries_ < 3) return true;
        script_popupManager* popups = script_popupManager::Find();
        // Setting this text is what ends the session: stepUntil gives up as soon as it is not
        // empty, and failed() reports it in place of the step's own reason.
        stuck_ = "popup " + (popups ? engine::name(popups->KindOf(popup)) : std::string("?")) +
                 " cannot be left: three presses of its way out left it up";
        return false;
    }

    // The first fault is the one told: a popup that could not be left stops the step it was in.
    bool failed(const std::string& why) {
        result_.error = stuck_.empty() ? why : stuck_;
        return false;
    }

    // Once the stop callback has said yes, the interruption stays recorded, even if the callback
    // would later answer no. A quit request also ends the waits but is not recorded as an
    // interruption.
    bool stopped() {
        if (opt_.stop && opt_.stop()) result_.interrupted = true;
        return result_.interrupted || eng_.quitRequested();
    }

    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no frame. It may act as well as look, since callers close popups and press
    // buttons inside it. The stuck popup is checked right after it because the condition is what
    // may have set it. False can mean that time ran out, a popup was stuck or the session was
    // stopped.
    bool stepUntil(const std::function<bool()>& done, int frames = kStepFrames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            if (!stuck_.empty()) return false;
            if (stopped()) return false;
            eng_.step();
        }
        return done();
    }

    // The boot must end either in the front end or directly in the run scene; another scene fails
    // the session. After that, each pass of the loop starts and ends with the perks screen, so the
    // next pass finds the game where it expects it.
    bool playRoad() {
        const double bootStart = eng_.time().time;
        if (!stepUntil([&] { return eng_.activeSceneName() != "boot"; }))
            return failed("the boot did not move on");
        if (eng_.activeSceneName() == "UI") {
            if (!frontEnd(bootStart)) return false;
        } else if (eng_.activeSceneName() == "fenmarch_dynamic") {
            out_ << "  boot: a new player goes straight into the run \"fenmarch_dynamic\"\n";
        } else {
            return failed("the boot went to \"" + eng_.activeSceneName() + "\"");
        }
        for (int i = 1; i <= opt_.runs; ++i) {
            if (opt_.onRunStart) opt_.onRunStart(i);
            if (!perksScreenToRun(i)) return false;
            if (!playTheRun(i)) return false;
            ++result_.runsPlayed;
            if (!resultsAndMissions()) return false;
            // Called after the results and missions are done, while lastRun_ still describes the
            // run just played.
            if (opt_.onRunEnd) opt_.onRunEnd(lastRun_);
            if (opt_.timeAway)
                if (const double away = opt_.timeAway(i); away > 0.0) {
                    eng_.advanceUtc(away);
                    // A positive time away counts as a new day: it gives wantsModeSelect a reason
                    // to leave the mission screen, and the daily challenge gets its tries back.
                    newDay_ = true;
                    challengeTries_ = 0;
                }
            if (!showPerksScreen()) return false;
        }
        result_.ok = true;
        return true;
    }

    bool frontEnd(double bootStart) {
        out_ << "  boot: \"UI\" after " << seconds(eng_.time().time - bootStart) << " s, panel "
             << ::ui::currentPanelName(eng_) << "\n";
        const double opened = eng_.time().time;
        // The panel must have finished its transition as well as be current, so the menu is not
        // counted as shown while it is still moving in.
        auto mainShown = [&] {
            engine::SpritePanel* p = ::ui::currentPanel(eng_);
            return p && p->gameObject().name() == "MainMenu" && !p->isTransitioning();
        };
        if (!stepUntil(mainShown)) return failed("the splash did not move on to the main menu");
        out_ << "  splash: main menu after " << seconds(eng_.time().time - opened) << " s\n";
        for (int i = 0; i < 30; ++i) eng_.step();  // a player's look at the menu
        waitForBackend();
        // A popup over the menu covers Play: the player closes it first.
        if (!stepUntil([&] {
                script_popupManager* popups = script_popupManager::Find();
                script_popup* top = popups ? popups->GetActivePopup() : nullptr;
                if (!top) return true;
                // The kind is read before the popup is left, while it is still the active one.
                const std::string kind = engine::name(popups->KindOf(top));
                if (const std::string how = LeaveTopPopup(eng_); !how.empty())
                    out_ << "  popup " << kind << " closed (" << how << ")\n";
                // Even after a close the answer is no, so the next frame looks again: a second
                // popup waiting behind the first is closed too, and Play is pressed only once none
                // is active.
                return false;
            }))
            return failed("a popup over the main menu could not be closed");
        if (!::ui::tap(eng_, std::string(kMenusPath) + "/MainMenu/PlayButton"))
            return failed("the play button could not be pressed");
        // Remembers that the loading scene was seen on some frame, since by the end of the wait it
        // is gone. It affects the log line alone; a road that skips the scene is accepted too.
        bool sawLoading = false;
        if (!stepUntil([&] {
                sawLoading = sawLoading || eng_.activeSceneName() == "Loading";
                return eng_.activeSceneName() == "fenmarch_dynamic";
            }))
            return failed("Play did not reach the run");
        out_ << "  pressed Play: " << (sawLoading ? "\"Loading\" -> " : "") << "\"fenmarch_dynamic\"\n";
        return true;
    }

    // Online, the player is at the menu while the game logs in, reads its inbox and loads the
    // cloud profile (a few seconds of real time at most), so what they bring shows before Play.
    void waitForBackend() {
        // Without a configured backend there is nothing to wait for, and the menu goes on at once.
        const Zentro* z = hf::core::manager<Zentro>();
        if (!z || !z->Configured()) return;
        // A player who bound before is logged in to the social network again, and the cloud
        // table is loaded once the backend login has its session.
        const bool bound = PlayerProfile::GetLocalInt(PlayerProfile::LocalId::FACEBOOK_HAS_BEEN_BOUND) == 1;
        const auto* manager = hf::core::manager<Tavlin::Ombrel::OmbrelManager>();
        // Two ways to be settled. Either the backend is out of reach, shown by the offline warning
        // or a failed handshake, or everything has arrived: logged in, inbox read, no profile
        // operation pending and no request active. The cloud profile is asked for only when the
        // player was bound before; for others it would hold up the menu for nothing.
        auto settled = [z, bound, manager] {
            const bool inbox = z->inboxLoad && z->inboxLoad->IsComplete;
            const bool unreached = z->offlineWarned || (manager && !manager->LastHandshakeFailure().empty());
            return unreached || (z->ZentroLoggedIn() && inbox && (!bound || z->CloudReady()) &&
                                 z->pendingProfileOps == 0 && z->m_activeRequests.empty());
        };
        // The limit is real time on a steady clock, because replies from a server take real time
        // however quickly frames are stepped. Frames keep running meanwhile, so the game can
        // handle what arrives.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int frames = 0;
        while (!settled() && std::chrono::steady_clock::now() < end) {
            eng_.step();
            ++frames;
            if (auto* http = eng_.findService<engine::HttpService>()) http->waitForActivity(5);
        }
        // Running out of time is not a failure: the session plays on with what it has, and the log
        // tells the two cases apart.
        engine::Log::info("session: the menu waited " + std::to_string(frames) + " frames for the backend" +
                          (settled() ? "" : " and went on without it"));
        for (int i = 0; i < 10; ++i) eng_.step();  // what came is shown
    }

    // The screen shows and takes presses.
    bool screenReady() {
        // All of it must hold: the manager exists, the canvas mode is showing, the canvas object
        // takes input and no popup is active. A popup over the screen therefore makes it not
        // ready, which is why waitForScreen deals with popups itself.
        PerksCanvasManager* screen = PerksCanvasManager::Find();
        return screen && screen->CurrentUIMode() == PerksCanvasManager::UIMode::Canvas &&
               screen->perksCanvasObject && screen->perksCanvasObject->interactable &&
               !script_popupManager::PopupsActive();
    }

    // Waits for the perks screen; a popup that covers it (one that came with the menus) is read and
    // closed as a player would.
    bool waitForScreen() {
        return stepUntil(
            [&] {
                if (screenReady()) return true;
                script_popupManager* popups = script_popupManager::Find();
                script_popup* top = popups ? popups->GetActivePopup() : nullptr;
                if (top && top->Ready() && !top->isBeingDismissed) {
                    // Read first, because the popup may no longer be registered under its kind
                    // after it has been left. An empty answer from LeaveTopPopup means that
                    // nothing was pressed, so nothing is logged and the next frame tries again.
                    const std::string kind = engine::name(popups->KindOf(top));
                    // Through its way out, as a player leaves it.
                    if (!LeaveTopPopup(eng_).empty()) out_ << "  popup " << kind << " closed\n";
                }
                return false;
            },
            kStepFrames);
    }

    // Each of the mode's perks the player may switch set as wanted: on when in `on`, else off.
    bool setToggles(const std::vector<PERK>& on) {
        for (PERK p : hf::progression::PerksOfMode(Hollowfield::CurrentMode())) {
            engine::canvas::Toggle* t = toggleOf(eng_, p);
            const bool want = std::find(on.begin(), on.end(), p) != on.end();
            // A switch that is missing, hidden, already as wanted or not interactable is passed
            // over without an error; the last kind is what DescribePerksScreen marks as free. An
            // empty wish list therefore turns off every perk that can be switched.
            if (!t || !t->gameObject().activeInHierarchy() || t->isOn() == want || !t->interactable) continue;
            if (!::ui::tap(eng_, panelPath(p) + "/Toggle"))
                return failed("the " + engine::name(p) + " switch could not be pressed");
        }
        return true;
    }

    // True says only that the button took the tap. Whether a run began or a popup came up instead
    // is for the caller to check after the next frame.
    bool pressPlay() {
        if (!::ui::tap(eng_, std::string(kScreen) + "/PlayButton"))
            return failed("the perks screen's play button could not be pressed");
        out_ << "  pressed Play on the perks screen\n";
        return true;
    }

    // Taps a video button of the perks screen when it is shown and the network has a video for
    // its placement, and steps until the video has closed; false when nothing was watched.
    bool watchVideo(const std::string& path, const std::string& placement, const std::string& what) {
        if (!::ui::isShown(eng_, path) || !Tavlin::Advertising::Advertising::IsVideoAvailable(placement))
            return false;
        const int before = Money::GetAmount();
        if (!::ui::tap(eng_, path)) return false;
        const hf::platform::AdNetwork* network = hf::platform::AdNetwork::find();
        // The wait ends when the network no longer has an open video, or at once when there is no
        // network object. Its result is not used: from here on, true means that the button was
        // pressed.
        stepUntil([&] { return !network || network->openVideo.empty(); }, 600);
        eng_.step();
        out_ << "  watched the " << what << " video on the perks screen, wallet " << grouped(before)
             << " then " << grouped(Money::GetAmount()) << " coins\n";
        return true;
    }

    void watchPerksVideos() {
        // Stops at the first perk whose boost button could be pressed, so at most one boost video
        // is watched per visit.
        for (PERK p : hf::progression::PerksOfMode(Hollowfield::CurrentMode()))
            if (watchVideo(panelPath(p) + "/BoostButton", "Perks_Screen", engine::name(p) + " boost")) break;
        // The screen must take presses again before the second button is tried. If it does not
        // come back, the videos are given up here and the caller's own steps decide whether the
        // session fails.
        if (!waitForScreen()) return;
        watchVideo(std::string(kScreen) + "/FreePerksButton", "PERKS", "free-perks");
        if (waitForScreen()) out_ << "perks screen: " << DescribePerksScreen() << "\n";
    }

    // Brings the game from the perks screen into a running run. The order matters: videos and the
    // armoury come first, then the perks are chosen and switched, and Play is pressed last.
    // Returning true means that the run state has left INACTIVE.
    bool perksScreenToRun(int run) {
        eng_.step();
        // A new player's first run starts by itself once the scene has been drawn.
        if (run == 1 && script_moveAction::CurrentState() == State::INACTIVE && !screenReady())
            stepUntil([&] { return script_moveAction::CurrentState() != State::INACTIVE || screenReady(); },
                      600);
        // The run is already going, so there is no screen on which to set perks, and the rest of
        // this step is skipped.
        if (script_moveAction::CurrentState() != State::INACTIVE) {
            out_ << "  the first run starts without the perks screen\n";
            return true;
        }
        if (!waitForScreen()) return failed("the perks screen did not show");
        if (run == 1) out_ << "perks screen: " << DescribePerksScreen() << "\n";
        if (opt_.watchVideos) watchPerksVideos();
        if (opt_.visitArmoury) {
            opt_.visitArmoury(out_);
            if (!waitForScreen()) return failed("the perks screen did not come back from the armoury");
        }
        // The fixed list is the default. A chooser that returns an empty list keeps it; a
        // non-empty answer replaces it as a whole.
        perks_ = opt_.perks;
        if (opt_.choosePerks)
            if (std::vector<PERK> chosen = opt_.choosePerks(); !chosen.empty()) perks_ = std::move(chosen);
        // Found by searching the description's text: "on none" between its commas means that no
        // perk was on. The search depends on the exact wording in DescribePerksScreen, so the two
        // must change together. It has to be read before setToggles changes the switches.
        const bool wereOn = DescribePerksScreen().find(", on none,") == std::string::npos;
        if (!setToggles(perks_)) return false;
        // The player settles what the run is for before pressing play.
        if (opt_.onRunBegins) opt_.onRunBegins(out_);
        if (!perks_.empty() || wereOn) out_ << "perks screen: " << DescribePerksScreen() << "\n";
        if (!pressPlay()) return false;
        eng_.step();
        script_popupManager* popups = script_popupManager::Find();
        // The game answers a Play press with this popup when the wallet does not cover the price.
        // The player then drops all the switchable perks and presses Play once more; there is no
        // third press.
        if (popups && popups->IsPopupActive(script_popupManager::POPUPS::PERK_TOKENS)) {
            out_ << "  cannot afford the perks: popup PERK_TOKENS; switching them off\n";
            script_popup* top = popups->GetActivePopup();
            if (!stepUntil([&] { return top->Ready(); }, 600))
                return failed("the not-enough-coins popup took no input");
            closePopup(*top);
            if (!waitForScreen()) return failed("the perks screen did not come back");
            if (!setToggles({})) return false;
            out_ << "perks screen: " << DescribePerksScreen() << "\n";
            if (!pressPlay()) return false;
            eng_.step();
        }
        // One frame has been stepped since the last press, by which time the run state must have
        // left INACTIVE.
        if (script_moveAction::CurrentState() == State::INACTIVE)
            return failed("the run did not start from the perks screen");
        return true;
    }

    // Lets the game's own AI steer and steps frames until the run is over, which takes two signs
    // in order: the DEAD state is seen, and afterwards the state returns to INACTIVE. INACTIVE
    // alone is not enough, since no death has been seen yet.
    bool playTheRun(int run) {
        script_moveAction* move = script_moveAction::Instance();
        if (!move) return failed("the run scene has no run controller");
        move->AIControlled = true;
        const int coinsBefore = Money::GetAmount();
        const double start = eng_.time().time;
        double deathAt = -1;
        const double limit = opt_.maxRunSeconds;
        hf::run::RunTrace trace;
        bool paused = false;
        while (true) {
            if (stopped()) return failed("interrupted");
            eng_.step();
            // Taken once after every step of this loop and before popups are tapped away or the
            // pause is made, so the trace follows the frames in a fixed order.
            trace.addFrame();
            TapAwayPopup();
            const State s = script_moveAction::CurrentState();
            if (const script_trackables* stats = script_trackables::GetInstance();
                opt_.pauseAt > 0 && !paused && s == State::GAME && stats &&
                stats->currentTime >= opt_.pauseAt) {
                // Set before the attempt, so the pause is made once per run even though the time
                // condition keeps holding afterwards.
                paused = true;
                const PauseReport p = PauseThroughHud(eng_, 1.0);
                if (!p.ok) return failed("the run could not be paused and resumed: " + p.error);
                out_ << "  pause: at " << stats->currentTime << " s through the back key, distance "
                     << grouped(p.distancePaused) << " m then " << grouped(p.distanceResumed)
                     << " m after a second in the pause menu, resumed with the back key\n";
            }
            // Only the first DEAD frame sets the time, so the duration is not stretched by the
            // frames in which the death plays out.
            if (s == State::DEAD && deathAt < 0) deathAt = eng_.time().time;
            if (deathAt >= 0 && s == State::INACTIVE) break;
            // Two limits, both from the start of the run. With a maximum of 300 s, a player still
            // alive at 300 s fails here; one who died in time has until 330 s to reach the
            // results.
            if (deathAt < 0 && eng_.time().time - start >= limit)
                return failed("the run did not end within its time");
            if (eng_.time().time - start >= limit + 30.0)
                return failed("the death did not reach the results");
        }
        // A pause that was asked for but not made is a failure, so a run that ends too early
        // cannot pass as a test of the pause.
        if (opt_.pauseAt > 0 && !paused)
            return failed("run " + std::to_string(run) + " ended before its pause at " +
                          std::to_string(opt_.pauseAt) + " s");
        const script_trackables* stats = script_trackables::GetInstance();
        // The duration runs to the death, not to the results. Without a stats object the distance,
        // kills and jumps are reported as 0.
        lastRun_ = {run,
                    stats ? stats->currentDistance : 0,
                    stats ? stats->currentKills : 0,
                    stats ? stats->currentThingsJumped : 0,
                    deathAt - start,
                    trace.hash()};
        char hash[24];
        // Padded to 16 hex digits, so two runs can be compared as text. The buffer has room for
        // these and the closing zero.
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(lastRun_.traceHash));
        out_ << "run " << run << ": distance " << grouped(lastRun_.distance) << " m, kills "
             << grouped(lastRun_.kills) << ", fences jumped " << grouped(lastRun_.fencesJumped)
             << ", duration " << seconds(lastRun_.duration) << " s, caught by a zombie head-on at "
             << grouped(lastRun_.distance) << " m, " << grouped(coinsBefore) << " coins before, trace "
             << hash << "\n";
        return true;
    }

    bool resultsAndMissions() {
        // The results flow plays its screens, each continued as a player would.
        if (ResultsSelector::IsResultsActive()) {
            // A stream without a buffer swallows what is written to it. It stands in for the log
            // when the tellResults callback gives its own account, so the results are not told
            // twice.
            std::ostream quiet(nullptr);
            bool finished = hf::progression::playResults(eng_, opt_.tellResults ? quiet : out_);
            // A popup the results' own answer does not close (the challenge's collect) gets the
            // player's tap on its button.
            std::string unleft;
            // Each try closes the popup that is in the way and lets the results flow go on from
            // there. It stops early when the flow finishes, or when no popup is up or the top one
            // takes no input yet.
            for (int tries = 0; !finished && tries < 3; ++tries) {
                script_popupManager* popups = script_popupManager::Find();
                script_popup* top = popups ? popups->GetActivePopup() : nullptr;
                if (!top || !top->Ready()) break;
                const std::string kind = engine::name(popups->KindOf(top));
                out_ << "  popup " << kind << " closed" << closePopup(*top) << "\n";
                finished = hf::progression::playResults(eng_, opt_.tellResults ? quiet : out_);
                popups = script_popupManager::Find();
                // Remembers the kind only while the very same popup is still on top after the try.
                // A different popup, or none, clears it, so the message about a popup that cannot
                // be left is not given when progress was made.
                unleft = popups && popups->GetActivePopup() == top ? kind : std::string();
            }
            if (opt_.tellResults) opt_.tellResults(out_);
            if (!finished && !unleft.empty())
                return failed("popup " + unleft + " cannot be left: three presses of its way out left it up");
            // An unfinished flow is a fault only while the game is still in the run scene. If it
            // has left for the front end, missionScreen picks the road up there.
            if (!finished && eng_.activeSceneName() == "fenmarch_dynamic")
                return failed("the results flow did not finish");
        }
        // The score screen pays the run; a mission or a challenge paid after it is not its reward.
        int reward = 0;
        // The last SCORE step in the log gives the reward; without one it stays 0.
        for (const ResultsLog::Step& step : ResultsLog::steps)
            if (step.kind == ResultsKind::SCORE) reward = step.coinsPaid;
        out_ << "results: run reward " << grouped(reward) << " coins, wallet " << grouped(Money::GetAmount())
             << " coins\n";
        return missionScreen();
    }

    // Counts only the slots that hold a goal: with two slots filled and one goal achieved it says
    // "goals done 1 of 2". The same text serves the mission screen and both ways of leaving for
    // the front end.
    static std::string missionState() {
        script_microgoalManager* missions = script_microgoalManager::instance();
        if (!missions) return "no missions";
        int done = 0, slots = 0;
        for (int i = 0; i < script_microgoalManager::NUM_ACTIVE_GOALS; ++i)
            if (const script_microgoals* goal = missions->GetActiveGoal(i)) {
                ++slots;
                if (goal->GetAchieved()) ++done;
            }
        return "mission level " + std::to_string(missions->microgoalLevel) + ", goals done " +
               std::to_string(done) + " of " + std::to_string(slots) + ", wallet " +
               grouped(Money::GetAmount()) + " coins";
    }

    // The mission screen after the results: its completion road plays out (a popup it opens is
    // read and closed), then its Next button leads to the perks screen.
    bool missionScreen() {
        // The game may have gone to the front end by itself after the results. There is then no
        // mission screen to press, and the next run is reached from the menus.
        if (eng_.activeSceneName() != "fenmarch_dynamic") {
            out_ << "results: left for the front end, " << missionState() << "\n";
            return frontEndToRun();
        }
        MissionSetMenu* screen = engine::Engine::current().findObjectOfType<MissionSetMenu>(true);
        if (!screen) return failed("the run scene has no mission screen");
        if (!screen->gameObject().activeInHierarchy()) MissionSetMenu::Open(true);
        const std::string next =
            "GUICamera/UIRoot/" + std::string(MissionSetMenu::kPanel) + "/buttons/ButtonNext";
        // The level on arrival is the yardstick for the whole wait: a different level later means
        // that the mission was completed and paid while the screen was up.
        const int levelBefore =
            script_microgoalManager::instance() ? script_microgoalManager::instance()->microgoalLevel : 0;
        bool pressed = false;
        bool printed = false;
        bool skipsAsked = false;
        bool leftScene = false;
        // Counts the frames in which Next is reachable while all goals are achieved and the level
        // has not moved. After 600 of them the player goes on anyway, so a completion that does
        // not come cannot hold the session for the full wait.
        int waitedForCompletion = 0;
        const bool ok = stepUntil([&] {
            script_popupManager* popups = script_popupManager::Find();
            script_popup* top = popups ? popups->GetActivePopup() : nullptr;
            if (top) {
                if (top->Ready() && !top->isBeingDismissed && fresh(top)) {
                    // The operands of a chain of << are evaluated left to right since C++17, so
                    // the kind is read before closePopup runs.
                    out_ << "  popup " << engine::name(popups->KindOf(top)) << " closed" << closePopup(*top)
                         << "\n";
                }
                return false;
            }
            // The assignment is the answer: it records that the scene was left and ends the wait
            // in one go. leftScene is looked at first after the wait, since on this road Next was
            // not pressed.
            if (eng_.activeSceneName() != "fenmarch_dynamic") return leftScene = true;
            engine::GameObject* button = ::ui::find(eng_, next);
            auto* b = button ? button->getComponent<engine::UIButton>() : nullptr;
            // Being present is not enough: the button must also be reachable by a tap.
            if (!b || !engine::SpriteUIManager::IsReachable(*b)) return false;
            // A finished mission is paid before the player moves on, however early Next shows.
            if (script_microgoalManager* m = script_microgoalManager::instance();
                m && m->GoalsAchieved() && m->microgoalLevel == levelBefore && waitedForCompletion++ < 600)
                return false;
            if (skipsAsked && wantsModeSelect()) {
                const std::string back =
                    "GUICamera/UIRoot/" + std::string(MissionSetMenu::kPanel) + "/buttons/ButtonBack";
                if (::ui::tap(eng_, back)) {
                    out_ << "  pressed Back on the mission screen (" << modeSelectReason_ << ")\n";
                    // The new day is used up only when Back was really pressed; until then
                    // wantsModeSelect goes on giving it as the reason.
                    newDay_ = false;
                    return leftScene = true;
                }
            }
            if (!printed) {
                const int level = script_microgoalManager::instance()
                                      ? script_microgoalManager::instance()->microgoalLevel
                                      : 0;
                out_ << "mission screen: " << (level != levelBefore ? "mission completed, " : "")
                     << missionState() << "\n";
                printed = true;
            }
            // Skips are pressed once the bars have filled and the screen idles.
            const bool idle = screen->animator && screen->animator->currentState(0).name == "Idle";
            if (!skipsAsked && opt_.goalsToSkip && !idle) return false;
            if (!skipsAsked && opt_.goalsToSkip) {
                // Set before the presses, so the skips are asked for once per visit, whatever
                // comes of them.
                skipsAsked = true;
                if (skipGoals(opt_.goalsToSkip())) {
                    // A paid skip changes the goals and the wallet, so the state line is to be
                    // printed again. Returning here gives the wait for a completion its turn on
                    // the next frame, before Next is pressed.
                    printed = false;
                    return false;  // a skip that finished the mission plays its completion first
                }
            }
            pressed = ::ui::tap(eng_, next);
            return pressed;
        });
        if (leftScene) {
            out_ << "mission screen: left for the front end, " << missionState() << "\n";
            return frontEndToRun();
        }
        if (!ok || !pressed) return failed("the mission screen's Next button could not be pressed");
        out_ << "  pressed Next on the mission screen\n";
        return true;
    }

    // Whether the player goes to the mode-select screen rather than on: back on a new day, for
    // today's open challenge, or for a mode just unlocked.
    bool wantsModeSelect() {
        // The reasons are tried in a fixed order, and the first that holds is stored for the log:
        // a new day, then an open challenge that needs another mode, then a mode not played yet. A
        // challenge counts as open for three tries. Without a challenge manager it counts as
        // closed, which also keeps the later use of the pointer behind a null check.
        const DailyChallengeManager* dcm = DailyChallengeManager::instance();
        const bool challengeOpen =
            dcm && dcm->GetCurrentDailyChallenge() && !dcm->IsChallengeCompleted() && challengeTries_ < 3;
        if (newDay_) {
            modeSelectReason_ = "a new day";
            return true;
        }
        if (challengeOpen && !dcm->IsInCorrectMode()) {
            modeSelectReason_ = "today's challenge";
            return true;
        }
        const script_unlockManager* unlocks = hf::core::manager<script_unlockManager>();
        for (GAME_MODE m : {GAME_MODE::MASSACRE, GAME_MODE::PITCHBLACK})
            if (unlocks && unlocks->ModeUnlocked(m) && !modesPlayed_.count(int(m))) {
                modeSelectReason_ = engine::name(m) + " unlocked";
                return true;
            }
        return false;
    }

    // The mode the player picks on the mode-select screen: today's challenge while it is open,
    // else a mode unlocked and not played yet, else the modes in turn.
    DailyChallengeModeItem* chooseMode(DailyChallengeModeSelectMenu& menu) {
        // An open challenge tile wins at once; the other usable tiles are collected on the way and
        // decided on afterwards. Tiles without an active button are left out, so the caller can
        // tap the one returned.
        const DailyChallengeManager* dcm = DailyChallengeManager::instance();
        std::vector<DailyChallengeModeItem*> open;
        for (const auto& node : menu.modeNodes) {
            DailyChallengeModeItem* item = node.ModeItem();
            if (!item || !item->GetActiveButton() ||
                !item->GetActiveButton()->gameObject().activeInHierarchy())
                continue;
            // A loadout that could not be filled leaves hardcore out.
            if (item->mode == GAME_MODE::HARDCORE && hardcoreRefused_) continue;
            if (item->isCurrentChallenge && dcm && !dcm->IsChallengeCompleted() && challengeTries_ < 3) {
                // The try is counted when the tile is picked, not when the run ends. At three
                // tries the tile is treated like an ordinary mode until time away resets the
                // count.
                ++challengeTries_;
                return item;
            }
            open.push_back(item);
        }
        for (DailyChallengeModeItem* item : open)
            if (!modesPlayed_.count(int(item->mode))) return item;
        // Must come before the line below, where an empty list would mean a remainder by zero.
        if (open.empty()) return nullptr;
        // Takes the modes in turn over the whole session: with three open, turns 0, 1, 2 and 3
        // give the first, second, third and first again. The remainder keeps the index in range
        // when the number of open modes changes between visits.
        return open[std::size_t(modeTurn_++) % open.size()];
    }

    // The front end after the game left the run scene: popups read and closed, the mode-select
    // screen's choice or the main menu's Play, through "Loading" into the run's perks screen.
    bool frontEndToRun() {
        std::string lastPanel;
        // The wait may begin while the run scene is still active, just after Back was pressed.
        // Without this flag it would end on its first frame, before the front end had been
        // visited.
        bool away = false;  // the run scene has been left
        bool ok = stepUntil(
            [&] {
                const std::string scene = eng_.activeSceneName();
                if (scene != "fenmarch_dynamic") away = true;
                // The scene's name alone is not enough; the run's controller must exist as well,
                // since the next steps work with it.
                if (scene == "fenmarch_dynamic") return away && script_moveAction::Instance() != nullptr;
                if (scene != "UI") return false;
                script_popupManager* popups = script_popupManager::Find();
                if (script_popup* top = popups ? popups->GetActivePopup() : nullptr) {
                    if (top->Ready() && !top->isBeingDismissed && fresh(top)) {
                        out_ << "  popup " << engine::name(popups->KindOf(top)) << " closed"
                             << closePopup(*top) << "\n";
                    }
                    return false;
                }
                engine::SpritePanel* panel = ::ui::currentPanel(eng_);
                if (!panel || panel->isTransitioning()) return false;
                const std::string name = panel->gameObject().name();
                // Each newly seen panel starts a pause of 30 frames. The frame that sees it
                // already uses up the first, so the press comes on the 31st. Frames with a popup
                // or a transition return earlier and do not count.
                if (name != lastPanel) {
                    out_ << "  front end: panel " << name << "\n";
                    lastPanel = name;
                    settle_ = 30;  // a player's look at the panel
                }
                if (settle_ > 0) {
                    --settle_;
                    return false;
                }
                if (name == "MainMenu") {
                    if (!::ui::tap(eng_, std::string(kMenusPath) + "/MainMenu/PlayButton")) return false;
                    out_ << "  pressed Play on the main menu\n";
                    // Allows the press 60 frames to take effect before the same panel is pressed
                    // again. A panel with another name replaces this with its own 30.
                    settle_ = 60;
                } else if (auto* loadout = panel->gameObject().getComponent<script_hardcoreMenu>()) {
                    // Owned weapons picked in the carousel's order until the slots are full.
                    std::string picked;
                    for (const auto& ref : loadout->weapons) {
                        script_hardcoreMenuItem* w = ref.get();
                        // Tested before each weapon, because every pick may fill the last slot.
                        if (!loadout->IsSlotAvailable()) break;
                        if (!w || !w->IsUnlocked() || w->IsSelected()) continue;
                        engine::Transform* t = w->transform().find("button");
                        auto* b = t ? t->gameObject().getComponent<engine::UIButton>() : nullptr;
                        // A weapon counts as picked only if it reports itself selected after the
                        // tap.
                        if (b && ::ui::tap(*b) && w->IsSelected())
                            picked += (picked.empty() ? "" : ",") + std::to_string(w->GetID());
                    }
                    // Play is pressed only with a full loadout. Otherwise the player goes back,
                    // and hardcore stays out of chooseMode for the rest of the session, so the
                    // same short loadout is not tried over and over.
                    if (!loadout->IsSlotAvailable() && loadout->playButton &&
                        ::ui::tap(*loadout->playButton)) {
                        out_ << "  hardcore loadout: " << loadout->numSelected << " weapons"
                             << (picked.empty() ? "" : " (picked " + picked + ")") << ", pressed Play\n";
                    } else {
                        if (!loadout->backButton || !::ui::tap(*loadout->backButton)) return false;
                        out_ << "  hardcore loadout: " << loadout->numSelected << " of "
                             << loadout->maxSelection << " weapons chosen; pressed Back\n";
                        hardcoreRefused_ = true;
                    }
                    settle_ = 60;
                } else if (auto* menu = panel->gameObject().getComponent<DailyChallengeModeSelectMenu>()) {
                    DailyChallengeModeItem* item = chooseMode(*menu);
                    // With no tile to pick, or a tap that did not land, the next frame tries again
                    // until the wait runs out.
                    if (!item || !::ui::tap(*item->GetActiveButton())) return false;
                    out_ << "  mode select: pressed Play on " << engine::name(item->mode)
                         << (item->isCurrentChallenge ? " (today's challenge)" : "") << "\n";
                    settle_ = 60;
                }
                return false;
            },
            kStepFrames * 2);
        // Names the last panel seen, which tells where the player got held up; it is empty when no
        // panel was reached.
        if (!ok) return failed("the front end did not lead back into a run (panel " + lastPanel + ")");
        // Records the mode that is really current, not the tile that was pressed. chooseMode and
        // wantsModeSelect use this set to tell which modes are still new to the player.
        modesPlayed_.insert(int(Hollowfield::CurrentMode()));
        out_ << "  into the run: mode " << engine::name(Hollowfield::CurrentMode()) << "\n";
        return true;
    }

    // Presses each slot's skip button; true when one was paid.
    bool skipGoals(const std::vector<int>& slots) {
        script_microgoalManager* missions = script_microgoalManager::instance();
        // A level that differs from this one means that an earlier skip completed the mission. The
        // remaining slots would then belong to the next set of goals, so the loop stops.
        const int levelBefore = missions ? missions->microgoalLevel : 0;
        bool any = false;
        for (int slot : slots) {
            // A skip that finished the mission: its completion comes first.
            if (missions && (missions->GoalsAchieved() || missions->microgoalLevel != levelBefore)) break;
            script_microgoals* goal = missions ? missions->GetActiveGoal(slot) : nullptr;
            if (!goal || goal->GetAchieved()) continue;
            const std::string path = "GUICamera/UIRoot/" + std::string(MissionSetMenu::kPanel) + "/bars/bar" +
                                     std::to_string(slot) + "/ButtonSkip";
            const int before = Money::GetAmount();
            // The tap must land and the goal must then be achieved; otherwise the skip is logged
            // as not pressed and the next slot is tried.
            if (!::ui::tap(eng_, path) || !goal->GetAchieved()) {
                out_ << "  the skip of \"" << goal->GetDisplayName() << "\" could not be pressed\n";
                continue;
            }
            // What was paid is the drop in the wallet over the tap: from 1,200 to 700 it prints
            // 500.
            out_ << "  skipped \"" << goal->GetDisplayName() << "\", " << grouped(before - Money::GetAmount())
                 << " coins paid\n";
            any = true;
        }
        return any;
    }

    // Closes each pass of the road: it proves that the game came back to the perks screen and logs
    // what the player finds there.
    bool showPerksScreen() {
        if (!waitForScreen()) return failed("the perks screen did not show");
        out_ << "perks screen: " << DescribePerksScreen() << "\n";
        return true;
    }

    engine::Engine& eng_;
    const SessionOptions& opt_;
    std::ostream& out_;
    SessionResult result_;
    RunEnd lastRun_;
    std::vector<PERK> perks_;  // switched on at this run's perks screen
    std::set<int> modesPlayed_;
    // Kept only to compare addresses in fresh(); it is not followed, so it does no harm if the
    // popup goes away.
    const script_popup* lastClosed_ = nullptr;
    // Lies far enough back that the first frames fall outside both of the spans that fresh()
    // measures.
    std::int64_t lastClosedAt_ = -1000;
    int closeTries_ = 0;
    std::string stuck_;  // the popup the player could not leave
    bool hardcoreRefused_ = false;
    bool newDay_ = false;
    int challengeTries_ = 0;  // today's challenge played from its tile
    std::string modeSelectReason_;
    int modeTurn_ = 0;
    // Frames left before the next press in the front end; frontEndToRun counts it down one per
    // frame.
    int settle_ = 0;
};

}  // namespace

// Builds one line such as "coins 500, price 0, on none, off none, free-perks video used". Coins
// and price are the texts on screen, not the stored amounts, so the line shows what a player sees.
// perksScreenToRun searches this line, so its wording is more than decoration.
std::string DescribePerksScreen() {
    engine::Engine& eng = engine::Engine::current();
    std::string line = "coins " + ::ui::text(eng, std::string(kScreen) + "/TotalCoins") + ", price " +
                       ::ui::text(eng, std::string(kScreen) + "/TotalCost");
    std::string on, off;
    for (PERK p : hf::progression::PerksOfMode(Hollowfield::CurrentMode())) {
        engine::canvas::Toggle* t = toggleOf(eng, p);
        if (!t) continue;
        std::string& list = t->isOn() ? on : off;
        // A switch that cannot be pressed is marked as free, whether it is on or off.
        list += (list.empty() ? "" : ",") + engine::name(p) + (t->interactable ? "" : " (free)");
    }
    line += ", on " + (on.empty() ? std::string("none") : on) + ", off " +
            (off.empty() ? std::string("none") : off);
    PerksCanvasManager* screen = PerksCanvasManager::Find();
    // A missing screen or button reads the same as a button that takes no press: both are told as
    // "used".
    const bool video = screen && screen->freePerksForIviButton && screen->freePerksForIviButton->interactable;
    line += std::string(", free-perks video ") + (video ? "offered" : "used");
    return line;
}

// The session object lives only for this call, so the references it holds to the options and the
// stream stay valid throughout. Each call starts with fresh counters and an empty set of played
// modes.
SessionResult playSession(engine::Engine& eng, const SessionOptions& options, std::ostream& out) {
    return Session(eng, options, out).run();
}

}  // namespace hf::ui
