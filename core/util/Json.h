#pragma once
// The system's own JSON writer and reader over hf::Variant.
//
// Writing is compact by default: no white space, every character outside the codes 32 to 126
// escaped as \u and four lower-case hex digits (characters above U+FFFF as a surrogate pair),
// integers in plain decimal, doubles in shortest round-trip text. A non-finite double is
// written as 0 (and logged once per call).
//
// Reading is lenient: malformed text gives null, or a structure with null in place of the
// malformed object or array; text after the first complete value is ignored; nothing is
// reported. A number word with '.', 'e' or 'E' reads as a double, any other as a 64-bit
// integer (a word that does not parse reads as 0 of that kind; an integer too large for 64
// bits reads as a double). Nesting deeper than Parser::kMaxDepth gives null.
#include <string>
#include <string_view>

#include "core/util/Variant.h"

namespace Tavlin::Core {

class Json {
  public:
    static std::string Serialize(const hf::Variant& value, bool applyFormatting = false,
                                 bool disableCharacterReEncoding = false);
    static hf::Variant Deserialize(std::string_view text);
    // A null text gives null.
    static hf::Variant Deserialize(const char* text);
    // With everyNumberAsDouble every number word reads as a double (a word that does not parse as 0.0).
    static hf::Variant Deserialize(std::string_view text, bool everyNumberAsDouble);

    class Parser {
      public:
        // NULL is a macro in C++, hence NULL_.
        enum class TOKEN {
            NONE,
            CURLY_OPEN,
            CURLY_CLOSE,
            SQUARED_OPEN,
            SQUARED_CLOSE,
            COLON,
            COMMA,
            STRING,
            NUMBER,
            TRUE,
            FALSE,
            NULL_
        };
        static constexpr std::string_view WORD_BREAK = "{}[],:\"";
        static constexpr int kMaxDepth = 512;

        static hf::Variant Parse(std::string_view text, bool everyNumberAsDouble = false);
    };

    class Serializer {
      public:
        static std::string Serialize(const hf::Variant& value, bool applyFormatting,
                                     bool disableCharacterReEncoding);
        // Appends to `out` (lets callers reuse one buffer).
        static void SerializeTo(std::string& out, const hf::Variant& value, bool applyFormatting,
                                bool disableCharacterReEncoding);
    };
};

class JSON {
  public:
    static std::string Serialise(const hf::Variant& value, bool applyFormatting = false,
                                 bool disableCharacterReEncoding = false) {
        return Json::Serialize(value, applyFormatting, disableCharacterReEncoding);
    }
    static hf::Variant Deserialise(std::string_view text) { return Json::Deserialize(text); }
    static hf::Variant Deserialise(const char* text) { return Json::Deserialize(text); }
};

}  // namespace Tavlin::Core
