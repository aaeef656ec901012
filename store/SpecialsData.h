#pragma once
// The rare weapon sets. This first form has no table: it knows the active set (none until one
// is set) and finds no set row by id.
#include <optional>
#include <string>
#include <string_view>

#include "core/util/DateTime.h"

class SpecialsData {
  public:
    struct RareSetData {
        std::string SetId;
        hf::DateTime ExpiryDateTime;  // UTC
    };
    struct Data {
        std::string ID;
    };

    static SpecialsData& Instance();

    // The row of that set id; none while the table is not built.
    const Data* GetByID(std::string_view id) const;

    std::optional<RareSetData> ActiveRareSet;
};
