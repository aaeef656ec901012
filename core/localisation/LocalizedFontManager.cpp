/*
 * At start, when the language matches, the manager sweeps the live sprite texts once and then
 * subscribes to their wake event for those that come later. Each route ends in ChangeText, which
 * looks up the text's font and rewrites it in place. No original values are kept, so detaching
 * stops further swaps but does not restore earlier ones.
 */
#include "core/localisation/LocalizedFontManager.h"

#include "core/Hollowfield.h"
#include "core/localisation/StringTable.h"
#include "engine/Engine.h"
#include "engine/ui/SpriteText.h"

bool LocalizedFontManager::ShouldChangeFont() const {
    const Hollowfield* root = Hollowfield::Instance();
    const StringTable* table = root ? root->strings.get() : nullptr;
    return table && table->CurrentLangaugeDefinition().systemLangauge == language;
}

void LocalizedFontManager::ChangeAllFonts() {
    for (engine::SpriteText* text : engine::Engine::current().findObjectsOfType<engine::SpriteText>(true))
        ChangeText(*text);
}

void LocalizedFontManager::AttachFontChange() {
    // A second subscription would overwrite wakeToken_, and the first could then no longer be
    // removed.
    if (attached_) return;
    attached_ = true;
    wakeToken_ =
        engine::SpriteText::Woke().add([this](engine::SpriteText& text) { ChangeText(text); }, lifeToken());
}

void LocalizedFontManager::DetachFontChange() {
    if (!attached_) return;
    attached_ = false;
    engine::SpriteText::Woke().remove(wakeToken_);
    wakeToken_ = 0;
}

// Only the subscription follows the language here; texts already on screen need ChangeAllFonts or
// RecursivelyChangeFont.
void LocalizedFontManager::UpdateFontChange() {
    if (ShouldChangeFont()) {
        AttachFontChange();
    } else {
        DetachFontChange();
    }
}

engine::GameObject* LocalizedFontManager::GetUIScene() const {
    return engine::GameObject::find("GUICamera");
}

void LocalizedFontManager::RecursivelyChangeFont() {
    engine::GameObject* root = GetUIScene();
    if (!root) return;
    for (engine::SpriteText* text : root->getComponentsInChildren<engine::SpriteText>(true))
        ChangeText(*text);
}

// The first entry wins when two name the same font. The pointer refers into fonts and is valid
// only while that list is unchanged.
const LocalizedFontManager::FontSwitch* LocalizedFontManager::FindFont(std::string_view font) const {
    for (const FontSwitch& s : fonts)
        if (s.previousFont == font) return &s;
    return nullptr;
}

void LocalizedFontManager::ChangeText(engine::SpriteText& text) {
    const FontSwitch* swap = FindFont(text.fontName);
    if (!swap || !text.finishedWaking() || text.ignoreWakeEvent) return;
    // The factors multiply the current values, so a second pass would scale again. What prevents
    // it is the new fontName, as long as newFont is not itself listed as a previousFont.
    text.characterSize *= swap->sizeMultiply;
    text.characterSpacing *= swap->characterSpacingMultiply;
    text.lineSpacing *= swap->lineSpacingMultiply;
    text.fontName = swap->newFont;
    text.fontMaterial = swap->newFontMaterial;
}

void LocalizedFontManager::start() {
    if (!ShouldChangeFont()) return;
    ChangeAllFonts();
    AttachFontChange();
}

void LocalizedFontManager::onDestroy() {
    DetachFontChange();
}
