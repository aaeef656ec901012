/*
 * Converts between a date and fixed ten-character text, checking layout and digits before the
 * calendar.
 */
#include "core/util/QXDateHelpers.h"

#include <cstdio>

#include "engine/Log.h"

namespace {

// Does no bounds check: the caller must make sure that at + count lies within the text.
bool readDigits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

std::string QXDateHelpers::ToQXDateString(const hf::DateTime& date) {
    char buf[40];
    // Three ints of up to 11 characters, two slashes and the terminator need 36 bytes, so the
    // buffer fits any field values.
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", date.day, date.month, date.year);
    return buf;
}

hf::DateTime QXDateHelpers::QXDateStringToDateTime(std::string_view text, const hf::Clock& clock) {
    int day, month, year;
    // The length test must come first, since the fixed positions after it are read unchecked.
    if (text.size() == 10 && text[2] == '/' && text[5] == '/' && readDigits(text, 0, 2, day) &&
        readDigits(text, 3, 2, month) && readDigits(text, 6, 4, year) &&
        hf::DateTime::isValidDate(year, month, day)) {
        return hf::DateTime{year, month, day};
    }
    std::string message = "QX: QXDateHelpers could not read the date \"";
    message.append(text);
    message += "\", using today";
    engine::Log::warning(message);
    return clock.localNow().date();
}
