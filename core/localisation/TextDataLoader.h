#pragma once
// The credits text list: one XML text resource per language, named
// prefix + "_" + language word + "_" + file name, read into styled lines.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AppInfo.h"
#include "engine/Math.h"

class TextDataLoader {
  public:
    struct TextEntry {
        std::string textString;
        std::string fontName;  // an id the credits screen maps to a font
        engine::Color colour;
        float textScale = 1.0f;
        std::string IconPreFixName;  // icon template before the line; "none" for no icon
        float spacing_prefix_hd = 0.0f;
        float spacing_suffix_hd = 0.0f;
        float spacing_prefix_sd = 0.0f;
        float spacing_suffix_sd = 0.0f;
    };

    // Loads the file of the device's language when `translated`, else the English one.
    TextDataLoader(std::string fileNamePrefix, std::string fileName, bool translated);

    std::vector<TextEntry> TextEntries;
    std::string fileNamePrefix;
    std::string fileName;
    std::vector<std::string> SelectTags;

    void SetLanguage(engine::SystemLanguage language);
    std::string GetTextDataFileName(engine::SystemLanguage language) const;
    // False (and an error line) when nothing was loaded; the earlier entries then stay.
    bool LoadTextData(std::string_view path);
    // The parsing half of LoadTextData, for a text already in hand.
    bool ParseTextData(std::string_view xml);

    // True for an empty tag list, or when one of its blank-separated tags is selected.
    bool HasTag(std::string_view tags) const;
    // `count` numbers separated by commas, an empty item reading 0; nothing when an item is not a
    // number or there are fewer items.
    static std::optional<std::vector<float>> GetArrayEntries(std::string_view text, int count);
    static std::optional<engine::Color> ConvertStringToColour(std::string_view text);
    static std::optional<engine::Vec4> ConvertStringToVector4(std::string_view text);

    // The word a language's file carries: french, german, italian, portuguese, spanish, else english.
    static std::string_view LanguageWord(engine::SystemLanguage language);
};
