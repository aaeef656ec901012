#pragma once
// The rare-set decoration of a store item: its group shown, the set's icon made under the icon
// parent and the border tinted with the set's colour. Items outside a set hide the group.
#include <string>

#include "engine/Object.h"
#include "store/SpecialsData.h"

class RareSetItemDisplay : public engine::Behaviour {
    HF_BEHAVIOUR(RareSetItemDisplay, engine::Behaviour)

    // `row` may be null: the item belongs to no set.
    void Init(const SpecialsData::Data* row);
    // The store item prefix, the row's icon name and the suffix.
    std::string GetIconAssetName(const SpecialsData::Data& row) const;

    engine::Ref<engine::GameObject> rareSetGroup;
    engine::Ref<engine::GameObject> rareSetIconParent;
    engine::Ref<engine::GameObject> rareSetBorder;  // carries the renderer tinted with the set colour
    std::string assetPostFix = "_single";
};
