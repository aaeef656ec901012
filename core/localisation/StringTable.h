#pragma once
// The localisation component on the app root: chooses the display language, loads that
// language's string table from the text resources, and answers translations and the number,
// currency and countdown formats of the game.
//
// Lookups upper-case ids with ASCII rules only (ids are ASCII) and trim white space.
#include <chrono>
#include <cstdint>
#include <ratio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/util/Format.h"
#include "engine/AppInfo.h"
#include "engine/Object.h"

class StringTable : public engine::Behaviour {
    HF_BEHAVIOUR(StringTable, engine::Behaviour)

    struct LanguageDefinitons {
        engine::SystemLanguage systemLangauge = engine::SystemLanguage::English;
        // Resource name suffix of the table; also shown as the language's own name.
        std::string stringtableName;
        // Culture of the number formats, and the value stored under LANGUAGE.
        std::string cultureID;
        // Matched against the device's language text when the system language is Unknown.
        std::string tavlinLanguageOverride;
    };

    // One unit of a countdown: the translation of `stringId` with `value` as {0}.
    struct TimeEntry {
        const StringTable* table = nullptr;
        std::string stringId;
        std::int32_t value = 0;
        bool IsValid() const { return value > 0; }
        std::string GetText() const;
    };

    // A time span in 100-nanosecond ticks; whole seconds, minutes and days convert to it.
    using TimeSpan = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

    // The languages the game ships, in menu order; English first, as the fallback.
    static std::vector<LanguageDefinitons> ShippedLanguages();
    static constexpr std::string_view kShippedBaseName = "StringTables/";

    // Editor values; element 0 of the definitions is the fallback language.
    std::vector<LanguageDefinitons> languageDefinitions;
    std::string baseStringTableName;

    // Creates the dictionary and chooses and loads the start-up language.
    void Init();

    // The translation, or the id itself unchanged.
    std::string Translate(std::string_view id) const;
    std::string GetTranslationForLabel(std::string_view label) const { return Translate(label); }
    bool ContainsTranslation(std::string_view id) const;
    // The id upper-cased.
    static std::string GetConvertedName(std::string_view id);
    // The translation used as a composite format with the argument as {0}; on a format error the
    // translation unformatted, with a warning.
    std::string TranslateWithParameter(std::string_view id, const hf::FormatArg& argument) const;

    void SetLanguage(engine::SystemLanguage language);
    void SetLanguage(int index);
    void SetLanguageByLanguageDefinition(const LanguageDefinitons& definition);
    // The next definition in array order, wrapping; the choice is not stored.
    void ToggleLanguage();
    // Restores the stored language (English for one that matches no definition); false when none
    // is stored.
    bool LoadLocalLanguageSettings();
    void SaveLanguageSettings() const;
    const LanguageDefinitons& CurrentLangaugeDefinition() const { return current_; }
    // Position of the current definition in the array, or -1 when it is not one of them.
    int CurrentLanguageIndex() const { return currentIndex_; }
    std::string GetLocalLanguageShortCode() const;

    // Merge a table into the dictionary without clearing it; false when nothing could be read.
    bool LoadStringTable(std::string_view resourcePath);
    bool LoadStringTableFromText(std::string_view xml);
    // Merges only the entries whose ids start with `idPrefix` (upper case); `skipped` counts the
    // others. False when the text is no string table.
    bool MergePrefixedEntries(std::string_view xml, std::string_view idPrefix, int& skipped);
    // Reads a table's entries into a map by id; false when the text is no string table.
    static bool ReadTable(std::string_view xml, std::unordered_map<std::string, std::string>& into);
    // The dictionary key of an id (trimmed, upper-cased).
    static std::string KeyOf(std::string_view id);
    // While recording, every id asked of any table is kept until taken (the screen checks).
    static void RecordLookups(bool on);
    static std::vector<std::string> TakeLookups();
    // Lookups made while paused are not kept (a whole tree's labels, checked as they show);
    // returns the previous setting.
    static bool PauseLookups(bool paused);
    static bool IsValidPlatform(std::string_view platform);

    std::string FormatInterger(std::int32_t number) const;
    static std::string FormatInterger(std::int32_t number, std::string_view cultureName);
    std::string FormatCurrency(std::int32_t number) const;
    std::string GetLocalIntergerSpacingCharacter() const;
    std::string FormatTimer(TimeSpan span, int numItemsToDisplay) const;

    // The language choice steps: each answers a position in the definitions, or -1.
    int GetLanguageDefinition(engine::SystemLanguage language) const;
    int GetKnownLangauge(engine::SystemLanguage language) const;
    int GetUnknownLangauge() const;
    static std::string_view GetBaseLanguage(std::string_view text);

    std::size_t EntryCount() const { return _string_id_dictionary.size(); }

  private:
    void MakeCurrent(int index, const LanguageDefinitons& definition);

    std::unordered_map<std::string, std::string> _string_id_dictionary;
    LanguageDefinitons current_;
    int currentIndex_ = -1;
};
