#pragma once
// The UI driver for tests and the headless app: the sprite UI kit's taps, texts, visibility and
// current panel (engine/ui/Driver.h), and controller moves that go through the controller input
// to the focused menu or popup, never straight to buttons.
#include "engine/ui/Driver.h"

namespace ui {

using engine::ui::currentPanel;
using engine::ui::currentPanelName;
using engine::ui::drag;
using engine::ui::find;
using engine::ui::isShown;
using engine::ui::panelManager;
using engine::ui::press;
using engine::ui::release;
using engine::ui::tap;
using engine::ui::tapAt;
using engine::ui::text;

// Controller moves, as a controller's adapter sends them.
void next();
void previous();
void confirm();
void back();
void tabLeft();
void tabRight();
void tierUp();
void tierDown();

}  // namespace ui
