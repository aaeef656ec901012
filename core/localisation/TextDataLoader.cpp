/*
 * Reads the credits lines of one language from an XML text resource. Choosing a language builds a
 * resource name, loads that text and parses it, and the constructor already does this once.
 * Parsing filters the entries by their tags against SelectTags, turns each remaining one into a
 * styled line and swaps the finished list in at the end. A text that cannot be loaded or parsed
 * leaves the previous list in place, while a single bad entry is just left out.
 */
#include "core/localisation/TextDataLoader.h"

#include <pugixml.hpp>

#include "core/data/XMLHelpers.h"
#include "core/util/Number.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace {

using engine::Log;

// One credits line; nothing when an element is missing or a number does not read.
std::optional<TextDataLoader::TextEntry> readEntry(const pugi::xml_node& entry) {
    // Gives nothing for a missing element, which keeps it apart from one that is present but
    // empty.
    auto field = [&](const char* name) -> std::optional<std::string> {
        pugi::xml_node n = entry.child(name);
        if (!n) return std::nullopt;
        return XMLHelpers::InnerText(n);
    };
    // Nothing for a missing element as well as for text that is no number, so the caller needs one
    // check for both.
    auto number = [&](const char* name) -> std::optional<float> {
        auto text = field(name);
        if (!text) return std::nullopt;
        return hf::parseFloat(*text);
    };
    TextDataLoader::TextEntry e;
    auto text = field("text_string");
    auto font = field("font_name");
    auto colourText = field("colour");
    auto icon = field("icon_pre_fix_name");
    auto scale = number("text_scale");
    auto prefixHd = number("spacing_prefix_hd");
    auto suffixHd = number("spacing_suffix_hd");
    auto prefixSd = number("spacing_prefix_sd");
    auto suffixSd = number("spacing_suffix_sd");
    // All nine elements are required. One that is absent drops the whole line rather than falling
    // back to the defaults of TextEntry.
    if (!text || !font || !colourText || !icon || !scale || !prefixHd || !suffixHd || !prefixSd || !suffixSd)
        return std::nullopt;
    auto colour = TextDataLoader::ConvertStringToColour(*colourText);
    if (!colour) return std::nullopt;
    e.textString = std::move(*text);
    e.fontName = std::move(*font);
    e.colour = *colour;
    e.textScale = *scale;
    e.IconPreFixName = std::move(*icon);
    e.spacing_prefix_hd = *prefixHd;
    e.spacing_suffix_hd = *suffixHd;
    e.spacing_prefix_sd = *prefixSd;
    e.spacing_suffix_sd = *suffixSd;
    return e;
}

}  // namespace

// SelectTags is filled before the body runs, because the load in SetLanguage already filters by
// it. Changing the tags later has no effect until the next load. A failed load shows only in the
// log and as an empty TextEntries.
TextDataLoader::TextDataLoader(std::string prefix, std::string name, bool translated)
    : fileNamePrefix(std::move(prefix)), fileName(std::move(name)), SelectTags{"GOOGLE_PLAY"} {
    SetLanguage(translated ? engine::AppInfo::current().systemLanguage : engine::SystemLanguage::English);
}

std::string_view TextDataLoader::LanguageWord(engine::SystemLanguage language) {
    using engine::SystemLanguage;
    switch (language) {
        case SystemLanguage::French:
            return "french";
        case SystemLanguage::German:
            return "german";
        case SystemLanguage::Italian:
            return "italian";
        case SystemLanguage::Portuguese:
            return "portuguese";
        case SystemLanguage::Spanish:
            return "spanish";
        default:
            return "english";
    }
}

// Prefix "Text/credits" and name "main" in French give "Text/credits_french_main".
std::string TextDataLoader::GetTextDataFileName(engine::SystemLanguage language) const {
    std::string out = fileNamePrefix;
    out += '_';
    out += LanguageWord(language);
    out += '_';
    out += fileName;
    return out;
}

void TextDataLoader::SetLanguage(engine::SystemLanguage language) {
    LoadTextData(GetTextDataFileName(language));
}

