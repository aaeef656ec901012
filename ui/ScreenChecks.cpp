/*
 * Watches the game's screens while it is played and records what a player would see go wrong:
 * missing translations, empty labels, buttons without an action and popups that cannot be left. At
 * the end of each frame gather lists the settled popup, panels, notices, mission screen and perks
 * screen, and one that has stayed up long enough gets one pass of Check. A tap, or a call before
 * the screen is left, brings that pass forward. Findings go through fail into a list shared by the
 * process, which Report counts. LeaveTopPopup presses a popup's way out and asks the checker to
 * make sure it goes.
 */
#include "ui/ScreenChecks.h"

#include <algorithm>
#include <cctype>

#include "core/localisation/StringTable.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/StaticRegistry.h"
#include "engine/ui/Driver.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/SpriteUIManager.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/canvas/Button.h"
#include "engine/ui/canvas/CanvasGroup.h"
#include "engine/ui/canvas/Text.h"
#include "progression/missions/MissionSetMenu.h"
#include "progression/perks/PerksCanvasManager.h"
#include "ui/hud/InGamePopupManager.h"
#include "ui/popups/ProfileConflictPopup.h"
#include "ui/popups/script_popupManager.h"

namespace hf::ui {
namespace {

// Kept outside the object: the destructor leaves the list alone, so Report can still count the
// failures once the checker is gone.
std::vector<std::string> s_failures;
ScreenChecks* s_current = nullptr;

HF_STATIC_RESET(screenChecks) {
    s_failures.clear();
    s_current = nullptr;
}

// Built from the leaf upwards by putting each parent's name in front, so a label deep in a popup
// reads like "Popup/Buttons/Label" in the failure line.
std::string pathOf(const engine::GameObject& g) {
    std::string path = g.name();
    for (const engine::Transform* t = g.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// The casts matter: std::isspace is undefined for a negative char, which the bytes of UTF-8 text
// can be. Text of nothing but spaces comes back empty, and Check then reports the label as empty.
std::string trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// A label the player can see: shown by the kit's rules and, when it has a renderer, drawn.
bool labelShown(const engine::GameObject& g) {
    if (!engine::ui::isShown(g)) return false;
    const auto* r = g.getComponent<engine::Renderer>();
    return !r || r->enabled();
}

// Label objects named after a text id: upper-case names that begin with "TXT_" (code-filled
// labels are named in lower case, and "value..." labels are never translated).
bool namedById(std::string_view name) {
    // "TXT_NEW_BEST" passes; "TXT_" alone fails on its trailing underscore and "TXT_title" on its
    // lower-case letters.
    return name.starts_with("TXT_") && ScreenChecks::LooksLikeId(name);
}

std::string what(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Popups whose back key is ignored: they are left only through their buttons.
bool backKeyIgnored(script_popupManager::POPUPS kind) {
    using P = script_popupManager::POPUPS;
    return kind == P::CONTROLS || kind == P::ZOMBIE_PACK || kind == P::PROFILE_CONFLICT ||
           kind == P::PROFILE_CONFLICT_CONFIRM;
}

}  // namespace

// The newest checker takes over the pointer, the lookup recording and the tap watcher. The watcher
// captures this, so it must be removed before the object dies.
ScreenChecks::ScreenChecks() {
    s_current = this;
    StringTable::RecordLookups(true);
    engine::ui::setTapWatcher([this](engine::GameObject& control) { onTap(control); });
}

ScreenChecks::~ScreenChecks() {
    // Only the current checker undoes the global hooks. If a newer one has taken over, the watcher
    // and the recording belong to it and must stay.
    if (s_current == this) {
        s_current = nullptr;
        engine::ui::setTapWatcher(nullptr);
        StringTable::RecordLookups(false);
    }
}

ScreenChecks& ScreenChecks::Start(engine::Engine& eng) {
    // Asked before service is called, since afterwards the checker exists either way. The tables
    // are then loaded once per engine, and later calls just return the same checker.
    const bool fresh = !eng.findService<ScreenChecks>();
    ScreenChecks& checks = eng.service<ScreenChecks>();
    if (fresh) {
        for (const StringTable::LanguageDefinitons& lang : StringTable::ShippedLanguages()) {
            std::unordered_map<std::string, std::string> table;
            const auto text = engine::Resources::loadText(std::string(StringTable::kShippedBaseName) +
                                                          lang.stringtableName);
            // A table that does not load is itself a failure and is left out of both lists, so
            // languages_ and tables_ keep matching indexes.
            if (!text || !StringTable::ReadTable(*text, table)) {
                checks.fail("string tables", "the " + lang.stringtableName + " table does not load");
                continue;
            }
            checks.languages_.push_back(lang.stringtableName);
            checks.tables_.push_back(std::move(table));
        }
    }
    return checks;
}

ScreenChecks* ScreenChecks::Find() {
    return s_current;
}

const std::vector<std::string>& ScreenChecks::Failures() {
    return s_failures;
}

// Prints only the count, as fail has already logged each line; true tells the caller that
// something failed. One failure reads "1 screen check failed", two read "2 screen checks failed".
bool ScreenChecks::Report(std::ostream& err, std::string_view command) {
    if (s_failures.empty()) return false;
    err << "hollowfield " << command << ": " << s_failures.size() << " screen check"
        << (s_failures.size() == 1 ? "" : "s") << " failed\n";
    return true;
}

bool ScreenChecks::LooksLikeId(std::string_view text) {
    // Upper-case letters and digits in at least two words joined by "_": "TXT_NEW_BEST".
    if (text.size() < 3 || text.front() == '_' || text.back() == '_') return false;
    // Both are needed: "LEVEL_5" is an id, "10_20" has no letter and "NEWBEST" no underscore. A
    // space or a lower-case letter ends the test at once, so ordinary capitals such as "NEW BEST"
    // do not count.
    bool underscore = false, letter = false;
    for (char c : text) {
        if (c == '_') {
            underscore = true;
        } else if (std::isupper(static_cast<unsigned char>(c))) {
            letter = true;
        } else if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return underscore && letter;
}

// The id goes through KeyOf before the search, so pass it as the code or the label spells it. An
// index past the loaded tables answers false.
bool ScreenChecks::LanguageHas(std::size_t language, std::string_view id) const {
    return language < tables_.size() && tables_[language].count(StringTable::KeyOf(id)) != 0;
}

bool ScreenChecks::inAnyLanguage(std::string_view id) const {
    for (std::size_t i = 0; i < tables_.size(); ++i)
        if (LanguageHas(i, id)) return true;
    return false;
}

void ScreenChecks::fail(std::string_view screen, const std::string& what) {
    std::string line = "screen check: " + std::string(screen) + ": " + what;
    // The whole line is the key, so the same fault found on the same screen again is logged and
    // counted once per checker, while another screen with that fault gets its own line.
    if (!reported_.insert(line).second) return;
    engine::Log::error(line);
    s_failures.push_back(std::move(line));
}

// With three tables, an id found in two gives one failure, for the third. An id found in none is
// skipped when it comes from a recorded lookup (probes true), but when it comes from a label's
// name and looks like an id it fails once for each language.
void ScreenChecks::checkIds(std::string_view screen, const std::vector<std::string>& ids, bool probes) {
    for (const std::string& id : ids) {
        // An id some table knows must be in all of them. Code may probe for an id it does
        // without (a goal's text by target, then by kind): one no table knows is the label's
        // to show, and the label checks see it.
        if (!inAnyLanguage(id) && (probes || !LooksLikeId(id))) continue;
        for (std::size_t i = 0; i < tables_.size(); ++i)
            if (!LanguageHas(i, id)) fail(screen, "text id " + id + " is missing in " + languages_[i]);
    }
}

void ScreenChecks::Check(engine::GameObject& root, std::string_view screen) {
    // Recorded lookups are not tied to a screen: whichever screen is checked next reports them
    // under its own name.
    checkIds(screen, StringTable::TakeLookups(), true);
    std::vector<std::string> ids;
    // Becomes true once a shown button does something; the popup test at the end uses it as proof
    // of a way out.
    bool acting = false;
    std::vector<engine::Transform*> stack{&root.transform()};
    while (!stack.empty()) {
        engine::Transform* t = stack.back();
        stack.pop_back();
        engine::GameObject& g = t->gameObject();
        // Skipping here, before the children are pushed, leaves out the whole subtree of an
        // inactive or dying object.
        if (!g.activeInHierarchy() || g.destroyPending()) continue;
        for (engine::Transform* c : t->children()) stack.push_back(c);

        const std::string* text = nullptr;
        if (const auto* l = g.getComponent<engine::SpriteText>()) text = &l->text();
        if (const auto* l = g.getComponent<engine::canvas::Text>()) text = &l->text();
        if (text && labelShown(g)) {
            // Tags and spaces go first, so a label holding only a colour tag counts as empty, and
            // an id wrapped in a tag is still recognised.
            const std::string plain = trimmed(engine::SpriteText::StripColorTags(*text));
            if (plain.empty())
                fail(screen, "label " + pathOf(g) + " is empty");
            else if (LooksLikeId(plain))
                fail(screen, "label " + pathOf(g) + " shows the text id " + what(plain));
            // The name is collected whatever the label shows, so a missing translation is found
            // even when the current language has the text.
            if (!g.name().starts_with("value") && (namedById(g.name()) || inAnyLanguage(g.name())))
                ids.push_back(g.name());
        }

        // Set to null for toggles and radios, so they are not asked for an action and do not count
        // as a way out of a popup either.
        auto* b = g.getComponent<engine::UIButton>();
        // A state toggle shows a state; its tap is its own.
        if (b && (dynamic_cast<engine::SpriteToggle*>(b) || dynamic_cast<engine::SpriteRadio*>(b)))
            b = nullptr;
        if (b && engine::ui::isShown(g)) {
            // Any one source is enough: a delegate, a panel to open, a link, a list or a method. A
            // method name that cannot be called still fails when another source is there.
            bool bound = b->inputDelegateCount() > 0;
            if (auto* pb = dynamic_cast<engine::UIPanelButton*>(b); pb && !pb->panel.empty()) bound = true;
            if (auto* lb = dynamic_cast<engine::UILinkButton*>(b); lb && !lb->url.empty()) bound = true;
            // A list item's tap goes to its list (it brings the item to the middle).
            if (auto* li = dynamic_cast<engine::SpriteListItem*>(b); li && li->List()) bound = true;
            if (!b->methodToInvoke.empty()) {
                engine::Behaviour* target = b->scriptWithMethodToInvoke.get();
                if (target && target->hasMethod(b->methodToInvoke))
                    bound = true;
                else
                    fail(screen, "button " + pathOf(g) + " calls " + b->methodToInvoke + ", which " +
                                     (target ? "its target does not have" : "has no target"));
            }
            // The empty-name test keeps a button from being reported twice, since a method that
            // cannot be called was already reported above.
            if (!bound && b->methodToInvoke.empty()) fail(screen, "button " + pathOf(g) + " has no action");
            acting = acting || bound;
        }
        if (auto* b = g.getComponent<engine::canvas::Button>(); b && engine::ui::isShown(g)) {
            if (b->onClick.empty())
                fail(screen, "button " + pathOf(g) + " has no action");
            else
                acting = true;
        }
    }
    // Done after the walk with probes false: a label named after an id promises a text, so an id
    // that no table has is a failure here.
    checkIds(screen, ids, false);

    // Applies only when the root itself carries the popup. Without a manager the kind falls back
    // to NUM_GAME_POPUPS, which is neither a wait overlay nor a kind that ignores the back key, so
    // nothing is reported. A CONTROLS popup with no acting button and no tap to dismiss does fail.
    if (auto* popup = root.getComponent<script_popup>()) {
        script_popupManager* manager = script_popupManager::Find();
        const auto kind = manager ? manager->KindOf(popup) : script_popupManager::POPUPS::NUM_GAME_POPUPS;
        // A wait overlay is closed by the code that waits; every other popup needs a way out.
        const bool waits = kind == script_popupManager::POPUPS::DARKENATOR ||
                           kind == script_popupManager::POPUPS::DOWNLOADING_POPUP ||
                           kind == script_popupManager::POPUPS::ZOMBIE_PACK;
        if (!acting && !popup->tapToDimiss && !waits && backKeyIgnored(kind))
            fail(screen, "the popup cannot be left: no button acts and the back key is ignored");
    }
}

// Call it while the screen is still up. It catches one that leaves before its settling frames have
// passed; one already checked is left alone, and one not yet listed is checked under the name
// given.
void ScreenChecks::BeforeLeave(engine::GameObject& root, std::string_view name) {
    for (Shown& s : shown_)
        if (s.root.get() == &root) {
            if (!s.checked) Check(root, s.name);
            s.checked = true;
            return;
        }
    // Shown and left within one frame.
    Check(root, name);
}

void ScreenChecks::onTap(engine::GameObject& control) {
    // The player looks at the screen before touching it.
    gather();
    for (Shown& s : shown_) {
        engine::GameObject* root = s.root.get();
        if (!root || s.checked) continue;
        for (const engine::Transform* t = &control.transform(); t; t = t->parent())
            if (&t->gameObject() == root) {
                // Marked before the check, so endOfFrame does not check it again. The break ends
                // only the walk up the parents: if the tapped control sits in several listed
                // screens, each is checked.
                s.checked = true;
                Check(*root, s.name);
                break;
            }
    }
}

// Lists a screen or keeps its entry alive for this pass. An unsettled screen is not marked, so
// gather drops it; when it settles it starts again from frame 0 and is checked afresh.
void ScreenChecks::offer(engine::GameObject* root, std::string_view kind, std::string_view name,
                         bool settled) {
    if (!root || !settled) return;
    for (Shown& s : shown_)
        if (s.root.get() == root) {
            s.seen = true;
            return;
        }
    // The name is made once, when the screen first shows: the per-frame pass allocates nothing.
    shown_.push_back(Shown{engine::Ref<engine::GameObject>(root), std::string(kind) + " " + std::string(name),
                           0, false, true});
}

void ScreenChecks::gather() {
    engine::Engine& eng = engine::Engine::current();
    // The scan runs on a new scene or when the countdown runs out: set to 600, it comes round on
    // the 600th later pass. Taps call gather too, so these are passes rather than frames.
    if (eng.sceneGeneration() != sceneGeneration_ || --refreshIn_ <= 0) {
        // Panels come with scenes; a slow second look finds any placed later.
        sceneGeneration_ = eng.sceneGeneration();
        refreshIn_ = 600;
        // Each manager is stored with its kind, which is what makes the static_casts below valid;
        // keep the two in step when adding a source. The references are tested before use, as a
        // manager can go between scans.
        panelManagers_.clear();
        using K = PanelSource::Kind;
        for (auto* m : eng.findObjectsOfType<engine::SpritePanelManager>(true))
            panelManagers_.push_back({K::Panels, engine::Ref<engine::Behaviour>(m)});
        for (auto* m : eng.findObjectsOfType<InGamePopupManager>(true))
            panelManagers_.push_back({K::Notices, engine::Ref<engine::Behaviour>(m)});
        for (auto* m : eng.findObjectsOfType<MissionSetMenu>(true))
            panelManagers_.push_back({K::Missions, engine::Ref<engine::Behaviour>(m)});
        // Finding it costs a search of the scene: once per refresh, not per frame.
        perks_ = eng.findObjectOfType<PerksCanvasManager>(true);
    }
    // Mark and sweep: the marks are cleared here, offer sets them again for what is still up, and
    // the erase at the end drops the rest. A screen that closes and reopens is therefore checked
    // again.
    for (Shown& s : shown_) s.seen = false;

    if (script_popupManager* popups = script_popupManager::Find())
        if (script_popup* top = popups->GetActivePopup();
            top && top->gameObject().activeInHierarchy() && !top->isBeingDismissed)
            offer(&top->gameObject(), "popup", engine::name(popups->KindOf(top)), true);
    for (const PanelSource& source : panelManagers_) {
        engine::Behaviour* b = source.manager.get();
        if (!b) continue;
        if (source.kind == PanelSource::Kind::Panels) {
            engine::SpritePanel* p = static_cast<engine::SpritePanelManager*>(b)->currentPanel();
            if (p && p->gameObject().activeInHierarchy())
                offer(&p->gameObject(), "panel", p->gameObject().name(),
                      p->isShowing() && !p->isTransitioning());
        } else if (source.kind == PanelSource::Kind::Notices) {
            auto* q = static_cast<InGamePopupManager*>(b);
            // Several notices can be up at once, so each active one is offered as its own screen.
            for (const auto& pair : q->popups)
                if (InGamePopup* n = pair.popup.get(); n && n->gameObject().activeInHierarchy())
                    offer(&n->gameObject(), "notice", n->gameObject().name(), true);
        } else if (b->gameObject().activeInHierarchy()) {
            offer(&b->gameObject(), "mission", "screen", true);
        }
    }
    // Counts only in canvas mode, and as settled only while the canvas is interactable.
    if (auto* perks = static_cast<PerksCanvasManager*>(perks_.get());
        perks && perks->gameObject().activeInHierarchy())
        if (perks->CurrentUIMode() == PerksCanvasManager::UIMode::Canvas && perks->perksCanvasObject &&
            engine::ui::isShown(perks->perksCanvasObject->gameObject()))
            offer(&perks->perksCanvasObject->gameObject(), "perks", "screen",
                  perks->perksCanvasObject->interactable);

    std::erase_if(shown_, [](const Shown& s) { return !s.seen || !s.root; });
}

void ScreenChecks::ExpectLeft(engine::GameObject& popup, std::string_view name, std::string_view pressed) {
    leaving_.push_back(
        Leaving{engine::Ref<engine::GameObject>(&popup), std::string(name), std::string(pressed), 0});
}

void ScreenChecks::endOfFrame() {
    if (!engine::Engine::hasCurrent()) return;
    gather();
    if (!leaving_.empty()) {
        script_popupManager* popups = script_popupManager::Find();
        const script_popup* top = popups ? popups->GetActivePopup() : nullptr;
        // A popup counts as left when it is gone, no longer on top or being dismissed. Otherwise
        // its frames add up, and at kLeaveFrames it is reported once and dropped.
        std::erase_if(leaving_, [&](Leaving& l) {
            engine::GameObject* g = l.popup.get();
            if (!g || !top || &top->gameObject() != g || top->isBeingDismissed) return true;
            if (++l.frames < kLeaveFrames) return false;
            fail(l.name, "the popup cannot be left: pressing " + l.pressed + " left it up");
            return true;
        });
    }
    for (Shown& s : shown_) {
        if (s.checked) continue;
        // The wait gives the screen's code time to fill its labels. The gather above has just
        // listed new screens, so the frame in which one first settles counts as 1.
        if (++s.frames < kSettleFrames) continue;
        s.checked = true;
        if (engine::GameObject* root = s.root.get()) Check(*root, s.name);
    }
}

// Returns the name of what was pressed, or an empty string when there is no popup on top, it is
// not ready or it is already going. A profile choice returns early, so it is not watched for
// leaving.
std::string LeaveTopPopup(engine::Engine& eng) {
    script_popupManager* popups = script_popupManager::Find();
    script_popup* top = popups ? popups->GetActivePopup() : nullptr;
    if (!top || !top->Ready() || top->isBeingDismissed) return {};
    // The profile conflict is answered as a player would, not left.
    if (std::string choice = hf::ui::ChooseProfileAsAPlayer(*top); !choice.empty()) return choice;
    engine::UIButton* chosen = nullptr;
    // Lower is better: a name's rank is its first match in kWaysOut, 50 without a match, and 100
    // means nothing chosen yet. Between "BuyButton" (50) and "LaterButton" (3) the second wins; on
    // equal ranks the first found stays.
    int rank = 100;
    static constexpr std::string_view kWaysOut[] = {"Ok",       "Close",  "Back", "Later",   "Next",
                                                    "Continue", "Cancel", "No",   "Collect", "Keep"};
    for (engine::UIButton* b : top->gameObject().getComponentsInChildren<engine::UIButton>(false)) {
        // Buttons the player cannot reach, or that name no method, are passed over; if none is
        // left, the back key is used.
        if (!engine::SpriteUIManager::IsReachable(*b) || b->methodToInvoke.empty()) continue;
        const std::string& name = b->gameObject().name();
        int r = 50;
        for (std::size_t i = 0; i < std::size(kWaysOut); ++i)
            if (name.find(kWaysOut[i]) != std::string::npos) {
                r = int(i);
                break;
            }
        if (r < rank) {
            rank = r;
            chosen = b;
        }
    }
    // The kind and the object are taken before the press, since the press may already start
    // putting the popup away.
    const std::string kind = "popup " + engine::name(popups->KindOf(top));
    engine::GameObject& object = top->gameObject();
    std::string pressed = "the back key";
    // A tap that is refused falls through to the back key, and the text returned then says so.
    if (chosen && engine::ui::tap(*chosen))
        pressed = chosen->gameObject().name();
    else
        popups->HandleBackButton();
    // Without a checker the press still happens; only the watch on whether the popup leaves is
    // skipped.
    if (ScreenChecks* checks = eng.findService<ScreenChecks>()) checks->ExpectLeft(object, kind, pressed);
    return pressed;
}

}  // namespace hf::ui
