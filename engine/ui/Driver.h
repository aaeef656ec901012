#pragma once
// Driving the UI the way a player does, for tests and the headless app: taps that pass the same
// reachability check as a finger, texts and visibility read back, the current panel.
//
//   ui::tap(engine, "GUICamera/MainMenu/PlayButton");  // false when a gate refuses
//   ui::text(engine, "GUICamera/MainMenu/txt_title");
#include <functional>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
class SpriteControl;
class SpritePanel;
class SpritePanelManager;
}  // namespace engine

namespace engine::ui {

// "Root/child/grandchild": the first segment names a root object (active ones first), the rest
// walks down, inactive objects included. Null when there is none.
GameObject* find(Engine& eng, std::string_view path);

// A tap: the reachability check, then a TAP to the input delegates, then the control's own tap
// behaviour (method by name, panel change or link). False, and nothing happens, when refused.
bool tap(SpriteControl& control);
// The sprite control at the path, else a canvas button or toggle there. False when there is no
// control or a gate refuses.
bool tap(Engine& eng, std::string_view path);
// A finger's tap at a screen point (pixels, origin bottom left): the topmost reachable control
// whose rectangle holds it. False when none does.
bool tapAt(Engine& eng, Vec2 point);
// Told of each control the driver is about to tap, before the tap: the game looks at the screen
// the player sees first. Empty clears it.
void setTapWatcher(std::function<void(GameObject& control)> watcher);

// Touch-surface events with the same check: press at a point, drag to one, release at one.
bool press(SpriteControl& control, Vec2 at);
bool drag(SpriteControl& control, Vec2 from, Vec2 to);
bool release(SpriteControl& control, Vec2 from, Vec2 at);

// The label's text: a sprite text, else a canvas text, at the path; empty when none.
std::string text(Engine& eng, std::string_view path);
// Active in the hierarchy, not hidden by a kit component on it, and every canvas group above it
// with opacity above 0.
bool isShown(const GameObject& g);
bool isShown(Engine& eng, std::string_view path);

// The panel manager below "GUICamera" (the first found), or anywhere when there is none there.
SpritePanelManager* panelManager(Engine& eng);
SpritePanel* currentPanel(Engine& eng);
// The current panel's object name; empty when none.
std::string currentPanelName(Engine& eng);

// Steps frames while `going` holds, for at most `seconds` of game time; true when it stopped
// holding. Returns the game time spent in `spent` when given.
bool stepWhile(Engine& eng, const std::function<bool()>& going, double seconds, double* spent = nullptr);

}  // namespace engine::ui
