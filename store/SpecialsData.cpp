#include "store/SpecialsData.h"

#include <memory>

#include "engine/StaticRegistry.h"

namespace {
std::unique_ptr<SpecialsData> s_specials;
}

HF_STATIC_RESET(specialsData) {
    s_specials.reset();
}

SpecialsData& SpecialsData::Instance() {
    if (!s_specials) s_specials = std::make_unique<SpecialsData>();
    return *s_specials;
}

const SpecialsData::Data* SpecialsData::GetByID(std::string_view id) const {
    (void)id;
    return nullptr;
}
