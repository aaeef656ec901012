/*
 * Turns the loaded scene's UI into text in two steps: a depth-first walk collects one record for
 * each object that carries a UI component, then the printer formats those records. The walk hands
 * the path built so far down the recursion and appends to one shared vector, so a parent's line
 * comes before those of its children. Nothing is kept between calls, so the output reflects the
 * components as they are at that moment.
 */
#include "engine/ui/UITree.h"

#include "engine/ui/Driver.h"
#include "engine/ui/SpriteControl.h"
#include "engine/ui/SpriteImage.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/canvas/CanvasGroup.h"
#include "engine/ui/canvas/Image.h"
#include "engine/ui/canvas/Selectable.h"
#include "engine/ui/canvas/Text.h"

namespace engine::ui {
namespace {

// An object with no UI component gets no line, but its name still joins the path and its children
// are still visited.
void walk(GameObject& g, const std::string& parentPath, std::vector<TreeLine>& out) {
    const std::string path = parentPath.empty() ? g.name() : parentPath + "/" + g.name();
    TreeLine line;
    line.path = path;
    line.shown = isShown(g);
    auto add = [&](std::string_view kind) {
        if (!line.kind.empty()) line.kind += "+";
        line.kind += kind;
    };
    // The order of these checks matters: kinds are joined with "+", while a later check may
    // overwrite the state. An object with both a manager and a panel reads "panel manager+panel"
    // with the panel's state.
    if (auto* m = g.getComponent<SpritePanelManager>()) {
        add("panel manager");
        line.state =
            m->currentPanel() ? "current " + m->currentPanel()->gameObject().name() : "no current panel";
    }
    if (auto* p = g.getComponent<SpritePanel>()) {
        add("panel");
        line.state = p->isTransitioning() ? "transitioning" : (p->isShowing() ? "showing" : "dismissed");
    }
    if (auto* c = g.getComponent<SpriteControl>()) {
        add(c->kind());
        line.state = c->stateText();
        // A disabled control whose state is "on" reads "on disabled"; one without a state reads
        // just "disabled".
        if (!c->controlIsEnabled()) line.state += line.state.empty() ? "disabled" : " disabled";
    }
    if (auto* s = g.getComponent<canvas::Selectable>()) {
        add(s->kind());
        line.state = s->stateText();
    }
    if (auto* t = g.getComponent<SpriteText>()) {
        add("text");
        line.text = t->text();
    }
    if (auto* t = g.getComponent<canvas::Text>()) {
        add("canvas text");
        line.text = t->text();
    }
    if (auto* i = g.getComponent<SpriteImage>()) {
        add("image");
        // The texture name is only a fallback, so it never hides the state of a control on the
        // same object.
        if (line.state.empty()) line.state = i->textureName;
    }
    if (auto* i = g.getComponent<canvas::Image>()) {
        add("canvas image");
        if (line.state.empty()) line.state = i->sprite;
    }
    if (g.getComponent<canvas::CanvasGroup>()) add("canvas group");
    if (!line.kind.empty()) out.push_back(std::move(line));
    for (Transform* child : g.transform().children()) walk(child->gameObject(), path, out);
}

}  // namespace

std::vector<TreeLine> describeTree(Engine& eng) {
    std::vector<TreeLine> out;
    // Starts from roots only, since walk reaches the children itself and would otherwise list them
    // twice.
    for (GameObject* g : eng.objects())
        if (!g->transform().parent() && !g->destroyPending()) walk(*g, {}, out);
    return out;
}

std::string printTree(Engine& eng) {
    std::string out;
    for (const TreeLine& l : describeTree(eng)) {
        // Depth is the number of slashes: "A/B/C" has two, so its line is indented by four spaces.
        std::size_t depth = 0;
        for (char c : l.path)
            if (c == '/') ++depth;
        out.append(depth * 2, ' ');
        out += l.path + "  " + l.kind + "  " + (l.shown ? "shown" : "hidden");
        if (!l.text.empty()) out += "  \"" + l.text + "\"";
        if (!l.state.empty()) out += "  " + l.state;
        out += "\n";
    }
    return out;
}

}  // namespace engine::ui
