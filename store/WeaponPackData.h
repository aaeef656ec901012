#pragma once
// This first form of the weapon bundle table holds only what the mission screen's rare-set
// advertisement asks: rows set in code and the bundle of a rare set. The table file comes with
// the store screens.
#include <string>
#include <vector>

#include "weapons/tables/MenuData.h"

class RareSetData;

class WeaponPackRow {
  public:
    std::string ID;
    ::MenuData menuData;
};

class WeaponPackData {
  public:
    // The one table; a new engine starts with an empty one.
    static WeaponPackData& Instance();
    // The first row whose menu tab is the set's ID; null for none (or no set).
    const WeaponPackRow* GetByRareSet(const RareSetData* set) const;

    std::vector<WeaponPackRow> rows;
};
