#pragma once
// Stored text of the profile tables: written by the system's compact JSON writer, read back with
// every number as a 64-bit float.
#include <memory>
#include <string>
#include <string_view>

#include "core/profile/ProfileTable.h"
#include "core/util/Variant.h"

// The table of a stored text, or null when the text is not one well-formed JSON object (nesting
// deeper than kMaxProfileDepth counts as malformed).
inline constexpr int kMaxProfileDepth = 64;
std::shared_ptr<ProfileTable> readProfileTable(std::string_view text);

std::string writeProfileJson(const hf::Variant& value);
std::string writeProfileTable(const ProfileTable& table);

// A copy for log lines and dumps: "GUID" and every token-like entry become "<redacted>". An entry
// is token-like when its key names a token, secret, password, session id or auth value, or when its
// text looks like a random credential (20 or more letters, digits and -_.=+/ with both letters
// and digits, no blanks).
hf::VariantDict redactedForLog(const hf::VariantDict& table);
bool looksLikeToken(std::string_view text);
