#include "store/WeaponPackData.h"

#include <memory>

#include "engine/StaticRegistry.h"
#include "store/SpecialsData.h"

namespace {
std::unique_ptr<WeaponPackData>& instance() {
    static std::unique_ptr<WeaponPackData> table;
    return table;
}
}  // namespace

HF_STATIC_RESET(weaponPackData) {
    instance().reset();
}

WeaponPackData& WeaponPackData::Instance() {
    if (!instance()) instance() = std::make_unique<WeaponPackData>();
    return *instance();
}

const WeaponPackRow* WeaponPackData::GetByRareSet(const RareSetData* set) const {
    if (!set) return nullptr;
    for (const WeaponPackRow& row : rows)
        if (row.menuData.TabCategory == set->ID) return &row;
    return nullptr;
}
