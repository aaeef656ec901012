#pragma once
// The tagged scalar of the key-value storage: every stored value, list element, dictionary value
// and journal argument is one.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

#include "core/storage/DateTime.h"
#include "core/storage/Decimal.h"

namespace Tavlin::Core::Storage {

// Type codes of the binary form; 0, 1, 2 and 17 name no stored kind.
enum class TypeCode : uint8_t {
    Empty = 0,
    Boolean = 3,
    Char = 4,
    SByte = 5,
    Byte = 6,
    Int16 = 7,
    UInt16 = 8,
    Int32 = 9,
    UInt32 = 10,
    Int64 = 11,
    UInt64 = 12,
    Single = 13,
    Double = 14,
    Decimal = 15,
    DateTime = 16,
    String = 18,
};

// A conversion that does not fit or has no meaning.
class ValueConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Formatting and parsing rules of text conversions; the system uses the invariant rules only.
struct FormatProvider {
    static const FormatProvider& Invariant();
};

// Text that may be missing.
using Text = std::optional<std::string>;

using Scalar = std::variant<bool, char16_t, int8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t,
                            float, double, Decimal, DateTime, Text>;

namespace detail {
template <class T>
inline constexpr bool IsStoredKind =
    std::is_same_v<T, bool> || std::is_same_v<T, char16_t> || std::is_same_v<T, int8_t> ||
    std::is_same_v<T, int16_t> || std::is_same_v<T, uint16_t> || std::is_same_v<T, int32_t> ||
    std::is_same_v<T, uint32_t> || std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t> ||
    std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, Decimal> ||
    std::is_same_v<T, DateTime> || std::is_same_v<T, std::string>;
// The kinds a value converts to: the stored kinds and Byte.
template <class T>
inline constexpr bool IsConversionKind = IsStoredKind<T> || std::is_same_v<T, uint8_t>;
}  // namespace detail

class Value {
  public:
    // Payload sizes by type code 0 to 17 (-1: no kind); a Char takes the size of its UTF-8 form instead.
    static constexpr std::array<int8_t, 18> Sizes = {0, 0, 0, 1, 2, 1, 1, 2, 2, 4, 4, 8, 8, 4, 8, 16, 8, -1};

    Value(bool v) : m_value(v) {}
    Value(char16_t v) : m_value(v) {}
    Value(DateTime v) : m_value(v) {}
    Value(Decimal v) : m_value(v) {}
    Value(double v) : m_value(v) {}
    Value(int16_t v) : m_value(v) {}
    Value(int32_t v) : m_value(v) {}
    Value(int64_t v) : m_value(v) {}
    Value(long long v) : m_value(static_cast<int64_t>(v)) {}
    Value(int8_t v) : m_value(v) {}
    Value(float v) : m_value(v) {}
    Value(std::string v) : m_value(Text(std::move(v))) {}
    Value(const char* v) : m_value(v ? Text(v) : Text()) {}
    Value(Text v) : m_value(std::move(v)) {}
    Value(uint16_t v) : m_value(v) {}
    Value(uint32_t v) : m_value(v) {}
    Value(uint64_t v) : m_value(v) {}
    Value(unsigned long long v) : m_value(static_cast<uint64_t>(v)) {}
    // A plain char is neither a Char nor a number here; say which.
    Value(char) = delete;
    // There is no Byte kind to construct.
    Value(uint8_t) = delete;

    // A value of the run-time kind of x (one of the 14 stored kinds).
    template <class T>
    static Value Create(const T& x) {
        static_assert(detail::IsStoredKind<T> || std::is_same_v<T, Text>,
                      "Value::Create takes a stored kind");
        return Value(x);
    }

    TypeCode GetTypeCode() const;
    const Scalar& Stored() const { return m_value; }

