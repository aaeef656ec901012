/*
 * Drives the UI from code: finds objects by a slash-separated path, sends them pointer events,
 * reads their text and visibility, and steps the engine while a condition holds. Path calls go
 * through find, which tries remembered objects before searching the scene. Events for sprite
 * controls go through deliver, which refuses unreachable ones, while canvas buttons and toggles
 * are clicked directly. The remembered paths and the tap watcher are process-wide and are cleared
 * by the static reset.
 */
#include "engine/ui/Driver.h"

#include <map>

#include "engine/Log.h"
#include "engine/StaticRegistry.h"
#include "engine/ui/SpriteControl.h"
#include "engine/ui/SpriteImage.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteUIManager.h"
#include "engine/ui/canvas/Button.h"
#include "engine/ui/canvas/Text.h"
#include "engine/ui/canvas/Toggle.h"

namespace engine::ui {

namespace {

// Paths found before, checked on every use by walking back up: a hit costs the path's depth, not
// a search of the scene.
std::map<std::string, Ref<GameObject>, std::less<>> s_found;
std::function<void(GameObject&)> s_tapWatcher;

// Compares names from the end of the path while climbing the parents. For "A/B" the object must be
// named B, its parent A, and A must have no parent; a match that stops below a root is refused.
bool stillAt(const GameObject& g, std::string_view path) {
    const Transform* t = &g.transform();
    while (t) {
        const std::string& name = t->gameObject().name();
        const std::size_t slash = path.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (last != name) return false;
        t = t->parent();
        if (slash == std::string_view::npos) return t == nullptr;
        path = path.substr(0, slash);
    }
    return false;
}

// Several roots may share the first name, so the scan goes on until a match is active in the
// hierarchy. Failing that, the first inactive match is returned, or null if there was none.
GameObject* search(Engine& eng, std::string_view path) {
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    GameObject* fallback = nullptr;
    for (GameObject* g : eng.objects()) {
        if (g->destroyPending() || g->transform().parent() || g->name() != first) continue;
        GameObject* found = g;
        if (!rest.empty()) {
            Transform* t = g->transform().find(rest);
            found = t ? &t->gameObject() : nullptr;
        }
        if (!found) continue;
        if (found->activeInHierarchy()) return found;
        if (!fallback) fallback = found;
    }
    return fallback;
}

}  // namespace

HF_STATIC_RESET(uiDriverPaths) {
    s_found.clear();
    s_tapWatcher = nullptr;
}

void setTapWatcher(std::function<void(GameObject& control)> watcher) {
    s_tapWatcher = std::move(watcher);
}

// A remembered object is used only if it is alive, active and still at this path, since it may
// have been renamed, moved or switched off. Otherwise its entry is erased and the scene is
// searched afresh. The result can be inactive, so callers that care must check.
GameObject* find(Engine& eng, std::string_view path) {
    if (auto it = s_found.find(path); it != s_found.end()) {
        GameObject* g = it->second.get();
        if (g && !g->destroyPending() && g->activeInHierarchy() && stillAt(*g, path)) return g;
        s_found.erase(it);
    }
    GameObject* g = search(eng, path);
    // Only active finds are kept: an inactive one may be shadowed by an active one later.
    if (g && g->activeInHierarchy()) s_found.emplace(std::string(path), Ref<GameObject>(g));
    return g;
}

namespace {
// True means the event was handed to the control, not that the control acted on it.
bool deliver(SpriteControl& control, POINTER_INFO::INPUT_EVENT evt, Vec2 at, Vec2 from, bool isTap) {
    if (!SpriteUIManager::IsReachable(control)) return false;
    POINTER_INFO ptr;
    ptr.evt = evt;
    ptr.devicePos = at;
    ptr.origPos = from;
    ptr.isTap = isTap;
    control.OnInput(ptr);
    return true;
}
// A control without a screen rectangle is tapped at the zero point.
Vec2 centre(const SpriteControl& c) {
    if (!c.hasScreenRect()) return Vec2(0.0f);
    const Rect& r = c.screenRect();
    return Vec2(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
}
}  // namespace

// The watcher hears of the tap before reachability is tested, so it is also told of taps that
// return false.
bool tap(SpriteControl& control) {
    if (s_tapWatcher) s_tapWatcher(control.gameObject());
    const Vec2 at = centre(control);
    return deliver(control, POINTER_INFO::INPUT_EVENT::TAP, at, at, true);
}

// A sprite control takes precedence over a canvas button, and a button over a toggle, when one
// object has several.
bool tap(Engine& eng, std::string_view path) {
    GameObject* g = find(eng, path);
    if (!g) {
        Log::warning("ui::tap: nothing at " + std::string(path));
        return false;
    }
    if (auto* control = g->getComponent<SpriteControl>()) return tap(*control);
    // The sprite branch has already returned, and its tap calls the watcher itself, so one tap is
    // not reported twice.
    if (s_tapWatcher && (g->getComponent<canvas::Button>() || g->getComponent<canvas::Toggle>()))
        s_tapWatcher(*g);
    if (auto* button = g->getComponent<canvas::Button>()) return canvas::click(*button);
    if (auto* toggle = g->getComponent<canvas::Toggle>()) return canvas::click(*toggle);
    Log::warning("ui::tap: no control at " + std::string(path));
    return false;
}

// Unlike the other taps, this one lets the hit test choose the control and sends PRESS before TAP.
// The watcher is called once for the pair. Reachability is tested again for TAP, so a press that
// makes the control unreachable yields false.
bool tapAt(Engine& eng, Vec2 point) {
    (void)eng;
    SpriteUIManager* m = SpriteUIManager::find();
    SpriteControl* hit = m ? m->hitTest(point) : nullptr;
    if (!hit) return false;
    if (s_tapWatcher) s_tapWatcher(hit->gameObject());
    if (!deliver(*hit, POINTER_INFO::INPUT_EVENT::PRESS, point, point, true)) return false;
    return deliver(*hit, POINTER_INFO::INPUT_EVENT::TAP, point, point, true);
}

bool press(SpriteControl& control, Vec2 at) {
    return deliver(control, POINTER_INFO::INPUT_EVENT::PRESS, at, at, true);
}

// The event's position is where the pointer is now, and origPos is where the drag began.
bool drag(SpriteControl& control, Vec2 from, Vec2 to) {
    return deliver(control, POINTER_INFO::INPUT_EVENT::DRAG, to, from, false);
}

bool release(SpriteControl& control, Vec2 from, Vec2 at) {
    return deliver(control, POINTER_INFO::INPUT_EVENT::RELEASE, at, from, false);
}

// An empty result can mean a missing object, an object without a label, or a label that is empty.
std::string text(Engine& eng, std::string_view path) {
    GameObject* g = find(eng, path);
    if (!g) return {};
    if (auto* label = g->getComponent<SpriteText>()) return label->text();
    if (auto* label = g->getComponent<canvas::Text>()) return label->text();
    return {};
}

// Any one hidden sprite component makes the whole object count as not shown.
bool isShown(const GameObject& g) {
    if (!canvas::isShown(g)) return false;
    if (auto* c = g.getComponent<SpriteControl>(); c && c->IsHidden()) return false;
    if (auto* t = g.getComponent<SpriteText>(); t && t->IsHidden()) return false;
    if (auto* i = g.getComponent<SpriteImage>(); i && i->IsHidden()) return false;
    return true;
}

bool isShown(Engine& eng, std::string_view path) {
    GameObject* g = find(eng, path);
    return g && isShown(*g);
}

// The manager below GUICamera is preferred; the engine-wide search covers scenes where that object
// or its manager is absent.
SpritePanelManager* panelManager(Engine& eng) {
    if (GameObject* gui = find(eng, "GUICamera"))
        if (auto* m = gui->getComponentInChildren<SpritePanelManager>(true)) return m;
    return eng.findObjectOfType<SpritePanelManager>(true);
}

SpritePanel* currentPanel(Engine& eng) {
    SpritePanelManager* m = panelManager(eng);
    return m ? m->currentPanel() : nullptr;
}

std::string currentPanelName(Engine& eng) {
    SpritePanel* p = currentPanel(eng);
    return p ? p->gameObject().name() : std::string();
}

// Returns true once going() is false, and false if the time runs out first. The condition is
// tested before every step, so one that is false at the start takes no step and spends 0. Time is
// counted in frames, not measured: 1 second at a frameDelta of 0.25 gives four steps and a fifth,
// final test.
bool stepWhile(Engine& eng, const std::function<bool()>& going, double seconds, double* spent) {
    // The floor of a millisecond keeps t advancing when frameDelta is zero, so the loop ends.
    const double frame = std::max(double(eng.config().frameDelta), 1e-3);
    double t = 0;
    bool held = true;
    for (; (held = going()) && t < seconds; t += frame) eng.step();
    if (spent) *spent = t;
    return !held;
}

}  // namespace engine::ui