bool TextDataLoader::LoadTextData(std::string_view path) {
    Log::info(std::string("Loading credits data: ") + std::string(path));
    auto text = engine::Resources::loadText(path);
    if (!text) {
        Log::error("Credits data does not exist!");
        return false;
    }
    return ParseTextData(*text);
}

bool TextDataLoader::ParseTextData(std::string_view xml) {
    pugi::xml_document doc;
    // Standard character references only: no document type, no custom entities.
    const pugi::xml_parse_result parsed = doc.load_buffer(
        xml.data(), xml.size(), pugi::parse_default & ~pugi::parse_doctype, pugi::encoding_utf8);
    if (!parsed) {
        Log::error(std::string("Credits data is not well-formed XML: ") + parsed.description());
        return false;
    }
    std::vector<pugi::xml_node> roots;
    XMLHelpers::CollectElements(doc, "credits_text_data_entries", roots);
    if (roots.empty()) {
        Log::error("No 'credits text entry' node in the file!");
        return false;
    }
    // Reported but not fatal: the first root is read and the others are ignored.
    if (roots.size() > 1) Log::error("More than one 'credits text entry'' node in the file!");

    std::vector<pugi::xml_node> entries;
    XMLHelpers::CollectElements(roots.front(), "entry", entries);
    // Collected apart from TextEntries, so the list in use stays whole until the new one is
    // complete.
    std::vector<TextEntry> loaded;
    for (const pugi::xml_node& entry : entries) {
        // An entry without a tags element is kept. One whose tags match none of SelectTags is
        // passed over without a log line, as that is normal filtering.
        if (pugi::xml_node tags = entry.child("tags"); tags && !HasTag(XMLHelpers::InnerText(tags))) continue;
        auto e = readEntry(entry);
        if (!e) {
            Log::warning("Skipping a malformed credits entry at offset " +
                         std::to_string(entry.offset_debug()));
            continue;
        }
        loaded.push_back(std::move(*e));
    }
    // A well-formed file with no usable entry also arrives here, so the list can become empty
    // while the result is true.
    TextEntries = std::move(loaded);
    return true;
}

// Compares whole pieces with case: "IOS GOOGLE_PLAY" splits into "IOS" and "GOOGLE_PLAY", and the
// second matches the default tag. A longer word that merely contains a tag does not match.
bool TextDataLoader::HasTag(std::string_view tags) const {
    if (tags.empty()) return true;
    std::size_t start = 0;
    while (start <= tags.size()) {
        std::size_t end = tags.find(' ', start);
        if (end == std::string_view::npos) end = tags.size();
        const std::string_view piece = tags.substr(start, end - start);
        for (const std::string& selected : SelectTags)
            if (piece == selected) return true;
        // Steps past the blank. After the last piece this is size + 1, which ends the loop.
        start = end + 1;
    }
    return false;
}

std::optional<std::vector<float>> TextDataLoader::GetArrayEntries(std::string_view text, int count) {
    std::vector<float> out;
    std::size_t start = 0;
    for (int i = 0; i < count; ++i) {
        // Start passes the size only once the last item is used up. "1,1,1" asked for four ends at
        // 5, so start is 6 and the result is nothing, whereas "1,1,1," has an empty fourth item
        // that reads 0. Items beyond the count are ignored.
        if (start > text.size()) return std::nullopt;
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        if (piece.empty()) {
            out.push_back(0.0f);
        } else if (auto v = hf::parseFloat(piece)) {
            out.push_back(*v);
        } else {
            return std::nullopt;
        }
        start = end + 1;
    }
    return out;
}

std::optional<engine::Color> TextDataLoader::ConvertStringToColour(std::string_view text) {
    auto v = GetArrayEntries(text, 4);
    if (!v) return std::nullopt;
    return engine::Color{(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
}

std::optional<engine::Vec4> TextDataLoader::ConvertStringToVector4(std::string_view text) {
    auto v = GetArrayEntries(text, 4);
    if (!v) return std::nullopt;
    return engine::Vec4((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
}
