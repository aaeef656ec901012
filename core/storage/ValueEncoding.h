#pragma once
// Binary form of values inside journal records, and the 7-bit varint of counts and lengths.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/storage/Value.h"

namespace Tavlin::Core::Storage {

inline constexpr uint8_t TextFieldMarker = 0x24;   // '$'
inline constexpr uint8_t TypedFieldMarker = 0x25;  // '%'

struct BinaryReaderExtensions {
    // Seven bits per byte, lowest group first, of value taken as unsigned; returns the bytes written (1 to
    // 5).
    static int WriteCompressedInt32(std::vector<uint8_t>& writer, int32_t value);

    // Reads up to 5 bytes through reader.ReadByte(uint8_t&) -> bool. Bits above bit 31 are dropped;
    // 5 bytes that all have bit 7 set give 0, and so does input that ends first (then *ended is set).
    template <class Reader>
    static int32_t ReadCompressedInt32(Reader& reader, bool* ended = nullptr) {
        uint32_t result = 0;
        for (int i = 0; i < 5; ++i) {
            uint8_t b = 0;
            if (!reader.ReadByte(b)) {
                if (ended) *ended = true;
                return 0;
            }
            result |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) return static_cast<int32_t>(result);
        }
        return 0;
    }
};

// The signed 64-bit binary form of a date-time: ticks in bits 0 to 61, bit 62 for UTC, bit 63
// for local (then the ticks are those of the same instant in UTC).
int64_t DateTimeToBinary(const DateTime& value, const ITimeZone& zone);
// None when the ticks are out of range.
std::optional<DateTime> DateTimeFromBinary(int64_t binary, const ITimeZone& zone);

// Appends a text field: marker, varint byte length, UTF-8 bytes.
void WriteTextField(std::string_view text, std::vector<uint8_t>& out);
// Appends a value's field: a text field for text, a typed field (marker, varint length, type
// code, payload) for every other kind. False, with nothing appended, when the value cannot be
// encoded (missing text, half of a surrogate pair).
bool WriteValueField(const Value& value, const ITimeZone& zone, std::vector<uint8_t>& out);

enum class DecodeStatus { Ok, Empty, UnknownTypeCode, TooShort, BadPayload };

struct DecodeResult {
    DecodeStatus status = DecodeStatus::Ok;
    std::optional<Value> value;
};

// Decodes the bytes of a typed field (type code, then payload). Bytes after the payload are
// ignored; a Byte payload gives an Int16 value; code 18 takes the rest as text.
DecodeResult DecodeTypedField(std::span<const uint8_t> bytes, const ITimeZone& zone);

const char* DecodeStatusText(DecodeStatus status);

}  // namespace Tavlin::Core::Storage
