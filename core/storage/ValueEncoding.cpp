/*
 * Turns a Value into the bytes of a journal field and back. WriteValueField chooses the form: text
 * goes through WriteTextField, and other kinds get a type code plus the bytes that EncodePayload
 * produces. DecodeTypedField reverses the typed form, but expects the marker and the length to be
 * stripped already, so its first byte is the type code. Both directions must agree on byte order,
 * field order and payload size. Date-times also pass through the zone, because local times are
 * stored as UTC.
 */
#include "core/storage/ValueEncoding.h"

#include <bit>
#include <cstring>

namespace Tavlin::Core::Storage {
namespace {

// The low 62 bits hold the ticks and the top two hold the kind; with neither flag set the kind is
// Unspecified.
constexpr uint64_t kTicksMask = (uint64_t(1) << 62) - 1;
constexpr uint64_t kUtcBit = uint64_t(1) << 62;
constexpr uint64_t kLocalBit = uint64_t(1) << 63;

// Shifting, rather than copying memory, makes the byte order independent of the host. An int16_t
// of -2 becomes FE FF.
template <class T>
void PutLittle(T v, uint8_t* out) {
    using U = std::make_unsigned_t<T>;
    U u = static_cast<U>(v);
    for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(u >> (8 * i));
}

// The caller must have checked that sizeof(T) bytes are readable, since nothing is checked here.
template <class T>
T GetLittle(const uint8_t* in) {
    using U = std::make_unsigned_t<T>;
    U u = 0;
    // The inner cast widens the byte before the shift; without it the byte would be promoted to
    // int, and shifts of 32 or more for 64-bit values would be undefined.
    for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<U>(in[i]) << (8 * i));
    return static_cast<T>(u);
}

// Adding or removing a zone offset close to either end of the calendar can leave the valid range,
// so the result is pinned to 0 or MaxTicks.
int64_t ClampTicks(int64_t t) {
    return t < 0 ? 0 : (t > DateTime::MaxTicks ? DateTime::MaxTicks : t);
}

// The payload of a non-text value into out (at most 16 bytes); returns its size.
size_t EncodePayload(const Value& value, const ITimeZone& zone, uint8_t* out) {
    return std::visit(
        [&](const auto& v) -> size_t {
            using S = std::decay_t<decltype(v)>;
            // bool and char16_t are integral types too, so their branches must come before the
            // general integer branch.
            if constexpr (std::is_same_v<S, bool>) {
                out[0] = v ? 1 : 0;
                return 1;
            } else if constexpr (std::is_same_v<S, char16_t>) {
                // A character is stored as UTF-8, so its payload varies from 1 to 3 bytes and the
                // size comes from the conversion.
                std::string utf8;
                AppendUtf8(v, utf8);
                std::memcpy(out, utf8.data(), utf8.size());
                return utf8.size();
            } else if constexpr (std::is_integral_v<S>) {
                PutLittle(v, out);
                return sizeof(S);
            } else if constexpr (std::is_same_v<S, float>) {
                // The bit pattern is stored, not a converted number, so details such as negative
                // zero survive.
                PutLittle(std::bit_cast<uint32_t>(v), out);
                return 4;
            } else if constexpr (std::is_same_v<S, double>) {
                PutLittle(std::bit_cast<uint64_t>(v), out);
                return 8;
            } else if constexpr (std::is_same_v<S, Decimal>) {
                // This order, low, middle, high, flags, is the one DecodeTypedField reads back at
                // offsets 0, 4, 8 and 12.
                PutLittle(v.Lo(), out);
                PutLittle(v.Mid(), out + 4);
                PutLittle(v.Hi(), out + 8);
                PutLittle(v.Flags(), out + 12);
                return 16;
            } else if constexpr (std::is_same_v<S, DateTime>) {
                PutLittle(DateTimeToBinary(v, zone), out);
                return 8;
            } else {
                // The remaining kinds carry no payload; their type code alone represents them.
                return 0;
            }
        },
        value.Stored());
}

}  // namespace

// 300 is written as AC 02 and returns 2: the low seven bits, 2C, get the continuation bit, then
// 300 >> 7 leaves 2. A negative value has its top bit set as unsigned, so it takes all 5 bytes.
int BinaryReaderExtensions::WriteCompressedInt32(std::vector<uint8_t>& writer, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    int count = 0;
    while (v >= 0x80) {
        writer.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
        ++count;
    }
    writer.push_back(static_cast<uint8_t>(v));
    return count + 1;
}

int64_t DateTimeToBinary(const DateTime& value, const ITimeZone& zone) {
    switch (value.kind) {
        case DateTimeKind::Utc:
            return static_cast<int64_t>(static_cast<uint64_t>(value.ticks) | kUtcBit);
        case DateTimeKind::Local: {
            // At an offset of two hours ahead, local 12:00 is stored as 10:00. The clamp also
            // protects the flags, because a negative tick count would have bits 62 and 63 set.
            int64_t utc = ClampTicks(value.ticks - zone.OffsetAtLocal(value.ticks));
            return static_cast<int64_t>(static_cast<uint64_t>(utc) | kLocalBit);
        }
        default:
            return value.ticks;
    }
}

std::optional<DateTime> DateTimeFromBinary(int64_t binary, const ITimeZone& zone) {
    uint64_t bits = static_cast<uint64_t>(binary);
    int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
    // The mask cannot yield a negative number, so only the upper bound needs a test.
    if (ticks > DateTime::MaxTicks) return std::nullopt;
    // The local flag is tested first, so input with both flags set reads as local. The offset is
    // looked up by UTC ticks here, whereas the writer looks it up by local ticks.
    if (bits & kLocalBit) return DateTime{ClampTicks(ticks + zone.OffsetAtUtc(ticks)), DateTimeKind::Local};
    if (bits & kUtcBit) return DateTime{ticks, DateTimeKind::Utc};
    return DateTime{ticks, DateTimeKind::Unspecified};
}

