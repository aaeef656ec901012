#pragma once
// Checks of what the player sees, made as each screen and popup is shown: no shown label empty or
// showing a raw text id, every text id the screen uses present in every shipped language, every
// shown button bound to an action, and a popup that can be left. A screen is checked once per
// showing: when it has stood still for a few frames, or at once when the UI driver is about to
// tap one of its controls, or when it is about to be dismissed. Each failure is an error line in
// the log and is kept, so the command that played the session exits non-zero.
//
//   hf::ui::ScreenChecks::Start(eng);  // the session commands, tests that walk screens
//   ...
//   if (hf::ui::ScreenChecks::Report(std::cerr, "menu")) return 1;
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Engine.h"
#include "engine/Object.h"

namespace hf::ui {

class ScreenChecks : public engine::Service {
  public:
    ScreenChecks();
    ~ScreenChecks() override;

    // Makes the checker on the engine (once) and loads the shipped language tables.
    static ScreenChecks& Start(engine::Engine& eng);
    // The checker when started; null otherwise.
    static ScreenChecks* Find();
    // The failures so far, each once, in the order found.
    static const std::vector<std::string>& Failures();
    // For a command at its end: a line on err naming how many checks failed; true when any did.
    static bool Report(std::ostream& err, std::string_view command);

    // Checks the screen rooted at the object now, under the name given; each failure is logged.
    void Check(engine::GameObject& root, std::string_view name);
    // A screen about to go (a popup dismissed): checked now when it was not yet.
    void BeforeLeave(engine::GameObject& root, std::string_view name);
    // The languages whose tables were loaded, and whether one holds the id.
    const std::vector<std::string>& Languages() const { return languages_; }
    bool LanguageHas(std::size_t language, std::string_view id) const;
    // Whether a text looks like a text id ("TXT_NEW_BEST") rather than words.
    static bool LooksLikeId(std::string_view text);

    void endOfFrame() override;

    // Frames a screen stands still before it is checked.
    static constexpr int kSettleFrames = 10;
    // A popup pressed to be left that is still on top this many frames later cannot be left.
    static constexpr int kLeaveFrames = 120;
    // The popup's way out was pressed: it must be gone (or covered by what it opened) in time.
    void ExpectLeft(engine::GameObject& popup, std::string_view name, std::string_view pressed);

  private:
    struct Shown {
        engine::Ref<engine::GameObject> root;
        std::string name;
        int frames = 0;
        bool checked = false;
        bool seen = false;
    };
    void fail(std::string_view screen, const std::string& what);
    void gather();
    void offer(engine::GameObject* root, std::string_view kind, std::string_view name, bool settled);
    void onTap(engine::GameObject& control);
    void checkIds(std::string_view screen, const std::vector<std::string>& ids, bool probes);
    bool inAnyLanguage(std::string_view id) const;

    struct Leaving {
        engine::Ref<engine::GameObject> popup;
        std::string name, pressed;
        int frames = 0;
    };
    std::vector<Leaving> leaving_;
    std::vector<Shown> shown_;
    std::vector<std::string> languages_;
    std::vector<std::unordered_map<std::string, std::string>> tables_;
    std::set<std::string> reported_;
    struct PanelSource {
        enum class Kind { Panels, Notices, Missions } kind;
        engine::Ref<engine::Behaviour> manager;
    };
    std::vector<PanelSource> panelManagers_;
    engine::Ref<engine::Behaviour> perks_;
    std::uint64_t sceneGeneration_ = ~std::uint64_t(0);
    int refreshIn_ = 0;
};

// Leaves the popup on top as a player would: presses its way out (OK, close, back, later, next,
// or else its first acting button) through the UI driver once its input delay is over, or, with
// no such button, gives it the back key. Returns what was pressed ("" when no popup was ready).
std::string LeaveTopPopup(engine::Engine& eng);

}  // namespace hf::ui
