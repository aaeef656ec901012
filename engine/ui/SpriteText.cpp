/*
 * Finds inline colour tags in label text, and strips, measures or splits the text around them.
 * StripColorTags, GetWidth and colorRuns walk the string in the same way: they ask colorTagAt at
 * the current byte, skip the whole tag if one starts there, and otherwise consume a single byte,
 * so they agree on what counts as a tag. The font advances and the wake event are shared by all
 * labels, and the static reset empties both.
 */
#include "engine/ui/SpriteText.h"

#include <algorithm>
#include <map>

#include "engine/StaticRegistry.h"

namespace engine {
namespace {
Event<SpriteText&> s_woke;
// The transparent comparator lets FontAdvance look up a string_view without building a
// std::string.
std::map<std::string, float, std::less<>> s_advances;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of a colour tag at i ("[#" then 6 or 8 hex digits then "]"), 0 when none; the colour
// goes to out.
std::size_t colorTagAt(std::string_view s, std::size_t i, Color* out) {
    if (i + 2 >= s.size() || s[i] != '[' || s[i + 1] != '#') return 0;
    std::size_t j = i + 2;
    while (j < s.size() && hexDigit(s[j]) >= 0) ++j;
    const std::size_t digits = j - (i + 2);
    // A malformed tag, with seven digits or no closing bracket, gives 0 and so stays in the text
    // as ordinary characters. For "[#ff0000]" digits is 6 and the result is 9.
    if (j >= s.size() || s[j] != ']' || (digits != 6 && digits != 8)) return 0;
    if (out) {
        // Alpha starts at 1, so a six-digit tag is opaque. A pair such as "80" becomes 128 / 255,
        // about 0.502.
        float v[4] = {1, 1, 1, 1};
        for (std::size_t k = 0; k < digits / 2; ++k)
            v[k] = float(hexDigit(s[i + 2 + 2 * k]) * 16 + hexDigit(s[i + 3 + 2 * k])) / 255.0f;
        *out = Color{v[0], v[1], v[2], v[3]};
    }
    return j + 1 - i;
}

// Characters, not bytes: continuation bytes of UTF-8 take no width.
bool startsCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}
}  // namespace

HF_STATIC_RESET(spriteTextWoke) {
    s_woke.clear();
    s_advances.clear();
}

Event<SpriteText&>& SpriteText::Woke() {
    return s_woke;
}

void SpriteText::awake() {
    // Set before the event is raised, so listeners already see finishedWaking() as true.
    finishedWaking_ = true;
    s_woke.invoke(*this);
}

std::string SpriteText::StripColorTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (std::size_t n = colorTagAt(text, i, nullptr)) {
            i += n;
            continue;
        }
        out.push_back(text[i++]);
    }
    return out;
}

void SpriteText::SetFontAdvance(std::string_view font, float advance) {
    s_advances.insert_or_assign(std::string(font), advance);
}

float SpriteText::FontAdvance(std::string_view font) {
    auto it = s_advances.find(font);
    return it == s_advances.end() ? 0.5f : it->second;
}

float SpriteText::GetWidth(std::string_view text) const {
    std::size_t widest = 0, line = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (std::size_t n = colorTagAt(text, i, nullptr)) {
            i += n;
            continue;
        }
        if (text[i] == '\n') {
            widest = std::max(widest, line);
            line = 0;
        } else if (startsCharacter(text[i])) {
            ++line;
        }
        ++i;
    }
    // The last line has no newline to close it, so it is compared here. "ab\nabc" at size 2,
    // spacing 1 and an unset advance gives 3 * 2 * 1 * 0.5 = 3.
    widest = std::max(widest, line);
    return float(widest) * characterSize * characterSpacing * FontAdvance(fontName);
}

std::vector<SpriteText::ColorRun> SpriteText::colorRuns() const {
    // Starting with one run in the label's own colour means the result is never empty, even for
    // empty text.
    std::vector<ColorRun> runs{{color_, {}}};
    for (std::size_t i = 0; i < text_.size();) {
        Color c;
        if (std::size_t n = colorTagAt(text_, i, &c)) {
            // A tag at the start, or right after another tag, recolours the run that is still
            // empty, so no empty run is left in between.
            if (runs.back().text.empty())
                runs.back().color = c;
            else
                runs.push_back({c, {}});
            i += n;
            continue;
        }
        runs.back().text.push_back(text_[i++]);
    }
    // A tag at the very end opens a run that gets no characters; it is dropped here.
    if (runs.size() > 1 && runs.back().text.empty()) runs.pop_back();
    return runs;
}

}  // namespace engine
