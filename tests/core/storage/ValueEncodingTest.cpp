/*
 * Pins the binary form of stored values byte by byte, since journals already on disk depend on it.
 * Values are written as whole fields and compared with hex text, then decoded again from the part
 * after the field header. Hand-made bytes cover what the writer would not produce, and the
 * compressed integers are tested in both directions. Dates get separate checks because their
 * stored form depends on a time zone.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/storage/ValueEncoding.h"
#include "tests/core/storage/StorageTestSupport.h"

namespace Tavlin::Core::Storage {
namespace {

using Testing::Hex;

const FixedTimeZone kUtc(0);

// The byte source that ReadCompressedInt32 pulls from. It returns false at the end without moving,
// so pos tells exactly how many bytes were consumed.
struct SpanReader {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    bool ReadByte(uint8_t& b) {
        if (pos >= bytes.size()) return false;
        b = bytes[pos++];
        return true;
    }
};

// A typed field is 25, a length, a type code and a little-endian payload. The length counts the
// code too, so Int32 1 has length 5. Text is 24, a byte length and UTF-8, with no type code.
// Decimal 1.5 is stored as 15 with scale 1 in the next-to-last byte, and the minus sign sets 80 in
// the last.
TEST(ValueField, HasTheGoldenBytesAndReadsBack) {
    const std::pair<Value, const char*> cases[] = {
        {Value(true), "25 02 03 01"},
        {Value(false), "25 02 03 00"},
        {Value(u'A'), "25 02 04 41"},
        {Value(u'\u00E9'), "25 03 04 C3 A9"},
        {Value(u'\u20AC'), "25 04 04 E2 82 AC"},
        {Value(int8_t(-1)), "25 02 05 FF"},
        {Value(int16_t(-2)), "25 03 07 FE FF"},
        {Value(uint16_t(0x1234)), "25 03 08 34 12"},
        {Value(int32_t(1)), "25 05 09 01 00 00 00"},
        {Value(uint32_t(0xA1B2C3D4)), "25 05 0A D4 C3 B2 A1"},
        {Value(int64_t(1)), "25 09 0B 01 00 00 00 00 00 00 00"},
        {Value(uint64_t(0x0102030405060708)), "25 09 0C 08 07 06 05 04 03 02 01"},
        {Value(1.0f), "25 05 0D 00 00 80 3F"},
        {Value(1.0), "25 09 0E 00 00 00 00 00 00 F0 3F"},
        {Value(*Decimal::Parse("1.5")), "25 11 0F 0F 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00"},
        {Value(*Decimal::Parse("-1.5")), "25 11 0F 0F 00 00 00 00 00 00 00 00 00 00 00 00 00 01 80"},
        {Value(DateTime{1, DateTimeKind::Unspecified}), "25 09 10 01 00 00 00 00 00 00 00"},
        {Value(DateTime{1, DateTimeKind::Utc}), "25 09 10 01 00 00 00 00 00 00 40"},
        {Value(""), "24 00"},
        {Value("hi"), "24 02 68 69"},
    };
    for (const auto& [value, hex] : cases) {
        SCOPED_TRACE(hex);
        std::vector<uint8_t> field;
        ASSERT_TRUE(WriteValueField(value, kUtc, field));
        EXPECT_EQ(field, Hex(hex));
        if (field[0] == TypedFieldMarker) {
            // DecodeTypedField starts at the type code, so the marker and the one-byte length are
            // cut off. Text fields have no type code and are not read back here.
            DecodeResult back = DecodeTypedField(std::span(field).subspan(2), kUtc);
            ASSERT_EQ(back.status, DecodeStatus::Ok);
            EXPECT_TRUE(back.value->Equals(value)) << *back.value;
        }
    }
}

TEST(ValueField, RefusesValuesWithoutABinaryForm) {
    for (const Value& v : {Value(Text()), Value(char16_t(0xD83D))}) {
        std::vector<uint8_t> field;
        EXPECT_FALSE(WriteValueField(v, kUtc, field));
        // A refused value must leave no partial field behind in the buffer.
        EXPECT_TRUE(field.empty());
    }
}

TEST(ValueField, DecodesFromTheFieldBytesOnly) {
    struct Case {
        const char* bytes;
        DecodeStatus status;
        const char* value;  // "Kind text" when Ok
    };
    // Bytes after a complete payload are ignored, and any nonzero Boolean counts as true. Code 06
    // is a single unsigned byte that comes back as Int16, so FF is 255. The bad payloads are a
    // decimal scale of 29 (1D), ticks beyond the calendar, a cut-off UTF-8 sequence and an encoded
    // surrogate.
    const Case cases[] = {
        {"06 FF", DecodeStatus::Ok, "Int16 255"},
        {"03 02", DecodeStatus::Ok, "Boolean True"},
        {"09 01 00 00 00 FF FF", DecodeStatus::Ok, "Int32 1"},
        {"12 61 62", DecodeStatus::Ok, "String \"ab\""},
        {"04 41 42", DecodeStatus::Ok, "Char A"},
        {"", DecodeStatus::Empty, nullptr},
        {"09 01 00 00", DecodeStatus::TooShort, nullptr},
        {"0F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", DecodeStatus::TooShort, nullptr},
        {"04", DecodeStatus::TooShort, nullptr},
        {"00 01", DecodeStatus::UnknownTypeCode, nullptr},
        {"11 01", DecodeStatus::UnknownTypeCode, nullptr},
        {"13 01", DecodeStatus::UnknownTypeCode, nullptr},
        {"0F 01 00 00 00 00 00 00 00 00 00 00 00 00 00 1D 00", DecodeStatus::BadPayload, nullptr},
        {"10 FF FF FF FF FF FF FF 3F", DecodeStatus::BadPayload, nullptr},
        {"04 C3", DecodeStatus::BadPayload, nullptr},
        {"04 ED A0 80", DecodeStatus::BadPayload, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::vector<uint8_t> bytes = Hex(c.bytes);
        DecodeResult r = DecodeTypedField(bytes, kUtc);
        EXPECT_EQ(r.status, c.status);
        // The value is read just for the Ok cases; failures are judged by status alone.
        if (c.value) {
            std::ostringstream text;
            text << *r.value;
            EXPECT_EQ(text.str(), c.value);
        }
    }
}

TEST(ValueField, LocalDateTimesAreStoredAsUtcAndReadInTheReadersZone) {
    const int64_t hour = 3600 * DateTime::TicksPerSecond;
    const FixedTimeZone plusTwo(2 * hour);
    const DateTime local{100 * hour, DateTimeKind::Local};
    const int64_t binary = DateTimeToBinary(local, plusTwo);
    // Hour 100 in a zone two hours ahead is hour 98 in UTC, and the top bit marks the value as
    // Local. A reader in another zone gets the same moment on its own clock.
    EXPECT_EQ(static_cast<uint64_t>(binary), static_cast<uint64_t>(98 * hour) | (uint64_t(1) << 63));
    EXPECT_EQ(DateTimeFromBinary(binary, plusTwo), local);
    EXPECT_EQ(DateTimeFromBinary(binary, kUtc), (DateTime{98 * hour, DateTimeKind::Local}));
    EXPECT_EQ(DateTimeFromBinary(DateTimeToBinary({5, DateTimeKind::Utc}, plusTwo), kUtc),
              (DateTime{5, DateTimeKind::Utc}));
}

// Each byte carries seven bits, and its top bit says that more follow. 300 is 2 * 128 + 44, so it
// gives 2C with the top bit set (AC), then 02. Negative numbers are treated as unsigned and take
// five bytes.
TEST(Varint, WritesSevenBitGroupsLowestFirst) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "00"},
        {127, "7F"},
        {128, "80 01"},
        {300, "AC 02"},
        {16384, "80 80 01"},
        {-1, "FF FF FF FF 0F"},
        {INT_MIN, "80 80 80 80 08"},
        {INT_MAX, "FF FF FF FF 07"},
    };
    for (const auto& [value, hex] : cases) {
        std::vector<uint8_t> out;
        int written = BinaryReaderExtensions::WriteCompressedInt32(out, value);
        EXPECT_EQ(out, Hex(hex)) << value;
        EXPECT_EQ(written, static_cast<int>(out.size()));
        SpanReader reader{out};
        EXPECT_EQ(BinaryReaderExtensions::ReadCompressedInt32(reader), value);
    }
}

TEST(Varint, ReadsZeroForOverlongOrCutOffInput) {
    struct Case {
        const char* bytes;
        int32_t value;
        bool ended;
        size_t consumed;
    };
    // Reading gives up after the fifth byte if that one still asks for more, leaving the sixth
    // unread. This is not reported as ended; that flag is for input that ran out.
    const Case cases[] = {
        {"FF FF FF FF FF 01", 0, false, 5},
        {"80", 0, true, 1},
        {"", 0, true, 0},
        {"FF FF FF FF 7F", -1, false, 5},  // bits above bit 31 are dropped
        {"05 FF", 5, false, 1},
    };
    for (const auto& c : cases) {
        SpanReader reader{Hex(c.bytes)};
        bool ended = false;
        EXPECT_EQ(BinaryReaderExtensions::ReadCompressedInt32(reader, &ended), c.value) << c.bytes;
        EXPECT_EQ(ended, c.ended) << c.bytes;
        EXPECT_EQ(reader.pos, c.consumed) << c.bytes;
    }
}

}  // namespace
}  // namespace Tavlin::Core::Storage
