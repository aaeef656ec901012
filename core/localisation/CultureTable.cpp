/*
 * Holds the culture data as compile-time rows and turns them into Culture objects the first time
 * findCulture is called. Lookups then walk that list in row order and compare whole names without
 * regard to ASCII letter case. The list is static and constant, so a returned pointer stays valid
 * until the program's static objects are destroyed.
 */
#include "core/localisation/CultureTable.h"

#include <vector>

namespace hf {
namespace {

// Takes two bytes in UTF-8, which is why separators are strings and not single characters.
constexpr const char* kNoBreakSpace = "\u00a0";
constexpr const char* kRightQuote = "\u2019";

// One culture as plain pointers to literals, which lets the whole table be constexpr; Culture
// holds std::string members and is filled from it later.
struct Row {
    const char* name;
    const char* decimal;
    const char* group;
    const char* currency;
    // Digits after the decimal separator in a currency amount: 0 for ja-JP, 2 for en-US.
    int currencyDigits;
};

// Separators as the platform's culture data gives them. Cultures whose digits are grouped
// other than by threes (en-IN, hi-IN) are left out on purpose.
constexpr Row kRows[] = {
    {"", ".", ",", "\u00a4", 2},
    {"en", ".", ",", "$", 2},
    {"en-US", ".", ",", "$", 2},
    {"en-GB", ".", ",", "\u00a3", 2},
    {"en-AU", ".", ",", "$", 2},
    {"en-CA", ".", ",", "$", 2},
    {"en-IE", ".", ",", "\u20ac", 2},
    {"en-NZ", ".", ",", "$", 2},
    {"en-ZA", ",", kNoBreakSpace, "R", 2},
    {"fr", ",", kNoBreakSpace, "\u20ac", 2},
    {"fr-FR", ",", kNoBreakSpace, "\u20ac", 2},
    {"fr-BE", ",", kNoBreakSpace, "\u20ac", 2},
    {"fr-CA", ",", kNoBreakSpace, "$", 2},
    {"fr-CH", ",", kRightQuote, "CHF", 2},
    {"de", ",", ".", "\u20ac", 2},
    {"de-DE", ",", ".", "\u20ac", 2},
    {"de-AT", ",", kNoBreakSpace, "\u20ac", 2},
    {"de-CH", ".", kRightQuote, "CHF", 2},
    {"it", ",", ".", "\u20ac", 2},
    {"it-IT", ",", ".", "\u20ac", 2},
    {"it-CH", ".", kRightQuote, "CHF", 2},
    {"es", ",", ".", "\u20ac", 2},
    {"es-ES", ",", ".", "\u20ac", 2},
    {"es-MX", ".", ",", "$", 2},
    {"es-US", ".", ",", "$", 2},
    {"es-AR", ",", ".", "$", 2},
    {"es-CO", ",", ".", "$", 2},
    {"es-CL", ",", ".", "$", 0},
    {"pt", ",", ".", "R$", 2},
    {"pt-BR", ",", ".", "R$", 2},
    {"pt-PT", ",", kNoBreakSpace, "\u20ac", 2},
    {"nl", ",", ".", "\u20ac", 2},
    {"nl-NL", ",", ".", "\u20ac", 2},
    {"nl-BE", ",", ".", "\u20ac", 2},
    {"ru", ",", kNoBreakSpace, "\u20bd", 2},
    {"ru-RU", ",", kNoBreakSpace, "\u20bd", 2},
    {"uk-UA", ",", kNoBreakSpace, "\u20b4", 2},
    {"pl-PL", ",", kNoBreakSpace, "z\u0142", 2},
    {"cs-CZ", ",", kNoBreakSpace, "K\u010d", 2},
    {"sk-SK", ",", kNoBreakSpace, "\u20ac", 2},
    {"hu-HU", ",", kNoBreakSpace, "Ft", 2},
    {"ro-RO", ",", ".", "RON", 2},
    {"bg-BG", ",", kNoBreakSpace, "\u043b\u0432.", 2},
    {"el-GR", ",", ".", "\u20ac", 2},
    {"tr-TR", ",", ".", "\u20ba", 2},
    {"sv-SE", ",", kNoBreakSpace, "kr", 2},
    {"da-DK", ",", ".", "kr.", 2},
    {"nb-NO", ",", kNoBreakSpace, "kr", 2},
    {"fi-FI", ",", kNoBreakSpace, "\u20ac", 2},
    {"ja-JP", ".", ",", "\u00a5", 0},
    {"ko-KR", ".", ",", "\u20a9", 0},
    {"zh-CN", ".", ",", "\u00a5", 2},
    {"zh-TW", ".", ",", "NT$", 2},
    {"th-TH", ".", ",", "\u0e3f", 2},
    {"vi-VN", ",", ".", "\u20ab", 0},
    {"id-ID", ",", ".", "Rp", 2},
};

// Unlike std::tolower this does not depend on the C locale, so culture names compare the same
// under every language setting.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The length check comes first because the loop uses one index for both texts.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

const std::vector<Culture>& cultures() {
    // A function-local static is built on first use, so a lookup made during the static
    // initialisation of another source file still finds a full table.
    static const std::vector<Culture> table = [] {
        std::vector<Culture> out;
        for (const Row& r : kRows) {
            Culture c;
            c.name = r.name;
            c.numberFormat.decimalSeparator = r.decimal;
            c.numberFormat.groupSeparator = r.group;
            c.numberFormat.currencySymbol = r.currency;
            c.numberFormat.currencyDecimalDigits = r.currencyDigits;
            out.push_back(std::move(c));
        }
        return out;
    }();
    return table;
}

}  // namespace

// There is no step from a region to its language: "de-LI" gives null although "de" is in the
// table, so the caller has to choose a fallback. The empty name matches the first row.
const Culture* findCulture(std::string_view name) {
    for (const Culture& c : cultures())
        if (sameName(c.name, name)) return &c;
    return nullptr;
}

}  // namespace hf
