#pragma once
// Swaps the fonts of the sprite texts while the current language is the manager's language
// (fonts are resource names here).
#include <string>
#include <string_view>
#include <vector>

#include "engine/AppInfo.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace engine {
class SpriteText;
}

class LocalizedFontManager : public engine::Behaviour {
    HF_BEHAVIOUR(LocalizedFontManager, engine::Behaviour)

    struct FontSwitch {
        std::string previousFont;
        std::string newFont;
        std::string newFontMaterial;
        float sizeMultiply = 1.0f;
        float characterSpacingMultiply = 1.0f;
        float lineSpacingMultiply = 1.0f;
    };

    // Editor values.
    engine::SystemLanguage language = engine::SystemLanguage::Russian;
    std::vector<FontSwitch> fonts;

    // Whether texts are swapped as they wake.
    bool attached() const { return attached_; }

    // The current language of the app root's string table is this manager's language.
    bool ShouldChangeFont() const;
    // Every live sprite text, active or not.
    void ChangeAllFonts();
    void AttachFontChange();
    void DetachFontChange();
    void UpdateFontChange();
    // The sprite texts of the UI root "GUICamera" and its descendants.
    void RecursivelyChangeFont();
    engine::GameObject* GetUIScene() const;
    const FontSwitch* FindFont(std::string_view font) const;
    void ChangeText(engine::SpriteText& text);

    void start() override;
    void onDestroy() override;

  private:
    bool attached_ = false;
    engine::EventToken wakeToken_ = 0;
};
