#pragma once
// The device's on-screen keyboard. Game code opens it and polls it; tests type into it. Like the
// phones it stands in for, it reports the backspace key as a backspace character in its text
// (the text box removes it together with the character before it).
#include <memory>
#include <string>
#include <string_view>

#include "engine/Input.h"

class DeviceKeyboard {
  public:
    static std::shared_ptr<engine::OnScreenKeyboard> Open(std::string text, engine::KeyboardOptions options);
    // The keyboard on screen, or null.
    static std::shared_ptr<engine::OnScreenKeyboard> Visible();
    // Test side, on the visible keyboard; nothing when none is open.
    static void Type(std::string_view chars);
    static void PressBackspaceKey();
    static void Done();
    static void Cancel();
    // Keyboards opened since the engine started.
    static int OpenCount();
};
