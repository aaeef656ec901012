/*
 * Copies the on-screen keyboard's text into a label while editing is active and draws a blinking
 * bar behind it. A tap opens the keyboard, update then polls it each frame, and UpdateText is the
 * one place where currentText changes. start must run first, since it records the hint and the two
 * label positions.
 */
#include "ui/EditableTextBoxManager.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/ui/SpriteText.h"
#include "platform/DeviceKeyboard.h"

namespace {
void eraseAll(std::string& s, const std::string& what) {
    // An empty search string matches at every position and erases nothing, so the loop would never
    // end.
    if (what.empty()) return;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at))
        s.erase(at, what.size());
}
// Drops the last character (a whole UTF-8 sequence).
void popCharacter(std::string& s) {
    while (!s.empty()) {
        const unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        // Bytes of the form 10xxxxxx continue a character. For C3 A9 (é), A9 is removed and the
        // loop goes on, then C3 ends it.
        if ((c & 0xC0) != 0x80) break;
    }
}
}  // namespace

void EditableTextBoxManager::start() {
    engine::SpriteText* label = textNode.get();
    if (!label) return;
    defaultText = label->text();
    basePosition = label->transform().localPosition();
    // On a centred label the added bar pushes the text left by half its width; this offset cancels
    // that.
    offsettedPostion = basePosition + engine::Vec3(label->GetWidth("|") * 0.5f, 0.0f, 0.0f);
}

void EditableTextBoxManager::OnTextBoxClicked() {
    engine::KeyboardOptions options;
    options.type = engine::KeyboardType::Default;
    options.autocorrection = false;
    options.multiline = false;
    options.secure = false;
    options.alert = false;
    options.placeholder.clear();
    keyboard = DeviceKeyboard::Open(currentText, options);
    textEditingActive = true;
    activeThisFrame = true;
    UpdateText(textNode ? textNode->text() : std::string());
}

void EditableTextBoxManager::UpdateText(const std::string& newText) {
    std::string text = newText;
    eraseAll(text, defaultText);
    eraseAll(text, "|");
    int backspaces = 0;
    std::erase_if(text, [&](char c) {
        if (c != '\b') return false;
        ++backspaces;
        return true;
    });
    for (; backspaces > 0 && !text.empty(); --backspaces) popCharacter(text);
    // The delegate runs before currentText is assigned, so a handler that reads the field still
    // sees the old text.
    if (text != currentText && TextChangedDelegate) TextChangedDelegate(text);
    currentText = std::move(text);
    if (engine::SpriteText* label = textNode.get())
        label->setText(currentText.empty() && !textEditingActive ? defaultText : currentText);
}

void EditableTextBoxManager::update() {
    if (!textEditingActive) return;
    engine::OnScreenKeyboard* kb = keyboard.get();
    if (!kb || kb->wasCanceled() || kb->isDone()) {
        // Cleared before UpdateText, which brings the hint back only when editing is off.
        textEditingActive = false;
        UpdateText(currentText);
        if (textNode) textNode->transform().setLocalPosition(basePosition);
    } else if (kb->text() != currentText) {
        UpdateText(kb->text());
    }
    if (textEditingActive) updateCursor();
    activeThisFrame = false;
}

void EditableTextBoxManager::updateCursor() {
    // Rewrites the label without the bar, so bars never pile up.
    UpdateText(currentText);
    // The timer wraps at one second: 0.95 plus 0.1 gives 0.05. The bar shows during the second
    // half.
    curserTimer = std::fmod(curserTimer + engine::Time::deltaTime(), 1.0f);
    engine::SpriteText* label = textNode.get();
    if (!label) return;
    if (curserTimer > 0.5f) {
        label->setText(label->text() + "|");
        label->transform().setLocalPosition(offsettedPostion);
    } else {
        label->transform().setLocalPosition(basePosition);
    }
}

void EditableTextBoxManager::Deactive() {
    textEditingActive = false;
    UpdateText(currentText);
}
