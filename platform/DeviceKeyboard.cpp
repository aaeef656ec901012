/*
 * Forwards keyboard calls to the engine's on-screen keyboard, looking up the visible one afresh
 * for each key press, and counts openings in a file-wide counter that a static reset sets back to
 * zero.
 */
#include "platform/DeviceKeyboard.h"

#include "engine/StaticRegistry.h"

namespace {
int s_opens = 0;
}

HF_STATIC_RESET(deviceKeyboardOpens) {
    s_opens = 0;
}

std::shared_ptr<engine::OnScreenKeyboard> DeviceKeyboard::Open(std::string text,
                                                               engine::KeyboardOptions options) {
    // Counted before the engine call, so an open that throws is counted too.
    ++s_opens;
    return engine::OnScreenKeyboard::open(std::move(text), std::move(options));
}

std::shared_ptr<engine::OnScreenKeyboard> DeviceKeyboard::Visible() {
    return engine::OnScreenKeyboard::visible();
}

void DeviceKeyboard::Type(std::string_view chars) {
    if (auto kb = Visible()) kb->type(chars);
}

void DeviceKeyboard::PressBackspaceKey() {
    if (auto kb = Visible()) kb->type("\b");
}

void DeviceKeyboard::Done() {
    if (auto kb = Visible()) kb->done();
}

void DeviceKeyboard::Cancel() {
    if (auto kb = Visible()) kb->cancel();
}

int DeviceKeyboard::OpenCount() {
    return s_opens;
}
