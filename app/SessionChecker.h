#pragma once
// What must hold over a whole session, checked at its end: the wallet moved by exactly what
// analytics reported gained and spent, each run that reached its results was paid once, each
// mission completed was paid once, the mission level and the goals never went backwards (also against the
// save the session started from) and were saved before each scene change and at the end (what a run quit
// from the pause menu moved: at the next mission screen, as the game writes it), the summary counted
// only runs that started, and, where the caller asks, no error line was written. The ledger is plain data so
// that a test can feed it a broken session.
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace hf::app {

class SessionLedger {
  public:
    void Start(int wallet, int level, int goalsDone) {
        walletStart_ = wallet;
        lastLevel_ = level;
        lastGoalsDone_ = goalsDone;
        started_ = true;
    }
    // One "Currency Gained" or "Currency Spent" event; origin is its "ExchangedFor".
    void Gained(int amount, const std::string& origin) {
        gained_ += amount;
        if (origin == kRunPayment || origin == kMultipliedRunPayment) ++paymentsThisRun_;
        if (origin == kMissionPayment) ++missionPayments_;
    }
    void Spent(int amount) { spent_ += amount; }
    // A scene change found the save behind the game (what, as "mission level 3, the game 4").
    void SavedBehind(const std::string& from, const std::string& to, const std::string& what) {
        problems_.push_back("leaving \"" + from + "\" for \"" + to + "\", the save holds " + what);
    }
    // A run is about to start: coins gained before it (a perks-screen video) are no run's payment.
    void RunBegins() { paymentsThisRun_ = 0; }
    // A run is over and its payments, if any, are in. reachedResults: it died and its results
    // were played, so exactly one run payment is due.
    void RunEnded(int run, bool started, bool reachedResults) {
        if (started) ++runsStarted_;
        if (reachedResults && paymentsThisRun_ != 1)
            problems_.push_back("run " + std::to_string(run) + " was paid " +
                                std::to_string(paymentsThisRun_) + " times (once is due)");
        if (!reachedResults && paymentsThisRun_ > 0)
            problems_.push_back("run " + std::to_string(run) + " was paid without reaching its results");
        paymentsThisRun_ = 0;
    }
    // The mission state as a checkpoint saw it; goals counts the goals done over the ladder.
    void Progress(int level, int goalsDone, const std::string& where) {
        if (level < lastLevel_)
            problems_.push_back("the mission level went back from " + std::to_string(lastLevel_) + " to " +
                                std::to_string(level) + " (" + where + ")");
        else if (level == lastLevel_ && goalsDone < lastGoalsDone_)
            problems_.push_back("the goals done went back from " + std::to_string(lastGoalsDone_) + " to " +
                                std::to_string(goalsDone) + " (" + where + ")");
        if (level > lastLevel_) missionsCompleted_ += level - lastLevel_;
        lastLevel_ = level;
        lastGoalsDone_ = goalsDone;
    }

    struct End {
        int wallet = 0;
        int savedWallet = 0, savedLevel = 0;  // as the save on disk holds them
        int runsCounted = 0;                  // what the summary says was played
        int errorLines = 0;                   // written during the session; -1: not counted
        bool missionPaymentPending = false;   // a mission's reward waits to be paid at the next start
    };
    // Every broken invariant, one line each; none for a sound session.
    std::vector<std::string> Check(const End& end) const {
        std::vector<std::string> out = problems_;
        if (!started_) return {"the session was never started"};
        const long long expected = (long long)walletStart_ + gained_ - spent_;
        if (end.wallet != expected)
            out.push_back("the wallet holds " + std::to_string(end.wallet) + " coins, but " +
                          std::to_string(walletStart_) + " at the start + " + std::to_string(gained_) +
                          " gained - " + std::to_string(spent_) + " spent make " + std::to_string(expected));
        if (end.savedWallet != end.wallet)
            out.push_back("the save holds " + std::to_string(end.savedWallet) + " coins, the wallet " +
                          std::to_string(end.wallet));
        if (end.savedLevel != lastLevel_)
            out.push_back("the save holds mission level " + std::to_string(end.savedLevel) + ", the game " +
                          std::to_string(lastLevel_));
        if (end.runsCounted != runsStarted_)
            out.push_back("the summary counts " + std::to_string(end.runsCounted) + " runs, " +
                          std::to_string(runsStarted_) + " started");
        // A reward left pending is paid as the next session boots, before its ledger starts.
        const int due = missionsCompleted_ - (end.missionPaymentPending ? 1 : 0);
        if (missionPayments_ != due)
            out.push_back(std::to_string(missionsCompleted_) +
                          (missionsCompleted_ == 1 ? " mission" : " missions") + " completed, " +
                          std::to_string(missionPayments_) +
                          (missionPayments_ == 1 ? " reward" : " rewards") + " paid" +
                          (end.missionPaymentPending ? " and one pending" : ""));
        if (end.errorLines > 0) out.push_back(std::to_string(end.errorLines) + " error lines were written");
        return out;
    }

    long long gained() const { return gained_; }
    long long spent() const { return spent_; }
    int runsStarted() const { return runsStarted_; }

    static constexpr const char* kRunPayment = "Single Run Award";
    // A run whose coins a watched results video multiplied is paid once, as the ad's reward.
    static constexpr const char* kMultipliedRunPayment = "Incentivised Ad";
    static constexpr const char* kMissionPayment = "Mission Accomplished";

  private:
    bool started_ = false;
    int walletStart_ = 0;
    long long gained_ = 0, spent_ = 0;
    int paymentsThisRun_ = 0;
    int runsStarted_ = 0;
    int missionsCompleted_ = 0, missionPayments_ = 0;
    int lastLevel_ = 0, lastGoalsDone_ = 0;
    std::vector<std::string> problems_;
};

// The ledger fed from the running game.
class SessionChecker {
  public:
    // At the session's start, once the save is loaded: the wallet, and the mission state
    // against what the save held.
    void Start();
    // From now on each scene change checks that the save holds the game's mission level and goals.
    void WatchSceneChanges(engine::Engine& eng);
    // A run is about to be quit from the pause menu: the goals it moved, as they stand now, may
    // stay unsaved until the next mission screen (the game writes them there).
    void RunQuit();
    // Takes the currency events analytics recorded since the last call.
    void Absorb();
    // After a run's results and mission screen.
    void RunBegins();
    void RunEnded(int run, bool started, bool reachedResults);
    // After the session's last save: the broken invariants, each printed on stderr as
    // "hollowfield COMMAND: session check: ..."; true when there were none. The commands leave
    // the error lines to their callers (a damaged save is played on with errors logged); the
    // long-session tests require none.
    bool Finish(const std::string& command, int runsCounted, bool countErrors = false);

    SessionLedger ledger;

    SessionChecker() = default;
    SessionChecker(const SessionChecker&) = delete;
    SessionChecker& operator=(const SessionChecker&) = delete;
    ~SessionChecker();

  private:
    // One value the save holds other than the game.
    struct Unsaved {
        std::string what, saved, game;
    };
    std::vector<Unsaved> SaveBehind(bool& readable) const;

    engine::Engine* watched_ = nullptr;
    std::vector<Unsaved> leftByQuit_;
};

}  // namespace hf::app
