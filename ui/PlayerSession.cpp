#include "ui/PlayerSession.h"

#include <cstdio>

#include "core/Hollowfield.h"
#include "core/localisation/StringExtensions.h"
#include "engine/Engine.h"
#include "engine/ui/SpritePanel.h"
#include "engine/ui/SpriteUIManager.h"
#include "engine/ui/UIButton.h"
#include "platform/Advertising.h"
#include "platform/AdvertisingNetwork.h"
#include "progression/missions/MissionSetMenu.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/missions/script_microgoals.h"
#include "progression/perks/PerksCanvasManager.h"
#include "progression/perks/PerksContent.h"
#include "progression/results/ResultsManager.h"
#include "progression/results/ResultsPlayback.h"
#include "run/HeadlessRun.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "store/Money.h"
#include "ui/Driver.h"
#include "ui/frontend/FrontEnd.h"
#include "ui/hud/HUDContent.h"
#include "ui/popups/script_popupManager.h"

namespace hf::ui {
namespace {

using PERK = script_perkManager::PERK;
using State = script_moveAction::GameState;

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
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), ",");
    return (n < 0 ? "-" : "") + digits;
}

std::string panelPath(PERK p) {
    return std::string(kScreen) + "/Panels/Perk Panel - " + engine::name(p);
}

engine::canvas::Toggle* toggleOf(engine::Engine& eng, PERK p) {
    engine::GameObject* g = ::ui::find(eng, panelPath(p) + "/Toggle");
    return g ? g->getComponent<engine::canvas::Toggle>() : nullptr;
}

class Session {
  public:
    Session(engine::Engine& e, const SessionOptions& o, std::ostream& out) : eng_(e), opt_(o), out_(out) {}

    SessionResult run() {
        if (!playRoad()) result_.ok = false;
        result_.coins = Money::GetAmount();
        if (script_microgoalManager* missions = script_microgoalManager::instance())
            result_.missionLevel = missions->microgoalLevel;
        return result_;
    }

  private:
    bool failed(const std::string& why) {
        result_.error = why;
        return false;
    }

    bool stopped() {
        if (opt_.stop && opt_.stop()) result_.interrupted = true;
        return result_.interrupted || eng_.quitRequested();
    }

