#include "store/SpecialsData.h"

#include "engine/StaticRegistry.h"

namespace {
std::unique_ptr<SpecialsData>& instance() {
    static std::unique_ptr<SpecialsData> table;
    return table;
}
}  // namespace

HF_STATIC_RESET(specialsData) {
    instance().reset();
}

SpecialsData& SpecialsData::Instance() {
    if (!instance()) instance() = std::make_unique<SpecialsData>();
    return *instance();
}

const RareSetData* SpecialsData::GetByID(const std::string& id) const {
    for (const RareSetData& row : rows)
        if (row.ID == id) return &row;
    return nullptr;
}

const RareSetData* SpecialsData::GetRareSetData() const {
    if (!activeSetId.empty())
        if (const RareSetData* active = GetByID(activeSetId)) return active;
    return rows.empty() ? nullptr : &rows.front();
}

bool SpecialsData::IsItemOnSale(const std::string& category) const {
    if (activeSetId.empty()) return false;
    const RareSetData* active = GetByID(activeSetId);
    return active && active->ID == category && active->onPromotion;
}

void SpecialsData::SetActiveSet(const std::string& id) {
    activeSetId = id;
    OnActiveSetChanged.invoke(GetRareSetData());
}
