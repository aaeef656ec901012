/*
 * Maps a system language to an HTTP Accept-Language text and to a short language code, both from
 * one fixed table. The header lookup finds the row, or the Unknown row when the language has none,
 * and the code lookup cuts its answer out of that same text. A row's first item therefore serves
 * two purposes and must stay a plain code without a weight. The returned views point into string
 * literals, so callers may keep them.
 */
#include "core/localisation/SystemLanguageHeaderMappings.h"

#include <map>

namespace Tavlin::Core {
namespace {

using engine::SystemLanguage;

// Shared by English and Unknown. English is already first here, so the "en;q=0.7" step of the
// other rows is not needed.
constexpr std::string_view kEnglishHeader = "en,*;q=0.5";

// An item without a q value weighs 1, so a server tries the row's own language first, then English
// at 0.7, then anything at 0.5.
const std::map<SystemLanguage, std::string_view>& headers() {
    // Built on the first call and then kept, so it does not depend on the order in which other
    // static objects are initialised.
    static const std::map<SystemLanguage, std::string_view> table = {
        {SystemLanguage::Afrikaans, "af,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Arabic, "ar,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Basque, "eu,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Belarusian, "be,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Bulgarian, "bg,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Catalan, "ca,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Chinese, "zh-CN,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Czech, "cs,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Danish, "da,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Dutch, "nl,en;q=0.7,*;q=0.5"},
        {SystemLanguage::English, kEnglishHeader},
        {SystemLanguage::Estonian, "et,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Faroese, "fo,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Finnish, "fi,en;q=0.7,*;q=0.5"},
        {SystemLanguage::French, "fr,en;q=0.7,*;q=0.5"},
        {SystemLanguage::German, "de,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Greek, "el,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Hebrew, "he,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Hungarian, "hu,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Icelandic, "is,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Indonesian, "id,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Italian, "it,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Japanese, "ja,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Korean, "ko,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Latvian, "lv,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Lithuanian, "lt,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Norwegian, "no,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Polish, "pl,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Portuguese, "pt,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Romanian, "ro,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Russian, "ru,en;q=0.7,*;q=0.5"},
        {SystemLanguage::SerboCroatian, "sh,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Slovak, "sk,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Slovenian, "sl,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Spanish, "es,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Swedish, "sv,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Thai, "th,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Turkish, "tr,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Ukrainian, "uk,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Vietnamese, "vi,en;q=0.7,*;q=0.5"},
        {SystemLanguage::ChineseSimplified, "zh-CN,en;q=0.7,*;q=0.5"},
        {SystemLanguage::ChineseTraditional, "zh-TW,en;q=0.7,*;q=0.5"},
        {SystemLanguage::Unknown, kEnglishHeader},
    };
    return table;
}

}  // namespace

std::string_view SystemLanguageHeaderMappings::GetHeaderStringFromSystemLanguage(SystemLanguage language) {
    const auto& table = headers();
    auto it = table.find(language);
    // The result of this second find is used unchecked, so the Unknown row must stay in the table.
    if (it == table.end()) it = table.find(SystemLanguage::Unknown);
    return it->second;
}

std::string_view SystemLanguageHeaderMappings::GetCodeFromSystemLanguage(SystemLanguage language) {
    std::string_view header = GetHeaderStringFromSystemLanguage(language);
    // For "zh-TW,en;q=0.7,*;q=0.5" the comma is at 5, which gives "zh-TW". A text without a comma
    // would come back whole, as find then gives npos.
    return header.substr(0, header.find(','));
}

}  // namespace Tavlin::Core
