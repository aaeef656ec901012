/*
 * Keeps the texts of one language at a time in _string_id_dictionary and answers translations,
 * numbers and timers. Init picks the language from the stored choice or else from the system; a
 * definition once chosen goes to MakeCurrent, which clears the dictionary and loads the XML
 * through LoadStringTable and ReadTable. Lookups normalise the id with lookupKey and return the id
 * itself when no text is found, so a missing table shows ids instead of failing. Number formats
 * follow current_.cultureID and so change with the language.
 */
#include "core/localisation/StringTable.h"

#include <cassert>
#include <pugixml.hpp>

#include "core/data/XMLHelpers.h"
#include "core/localisation/CultureTable.h"
#include "core/localisation/DeviceLanguage.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/Utf.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/StaticRegistry.h"

namespace {

using engine::Log;
using engine::SystemLanguage;

constexpr std::string_view kFallbackCulture = "en-US";

// Covers the Unicode spaces as well as the ASCII ones, so an id pasted with a no-break space
// (0xA0) still trims.
bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Works by whole code points, since a space such as 0x3000 takes three bytes. The result is a view
// into the argument and must not outlive it.
std::string_view trim(std::string_view text) {
    while (!text.empty()) {
        std::size_t length = 0;
        if (!isWhiteSpace(hf::decodeUtf8(text, length))) break;
        text.remove_prefix(length);
    }
    // Walk back to the start of the last code point each time.
    while (!text.empty()) {
        // Bytes of the form 10xxxxxx continue a code point. For a final 0xA0, stored as C2 A0, the
        // walk starts at A0 and steps back to C2.
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t length = 0;
        if (!isWhiteSpace(hf::decodeUtf8(text.substr(start), length))) break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

// Bytes of multi-byte characters lie above the ASCII range and pass through, so the text stays
// valid UTF-8.
std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The single form in which ids are looked up: " brand_x" becomes "BRAND_X".
std::string lookupKey(std::string_view id) {
    return upperAscii(trim(id));
}

// Built into a new string: in-place replace trips a false overlap warning in optimised builds.
std::string replaceAll(const std::string& text, std::string_view from, std::string_view to) {
    // An empty search text would match at each position without moving on, and the loop would not
    // end.
    if (from.empty()) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, pos)) {
        out.append(text, pos, at - pos);
        out.append(to);
        // The search goes on behind the match in the source text, so inserted text is not searched
        // again.
        pos = at + from.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

}  // namespace

std::vector<StringTable::LanguageDefinitons> StringTable::ShippedLanguages() {
    return {
        {SystemLanguage::English, "English", "en-US", "en"},
        {SystemLanguage::French, "French", "fr-FR", "fr"},
        {SystemLanguage::German, "German", "de-DE", "de"},
    };
}

// Without a table the bare id stands in for the text.
std::string StringTable::TimeEntry::GetText() const {
    return table ? table->TranslateWithParameter(stringId, value) : stringId;
}

void StringTable::Init() {
    _string_id_dictionary.clear();
    // A stored choice wins; the system language is used only when the profile has no language key.
    if (LoadLocalLanguageSettings()) return;
    SetLanguage(engine::AppInfo::current().systemLanguage);
}

// ---- translation

namespace {
// The recording state belongs to the file and not to a table, so lookups from several StringTable
// objects end up in one list.
bool s_recordLookups = false;
bool s_lookupsPaused = false;
std::vector<std::string> s_lookups;
}  // namespace

HF_STATIC_RESET(stringTableLookups) {
    s_recordLookups = false;
    s_lookupsPaused = false;
    s_lookups.clear();
}

// Returns the previous state so that a caller can put it back, which keeps nested pauses from
// ending an outer one early.
bool StringTable::PauseLookups(bool paused) {
    const bool was = s_lookupsPaused;
    s_lookupsPaused = paused;
    return was;
}

void StringTable::RecordLookups(bool on) {
    s_recordLookups = on;
    if (!on) s_lookups.clear();
}

std::vector<std::string> StringTable::TakeLookups() {
    std::vector<std::string> taken;
    // The swap empties the list without touching the recording switch, so recording goes on and
    // room under the limit is free again.
    taken.swap(s_lookups);
    return taken;
}

std::string StringTable::KeyOf(std::string_view id) {
    return lookupKey(id);
}

std::string StringTable::Translate(std::string_view id) const {
    const std::string key = lookupKey(id);
    // Recorded before the search, so ids without a text are listed too. The limit bounds memory
    // when nobody takes the list; further lookups are then dropped, and repeated ids count each
    // time.
    if (s_recordLookups && !s_lookupsPaused && !key.empty() && s_lookups.size() < 4096)
        s_lookups.push_back(key);
    if (!key.empty()) {
        auto it = _string_id_dictionary.find(key);
        if (it != _string_id_dictionary.end()) return it->second;
    }
    // Returns the id as the caller wrote it, not the trimmed upper-case key.
    return std::string(id);
}

// Uses the same key as Translate but records nothing, so probing for ids does not show up among
// the lookups.
bool StringTable::ContainsTranslation(std::string_view id) const {
    return _string_id_dictionary.count(lookupKey(id)) != 0;
}

std::string StringTable::GetConvertedName(std::string_view id) {
    // Does not trim, unlike KeyOf, so surrounding spaces stay in the result.
    return upperAscii(id);
}

std::string StringTable::TranslateWithParameter(std::string_view id, const hf::FormatArg& argument) const {
    std::string format = Translate(id);
    hf::FormatResult result = hf::formatComposite(format, std::span<const hf::FormatArg>(&argument, 1));
    // A translation with a broken placeholder must not take down the screen: the failure is logged
    // and the text is returned with its placeholders unfilled.
    if (result) return std::move(result.text);
    Log::warning("Exception while formatting string id: " + std::string(id) + ", format string: " + format +
                 ", parameter: " + hf::formatValue(argument, "").text);
    return format;
}

// ---- language choice

std::string_view StringTable::GetBaseLanguage(std::string_view text) {
    // "es-MX" gives "es". Without a hyphen, find returns npos and the whole text is kept.
    return text.substr(0, text.find('-'));
}

// Used when the engine does not know the system language. A device text of "fr" matches a
// definition with cultureID "fr-FR"; the first match in list order wins.
int StringTable::GetUnknownLangauge() const {
    const std::string device = hf::deviceLanguageText();
    for (std::size_t i = 0; i < languageDefinitions.size(); ++i) {
        const LanguageDefinitons& d = languageDefinitions[i];
        if (device == GetBaseLanguage(d.tavlinLanguageOverride) || device == GetBaseLanguage(d.cultureID))
            return static_cast<int>(i);
    }
    return -1;
}

int StringTable::GetKnownLangauge(SystemLanguage language) const {
    const bool spanish = language == SystemLanguage::Spanish;
    // One system language value covers all Spanish regions, so the device text is read to tell
    // them apart; other languages do not need it.
    const std::string device = spanish ? hf::deviceLanguageText() : std::string();
    const bool spainDevice = device == "es-ES" || device == "es";
    for (std::size_t i = 0; i < languageDefinitions.size(); ++i) {
        const LanguageDefinitons& d = languageDefinitions[i];
        if (d.systemLangauge != language) continue;
        if (spanish) {
            // Spain's table serves Spain (and a bare "es"); every other Spanish table the rest.
            if ((d.cultureID == "es-ES") != spainDevice) continue;
        } else {
            Log::info("STRING TABLE: SET LANGUAGE TO" + d.cultureID);
        }
        return static_cast<int>(i);
    }
    return -1;
}

int StringTable::GetLanguageDefinition(SystemLanguage language) const {
    const int found = language == SystemLanguage::Unknown ? GetUnknownLangauge() : GetKnownLangauge(language);
    if (found >= 0) return found;
    // An unmatched language falls back to the first definition, so the order of the list decides
    // the default. -1 means only that the list is empty.
    return languageDefinitions.empty() ? -1 : 0;
}

// Clearing first keeps texts of the previous language from showing through. The result of the load
// is not checked: if it fails, the language still changes and translations return their ids.
void StringTable::MakeCurrent(int index, const LanguageDefinitons& definition) {
    _string_id_dictionary.clear();
    current_ = definition;
    currentIndex_ = index;
    LoadStringTable(baseStringTableName + current_.stringtableName);
}

void StringTable::SetLanguage(SystemLanguage language) {
    Log::info("STRING TABLE: current system langugage: " + engine::name(language));
    // MakeCurrent clears as well, but the branch without definitions returns before reaching it.
    _string_id_dictionary.clear();
    const int index = GetLanguageDefinition(language);
    if (index < 0) {
        // Nothing to choose from: keep a neutral English definition with no table.
        Log::error("STRING TABLE: no language definitions");
        current_ = LanguageDefinitons{SystemLanguage::English, "", std::string(kFallbackCulture), ""};
        currentIndex_ = -1;
        return;
    }
    MakeCurrent(index, languageDefinitions[static_cast<std::size_t>(index)]);
}

// The caller must pass a valid index, as the assert is compiled out when NDEBUG is defined.
void StringTable::SetLanguage(int index) {
    assert(index >= 0 && static_cast<std::size_t>(index) < languageDefinitions.size() &&
           "language index out of range");
    MakeCurrent(index, languageDefinitions[static_cast<std::size_t>(index)]);
}

void StringTable::SetLanguageByLanguageDefinition(const LanguageDefinitons& definition) {
    int index = -1;
    const LanguageDefinitons* first = languageDefinitions.data();
    // The index is recovered from the address, so only a reference into languageDefinitions gets
    // one. A separate copy with equal contents is loaded too, but with index -1.
    if (&definition >= first && &definition < first + languageDefinitions.size())
        index = static_cast<int>(&definition - first);
    // Copy before clearing: the definition may live in the array.
    const LanguageDefinitons chosen = definition;
    MakeCurrent(index, chosen);
}

void StringTable::ToggleLanguage() {
    if (languageDefinitions.empty()) return;
    const int count = static_cast<int>(languageDefinitions.size());
    // With three definitions index 2 wraps to 0. Without a current index the step goes to 1, as if
    // the first were current; with a single definition 1 % 1 gives 0.
    const int next = currentIndex_ >= 0 ? (currentIndex_ + 1) % count : 1 % count;
    MakeCurrent(next, languageDefinitions[static_cast<std::size_t>(next)]);
}

// False means only that nothing is stored. An unknown stored value also returns true, which keeps
// Init from replacing the English choice with the system language.
bool StringTable::LoadLocalLanguageSettings() {
    if (!PlayerProfile::HasLocalKey(PlayerProfile::LocalId::LANGUAGE)) return false;
    const std::string stored = PlayerProfile::GetLocalString(PlayerProfile::LocalId::LANGUAGE);
    for (std::size_t i = 0; i < languageDefinitions.size(); ++i) {
        if (languageDefinitions[i].cultureID == stored) {
            MakeCurrent(static_cast<int>(i), languageDefinitions[i]);
            return true;
        }
    }
    // A stored language this build does not ship (an older or damaged profile) reads as English.
    Log::warning("STRING TABLE: unknown stored language " + stored + ", using English");
    SetLanguage(engine::SystemLanguage::English);
    return true;
}

void StringTable::SaveLanguageSettings() const {
    // Stored as the cultureID because LoadLocalLanguageSettings compares with that, letter case
    // included; the index could shift when the list changes.
    PlayerProfile::SetLocalString(PlayerProfile::LocalId::LANGUAGE, current_.cultureID);
    // Written through at once, so the choice survives the app being closed before the next save.
    PlayerProfile::SaveToDevice();
}

std::string StringTable::GetLocalLanguageShortCode() const {
    // Counted in UTF-16 units, so "en-US" gives "en"; a cultureID shorter than two units is
    // returned whole.
    const std::u16string units = hf::utf8ToUtf16(current_.cultureID);
    return hf::utf16ToUtf8(std::u16string_view(units).substr(0, 2));
}

// ---- table files

bool StringTable::IsValidPlatform(std::string_view platform) {
    // An entry with an empty platform applies everywhere. The search is for a part of the text, so
    // a value naming several platforms passes if ANDROID is among them.
    return platform.empty() || platform.find("ANDROID") != std::string_view::npos;
}

// On failure the dictionary stays as it was; emptying it beforehand is up to the caller.
bool StringTable::LoadStringTable(std::string_view resourcePath) {
    Log::info("Loading string table: " + std::string(resourcePath));
    auto text = engine::Resources::loadText(resourcePath);
    if (!text) {
        Log::error("String table does not exist!");
        return false;
    }
    return LoadStringTableFromText(*text);
}

bool StringTable::LoadStringTableFromText(std::string_view xml) {
    // Entries are added to what the dictionary already holds, and equal names are overwritten. The
    // count logged below is therefore the total, not the number just read.
    if (!ReadTable(xml, _string_id_dictionary)) return false;
    Log::info("Loaded " + std::to_string(_string_id_dictionary.size()) + " entries from the string table.");
    return true;
}

bool StringTable::MergePrefixedEntries(std::string_view xml, std::string_view idPrefix, int& skipped) {
    skipped = 0;
    // Read into a separate map so that each entry can be checked before it reaches the live
    // dictionary, and malformed XML changes nothing there.
    std::unordered_map<std::string, std::string> read;
    if (!ReadTable(xml, read)) return false;
    for (auto& [name, value] : read) {
        // Compared and kept as lookups see it, so " brand_x" cannot slip past as another id.
        std::string key = KeyOf(name);
        // The key is already in upper case, so idPrefix has to be given in upper case too. Merged
        // entries replace existing ones with the same key.
        if (!key.empty() && key.starts_with(idPrefix))
            _string_id_dictionary[std::move(key)] = std::move(value);
        else
            ++skipped;
    }
    return true;
}

// Nothing is written to the map before the document has parsed and a "strings" node is found.
// Faulty single entries are skipped, so true does not mean that something was read.
bool StringTable::ReadTable(std::string_view xml, std::unordered_map<std::string, std::string>& into) {
    pugi::xml_document doc;
    // Standard character references only: no document type, no custom entities. White space
    // inside a name or value is kept as written.
    const unsigned options = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_doctype;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), options, pugi::encoding_utf8);
    if (!parsed) {
        Log::error(std::string("String table is not well-formed XML: ") + parsed.description());
        return false;
    }
    std::vector<pugi::xml_node> roots;
    XMLHelpers::CollectElements(doc, "strings", roots);
    if (roots.empty()) {
        Log::error("No 'strings' node in the file!");
        return false;
    }
    // Reported but not fatal: the first node is used and the others are ignored.
    if (roots.size() > 1) Log::error("More than one 'strings' node in the file!");

