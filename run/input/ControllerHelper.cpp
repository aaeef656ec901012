/*
 * Shows recent controller and keyboard input on whichever text displays are attached. Each frame,
 * update builds one line, sends it through write, refreshes the state text and schedules
 * ClearText. A frame without input returns early, so the last line stays until the scheduled clear
 * runs.
 */
#include "run/input/ControllerHelper.h"

#include "core/util/Number.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/canvas/Text.h"
#include "run/input/ControllerInputManager.h"

void ControllerHelper::start() {
    gameObject().dontDestroyOnLoad();
    if (textMesh) textMesh->gameObject().dontDestroyOnLoad();
}

void ControllerHelper::write(const std::string& line) {
    if (textMesh) textMesh->text = line;
    if (spriteText) spriteText->setText(line);
    if (canvasText) canvasText->setText(line);
}

void ControllerHelper::update() {
    using engine::Input;
    std::string line;
    if (const float v = Input::getAxis("Vertical"); v != 0.0f) line = "V: " + hf::formatRoundTrip(v);
    if (const float h = Input::getAxis("Horizontal"); h != 0.0f) line = "H: " + hf::formatRoundTrip(h);
    // A new press opens this block, but getKey also reports keys already held. Holding A while
    // pressing B logs both, and the one later in the enum is shown, replacing any axis text.
    if (Input::anyKeyDown()) {
        const engine::KeyCode* last = nullptr;
        static const std::vector<engine::KeyCode> keys = engine::members<engine::KeyCode>();
        for (const engine::KeyCode& k : keys) {
            if (k == engine::KeyCode::None || !Input::getKey(k)) continue;
            engine::Log::info("KeyCode down: " + engine::name(k));
            last = &k;
        }
        if (last) line = "Key down: " + engine::name(*last);
    }
    if (line.empty()) return;
    write(line);
    if (stateText)
        stateText->setText(engine::name(ControllerInputManager::GetConnectedControllerType()) + " | " +
                           engine::name(ControllerInputManager::GetInputMode()));
    // The string must match the name registered with HF_METHOD in the header.
    invoke("ClearText", 1.0f);
}

// The canvas UI keeps no selection here, so the selection name is always "None".
void ControllerHelper::ClearText() {
    write(prefixWithCurrentSelectionName ? "None" : "");
}
