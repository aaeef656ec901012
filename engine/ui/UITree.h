#pragma once
// The UI of the loaded scene as text, one line per object that carries a UI component: its path,
// kind, shown or hidden, text and state. So a person can see a screen without a display.
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace engine::ui {

struct TreeLine {
    std::string path;
    std::string kind;
    bool shown = false;
    std::string text;
    std::string state;
};

// Depth first from every root object, in creation order; inactive objects included.
std::vector<TreeLine> describeTree(Engine& eng);
// "path  kind  shown|hidden  "text"  state" lines, indented by depth.
std::string printTree(Engine& eng);

}  // namespace engine::ui
