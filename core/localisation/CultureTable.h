#pragma once
// The cultures the number formats know, by name ("en-US", "de-DE", "fr"; letter case ignored).
// The empty name is the invariant culture.
#include <string>
#include <string_view>

#include "core/util/Format.h"

namespace hf {

struct Culture {
    std::string name;
    NumberFormat numberFormat;
};

// Nothing when the name is not a culture of the table.
const Culture* findCulture(std::string_view name);

}  // namespace hf
