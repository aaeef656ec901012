#pragma once
// Small editor records: named log categories with their display colours, and the marker of a
// property shown in the editor's inspector.
#include <string>
#include <vector>

#include "core/config/ConfigFields.h"

namespace Tavlin::Core {

struct Category {
    std::string name;
    std::string color = "#000000ff";
    bool log = true;
};

class DebugCategories : public ConfigAsset {
    HF_CONFIG_TYPE("Tavlin.Core.DebugCategories")

  public:
    std::vector<Category> categories;

    // Arrays are not listed.
    void Describe(ConfigFieldVisitor& fields) override { (void)fields; }
};

struct ExposePropertyAttribute {
    ExposePropertyAttribute() = default;
    explicit ExposePropertyAttribute(std::string toolTip) : ToolTip(std::move(toolTip)) {}
    std::string ToolTip;
};

}  // namespace Tavlin::Core
