#pragma once
// Short entry points to the app root's string table. Without an app root (a scene entered
// directly, tests) they answer the id or the unformatted number instead of failing.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "core/localisation/StringTable.h"

namespace engine {
class GameObject;
}

class StringExtensions {
  public:
    static std::string Localize(std::string_view id);
    static std::string FormatCurrency(std::int32_t amount);
    static std::string FormatInterger(std::int32_t amount);
    // Truncated toward zero first; a value beyond the integer range is clamped, NaN reads 0.
    static std::string FormatInterger(float amount);
    // FormatInterger followed by "m".
    static std::string FormatDistance(std::int32_t metres);
    // Empty without an app root.
    static std::string FormatTimer(StringTable::TimeSpan timeRemaining, int numItemsToDisplay);
    // Translates the sprite texts of the object and all its descendants.
    static void TranslateRecursively(engine::GameObject& object);

    template <typename Container>
    static std::size_t Count(const Container& items) {
        return std::size(items);
    }

  private:
    StringExtensions() = delete;
};