    std::vector<pugi::xml_node> entries;
    XMLHelpers::CollectElements(roots.front(), "entry", entries);
    for (const pugi::xml_node& entry : entries) {
        const pugi::xml_node platform = entry.child("platform");
        const pugi::xml_node name = entry.child("name");
        const pugi::xml_node value = entry.child("value");
        if (!platform || !name || !value) {
            Log::warning("Skipping a string table entry without platform, name or value at offset " +
                         std::to_string(entry.offset_debug()));
            continue;
        }
        if (!IsValidPlatform(XMLHelpers::InnerText(platform))) continue;
        // A later entry with the same name replaces an earlier one. The name is kept as InnerText
        // returns it, without lookupKey.
        into[XMLHelpers::InnerText(name)] = XMLHelpers::InnerText(value);
    }
    return true;
}

// ---- numbers and timers

std::string StringTable::FormatInterger(std::int32_t number, std::string_view cultureName) {
    const hf::Culture* culture = hf::findCulture(cultureName);
    if (!culture) {
        Log::error("Invalid cultural ID:" + std::string(cultureName));
        // Dereferenced below without another check, so the fallback culture must stay in the
        // culture table.
        culture = hf::findCulture(kFallbackCulture);
    }
    const hf::FormatArg argument(number);
    hf::FormatResult result =
        hf::formatComposite("{0:N00}", std::span<const hf::FormatArg>(&argument, 1), culture->numberFormat);
    // Plain spaces replace the no-break ones of the culture data: 1234567 in fr-FR becomes "1 234
    // 567".
    return replaceAll(std::move(result.text), "\u00a0", " ");
}