    bool stepUntil(const std::function<bool()>& done, int frames = kStepFrames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            if (stopped()) return false;
            eng_.step();
        }
        return done();
    }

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
            if (opt_.onRunEnd) opt_.onRunEnd(lastRun_);
            if (!showPerksScreen()) return false;
        }
        result_.ok = true;
        return true;
    }

    bool frontEnd(double bootStart) {
        out_ << "  boot: \"UI\" after " << seconds(eng_.time().time - bootStart) << " s, panel "
             << ::ui::currentPanelName(eng_) << "\n";
        const double opened = eng_.time().time;
        auto mainShown = [&] {
            engine::SpritePanel* p = ::ui::currentPanel(eng_);
            return p && p->gameObject().name() == "MainMenu" && !p->isTransitioning();
        };
        if (!stepUntil(mainShown)) return failed("the splash did not move on to the main menu");
        out_ << "  splash: main menu after " << seconds(eng_.time().time - opened) << " s\n";
        for (int i = 0; i < 30; ++i) eng_.step();  // a player's look at the menu
        if (!::ui::tap(eng_, std::string(kMenusPath) + "/MainMenu/PlayButton"))
            return failed("the play button could not be pressed");
        bool sawLoading = false;
        if (!stepUntil([&] {
                sawLoading = sawLoading || eng_.activeSceneName() == "Loading";
                return eng_.activeSceneName() == "fenmarch_dynamic";
            }))
            return failed("Play did not reach the run");
        out_ << "  pressed Play: " << (sawLoading ? "\"Loading\" -> " : "") << "\"fenmarch_dynamic\"\n";
        return true;
    }

    // The screen shows and takes presses.
    bool screenReady() {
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
                    out_ << "  popup " << engine::name(popups->KindOf(top)) << " closed\n";
                    top->Dismiss();
                }
                return false;
            },
            kStepFrames);
    }

    bool tapToggles(bool on) {
        for (PERK p : opt_.perks) {
            engine::canvas::Toggle* t = toggleOf(eng_, p);
            if (!t || !t->gameObject().activeInHierarchy() || t->isOn() == on || !t->interactable) continue;
            if (!::ui::tap(eng_, panelPath(p) + "/Toggle"))
                return failed("the " + engine::name(p) + " switch could not be pressed");
        }
        return true;
    }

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
        stepUntil([&] { return !network || network->openVideo.empty(); }, 600);
        eng_.step();
        out_ << "  watched the " << what << " video on the perks screen, wallet " << grouped(before)
             << " then " << grouped(Money::GetAmount()) << " coins\n";
        return true;
    }

    void watchPerksVideos() {
        for (PERK p : hf::progression::PerksOfMode(Hollowfield::CurrentMode()))
            if (watchVideo(panelPath(p) + "/BoostButton", "Perks_Screen", engine::name(p) + " boost")) break;
        if (!waitForScreen()) return;
        watchVideo(std::string(kScreen) + "/FreePerksButton", "PERKS", "free-perks");
        if (waitForScreen()) out_ << "perks screen: " << DescribePerksScreen() << "\n";
    }

    bool perksScreenToRun(int run) {
        eng_.step();
        // A new player's first run starts by itself once the scene has been drawn.
        if (run == 1 && script_moveAction::CurrentState() == State::INACTIVE && !screenReady())
            stepUntil([&] { return script_moveAction::CurrentState() != State::INACTIVE || screenReady(); },
                      600);
        if (script_moveAction::CurrentState() != State::INACTIVE) {
            out_ << "  the first run starts without the perks screen\n";
            return true;
        }
        if (!waitForScreen()) return failed("the perks screen did not show");
        if (run == 1) out_ << "perks screen: " << DescribePerksScreen() << "\n";
        if (opt_.watchVideos) watchPerksVideos();
        if (!tapToggles(true)) return false;
        if (!opt_.perks.empty()) out_ << "perks screen: " << DescribePerksScreen() << "\n";
        if (!pressPlay()) return false;
        eng_.step();
        script_popupManager* popups = script_popupManager::Find();
        if (popups && popups->IsPopupActive(script_popupManager::POPUPS::PERK_TOKENS)) {
            out_ << "  cannot afford the perks: popup PERK_TOKENS; switching them off\n";
            script_popup* top = popups->GetActivePopup();
            if (!stepUntil([&] { return top->Ready(); }, 600))
                return failed("the not-enough-coins popup took no input");
            top->Dismiss();
            if (!waitForScreen()) return failed("the perks screen did not come back");
            if (!tapToggles(false)) return false;
            out_ << "perks screen: " << DescribePerksScreen() << "\n";
            if (!pressPlay()) return false;
            eng_.step();
        }
        if (script_moveAction::CurrentState() == State::INACTIVE)
            return failed("the run did not start from the perks screen");
        return true;
    }

    bool playTheRun(int run) {
        script_moveAction* move = script_moveAction::Instance();
        if (!move) return failed("the run scene has no run controller");
        move->AIControlled = true;
        const int coinsBefore = Money::GetAmount();
        const double start = eng_.time().time;
        double deathAt = -1;
        const double limit = opt_.maxRunSeconds;
        hf::run::RunTrace trace;
        while (true) {
            if (stopped()) return failed("interrupted");
            eng_.step();
            trace.addFrame();
            TapAwayPopup();
            const State s = script_moveAction::CurrentState();
            if (s == State::DEAD && deathAt < 0) deathAt = eng_.time().time;
            if (deathAt >= 0 && s == State::INACTIVE) break;
            if (deathAt < 0 && eng_.time().time - start >= limit)
                return failed("the run did not end within its time");
            if (eng_.time().time - start >= limit + 30.0)
                return failed("the death did not reach the results");
        }
        const script_trackables* stats = script_trackables::GetInstance();
        lastRun_ = {run,
                    stats ? stats->currentDistance : 0,
                    stats ? stats->currentKills : 0,
                    stats ? stats->currentThingsJumped : 0,
                    deathAt - start,
                    trace.hash()};
        char hash[24];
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
            std::ostream quiet(nullptr);
            const bool finished = hf::progression::playResults(eng_, opt_.tellResults ? quiet : out_);
            if (opt_.tellResults) opt_.tellResults(out_);
            if (!finished) return failed("the results flow did not finish");
        }
        script_perkManager* perks = script_perkManager::instance();
        out_ << "results: run reward " << grouped(perks ? perks->GetPreviousTokensEarned() : 0)
             << " coins, wallet " << grouped(Money::GetAmount()) << " coins\n";
        return missionScreen();
    }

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
        MissionSetMenu* screen = engine::Engine::current().findObjectOfType<MissionSetMenu>(true);
        if (!screen) return failed("the run scene has no mission screen");
        if (!screen->gameObject().activeInHierarchy()) MissionSetMenu::Open(true);
        const std::string next =
            "GUICamera/UIRoot/" + std::string(MissionSetMenu::kPanel) + "/buttons/ButtonNext";
        const int levelBefore =
            script_microgoalManager::instance() ? script_microgoalManager::instance()->microgoalLevel : 0;
        bool pressed = false;
        bool printed = false;
        const bool ok = stepUntil([&] {
            script_popupManager* popups = script_popupManager::Find();
            script_popup* top = popups ? popups->GetActivePopup() : nullptr;
            if (top) {
                if (top->Ready() && !top->isBeingDismissed) {
                    out_ << "  popup " << engine::name(popups->KindOf(top)) << " closed\n";
                    top->Dismiss();
                }
                return false;
            }
            engine::GameObject* button = ::ui::find(eng_, next);
            auto* b = button ? button->getComponent<engine::UIButton>() : nullptr;
            if (!b || !engine::SpriteUIManager::IsReachable(*b)) return false;
            if (!printed) {
                const int level = script_microgoalManager::instance()
                                      ? script_microgoalManager::instance()->microgoalLevel
                                      : 0;
                out_ << "mission screen: " << (level != levelBefore ? "mission completed, " : "")
                     << missionState() << "\n";
                printed = true;
            }
            pressed = ::ui::tap(eng_, next);
            return pressed;
        });
        if (!ok || !pressed) return failed("the mission screen's Next button could not be pressed");
        out_ << "  pressed Next on the mission screen\n";
        return true;
    }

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
};

}  // namespace

std::string DescribePerksScreen() {
    engine::Engine& eng = engine::Engine::current();
    std::string line = "coins " + ::ui::text(eng, std::string(kScreen) + "/TotalCoins") + ", price " +
                       ::ui::text(eng, std::string(kScreen) + "/TotalCost");
    std::string on, off;
    for (PERK p : hf::progression::PerksOfMode(Hollowfield::CurrentMode())) {
        engine::canvas::Toggle* t = toggleOf(eng, p);
        if (!t) continue;
        std::string& list = t->isOn() ? on : off;
        list += (list.empty() ? "" : ",") + engine::name(p) + (t->interactable ? "" : " (free)");
    }
    line += ", on " + (on.empty() ? std::string("none") : on) + ", off " +
            (off.empty() ? std::string("none") : off);
    PerksCanvasManager* screen = PerksCanvasManager::Find();
    const bool video = screen && screen->freePerksForIviButton && screen->freePerksForIviButton->interactable;
    line += std::string(", free-perks video ") + (video ? "offered" : "used");
    return line;
}

SessionResult playSession(engine::Engine& eng, const SessionOptions& options, std::ostream& out) {
    return Session(eng, options, out).run();
}

}  // namespace hf::ui