void WriteTextField(std::string_view text, std::vector<uint8_t>& out) {
    out.push_back(TextFieldMarker);
    BinaryReaderExtensions::WriteCompressedInt32(out, static_cast<int32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

bool WriteValueField(const Value& value, const ITimeZone& zone, std::vector<uint8_t>& out) {
    // Refusing before the first push_back keeps the output unchanged on failure.
    if (!value.CanEncode()) return false;
    if (auto text = value.ToType<std::string>()) {
        WriteTextField(*text, out);
        return true;
    }
    // Sixteen bytes fit the largest payload, a Decimal.
    uint8_t payload[16];
    size_t size = EncodePayload(value, zone, payload);
    out.push_back(TypedFieldMarker);
    // The length covers the type code as well as the payload. An Int32 has length 5 and takes 7
    // bytes in all, with the marker and the one-byte length.
    BinaryReaderExtensions::WriteCompressedInt32(out, static_cast<int32_t>(size + 1));
    out.push_back(static_cast<uint8_t>(value.GetTypeCode()));
    out.insert(out.end(), payload, payload + size);
    return true;
}

DecodeResult DecodeTypedField(std::span<const uint8_t> bytes, const ITimeZone& zone) {
    if (bytes.empty()) return {DecodeStatus::Empty, std::nullopt};
    const uint8_t code = bytes[0];
    const uint8_t* p = bytes.data() + 1;
    const size_t size = bytes.size() - 1;
    // Text has no fixed size, so it is handled before the size table is consulted; an empty
    // remainder gives an empty string.
    if (code == static_cast<uint8_t>(TypeCode::String))
        return {DecodeStatus::Ok, Value(std::string(reinterpret_cast<const char*>(p), size))};
    // The bound is tested before the table is indexed, and a negative entry must be rejected
    // before the conversion to size_t below.
    if (code < 3 || code >= Value::Sizes.size() || Value::Sizes[code] < 0)
        return {DecodeStatus::UnknownTypeCode, std::nullopt};
    const size_t need = static_cast<size_t>(Value::Sizes[code]);
    // Char is exempt because its UTF-8 length varies; its case makes its own check for an empty
    // payload.
    if (code != static_cast<uint8_t>(TypeCode::Char) && size < need)
        return {DecodeStatus::TooShort, std::nullopt};
    switch (static_cast<TypeCode>(code)) {
        case TypeCode::Boolean:
            return {DecodeStatus::Ok, Value(p[0] != 0)};
        case TypeCode::Char: {
            if (size == 0) return {DecodeStatus::TooShort, std::nullopt};
            char16_t c = 0;
            if (DecodeUtf8Char(p, size, c) == 0) return {DecodeStatus::BadPayload, std::nullopt};
            return {DecodeStatus::Ok, Value(c)};
        }
        case TypeCode::SByte:
            return {DecodeStatus::Ok, Value(static_cast<int8_t>(p[0]))};
        case TypeCode::Byte:
            // Widening keeps byte C8 as 200, while the SByte case above turns the same byte into
            // -56.
            return {DecodeStatus::Ok, Value(static_cast<int16_t>(p[0]))};
        case TypeCode::Int16:
            return {DecodeStatus::Ok, Value(GetLittle<int16_t>(p))};
        case TypeCode::UInt16:
            return {DecodeStatus::Ok, Value(GetLittle<uint16_t>(p))};
        case TypeCode::Int32:
            return {DecodeStatus::Ok, Value(GetLittle<int32_t>(p))};
        case TypeCode::UInt32:
            return {DecodeStatus::Ok, Value(GetLittle<uint32_t>(p))};
        case TypeCode::Int64:
            return {DecodeStatus::Ok, Value(GetLittle<int64_t>(p))};
        case TypeCode::UInt64:
            return {DecodeStatus::Ok, Value(GetLittle<uint64_t>(p))};
        case TypeCode::Single:
            return {DecodeStatus::Ok, Value(std::bit_cast<float>(GetLittle<uint32_t>(p)))};
        case TypeCode::Double:
            return {DecodeStatus::Ok, Value(std::bit_cast<double>(GetLittle<uint64_t>(p)))};
        case TypeCode::Decimal: {
            auto d = Decimal::FromBits(GetLittle<uint32_t>(p), GetLittle<uint32_t>(p + 4),
                                       GetLittle<uint32_t>(p + 8), GetLittle<uint32_t>(p + 12));
            if (!d) return {DecodeStatus::BadPayload, std::nullopt};
            return {DecodeStatus::Ok, Value(*d)};
        }
        case TypeCode::DateTime: {
            auto d = DateTimeFromBinary(GetLittle<int64_t>(p), zone);
            if (!d) return {DecodeStatus::BadPayload, std::nullopt};
            return {DecodeStatus::Ok, Value(*d)};
        }
        default:
            return {DecodeStatus::UnknownTypeCode, std::nullopt};
    }
}

// Returns string literals, so the caller has nothing to free. The final "?" is reached only by a
// number outside the enumeration.
const char* DecodeStatusText(DecodeStatus status) {
    switch (status) {
        case DecodeStatus::Ok:
            return "ok";
        case DecodeStatus::Empty:
            return "typed field without a type code";
        case DecodeStatus::UnknownTypeCode:
            return "unknown type code";
        case DecodeStatus::TooShort:
            return "typed field shorter than its payload";
        case DecodeStatus::BadPayload:
            return "invalid payload";
    }
    return "?";
}

}  // namespace Tavlin::Core::Storage
