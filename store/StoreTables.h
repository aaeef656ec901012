#pragma once
// Row building shared by the store tables whose rows carry an on/off switch.
#include <memory>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

#include "core/data/DataLoader.h"
#include "core/util/Number.h"

namespace storetables {

// The switch attribute reads "true" (any letter case); a missing or unreadable one is off.
inline bool IsSwitchedOn(pugi::xml_node element, const char* flag) {
    const pugi::xml_attribute a = element.attribute(flag);
    return a && hf::parseBool(a.value()).value_or(false);
}

// One row per element of the table's root whose `flag` is on, in document order. `keep` sees each
// bound row and may refuse it (it logs why).
template <class Row, class Keep>
void AddSwitchedOnRows(const pugi::xml_document& doc, const char* flag,
                       std::vector<std::shared_ptr<Row>>& rows, Keep keep) {
    for (pugi::xml_node element : datatables::rootElement(doc).children()) {
        if (element.type() != pugi::node_element || !IsSwitchedOn(element, flag)) continue;
        auto row = std::make_shared<Row>();
        static_cast<DataSet&>(*row).Init(element);
        if (keep(*row)) rows.push_back(std::move(row));
    }
}

}  // namespace storetables
