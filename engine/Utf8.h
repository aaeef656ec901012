#pragma once
// The one UTF-8 check of the program.
#include <string_view>

namespace engine {

// Well-formed UTF-8: no stray or missing continuation bytes, overlong forms, surrogates or values
// past U+10FFFF.
bool isValidUtf8(std::string_view text);

}  // namespace engine
