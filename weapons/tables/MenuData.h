#pragma once
// The menu part of a weapon, dog or weapon-bundle row: image, titles, store and hardcore order,
// store tab. Read from the same element as the row it belongs to.
#include <string>

#include "core/data/DataSet.h"

class MenuData : public DataSet {
  public:
    // Reads the menu attributes; "extra_description" only for a row of the "DOG" tab.
    void Init() override;

    // A row of a rare weapon set: its tab is neither "DOG" nor "WEAPON" (the empty tab included),
    // and the tab names the set.
    bool IsRareSet() const;

    std::string ImageStateName;    // state of the menu image
    std::string ImageType;         // menu image template (content source kind IMAGE)
    std::string TitleName;         // string id of the item's name
    std::string DescriptionName;   // string id of the item's description
    int ArmoryIndex = 0;           // sort key in the store lists
    int HardcoreIndex = 0;         // place in the hardcore loadout list
    std::string TabCategory;       // "WEAPON", "DOG" or a rare set id
    std::string ExtraDescription;  // second description string id; dogs only
};
