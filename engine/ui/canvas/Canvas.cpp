/*
 * Works out what the groups above a canvas control do to it, and plays clicks on buttons and
 * toggles. groupState is the base of it all: interactability, reachability and visibility each
 * read one field of its result. A click runs its effect only after the reachability check passes.
 */
#include "engine/ui/canvas/Button.h"

#include "engine/ui/SpriteUIManager.h"
#include "engine/ui/canvas/CanvasGroup.h"
#include "engine/ui/canvas/EventSystem.h"
#include "engine/ui/canvas/Toggle.h"

namespace engine::canvas {

GroupState groupState(const GameObject& g) {
    GroupState s;
    for (const Transform* t = &g.transform(); t; t = t->parent()) {
        const CanvasGroup* group = t->gameObject().getComponent<CanvasGroup>();
        if (!group) continue;
        // Opacities multiply, so 0.5 inside 0.5 gives 0.25, while one false flag anywhere on the
        // way up wins.
        s.alpha *= group->alpha;
        s.blocksRaycasts = s.blocksRaycasts && group->blocksRaycasts;
        s.interactable = s.interactable && group->interactable;
        // Tested last so that the group that ignores its parents still counts itself.
        if (group->ignoreParentGroups) break;
    }
    return s;
}

bool Selectable::IsInteractable() const {
    if (!interactable || !enabled() || !gameObject().activeInHierarchy()) return false;
    return groupState(gameObject()).interactable;
}

void Selectable::Select() {
    EventSystem::current().SetSelectedGameObject(&gameObject());
}

void Toggle::setIsOn(bool on) {
    if (on == on_) return;
    // Stored before the event is raised, so a listener that reads isOn() sees the new value.
    on_ = on;
    onValueChanged.invoke(on);
}

namespace {
bool reachable(const Selectable& s) {
    if (!s.IsInteractable() || SpriteUIManager::IsCovered(s.gameObject())) return false;
    return groupState(s.gameObject()).blocksRaycasts;
}
}  // namespace

bool click(Button& button) {
    if (!reachable(button)) return false;
    button.onClick.invoke();
    return true;
}

bool click(Toggle& toggle) {
    if (!reachable(toggle)) return false;
    toggle.setIsOn(!toggle.isOn());
    return true;
}

bool isShown(const GameObject& g) {
    return g.activeInHierarchy() && groupState(g).alpha > 0.0f;
}

}  // namespace engine::canvas
