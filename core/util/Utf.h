#pragma once
// UTF-8 and UTF-16 conversions. Ill-formed input becomes U+FFFD, one per maximal ill-formed
// subsequence, so every result is well formed.
#include <cstddef>
#include <string>
#include <string_view>

namespace hf {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point at the start of `text` (not empty) and stores its byte length in
// `length`; an ill-formed start gives U+FFFD with the length of the bytes to skip.
char32_t decodeUtf8(std::string_view text, std::size_t& length);

// Appends a code point; a surrogate or a value above U+10FFFF appends U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);

std::u16string utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace hf
