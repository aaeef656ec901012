/*
 * Each call fetches the table from the app root again and forwards to it, so a change of language
 * or root takes effect on the next call. The fallback for a missing root or table is chosen in
 * each method.
 */
#include "core/localisation/StringExtensions.h"

#include <cmath>
#include <limits>

#include "core/Hollowfield.h"
#include "core/app/Hooks.h"

namespace {

const StringTable* appTable() {
    const Hollowfield* root = Hollowfield::Instance();
    return root ? root->strings.get() : nullptr;
}

std::int32_t truncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::string StringExtensions::Localize(std::string_view id) {
    const StringTable* table = appTable();
    return table ? table->Translate(id) : std::string(id);
}

std::string StringExtensions::FormatCurrency(std::int32_t amount) {
    const StringTable* table = appTable();
    return table ? table->FormatCurrency(amount) : std::to_string(amount);
}

std::string StringExtensions::FormatInterger(std::int32_t amount) {
    const StringTable* table = appTable();
    return table ? table->FormatInterger(amount) : std::to_string(amount);
}

std::string StringExtensions::FormatInterger(float amount) {
    return FormatInterger(truncateToInt(amount));
}

std::string StringExtensions::FormatDistance(std::int32_t metres) {
    return FormatInterger(metres) + "m";
}

std::string StringExtensions::FormatTimer(StringTable::TimeSpan timeRemaining, int numItemsToDisplay) {
    const StringTable* table = appTable();
    return table ? table->FormatTimer(timeRemaining, numItemsToDisplay) : std::string();
}

// Does nothing without a table, leaving the texts as they are.
void StringExtensions::TranslateRecursively(engine::GameObject& object) {
    if (const StringTable* table = appTable()) hf::core::hooks::translateTree(object.transform(), *table);
}
