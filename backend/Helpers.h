#pragma once
// Typed reads out of parsed JSON dictionaries. Numbers convert to the numeric output types with
// a range check (a double to an integer type rounds to nearest, halves to even); a number out of
// the type's range, or a value of another kind, reads as false with the default. Other types
// succeed only for a stored value of exactly that kind.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>

#include "core/util/DateTime.h"
#include "core/util/Variant.h"

namespace Tavlin::Ombrel {

class Helpers {
  public:
    template <typename T>
    static constexpr bool IsNumericOutput =
        std::is_same_v<T, double> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, float> ||
        std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::uint8_t>;

    template <typename T>
    static bool TryGetTypedValue(const hf::VariantDict& dictionary, std::string_view key, T& value) {
        return TryGetTypedValue<T>(dictionary, key, T{}, value);
    }

    template <typename T>
    static bool TryGetTypedValue(const hf::VariantDict& dictionary, std::string_view key, T defaultValue,
                                 T& value) {
        if constexpr (IsNumericOutput<T>) {
            return TryGetNumericValue<T>(dictionary, key, defaultValue, value);
        } else {
            value = std::move(defaultValue);
            const hf::Variant* stored = dictionary.find(key);
            if (!stored) return false;
            if constexpr (std::is_same_v<T, bool>) {
                if (!stored->isBool()) return false;
                value = stored->asBool();
            } else if constexpr (std::is_same_v<T, std::optional<std::int64_t>>) {
                if (!stored->isInt()) return false;
                value = stored->asInt();
            } else if constexpr (std::is_same_v<T, std::string>) {
                if (!stored->isString()) return false;
                value = stored->asString();
            } else if constexpr (std::is_same_v<T, hf::VariantList>) {
                if (!stored->isList()) return false;
                value = stored->asList();
            } else if constexpr (std::is_same_v<T, hf::VariantDict>) {
                if (!stored->isDict()) return false;
                value = stored->asDict();
            } else {
                // Unsigned 32-bit and the like: the reader never stores such a kind.
                return false;
            }
            return true;
        }
    }

    template <typename T>
    requires IsNumericOutput<T>
    static bool TryGetNumericValue(const hf::VariantDict& dictionary, std::string_view key, T defaultValue,
                                   T& value) {
        value = defaultValue;
        const hf::Variant* stored = dictionary.find(key);
        if (!stored || !stored->isNumber()) return false;
        if (stored->isInt()) return Convert(stored->asInt(), value);
        return Convert(stored->asDouble(), value);
    }

    // Indented dump of a reply, one tab per level; to the debug log when no builder is given.
    static void LogResponse(const hf::VariantDict& dictionary, int indentLevel = 0,
                            std::ostringstream* builder = nullptr);
    static void LogValue(const hf::Variant& value, int indentLevel, std::ostringstream& builder,
                         bool injectNewLine);
    static void LogResponseList(const hf::VariantList& list, int indentLevel, std::ostringstream& builder);

    // 1970-01-01 00:00:00 UTC plus the whole seconds.
    static hf::DateTime EpochTimeToUTCTime(std::int64_t seconds);

  private:
    template <typename T>
    static bool Convert(std::int64_t n, T& out) {
        if constexpr (std::is_floating_point_v<T>) {
            out = static_cast<T>(n);
            return true;
        } else {
            if (n < std::int64_t(std::numeric_limits<T>::min()) ||
                n > std::int64_t(std::numeric_limits<T>::max()))
                return false;
            out = static_cast<T>(n);
            return true;
        }
    }
    template <typename T>
    static bool Convert(double d, T& out) {
        if constexpr (std::is_same_v<T, double>) {
            out = d;
            return true;
        } else if constexpr (std::is_same_v<T, float>) {
            if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) return false;
            out = static_cast<float>(d);
            return true;
        } else {
            if (!std::isfinite(d)) return false;
            const double r = std::nearbyint(d);
            // max + 1 as a double is exact for every type here (2^63 for 64 bits).
            if (r < double(std::numeric_limits<T>::min()) || r >= double(std::numeric_limits<T>::max()) + 1.0)
                return false;
            out = static_cast<T>(r);
            return true;
        }
    }
};

}  // namespace Tavlin::Ombrel