std::string StringTable::FormatInterger(std::int32_t number) const {
    return FormatInterger(number, current_.cultureID);
}

std::string StringTable::FormatCurrency(std::int32_t number) const {
    // Adds no currency symbol; it only turns points into commas, so 1234567 in de-DE reads
    // "1,234,567". Groups parted by spaces stay as they are.
    return replaceAll(FormatInterger(number), ".", ",");
}

std::string StringTable::GetLocalIntergerSpacingCharacter() const {
    // Reads the separator off a sample: in en-US 1000 gives "1,000", whose second unit is the
    // comma. Four units mean plain "1000", a culture without grouping, and give an empty text.
    const std::u16string units = hf::utf8ToUtf16(FormatInterger(1000));
    if (units.size() == 4 || units.size() < 2) return {};
    return hf::utf16ToUtf8(std::u16string_view(units).substr(1, 1));
}

std::string StringTable::FormatTimer(TimeSpan span, int numItemsToDisplay) const {
    // A tick is 100 nanoseconds, hence ten million to the second. 8 days and 3 hours split into 1
    // week, 1 day and 3 hours, since 195 hours % 24 is 3.
    const std::int64_t ticks = span.count();
    constexpr std::int64_t kSecond = 10'000'000, kMinute = 60 * kSecond, kHour = 60 * kMinute,
                           kDay = 24 * kHour;
    const std::int64_t days = ticks / kDay;
    const TimeEntry entries[] = {
        {this, "TXT_WEEK_TIMER_FORMAT", static_cast<std::int32_t>(days / 7)},
        {this, "TXT_DAY_TIMER_FORMAT", static_cast<std::int32_t>(days % 7)},
        {this, "TXT_HOUR_TIMER_FORMAT", static_cast<std::int32_t>(ticks / kHour % 24)},
        {this, "TXT_MINUTE_TIMER_FORMAT", static_cast<std::int32_t>(ticks / kMinute % 60)},
        {this, "TXT_SECOND_TIMER_FORMAT", static_cast<std::int32_t>(ticks / kSecond % 60)},
    };
    std::string out;
    bool started = false;
    for (const TimeEntry& entry : entries) {
        // Only leading entries are dropped. Once one has been written, the following ones appear
        // even when not valid, so no unit goes missing in the middle.
        if (!entry.IsValid() && !started) continue;
        out += entry.GetText();
        // Tested before the space is added, so a text cut off here does not end in one. A count of
        // 0 or less never reaches 1 and so sets no limit.
        if (numItemsToDisplay == 1) break;
        out += ' ';
        --numItemsToDisplay;
        started = true;
    }
    return out;
}
