#pragma once
// The game's fixed date text "dd/MM/yyyy".
#include <string>
#include <string_view>

#include "core/util/DateTime.h"

class QXDateHelpers {
  public:
    static std::string ToQXDateString(const hf::DateTime& date);
    // Reads exactly "dd/MM/yyyy"; any other text logs a warning and gives today (00:00) by `clock`.
    static hf::DateTime QXDateStringToDateTime(std::string_view text,
                                               const hf::Clock& clock = hf::Clock::current());
};