    // General scalar conversions; throw ValueConversionError when the value does not fit or the
    // conversion has no meaning.
    bool ToBoolean() const;
    uint8_t ToByte() const;
    char16_t ToChar() const;
    DateTime ToDateTime() const;
    Decimal ToDecimal() const;
    double ToDouble() const;
    int16_t ToInt16() const;
    int32_t ToInt32() const;
    int64_t ToInt64() const;
    int8_t ToSByte() const;
    float ToSingle() const;
    std::string ToString(const FormatProvider& provider) const;
    uint16_t ToUInt16() const;
    uint32_t ToUInt32() const;
    uint64_t ToUInt64() const;

    // The general conversion to T (the stored scalar unchanged when it already is a T).
    template <class T>
    T As() const;
    // Implicit conversion to every kind, as As<T>.
    template <class T>
    requires detail::IsConversionKind<T>
    operator T() const { return As<T>(); }

    // The stored scalar when it is a T (std::string for text), none otherwise; never converts.
    template <class T>
    std::optional<T> ToType() const;
    std::optional<Scalar> ToType(TypeCode code) const;

    // The stored text of a text value; none for every other kind.
    std::optional<std::string> ToString() const;

    // Same kind and equal: an Int32 5 does not equal an Int64 5. NaN equals NaN; decimals compare
    // by number.
    bool Equals(const Value& other) const;
    template <class T>
    requires detail::IsStoredKind<T>
    bool Equals(const T& scalar) const { return Equals(Value(scalar)); }
    size_t GetHashCode() const;
    friend bool operator==(const Value& a, const Value& b) { return a.Equals(b); }

    // Whether the journal can write the value: text must be present and a Char must not be half
    // of a surrogate pair.
    bool CanEncode() const;

  private:
    Scalar m_value;
};

template <class T>
T Value::As() const {
    static_assert(detail::IsConversionKind<T>);
    if constexpr (std::is_same_v<T, bool>)
        return ToBoolean();
    else if constexpr (std::is_same_v<T, uint8_t>)
        return ToByte();
    else if constexpr (std::is_same_v<T, char16_t>)
        return ToChar();
    else if constexpr (std::is_same_v<T, DateTime>)
        return ToDateTime();
    else if constexpr (std::is_same_v<T, Decimal>)
        return ToDecimal();
    else if constexpr (std::is_same_v<T, double>)
        return ToDouble();
    else if constexpr (std::is_same_v<T, int16_t>)
        return ToInt16();
    else if constexpr (std::is_same_v<T, int32_t>)
        return ToInt32();
    else if constexpr (std::is_same_v<T, int64_t>)
        return ToInt64();
    else if constexpr (std::is_same_v<T, int8_t>)
        return ToSByte();
    else if constexpr (std::is_same_v<T, float>)
        return ToSingle();
    else if constexpr (std::is_same_v<T, std::string>)
        return ToString(FormatProvider::Invariant());
    else if constexpr (std::is_same_v<T, uint16_t>)
        return ToUInt16();
    else if constexpr (std::is_same_v<T, uint32_t>)
        return ToUInt32();
    else
        return ToUInt64();
}

template <class T>
std::optional<T> Value::ToType() const {
    if constexpr (std::is_same_v<T, std::string>) {
        if (const Text* text = std::get_if<Text>(&m_value)) return *text;
        return std::nullopt;
    } else {
        static_assert(detail::IsStoredKind<T>, "ToType takes a stored kind");
        if (const T* v = std::get_if<T>(&m_value)) return *v;
        return std::nullopt;
    }
}

// "Int32 5", "String \"abc\"": for test output and messages.
std::ostream& operator<<(std::ostream& out, const Value& value);

// Name of a type code's kind ("Int32", "String"); "Unknown" for codes that name none.
const char* TypeCodeName(TypeCode code);

// UTF-8 helpers shared by the value conversions and the journal.
// Appends the UTF-8 form of c; false for half of a surrogate pair.
bool AppendUtf8(char16_t c, std::string& out);
// Decodes one character of at most three bytes from the front of bytes; returns the bytes used,
// 0 when the front is not a valid UTF-8 form of a 16-bit character.
size_t DecodeUtf8Char(const uint8_t* bytes, size_t size, char16_t& out);

}  // namespace Tavlin::Core::Storage
